// SPDX-License-Identifier: GPL-3.0-or-later
// The password of the nine money tables: what an encrypted file shows, changing and removing it,
// and a change that fails or is killed at any moment leaving one password for all nine tables.
#include "TestSupport.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "tools/PasswordRules.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

namespace {
const QString Shop = QStringLiteral("秘密の八百屋Yaoya");
constexpr qint64 AmountYen = 987654321;

std::unique_ptr<Database> openFolder(const QString &path, const QStringList &passwords = {})
{
    auto db = std::make_unique<Database>();
    db->registerTables(Tables::all());
    db->open(path);
    for (const QString &p : passwords)
        db->addPassword(p);
    return db;
}

// The amount as SQLite stores an integer of this size in a record: six bytes, big-endian.
QByteArray amountBytes()
{
    const qint64 raw = Money::yen(AmountYen).raw();
    QByteArray be(8, '\0');
    qToBigEndian(raw, be.data());
    return be.mid(2);
}
}

class TstPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataFolder> folder;

    void seed()
    {
        auto db = openFolder(folder->path());
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Tenmei, Sishutu) VALUES ('2026-06-01', 110, 1010, :t, :a)"),
                 {{QStringLiteral("t"), Shop}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(AmountYen))}});
        db->exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Bikou) VALUES ('2026-06-02', 110, 3010, :t)"),
                 {{QStringLiteral("t"), Shop}});
    }

    // Every one of the nine tables opens with this password (none: plain) and with no other,
    // passes the integrity check and still holds its rows; nothing of a change is left over.
    void verifyAllUnder(const QString &password)
    {
        const QStringList files = QDir(folder->path()).entryList(QDir::Files);
        auto db = openFolder(folder->path(), password.isEmpty() ? QStringList{} : QStringList{password});
        for (const QString &t : PasswordRules::tables()) {
            QCOMPARE(db->isEncrypted(t), !password.isEmpty());
            db->checkTable(t); // no prompt is set: a table under another password throws
        }
        QCOMPARE(db->select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")).value(0, 0).toString(), Shop);
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuDataBank")).value(0, 0).toInt(), 1);
        db->close();
        const QStringList after = QDir(folder->path()).entryList(QDir::Files);
        for (const QString &f : after)
            QVERIFY2(!f.endsWith(QLatin1String(".new")) && !f.contains(QLatin1String("KeyChange")) && !f.endsWith(QLatin1String("-journal")), qPrintable(f));
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDataFolder>();
        seed();
    }
    void cleanup() { folder.reset(); }

    void encryptedFilesShowNothing()
    {
        const QString file = folder->file(QStringLiteral("NyuuryokuData.dat"));
        auto bytes = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        QVERIFY(bytes().contains(Shop.toUtf8()) && bytes().contains(amountBytes())); // what the search would find
        {
            auto db = openFolder(folder->path());
            PasswordRules::change(*db, QStringLiteral("Abcd1234"));
            QVERIFY(PasswordRules::isSet(*db));
            for (const TableDef &t : Tables::all())
                QCOMPARE(db->isEncrypted(t.name), PasswordRules::tables().contains(t.name));
        }
        QVERIFY(!bytes().contains(Shop.toUtf8()));
        QVERIFY(!bytes().contains(amountBytes()));
        QVERIFY(!bytes().contains("NyuuryokuData"));

        // A session without the password: wrong answers open nothing and write nothing.
        RecordingMessages msgs;
        msgs.passwordAnswers = {QString("abcd1234"), QString("Abcd123"), QString("x")};
        auto db = openFolder(folder->path());
        db->setPasswordPrompt([&](const QString &t) { return msgs.password(t); });
        const QByteArray before = bytes();
        QVERIFY_THROWS_EXCEPTION(EngineError, db->select(QStringLiteral("SELECT * FROM NyuuryokuData")));
        QCOMPARE(msgs.texts(QStringLiteral("password")).size(), Database::PromptAttempts);
        QCOMPARE(bytes(), before);
        // The right one opens all nine: the others take it from the session without asking.
        msgs.clear();
        msgs.passwordAnswers = {QString("Abcd1234")};
        for (const QString &t : PasswordRules::tables())
            db->checkTable(t);
        QCOMPARE(msgs.texts(QStringLiteral("password")), QStringList{"NyuuryokuData"});
    }

    void changeAndRemove()
    {
        auto db = openFolder(folder->path());
        PasswordRules::change(*db, QStringLiteral("Alt1"));
        // Changed without being asked for the old one: the session holds it.
        PasswordRules::change(*db, QStringLiteral("Neu2Neu2"));
        QVERIFY(!db->opensWith(QStringLiteral("NyuuryokuData"), QStringLiteral("Alt1")));
        QVERIFY(db->opensWith(QStringLiteral("NyuuryokuData"), QStringLiteral("Neu2Neu2")));
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode) VALUES ('2026-06-03', 110)"));
        QCOMPARE(db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")), 2);
        db.reset();
        verifyAllUnder(QStringLiteral("Neu2Neu2"));
        db = openFolder(folder->path(), {QStringLiteral("Neu2Neu2")});
        PasswordRules::change(*db, QString());
        QVERIFY(!PasswordRules::isSet(*db));
        db.reset();
        verifyAllUnder(QString());
    }

    void refusedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("symbol") << QStringLiteral("abcd-123");
        QTest::newRow("full-width") << QStringLiteral("ａｂｃｄ");
        QTest::newRow("three") << QStringLiteral("abc");
        QTest::newRow("sixteen") << QStringLiteral("abcdefghij123456");
    }
    void refusedText()
    {
        QFETCH(QString, text);
        auto db = openFolder(folder->path());
        QVERIFY_THROWS_EXCEPTION(EngineError, PasswordRules::change(*db, text));
        QVERIFY(!PasswordRules::isSet(*db));
    }

    // A failure anywhere before the switch leaves every table as it was (here: no password).
    void failureKeepsOldPassword_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::newRow("first table") << QStringLiteral("export 1");
        QTest::newRow("fifth table") << QStringLiteral("export 5");
        QTest::newRow("before the marker") << QStringLiteral("marker");
    }
    void failureKeepsOldPassword()
    {
        QFETCH(QString, failAt);
        auto db = openFolder(folder->path());
        db->setKeyChangeHook([&](const QString &step) {
            if (step == failAt)
                throw EngineError(QStringLiteral("disk full"));
        });
        QVERIFY_THROWS_EXCEPTION(EngineError, PasswordRules::change(*db, QStringLiteral("Neu5678")));
        // The session goes on with the tables as they were.
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM CreditShousai")).value(0, 0).toInt(), 0);
        db.reset();
        verifyAllUnder(QString());
    }

    // A change killed at any moment: the next start finds one password for all nine tables.
    void killLeavesOnePassword_data()
    {
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<QString>("expected"); // "old", "new" or "either"
        QTest::newRow("last new file") << QStringLiteral("export 9") << QStringLiteral("old");
        QTest::newRow("before the marker") << QStringLiteral("marker") << QStringLiteral("old");
        QTest::newRow("fifth switch") << QStringLiteral("rename 5") << QStringLiteral("new");
        QTest::newRow("before the marker is gone") << QStringLiteral("done") << QStringLiteral("new");
        QTest::newRow("after 700 ms") << QStringLiteral("700") << QStringLiteral("either");
    }
    void killLeavesOnePassword()
    {
        QFETCH(QString, killAt);
        QFETCH(QString, expected);
        // From no password to one: the switch is the same for a change, at a third of the key derivations.
        const QString oldPw, newPw = QStringLiteral("Neu5678");
        QProcess p;
        p.start(QStringLiteral(PASSWORD_CHILD), {folder->path(), oldPw, newPw, killAt});
        QVERIFY(p.waitForStarted());
        bool ok = false;
        const int delay = killAt.toInt(&ok);
        if (ok) {
            QVERIFY(p.waitForReadyRead(20000));
            QTest::qWait(delay);
            killChild(p);
        }
        if (p.state() != QProcess::NotRunning)
            QVERIFY(p.waitForFinished(60000));
        if (ok && p.exitStatus() == QProcess::NormalExit)
            QSKIP("the change ended before the kill");
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QString under = expected == QLatin1String("new") ? newPw : oldPw;
        if (expected == QLatin1String("either")) {
            // Which one the open finds is settled by the marker, read when the folder is opened.
            auto db = openFolder(folder->path());
            under = db->isEncrypted(QStringLiteral("NyuuryokuData")) ? newPw : oldPw;
        }
        verifyAllUnder(under);
    }
};

QTEST_GUILESS_MAIN(TstPassword)
#include "tst_password.moc"
