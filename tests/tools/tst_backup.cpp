// SPDX-License-Identifier: GPL-3.0-or-later
// The backup copy: the folder checks before anything is touched, copies beside copies, a cancelled
// or damaged copy leaving nothing behind, and an encrypted book's copy.
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "tools/BackupCopy.h"
#include "tools/PasswordRules.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<Database> session;
    QString source, dest;

    QStringList filesOf(const QString &folder) const
    {
        QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        out.sort();
        return out;
    }
    QStringList entriesOf(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        source = root->filePath(QStringLiteral("MobuTable"));
        dest = root->filePath(QStringLiteral("Backup"));
        DataFolder::create(source, QDate(2026, 6, 1));
        QDir(root->path()).mkdir(QStringLiteral("Backup"));
        session = std::make_unique<Database>();
        session->registerTables(Tables::all());
        session->open(source);
        session->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei) VALUES ('2026-06-01', 110, '八百屋')"));
    }
    void cleanup()
    {
        session.reset();
        root.reset();
    }

    void refusal_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dst");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no source") << "  " << "Backup" << BackupTexts::NoFolder;
        QTest::newRow("no destination") << "MobuTable" << "" << BackupTexts::NoFolder;
        QTest::newRow("same text") << "MobuTable" << "MobuTable" << BackupTexts::SameFolder;
        QTest::newRow("same folder, another spelling") << "MobuTable" << "MobuTable/" << BackupTexts::SameFolder;
        QTest::newRow("inside the source") << "MobuTable" << "MobuTable/sub" << BackupTexts::DestInsideSource;
        QTest::newRow("missing destination") << "MobuTable" << "Nowhere" << BackupTexts::DestMissing;
        QTest::newRow("only the letter case differs") << "MobuTable" << "mobutable" << QString();
        QTest::newRow("beside the source") << "MobuTable" << "Backup" << QString();
    }
    void refusal()
    {
        QFETCH(QString, src);
        QFETCH(QString, dst);
        QFETCH(QString, refusal);
        QDir(source).mkdir(QStringLiteral("sub"));
        QDir(root->path()).mkdir(QStringLiteral("mobutable"));
        auto full = [&](const QString &p) { return p.trimmed().isEmpty() ? p : root->filePath(p); };
        QCOMPARE(BackupCopy::refusal(full(src), full(dst)), refusal);
    }

    void twoBackupsMakeTwoCopies()
    {
        BackupCopy copy;
        QList<qint64> seen;
        QCOMPARE(copy.run(source, dest, *session, [&](qint64 done, qint64 total) {
            seen << done;
            return done <= total;
        }), BackupCopy::Result::Done);
        QCOMPARE(copy.target(), QDir(dest).filePath(QStringLiteral("MobuTable")));
        QVERIFY(seen.size() > 16);               // told once per file at least
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(copy.run(source, dest, *session), BackupCopy::Result::Done);
        QCOMPARE(copy.target(), QDir(dest).filePath(QStringLiteral("MobuTable - コピー")));
        QCOMPARE(entriesOf(dest), (QStringList{"MobuTable", "MobuTable - コピー"}));
        for (const QString &c : entriesOf(dest)) {
            QCOMPARE(filesOf(QDir(dest).filePath(c)), filesOf(source));
            Database db;
            db.registerTables(Tables::all());
            db.open(QDir(dest).filePath(c));
            QCOMPARE(db.select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")).value(0, 0).toString(), QStringLiteral("八百屋"));
        }
        QCOMPARE(QFileInfo(BackupCopy::targetFolder(source, dest)).fileName(), QStringLiteral("MobuTable - コピー (2)"));
    }

    void cancelledLeavesNothing()
    {
        BackupCopy copy;
        int calls = 0;
        QCOMPARE(copy.run(source, dest, *session, [&](qint64, qint64) { return ++calls < 5; }), BackupCopy::Result::Cancelled);
        QCOMPARE(entriesOf(dest), QStringList());
    }

    // A copy that does not pass the check is no backup, and is not left behind as one.
    void damagedCopyFailsAndLeavesNothing()
    {
        session->close();
        QFile f(QDir(source).filePath(QStringLiteral("HimokuList.dat")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(4096); // the page header of the table's first page
        f.write(QByteArray(16, '\x5a'));
        f.close();
        session->open(source);
        BackupCopy copy;
        QCOMPARE(copy.run(source, dest, *session), BackupCopy::Result::Failed);
        QVERIFY2(copy.error().contains(QStringLiteral("HimokuList")), qPrintable(copy.error()));
        QCOMPARE(entriesOf(dest), QStringList());
    }

    void encryptedBookOpensWithItsPassword()
    {
        PasswordRules::change(*session, QStringLiteral("Kagi2026"));
        BackupCopy copy;
        QCOMPARE(copy.run(source, dest, *session), BackupCopy::Result::Done);
        RecordingMessages msgs;
        Database db;
        db.registerTables(Tables::all());
        db.open(copy.target());
        db.setPasswordPrompt([&](const QString &t) { return msgs.password(t); });
        QVERIFY_THROWS_EXCEPTION(EngineError, db.select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")));
        msgs.passwordAnswers = {QString("Kagi2026")};
        QCOMPARE(db.select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")).value(0, 0).toString(), QStringLiteral("八百屋"));
    }
};

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
