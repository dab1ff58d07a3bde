// SPDX-License-Identifier: GPL-3.0-or-later
// Encrypted folders across versions: a folder whose money tables an earlier version encrypted
// (SQLCipher 3, the password stretched per file) opens with its password, is rewritten in today's
// format on that first open and keeps every row and field; today's format keys every table from
// one stretching of the password and writes nothing secret.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
const QString OldPassword = QStringLiteral("旧式パス3");

// Every row of every table, one line each, in the order the tables were filled.
QString dumpRows(Database &db)
{
    QString out;
    for (const TableDef &def : Tables::all()) {
        if (Tables::added().contains(def.name) && !db.tableFileExists(def.name))
            continue; // the earlier version's folder has none
        QStringList cols;
        for (const FieldDef &f : def.fields)
            cols << quoteIdent(f.name);
        const QueryResult r = db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(QLatin1Char(',')), quoteIdent(def.name)));
        for (int i = 0; i < r.size(); ++i) {
            QStringList vals;
            for (int c = 0; c < r.columns.size(); ++c)
                vals << (r.value(i, c).isNull() ? QStringLiteral("NULL") : r.value(i, c).toString());
            out += def.name + QLatin1Char('\t') + vals.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    return out;
}

QByteArray folderHash(const QString &folder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &f : files) {
        QFile in(QDir(folder).filePath(f));
        in.open(QIODevice::ReadOnly);
        h.addData(f.toUtf8());
        h.addData(in.readAll());
    }
    return h.result();
}

void copyFixture(const QString &to)
{
    const QDir from(QStringLiteral(FIXTURE_DIR "/sqlcipher3-folder"));
    for (const QString &f : from.entryList(QDir::Files))
        QVERIFY(QFile::copy(from.filePath(f), QDir(to).filePath(f)));
}
} // namespace

// The money tables the earlier version's fixture holds (those added since are made on opening).
QStringList earlierMoneyTables()
{
    QStringList out;
    for (const QString &t : Tables::moneyTables())
        if (!Tables::added().contains(t))
            out << t;
    return out;
}

class TestCipherFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oldFolderIsConvertedOnFirstOpenKeepingEveryRow()
    {
        QTemporaryDir dir;
        copyFixture(dir.path());
        QFile expected(QStringLiteral(FIXTURE_DIR "/sqlcipher3-rows.txt"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QString rows = QString::fromUtf8(expected.readAll());
        QVERIFY(rows.count(QLatin1Char('\n')) > 50);
        for (const QString &t : earlierMoneyTables())
            QVERIFY2(rows.contains(QLatin1Char('\n') + t + QLatin1Char('\t')) || rows.startsWith(t + QLatin1Char('\t')), qPrintable(t));
        {
            Database db;
            db.registerTables(Tables::all());
            int asked = 0;
            db.setPasswordPrompt([&](const QString &) { ++asked; return std::optional<QString>(asked == 1 ? QStringLiteral("wrong") : OldPassword); });
            db.open(dir.path());
            db.attach(QStringLiteral("NyuuryokuData"));
            QCOMPARE(asked, 2); // a wrong password is refused as before
            QVERIFY(db.takeConversionNotice());
            QVERIFY(!db.takeConversionNotice());
            QCOMPARE(dumpRows(db), rows);
            for (const QString &t : earlierMoneyTables())
                QVERIFY(db.isEncrypted(t));
        }
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QLatin1String(Database::KeyFileName))));
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QLatin1String(Database::KeyChangeMarker))));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.new"), QStringLiteral("*-journal")}, QDir::Files), QStringList{});
        // Today's format from now on: the same password, no second conversion, and the earlier
        // version's settings no longer open the files.
        {
            Database db;
            db.registerTables(Tables::all());
            db.addPassword(OldPassword);
            db.open(dir.path());
            QVERIFY(!db.takeConversionNotice());
            QCOMPARE(dumpRows(db), rows);
            QVERIFY(db.opensWith(QStringLiteral("ZandakaList"), OldPassword));
            QVERIFY(!db.opensWith(QStringLiteral("ZandakaList"), QStringLiteral("wrong")));
        }
        // Nothing secret on disk: neither the password nor a key of a table in any file.
        QDirIterator it(dir.path(), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(OldPassword.toUtf8()), qPrintable(f.fileName()));
            QVERIFY2(!bytes.contains("SQLite format 3") || !Tables::moneyTables().contains(QFileInfo(f.fileName()).completeBaseName()),
                     qPrintable(f.fileName()));
        }
    }

    // A cancelled or thrice wrong password leaves the old files exactly as they were.
    void refusedPasswordChangesNothing()
    {
        QTemporaryDir dir;
        copyFixture(dir.path());
        const QByteArray before = folderHash(dir.path());
        for (const bool cancel : {true, false}) {
            Database db;
            db.registerTables(Tables::all());
            db.setPasswordPrompt([&](const QString &) { return cancel ? std::nullopt : std::optional<QString>(QStringLiteral("nope")); });
            db.open(dir.path());
            QVERIFY_THROWS_EXCEPTION(EngineError, db.attach(QStringLiteral("NyuuryokuData")));
            QVERIFY(!db.takeConversionNotice());
            db.close();
            QFile::remove(QDir(dir.path()).filePath(QLatin1String(Database::MainFileName)));
            QCOMPARE(folderHash(dir.path()), before);
        }
    }

    // A conversion killed at any moment: the next open finds every table old or every table new,
    // and every row either way.
    void killDuringConversion_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<bool>("converted");
        QTest::newRow("first new file") << QStringLiteral("export 1") << false;
        QTest::newRow("last new file") << QStringLiteral("export 9") << false;
        QTest::newRow("before the marker") << QStringLiteral("marker") << false;
        QTest::newRow("first switch") << QStringLiteral("rename 1") << true;
        QTest::newRow("sixth switch") << QStringLiteral("rename 6") << true;
        QTest::newRow("before the marker is gone") << QStringLiteral("done") << true;
    }
    void killDuringConversion()
    {
        QFETCH(QString, killAt);
        QFETCH(bool, converted);
        QTemporaryDir dir;
        copyFixture(dir.path());
        QFile expected(QStringLiteral(FIXTURE_DIR "/sqlcipher3-rows.txt"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QProcess p;
        p.start(QStringLiteral(PASSWORD_CHILD), {dir.path(), OldPassword, QStringLiteral("--open"), killAt});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        Database db;
        db.registerTables(Tables::all());
        db.addPassword(OldPassword);
        db.open(dir.path());
        // Old files still need the conversion; new ones were finished by this open's start.
        QCOMPARE(db.takeConversionNotice(), !converted);
        QCOMPARE(dumpRows(db), QString::fromUtf8(expected.readAll()));
        for (const QString &t : earlierMoneyTables())
            QVERIFY(db.isEncrypted(t));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.new"), QStringLiteral("*.pending")}, QDir::Files), QStringList{});
    }

    // The start asks once and says what it did.
    void startSaysTheFolderWasConverted()
    {
        QTemporaryDir dir;
        copyFixture(dir.path());
        RecordingMessages rec;
        rec.passwordAnswers = {OldPassword};
        TDtmMobu mobu(rec);
        QCOMPARE(mobu.start({QStringLiteral("Mobuly"), dir.path()}), TDtmMobu::StartResult::Ok);
        QCOMPARE(rec.texts(QStringLiteral("password")).size(), 1);
        QCOMPARE(rec.texts(QStringLiteral("information")), QStringList{TDtmMobu::ConversionNotice});
        QVERIFY(!mobu.TableNendoList->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCipherFormat)
#include "tst_cipherformat.moc"
