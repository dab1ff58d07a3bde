// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged, unreadable and read-only folders, journals left by a killed writer, and the torture
// checker: every failure is named in plain words and no half-written commit is taken for a whole one.
#include "TestSupport.h"
#include "Torture.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "engine/ErrorText.h"
#include "engine/FolderLock.h"
#include "summary/DtmShuukei.h"
#include "tools/PasswordRules.h"
#include "widgets/Dialogs.h"
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs the block as an ordinary user when the tests run as root (root reads and writes anything).
class AsOrdinaryUser {
public:
    AsOrdinaryUser() { m_switched = ::geteuid() == 0 && ::seteuid(65534) == 0; }
    ~AsOrdinaryUser()
    {
        if (m_switched && ::seteuid(0) != 0)
            qFatal("cannot return to root");
    }
    bool ok() const { return ::geteuid() != 0; }

private:
    bool m_switched = false;
};

// Lets any user into the folder and its files (the temporary folder is private to its maker).
void openUp(const QString &folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files))
        ::chmod(QFile::encodeName(dir.filePath(f)).constData(), 0666);
}

// A hot journal on NyuuryokuData: a writer killed while it held a change of every row.
void killHoldingWriter(const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral(CRASH_WRITER), {folder, QStringLiteral("hold")});
    QVERIFY(p.waitForStarted());
    QVERIFY(p.waitForReadyRead(20000));
    killChild(p);
    p.waitForFinished();
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("NyuuryokuData.dat-journal"))));
}

// Appends the record by which a journal of a multi-file commit names its super-journal.
void nameSuperJournal(const QString &journal, const QString &super)
{
    QFile f(journal);
    QVERIFY(f.open(QIODevice::Append));
    const QByteArray name = super.toUtf8();
    qint32 sum = 0;
    for (char c : name)
        sum += static_cast<signed char>(c);
    auto be = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    f.write(be(0x40000001) + name + be(quint32(name.size())) + be(quint32(sum)) +
            QByteArray::fromHex("d9d505f920a163d7"));
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

void insertEntry(const QString &folder)
{
    Database db;
    db.registerTables(Tables::all());
    db.open(folder);
    db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Tenmei, Bikou) VALUES ('2026-01-01', 110, 1010, 'kept', 'kept')"));
}
} // namespace

class TstReliability : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    RecordingMessages msgs;

    TDtmMobu::StartResult start(TDtmMobu &dm) { return dm.start({QStringLiteral("Mobuly"), folder->path()}); }
    QString file(const QString &name) const { return folder->file(name); }

private slots:
    void init()
    {
        folder = std::make_unique<TempDataFolder>();
        msgs.clear();
    }
    void cleanup()
    {
        ::chmod(QFile::encodeName(folder->path()).constData(), 0777);
        folder.reset();
    }

    // One program at a time per folder. A second start is refused before it touches a file (it would
    // take the first one's live journals for a crash's leftovers), from another process or this one;
    // the holder's own restart keeps the folder, and a holder killed lets it go.
    void secondProgramOnTheFolderRefused()
    {
        const QString book = folder->path() + QStringLiteral("/MobuTable");
        Torture::seed(book);
        const QStringList refused{ErrorText::folderInUse(book)};
        QProcess writer;
        writer.start(QStringLiteral(TORTURE), {QStringLiteral("--writer"), book, QStringLiteral("7")});
        QVERIFY(writer.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += writer.readAllStandardOutput()).contains("ready"), 30000);
        {
            TDtmMobu second(msgs);
            QCOMPARE(second.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Terminate);
            QCOMPARE(msgs.texts(), refused);
        }
        killChild(writer);
        writer.waitForFinished();
        out += writer.readAllStandardOutput();
        Torture::Committed committed;
        committed.read(out);
        QCOMPARE(Torture::check(book, committed), QStringList());

        msgs.clear();
        TDtmMobu first(msgs);
        QCOMPARE(first.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
        {
            RecordingMessages other;
            TDtmMobu second(other);
            QCOMPARE(second.start({QStringLiteral("Mobuly"), QDir(book).filePath(QStringLiteral("../MobuTable"))}),
                     TDtmMobu::StartResult::Terminate);
            QCOMPARE(other.texts(), QStringList{ErrorText::folderInUse(QDir(book).filePath(QStringLiteral("../MobuTable")))});
        }
        QCOMPARE(first.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
        QCOMPARE(msgs.texts(), QStringList());
        QVERIFY(first.TableKouzaList->isOpen());
    }

    // The folder's own lock, however the folder is reached: through a link to it, or with another
    // runtime folder (where the second lock of the path lives); a holder that is gone holds nothing.
    void folderLockedHoweverReached()
    {
        const QString book = folder->path() + QStringLiteral("/MobuTable");
        QVERIFY(QDir().mkpath(book));
        const QString link = folder->path() + QStringLiteral("/link");
        QVERIFY(QFile::link(book, link));
        FolderLock first;
        QVERIFY(first.lock(book));
        {
            FolderLock viaLink;
            QVERIFY(!viaLink.lock(link));
        }
        QTemporaryDir otherRuntime;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRuntime.path()));
        {
            FolderLock elsewhere;
            QVERIFY(!elsewhere.lock(book));
        }
        first.unlock();
        {
            FolderLock after;
            QVERIFY(after.lock(link));
        }
        qputenv("XDG_RUNTIME_DIR", runtime);
    }

    // Journals and super-journals are rolled back or removed only in the folder whose program left
    // them; in a copy of it they show that the copy was taken in the middle of a commit: refused,
    // and kept for whoever looks.
    void copiedLeftoversRefused()
    {
        const QString own = folder->path() + QStringLiteral("/MobuTable");
        QVERIFY(QDir().mkpath(own));
        { TempDataFolder made; for (const QString &f : QDir(made.path()).entryList(QDir::Files)) QVERIFY(QFile::copy(QDir(made.path()).filePath(f), QDir(own).filePath(f))); }
        insertEntry(own); // the session file now knows its folder
        const QString superName = QStringLiteral("MobuSession.db-mj0BADC0DE");
        overwrite(QDir(own).filePath(superName), own.toUtf8() + "/NyuuryokuData.dat");
        const QString copy = folder->path() + QStringLiteral("/Copy");
        QVERIFY(QDir().mkpath(copy));
        for (const QString &f : QDir(own).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(QDir(own).filePath(f), QDir(copy).filePath(f)));
        {
            TDtmMobu dm(msgs);
            QCOMPARE(dm.start({QStringLiteral("Mobuly"), copy}), TDtmMobu::StartResult::Terminate);
            QCOMPARE(msgs.shown.first().text, ErrorText::foreignJournals(copy));
            QVERIFY(QFile::exists(QDir(copy).filePath(superName)));
        }
        msgs.clear();
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({QStringLiteral("Mobuly"), own}), TDtmMobu::StartResult::Ok);
        QVERIFY(!QFile::exists(QDir(own).filePath(superName))); // the folder's own orphan goes
    }

    // The session file holds nothing of the household's: damaged, it is named and may be removed.
    void damagedSessionFileNamed()
    {
        openUp(folder->path());
        const QString session = file(QLatin1String(Database::MainFileName));
        overwrite(session, randomBytes(4096));
        {
            TDtmMobu dm(msgs);
            QCOMPARE(start(dm), TDtmMobu::StartResult::Terminate);
            QCOMPARE(msgs.shown.first().text, ErrorText::damagedSessionFile(session));
        }
        QFile::remove(session);
        msgs.clear();
        TDtmMobu again(msgs);
        const TDtmMobu::StartResult r = start(again);
        QVERIFY2(r == TDtmMobu::StartResult::Ok, qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    }

    // A writer killed before its journals pointed to its super-journal leaves that file behind;
    // the open rolls the hot journals back and removes every super-journal no journal names.
    void superJournalsGoAtOpen()
    {
        insertEntry(folder->path());
        killHoldingWriter(folder->path());
        const QString orphan = file(QStringLiteral("MobuSession.db-mj0A1B2C3D"));
        overwrite(orphan, folder->path().toUtf8() + "/NyuuryokuData.dat");
        TDtmMobu dm(msgs);
        QCOMPARE(start(dm), TDtmMobu::StartResult::Ok);
        QVERIFY(!QFile::exists(orphan));
        QVERIFY(!QFile::exists(file(QStringLiteral("NyuuryokuData.dat-journal"))));
        QCOMPARE(queryRows(dm.DatabaseMobu, QStringLiteral("SELECT Tenmei FROM NyuuryokuData")), QStringList{QStringLiteral("kept")});
    }

    // Journals that name a super-journal: in this folder and gone, the commit finished before the
    // crash; in another folder, the folder was copied or moved in the middle of a commit, and no
    // one can tell what it holds.
    void journalNamingSuperJournal_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("this folder, committed") << false;
        QTest::newRow("another folder") << true;
    }
    void journalNamingSuperJournal()
    {
        QFETCH(bool, elsewhere);
        insertEntry(folder->path());
        killHoldingWriter(folder->path());
        const QString journal = file(QStringLiteral("NyuuryokuData.dat-journal"));
        const QString super = elsewhere ? QStringLiteral("/nowhere/MobuTable/MobuSession.db-mj00C0FFEE") : file(QStringLiteral("MobuSession.db-mj00C0FFEE"));
        nameSuperJournal(journal, super);
        TDtmMobu dm(msgs);
        if (!elsewhere) {
            QCOMPARE(start(dm), TDtmMobu::StartResult::Ok);
            QVERIFY(!QFile::exists(journal));
            return;
        }
        QCOMPARE(start(dm), TDtmMobu::StartResult::Terminate);
        QCOMPARE(msgs.shown.first().kind, QStringLiteral("plain"));
        QVERIFY2(msgs.shown.first().text.contains(QStringLiteral("別の場所で書き込みの途中だった記録")), qPrintable(msgs.shown.first().text));
        QVERIFY(msgs.shown.first().text.contains(QStringLiteral("バックアップ")));
        QVERIFY(QFile::exists(journal)); // nothing was judged or rolled back
    }

    // A damaged file is named with its table and file and what to do; a file of a table that is
    // never encrypted, or that no password can have made, is damaged rather than locked.
    void damagedFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("damage");
        QTest::newRow("page of the accounts") << QStringLiteral("KouzaList") << QStringLiteral("page");
        QTest::newRow("categories all random") << QStringLiteral("HimokuList") << QStringLiteral("random");
        QTest::newRow("accounts all random") << QStringLiteral("KouzaList") << QStringLiteral("random");
        QTest::newRow("balances, not whole pages") << QStringLiteral("ZandakaList") << QStringLiteral("short");
        QTest::newRow("entries, not whole pages") << QStringLiteral("NyuuryokuData") << QStringLiteral("short");
    }
    void damagedFile()
    {
        QFETCH(QString, table);
        QFETCH(QString, damage);
        const QString path = file(table + QStringLiteral(".dat"));
        if (damage == QLatin1String("page")) {
            {
                Database db;
                db.registerTables(Tables::all());
                db.open(folder->path());
                for (int i = 0; i < 800; ++i)
                    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (:c, '銀行口座', 1, :n)"),
                            {{QStringLiteral("c"), 3100 + i}, {QStringLiteral("n"), QStringLiteral("口座%1の名前はとても長い").arg(i)}});
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray head = f.read(100);
            const int pageSize = (uchar(head[16]) << 8) | uchar(head[17]);
            QVERIFY(f.size() > 4 * pageSize);
            for (int page = 1; page < f.size() / pageSize; ++page) { // every page but the schema's
                f.seek(qint64(page) * pageSize);
                f.write(randomBytes(pageSize));
            }
        } else {
            overwrite(path, randomBytes(damage == QLatin1String("short") ? 5000 : int(QFileInfo(path).size())));
        }
        TDtmMobu dm(msgs);
        QVERIFY(start(dm) != TDtmMobu::StartResult::Ok);
        QVERIFY(msgs.texts(QStringLiteral("password")).isEmpty());
        const QString text = msgs.shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("テーブル %1 のファイル %2 が壊れています。").arg(table, QDir::toNativeSeparators(path))), qPrintable(text));
        // What mends it is the file from a backup; an index rebuild would fail on it as well.
        QVERIFY(!text.contains(QStringLiteral("Reindexer")) && text.contains(QStringLiteral("バックアップのフォルダにある %1.dat").arg(table)));
        QVERIFY2(!text.contains(QStringLiteral("SQL")) && !text.contains(QStringLiteral("malformed")), qPrintable(text));
    }

    // A money table damaged in a folder with a password: the right password opens the other tables,
    // so the table is damaged, not locked. The start asks once and shows the box a plain folder
    // shows (the table, its file, the newest automatic backup), never "wrong password".
    void damagedMoneyTableUnderPassword_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString &t : PasswordRules::tables())
            QTest::newRow(qPrintable(t)) << t;
    }
    void damagedMoneyTableUnderPassword()
    {
        QFETCH(QString, table);
        const QString password = QStringLiteral("Kagi2026");
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder->path());
            PasswordRules::change(db, password);
        }
        const QString path = file(table + QStringLiteral(".dat"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, '\0'));
        }
        const auto hint = std::exchange(TDtmMobu::backupHint, [](const QString &) { return QStringLiteral("\r\n（最新の自動バックアップ）"); });
        msgs.passwordAnswers = {password, password, password};
        {
            TDtmMobu dm(msgs);
            QCOMPARE(start(dm), TDtmMobu::StartResult::Terminate);
        }
        TDtmMobu::backupHint = hint;
        QCOMPARE(msgs.texts(QStringLiteral("password")).size(), 1);
        msgs.passwordAnswers.clear();
        QCOMPARE(msgs.texts(QStringLiteral("error")), QStringList{ErrorText::damagedTable(table, path) + QStringLiteral("\r\n（最新の自動バックアップ）")});
        QCOMPARE(msgs.texts(QStringLiteral("warning")), QStringList{QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。")});
    }

    // The start's password prompt says when the last answer was wrong, and the box that ends the
    // start after the third says that the password was wrong three times.
    void wrongPasswordSaidSo_data()
    {
        QTest::addColumn<QStringList>("answers"); // "-": cancel
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("ending");
        const QString wrong = QStringLiteral("パスワードが違います。");
        const QString ended = QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。");
        QTest::newRow("right at once") << QStringList{"Kagi2026"} << true << QStringList{""} << QString();
        QTest::newRow("wrong, then right") << QStringList{"x", "Kagi2026"} << true << QStringList{"", wrong} << QString();
        QTest::newRow("wrong twice, then right") << QStringList{"x", "y", "Kagi2026"} << true << QStringList{"", wrong, wrong} << QString();
        QTest::newRow("wrong three times") << QStringList{"x", "y", "z"} << false << QStringList{"", wrong, wrong}
                                           << QStringLiteral("パスワードが3回とも違っていました。\r\n") + ended;
        QTest::newRow("wrong, then cancelled") << QStringList{"x", "-"} << false << QStringList{"", wrong} << ended;
    }
    void wrongPasswordSaidSo()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, starts);
        QFETCH(QStringList, notes);
        QFETCH(QString, ending);
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder->path());
            PasswordRules::change(db, QStringLiteral("Kagi2026"));
        }
        msgs.passwordAnswers.clear();
        for (const QString &a : answers)
            msgs.passwordAnswers << (a == QLatin1String("-") ? std::nullopt : std::optional<QString>(a));
        TDtmMobu dm(msgs);
        QCOMPARE(start(dm) == TDtmMobu::StartResult::Ok, starts);
        QCOMPARE(msgs.passwordNotes, notes);
        QCOMPARE(msgs.texts(QStringLiteral("warning")), ending.isEmpty() ? QStringList() : QStringList{ending});
        QVERIFY(msgs.texts(QStringLiteral("error")).isEmpty());
    }

    // A file the user may not read, a folder or files the user may not write: said at the start,
    // with the reason and without SQLite's words or a URI, and the program does not start.
    void unusableFolder_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unreadable table") << QStringLiteral("unreadable") << QStringLiteral("テーブル HimokuList のファイル %1 を開けません（読み取りの許可がありません）。");
        QTest::newRow("read-only table") << QStringLiteral("readonly-file") << QStringLiteral("テーブル HimokuList のファイル %1 を開けません（書き込みの許可がありません。読み取りはできます）。");
        QTest::newRow("read-only folder") << QStringLiteral("readonly-folder") << QStringLiteral("データフォルダ %2 には書き込めません（書き込みの許可がありません）。");
    }
    void unusableFolder()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        openUp(folder->path());
        const QString path = file(QStringLiteral("HimokuList.dat"));
        if (what == QLatin1String("unreadable"))
            ::chmod(QFile::encodeName(path).constData(), 0);
        else if (what == QLatin1String("readonly-file"))
            ::chmod(QFile::encodeName(path).constData(), 0444);
        else
            ::chmod(QFile::encodeName(folder->path()).constData(), 0555);
        TDtmMobu::StartResult r;
        {
            AsOrdinaryUser user;
            if (!user.ok())
                QSKIP("cannot take away rights from this user");
            TDtmMobu dm(msgs);
            r = start(dm);
        }
        QCOMPARE(r, TDtmMobu::StartResult::Terminate);
        const QString text = msgs.shown.first().text;
        expected.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)).replace(QStringLiteral("%2"), QDir::toNativeSeparators(folder->path()));
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("file:")) && !text.contains(QStringLiteral("mode=")), qPrintable(text));
        QCOMPARE(msgs.shown.last().text, QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。"));
    }

    // One table that cannot be opened stops the start before any cursor reads: nothing later runs
    // on a folder half open.
    void failedTableStopsTheStart()
    {
        overwrite(file(QStringLiteral("ZandakaList.dat")), randomBytes(3000));
        TDtmMobu dm(msgs);
        QCOMPARE(start(dm), TDtmMobu::StartResult::Terminate);
        QVERIFY2(msgs.shown.first().text.contains(QStringLiteral("テーブル ZandakaList のファイル")), qPrintable(msgs.shown.first().text));
        QVERIFY(!dm.TableHimokuList->isOpen());
    }

    // SQLite's own text never reaches a box alone: plain words with the table and the action, the
    // raw text to the log.
    void failedWriteInPlainWords()
    {
        TDtmMobu dm(msgs);
        QCOMPARE(start(dm), TDtmMobu::StartResult::Ok);
        Database &db = dm.DatabaseMobu;
        db.exec(QStringLiteral("CREATE TRIGGER NyuuryokuData.fail BEFORE INSERT ON NyuuryokuData BEGIN SELECT RAISE(ABORT, 'disk I/O error at sector 7'); END"));
        RecordingMessages boxes;
        Dialogs::setResponder(&boxes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("disk I/O error at sector 7")));
        Dialogs::guarded([&] {
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode) VALUES ('2026-01-01', 110, 1010)"));
        });
        Dialogs::resetResponder();
        QCOMPARE(boxes.texts(QStringLiteral("error")).size(), 1);
        const QString text = boxes.texts(QStringLiteral("error")).first();
        QVERIFY2(text.startsWith(QStringLiteral("テーブル NyuuryokuData への書き込みに失敗しました。")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("SQL")) && !text.contains(QStringLiteral("sector")));
        QCOMPARE(queryRows(db, QStringLiteral("SELECT count(*) FROM NyuuryokuData")), QStringList{QStringLiteral("0")});
    }

    // The torture checker: quiet on a sound folder, and it notices each invariant broken by hand.
    void tortureCheckerNotices_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("noticed");
        QTest::newRow("sound") << QString() << QString();
        QTest::newRow("purse half of a transfer") << QStringLiteral("DELETE FROM NyuuryokuData WHERE HimokuCode = 299") << QStringLiteral("half-written");
        QTest::newRow("committed transfer gone") << QStringLiteral("DELETE FROM NyuuryokuData WHERE HimokuCode = 299; DELETE FROM NyuuryokuDataBank WHERE HimokuCode = 299") << QStringLiteral("lost");
        QTest::newRow("summary half-written") << QStringLiteral("DELETE FROM NenkanShuukeihyou WHERE Block = 2") << QStringLiteral("summary");
        QTest::newRow("index gone") << QStringLiteral("DROP INDEX NyuuryokuDataBank.NyuuryokuDataBank_Primary") << QStringLiteral("index");
        QTest::newRow("stray file") << QStringLiteral("file") << QStringLiteral("file left");
        QTest::newRow("balance not walked") << QStringLiteral("UPDATE NyuuryokuDataBank SET Zandaka = NULL WHERE RecordID = (SELECT max(RecordID) FROM NyuuryokuDataBank)")
                                            << QStringLiteral("wrong balance");
        QTest::newRow("purse balance stale") << QStringLiteral("UPDATE NyuuryokuData SET Zandaka = Zandaka + 10000")
                                             << QStringLiteral("wrong balance");
        QTest::newRow("counter-entry on another day") << QStringLiteral("UPDATE NyuuryokuData SET Hizuke = '2026-12-31' WHERE HimokuCode = 299")
                                                      << QStringLiteral("two dates");
    }
    void tortureCheckerNotices()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, noticed);
        const QString book = folder->path() + QStringLiteral("/MobuTable");
        Torture::seed(book);
        // One writer run, stopped once it has written a transfer and a summary.
        QProcess child;
        child.start(QStringLiteral(TORTURE), {QStringLiteral("--writer"), book, QStringLiteral("7")});
        QVERIFY(child.waitForStarted());
        Torture::Committed committed;
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput(), committed = {}, committed.read(out),
                                  !committed.transfers.isEmpty() && !committed.summaries.isEmpty()), 30000);
        killChild(child);
        child.waitForFinished();
        committed = {};
        committed.read(out + child.readAllStandardOutput());
        QVERIFY(Torture::check(book, committed).isEmpty());
        if (breakage == QLatin1String("file")) {
            overwrite(book + QStringLiteral("/MobuSession.db-mj12345678"), "x");
            // The reopen removes an orphan; a half-made password change is not removed.
            overwrite(book + QStringLiteral("/MobuSession.db.old"), "x");
        } else if (!breakage.isEmpty()) {
            Database db;
            db.registerTables(Tables::all());
            db.addPassword(Torture::Password);
            db.open(book);
            for (const QString &sql : breakage.split(QStringLiteral("; "))) {
                const int tableWord = sql.startsWith(QLatin1String("UPDATE")) ? 1 : 2;
                db.attach(sql.section(QLatin1Char(' '), tableWord, tableWord).section(QLatin1Char('.'), 0, 0));
                db.exec(sql);
            }
        }
        const QStringList problems = Torture::check(book, committed);
        if (noticed.isEmpty())
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        else
            QVERIFY2(problems.join(QStringLiteral("\n")).contains(noticed), qPrintable(problems.join(QStringLiteral("\n"))));
    }

    // Typed rows (transfers with their counter-entries, plain bank and purse rows, a transfer's date
    // changed, a transfer deleted) killed at the insert of a row, at a balance written by the walk
    // and inside a commit: the row, its counter-entry and every balance they move are there together
    // or not at all.
    void balancesWithTheirRowWhenKilled_data()
    {
        QTest::addColumn<QString>("killAt");
        for (int n : {1, 2, 3, 5, 8, 13, 21})
            QTest::newRow(qPrintable(QStringLiteral("row %1").arg(n))) << QStringLiteral("row:%1").arg(n);
        for (int n : {1, 2, 3, 4, 6, 9, 15, 30, 60})
            QTest::newRow(qPrintable(QStringLiteral("balance %1").arg(n))) << QStringLiteral("zandaka:%1").arg(n);
        for (int n : {1, 2, 3, 4, 6, 10, 17, 25})
            QTest::newRow(qPrintable(QStringLiteral("commit %1").arg(n))) << QStringLiteral("commit:%1").arg(n);
    }
    void balancesWithTheirRowWhenKilled()
    {
        QFETCH(QString, killAt);
        const QString book = folder->path() + QStringLiteral("/MobuTable");
        Torture::seed(book);
        Torture::Committed committed;
        // Two writers: the second meets the first one's rows.
        for (const QString &seed : {QStringLiteral("11"), QStringLiteral("12")}) {
            QProcess child;
            child.start(QStringLiteral(TORTURE), {QStringLiteral("--writer"), book, seed, killAt});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit); // it killed itself at the write named
            const QByteArray out = child.readAllStandardOutput();
            QVERIFY(out.startsWith("ready"));
            committed.read(out);
            const QStringList problems = Torture::check(book, committed);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        }
    }

    // A writer killed after a summary's commit but before it said so leaves a summary no line names;
    // once the next writer has added a transfer, that summary is older than the entries but still sound.
    void tortureCheckerKeepsUnreportedSummary()
    {
        const QString book = folder->path() + QStringLiteral("/MobuTable");
        Torture::seed(book);
        {
            RecordingMessages msgs;
            TDtmMobu dm(msgs);
            QCOMPARE(dm.start({QStringLiteral("Mobuly"), book}), TDtmMobu::StartResult::Ok);
            TDtmShuukei shuukei(dm);
            shuukei.start();
            shuukei.NenkanShuukeiExec(Torture::Year);
            dm.closeAll();
        }
        Torture::Committed committed;
        QVERIFY(Torture::check(book, committed).isEmpty());
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(book);
            db.attach(QStringLiteral("NyuuryokuDataBank"));
            db.attach(QStringLiteral("NyuuryokuData"));
            const Params row{{QStringLiteral("d"), QDate(Torture::Year, 6, 1)}, {QStringLiteral("h"), Torture::ToPurse},
                             {QStringLiteral("m"), QVariant::fromValue(Money::yen(5))}};
            // With their balances: the only rows of their accounts.
            db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Hikidasi, KouzaCode, Zandaka) VALUES (:d, :h, :m, 3010, "
                                   "(SELECT KishuZandaka FROM ZandakaList WHERE KouzaCode = 3010) - :m)"),
                    row);
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Shuunyuu, KouzaCode, Zandaka) VALUES (:d, :h, :m, 1010, "
                                   "(SELECT KishuZandaka FROM ZandakaList WHERE KouzaCode = 1010) + :m)"),
                    row);
        }
        const QStringList problems = Torture::check(book, committed);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(TstReliability)
#include "tst_reliability.moc"
