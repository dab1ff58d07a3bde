// SPDX-License-Identifier: GPL-3.0-or-later
// Restoring a backup: plain and encrypted books, backups refused with the data folder untouched, a
// failure or a kill at every step of the swap leaving one complete folder, and the automatic backup
// on exit with its pruning.
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "data/DtmMobu.h"
#include "data/RestoreJournal.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "tools/AutoBackup.h"
#include "tools/BackupCopy.h"
#include "tools/BackupRestore.h"
#include "tools/PasswordRules.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The ways failingBackupRefusedDataUntouched() spoils a good backup, or picks a folder that can't
// be one, before prepare() looks at it.
enum Refusal { Damaged, TableMissing, UnknownPassword, EmptyFolder, InsideData };
}
// Lets QVariant hold the type, which the test data columns need. The macro specializes a Qt
// template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(Refusal)

class TstRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;
    // Stands for the running program's database on the data folder. It is declared after root, so
    // that even without cleanup() it would be destroyed, and its files closed, before the folder
    // is deleted.
    std::unique_ptr<Database> session;
    QString data, dest;

    // The password has to be known before open() meets an encrypted table. An empty one means that
    // none is added.
    std::unique_ptr<Database> openFolder(const QString &folder, const QString &password = {})
    {
        auto db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        if (!password.isEmpty())
            db->addPassword(password);
        db->open(folder);
        return db;
    }
    // All rows go into one transaction and are written by the single commit. They are named from
    // 明細0 up to n - 1.
    void addEntries(Database &db, int n)
    {
        Transaction tx(db);
        for (int i = 0; i < n; ++i)
            addEntry(db, QStringLiteral("明細%1").arg(i));
        tx.commit();
    }
    // Only Tenmei differs between entries; the tests tell the books apart by it.
    void addEntry(Database &db, const QString &tenmei)
    {
        db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Tenmei) VALUES ('2026-06-01', 1010, 110, :t)"),
                {{QStringLiteral("t"), tenmei}});
    }
    // Sorted by RecordID, so lists compare in the order in which the entries were added.
    QStringList entries(Database &db) { return queryRows(db, QStringLiteral("SELECT Tenmei FROM NyuuryokuData ORDER BY RecordID")); }
    // The table files as they are: what a restore must either keep or replace whole.
    QByteArray tablesHash(const QString &folder)
    {
        // Each name is hashed before its contents, in sorted order, so a missing, added or renamed
        // table changes the result as well as a changed byte. Files other than *.dat are left out.
        // A table that can't be read gives an empty result.
        QCryptographicHash h(QCryptographicHash::Sha256);
        const QDir d(folder);
        for (const QString &f : d.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
            QFile file(d.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                return {};
            h.addData(f.toUtf8());
            h.addData(file.readAll());
        }
        return h.result();
    }
    // Hidden entries are included so that working copies and journals left beside the data folder
    // can't go unseen.
    QStringList rootEntries()
    {
        return QDir(root->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Returns the folder that the copy chose under dest, or an empty string when the copy did not
    // finish.
    QString backup(Database &db)
    {
        BackupCopy copy;
        if (copy.run(data, dest, db) != BackupCopy::Result::Done)
            return {};
        return copy.target();
    }
    // One book with one entry backed up, then a second entry and a second fiscal year.
    QString backupThenMore(Database &db)
    {
        // Only this entry gets into the backup. Afterwards the book and the backup differ in both
        // entries and years, so a query tells which of them lies in the data folder.
        addEntry(db, QStringLiteral("八百屋"));
        const QString b = backup(db);
        addEntry(db, QStringLiteral("魚屋"));
        db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2027, '2027-01-01', '2027-12-31')"));
        return b;
    }

private slots:
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        data = root->filePath(QStringLiteral("MobuTable"));
        dest = root->filePath(QStringLiteral("Backup"));
        // The date gives the new book the fiscal year 2026, which the restore tests expect to read
        // from the backup.
        DataFolder::create(data, QDate(2026, 6, 1));
        QDir(root->path()).mkdir(QStringLiteral("Backup"));
        session = openFolder(data);
    }
    void cleanup()
    {
        // The database goes before its folder, because Windows does not delete files that are
        // still open.
        session.reset();
        root.reset();
    }

    void restoresPlainAndEncryptedBooks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("Kagi1234");
    }
    void restoresPlainAndEncryptedBooks()
    {
        QFETCH(QString, password);
        // Changed before the backup is made, so that the backup carries the same password as the
        // session, which prepare() is given to read it with.
        if (!password.isEmpty())
            PasswordRules::change(*session, password);
        const QDateTime before = QDateTime::currentDateTime();
        const QString b = backupThenMore(*session);
        QVERIFY(!b.isEmpty());
        // When the backup was made: when its table files were written.
        const QDateTime made = QFileInfo(QDir(b).filePath(QStringLiteral("NyuuryokuData.dat"))).lastModified();
        // The automatic backup setting is this computer's, and stays as it is.
        AutoBackup::write(data, {true, dest, 3});

        BackupRestore restore;
        // A restore has two halves: prepare() checks the backup and reads its contents while the
        // book stays in use, and commit() makes the swap.
        QCOMPARE(restore.prepare(b, data, *session), BackupRestore::Result::Done);
        QCOMPARE(restore.contents().fiscalYears, QList<int>{2026});
        QCOMPARE(restore.contents().entries, 1);
        // The start time is cut down to the whole second, for example from 10:00:00.750 to
        // 10:00:00.000, so that a time kept without milliseconds does not count as earlier than
        // the test.
        QVERIFY(restore.contents().made >= made && restore.contents().made >= before.addMSecs(-before.time().msec()));
        QVERIFY(restore.contents().made <= QDateTime::currentDateTime());
        const QString q = restore.question(b);
        QVERIFY2(q.contains(QStringLiteral("フォルダ：") + QDir::toNativeSeparators(b) + QStringLiteral("\r\n日時：")
                            + restore.contents().made.toString(QStringLiteral("yyyy/MM/dd HH:mm"))),
                 qPrintable(q));
        QVERIFY(q.contains(QStringLiteral("会計年度：2026\r\n入力データ：1件")));
        QVERIFY(q.endsWith(QStringLiteral("実行してよろしいですか？")));
        // Nothing has changed yet.
        QCOMPARE(entries(*session), (QStringList{"八百屋", "魚屋"}));

        // The same Database object is used on: commit() has to close it for the swap and leave it
        // open on the restored folder.
        QCOMPARE(restore.commit(*session), BackupRestore::Result::Done);
        QVERIFY(session->isOpen());
        QCOMPARE(entries(*session), QStringList{"八百屋"});
        QCOMPARE(queryRows(*session, QStringLiteral("SELECT KaikeiNendo FROM NendoList")), QStringList{"2026"});
        QCOMPARE(session->isEncrypted(QStringLiteral("NyuuryokuData")), !password.isEmpty());
        QCOMPARE(AutoBackup::read(data).folder, dest);
        QCOMPARE(AutoBackup::read(data).keep, 3);
        // The book as it was before is kept whole beside the data folder.
        const QString aside = restore.safetyFolder();
        QVERIFY2(QFileInfo(aside).fileName().startsWith(QStringLiteral("MobuTable_復元前_")), qPrintable(aside));
        auto old = openFolder(aside, password);
        QCOMPARE(entries(*old), (QStringList{"八百屋", "魚屋"}));
        old.reset();
        QCOMPARE(rootEntries(), (QStringList{"Backup", "MobuTable", QFileInfo(aside).fileName()}));
        // Nothing is left to recover, so the journal is gone after a restore that went well.
        QCOMPARE(RestoreJournal::recover(data), RestoreJournal::Recovery::None);
    }

    // A backup that fails the check is refused and the data folder stays exactly as it was.
    void failingBackupRefusedDataUntouched_data()
    {
        // The reason is only part of the expected message. For the damaged table, its name is
        // enough.
        QTest::addColumn<Refusal>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged table") << Damaged << QStringLiteral("HimokuList");
        QTest::newRow("table missing") << TableMissing << RestoreTexts::NotBackup.arg(QStringLiteral("KouzaList.dat"));
        QTest::newRow("unknown password") << UnknownPassword << QStringLiteral("パスワードで保護されています");
        QTest::newRow("empty folder") << EmptyFolder << QStringLiteral("このフォルダにはバックアップのデータがありません。");
        QTest::newRow("inside the data folder") << InsideData << RestoreTexts::InsideData;
    }
    void failingBackupRefusedDataUntouched()
    {
        QFETCH(Refusal, kind);
        QFETCH(QString, reason);
        addEntry(*session, QStringLiteral("八百屋"));
        QString b = backup(*session);
        switch (kind) {
        case Damaged: {
            QFile f(QDir(b).filePath(QStringLiteral("HimokuList.dat")));
            // ReadWrite keeps the rest of the file, while WriteOnly alone would cut it to nothing.
            // The file stays in place and only 16 bytes of its contents are replaced.
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096);
            f.write(QByteArray(16, '\x5a'));
            break;
        }
        case TableMissing:
            QVERIFY(QFile::remove(QDir(b).filePath(QStringLiteral("KouzaList.dat"))));
            break;
        case UnknownPassword: {
            // A second Database changes the password, so the session never learns it. The block
            // closes this database before prepare() reads the folder.
            auto other = openFolder(b);
            PasswordRules::change(*other, QStringLiteral("Betsu999"));
            break;
        }
        case EmptyFolder:
            // Removed and made again: the folder must exist, so that it is refused for holding no
            // data.
            QVERIFY(QDir(b).removeRecursively() && QDir().mkpath(b));
            break;
        case InsideData:
            // Refused for its place. The folder is made before the state of the data folder is
            // recorded below.
            b = QDir(data).filePath(QStringLiteral("old"));
            QVERIFY(QDir().mkpath(b));
            break;
        }
        // The hash is taken with the session closed, here and at the end, so that both are read
        // from files at rest. The session is opened again because prepare() works beside a book in
        // use.
        session->close();
        const QByteArray hash = tablesHash(data);
        const QStringList around = rootEntries();
        session->open(data);
        BackupRestore restore;
        QCOMPARE(restore.prepare(b, data, *session), BackupRestore::Result::Failed);
        QVERIFY2(restore.error().contains(reason), qPrintable(restore.error()));
        QCOMPARE(restore.commit(*session), BackupRestore::Result::Failed); // nothing prepared, nothing done
        QCOMPARE(entries(*session), QStringList{"八百屋"});
        session->close();
        QCOMPARE(tablesHash(data), hash);
        QCOMPARE(rootEntries(), around); // no working copy, journal or safety copy left
    }

    // A failure at any step of the swap puts the original folder back and opens the session on it.
    void failureAtEveryStepPutsOriginalBack_data()
    {
        QTest::addColumn<QString>("step");
        // The names are those commit() passes to its hook, in order: before the journal is
        // written, before the data folder is moved aside, before the copy takes its place, after
        // that, and before the journal is removed.
        for (const char *s : {"journal", "aside", "restored", "opened", "done"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void failureAtEveryStepPutsOriginalBack()
    {
        QFETCH(QString, step);
        const QString b = backupThenMore(*session);
        session->close();
        const QByteArray hash = tablesHash(data);
        const QStringList around = rootEntries();
        session->open(data);
        BackupRestore restore;
        QCOMPARE(restore.prepare(b, data, *session), BackupRestore::Result::Done);
        // The hook is set after prepare(), and its exception comes out in the middle of commit(),
        // as a real engine error would at that point.
        restore.setStepHook([&](const QString &s) {
            if (s == step)
                throw EngineError(QStringLiteral("disk full"));
        });
        QCOMPARE(restore.commit(*session), BackupRestore::Result::Failed);
        QVERIFY(restore.rolledBack());
        QCOMPARE(restore.error(), QStringLiteral("disk full"));
        QVERIFY(session->isOpen());
        // This holds for "opened" and "done" too, where the copy is already in place. A failure
        // inside the running program goes back, while a kill at the same two steps is finished at
        // the next start.
        QCOMPARE(entries(*session), (QStringList{"八百屋", "魚屋"}));
        session->close();
        QCOMPARE(tablesHash(data), hash);
        QCOMPARE(rootEntries(), around);
    }

    // A restore killed at any moment: the next start finds the old book or the restored one, whole,
    // and nothing of the restore's working files is left.
    void killedRestoreRecoversAtStart_data()
    {
        // Either the name of a step or a number of milliseconds. The text in told is what the
        // start reports; it stays empty when the kill falls before the journal is written or after
        // it is gone.
        QTest::addColumn<QString>("killAt");
        QTest::addColumn<bool>("restored"); // ignored for a kill after some milliseconds: either is whole
        QTest::addColumn<QString>("told");
        QTest::newRow("copying the backup") << "copy" << false << QString();
        QTest::newRow("before the journal") << "journal" << false << QString();
        QTest::newRow("before moving aside") << "aside" << false << RestoreJournal::RolledBackText;
        QTest::newRow("folder moved aside") << "restored" << false << RestoreJournal::RolledBackText;
        // From here on the start goes forward: the restored folder is already in place, so
        // recovery keeps it instead of moving the old one back.
        QTest::newRow("copy in place") << "opened" << true << RestoreJournal::FinishedText;
        QTest::newRow("before the journal is gone") << "done" << true << RestoreJournal::FinishedText;
        QTest::newRow("after the restore") << "end" << true << QString();
        for (const char *ms : {"0", "5", "10", "20", "40"})
            QTest::newRow(qPrintable(QStringLiteral("after %1 ms").arg(QLatin1String(ms)))) << ms << false << QString();
    }
    void killedRestoreRecoversAtStart()
    {
        QFETCH(QString, killAt);
        QFETCH(bool, restored);
        QFETCH(QString, told);
        // A bigger book, so that the copy is cut halfway through.
        addEntries(*session, 2000);
        const QString b = backupThenMore(*session);
        // Closed because the child process works on the same folder; this process must not hold it
        // open meanwhile.
        session->close();
        const QByteArray oldHash = tablesHash(data), backupHash = tablesHash(b);

        QProcess p;
        // The child restores b over data in a process of its own. For a named step it ends itself
        // there, and nothing is killed from here.
        p.start(QStringLiteral(RESTORE_CHILD), {data, b, killAt});
        bool timed = false;
        // toInt() also sorts the rows: "20" sets timed and gives the delay, while "aside" leaves
        // timed false.
        const int delay = killAt.toInt(&timed);
        if (timed) {
            // The delay counts from the child's first output, so the time it takes to start is not
            // part of it.
            QVERIFY(p.waitForReadyRead(20000));
            QTest::qWait(delay);
            killChild(p);
        }
        // waitForFinished() returns false for a process that has already ended, so it is called
        // only while the child still runs.
        if (p.state() != QProcess::NotRunning)
            QVERIFY(p.waitForFinished(60000));
        // The child was quicker than the delay, so there was no interrupted restore to look at.
        if (timed && p.exitStatus() == QProcess::NormalExit)
            QSKIP("the restore ended before the kill");
        // Only a crash exit shows that the restore was really cut off and did not end by itself
        // with an error.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);

        // The program's own start sequence.
        RecordingMessages rec;
        TDtmMobu mobu(rec);
        QCOMPARE(mobu.start({QStringLiteral("Mobuly"), data}), TDtmMobu::StartResult::Ok);
        // The second column is 1 if any entry is 魚屋, which only the old book has. So the old book
        // gives "2002 1" and the restored one "2001 0".
        const QStringList rows = queryRows(mobu.DatabaseMobu, QStringLiteral("SELECT COUNT(*), MAX(Tenmei = '魚屋') FROM NyuuryokuData"));
        if (timed) {
            // Either book, whole; the start speaks only when the kill fell inside the swap.
            restored = rows == QStringList{QStringLiteral("2001 0")};
            told = rec.texts("information").value(0);
            // The text has to fit the book that was found: a start that reports a finished restore
            // over the old entries fails here.
            QVERIFY2(told.isEmpty() || told == (restored ? RestoreJournal::FinishedText : RestoreJournal::RolledBackText), qPrintable(told));
        }
        QCOMPARE(rec.texts("information"), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(rec.texts("error"), QStringList());
        QCOMPARE(rows, QStringList{restored ? QStringLiteral("2001 0") : QStringLiteral("2002 1")});
        mobu.DatabaseMobu.checkFolder(data);
        // Closed first, so that the hashes are read from files at rest, like those taken before
        // the restore.
        mobu.DatabaseMobu.close();
        QCOMPARE(tablesHash(data), restored ? backupHash : oldHash);
        QCOMPARE(tablesHash(b), backupHash); // the backup itself is never touched
        // Left beside the data folder: the backups, and the old book once the restore counts.
        QStringList left = rootEntries();
        // A restored book leaves the old one beside it as a third folder. After a rollback only
        // the two from init() remain.
        QCOMPARE(left.size(), restored ? 3 : 2);
        QCOMPARE(left.mid(0, 2), (QStringList{"Backup", "MobuTable"}));
        if (restored) {
            QVERIFY(left[2].startsWith(QStringLiteral("MobuTable_復元前_")));
            QCOMPARE(tablesHash(root->filePath(left[2])), oldHash);
        }
    }

    // Seven exits with changes, five copies kept: the oldest go; folders that are not such copies stay.
    void autoBackupsPrunedForeignFoldersLeft()
    {
        QDir d(dest);
        QVERIFY(d.mkpath(QStringLiteral("写真")));
        QVERIFY(d.mkpath(QStringLiteral("MobuTable_20200101_000000"))); // named like a copy, holds no book
        QVERIFY(d.mkpath(QStringLiteral("OtherTable_20200101_000000"))); // another book's copy
        // Opening a temporary QFile for writing creates the empty file and closes it again at the
        // end of the statement.
        QFile(d.filePath(QStringLiteral("OtherTable_20200101_000000/NyuuryokuData.dat"))).open(QIODevice::WriteOnly);
        QFile(d.filePath(QStringLiteral("MobuTable_20200101_000001.txt"))).open(QIODevice::WriteOnly);
        const AutoBackup::Setting setting{true, dest, AutoBackup::DefaultKeep};
        // The time is passed in, so the folder names can be known beforehand.
        const QDateTime t0(QDate(2026, 12, 16), QTime(1, 30, 0));
        QStringList made;
        for (int i = 0; i < 7; ++i) {
            // Gives each run a change of its own, so that the number of entries in a copy tells
            // which run made it.
            addEntry(*session, QStringLiteral("明細%1").arg(i));
            AutoBackup ab;
            // The first two in the same second: the second gets a number.
            QCOMPARE(ab.run(data, setting, *session, t0.addSecs(i == 0 ? 0 : (i - 1) * 60)), BackupCopy::Result::Done);
            made << QFileInfo(ab.target()).fileName();
        }
        QCOMPARE(made.mid(0, 2), (QStringList{"MobuTable_20261216_013000", "MobuTable_20261216_013000_2"}));
        // Of the seven copies the first two are gone. The list runs from oldest to newest, which
        // for the numbered copy means after the one without a number.
        QCOMPARE(AutoBackup::copies(data, dest), made.mid(2));
        QCOMPARE(d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"MobuTable_20200101_000000", "MobuTable_20200101_000001.txt"} + made.mid(2)
                  + QStringList{"OtherTable_20200101_000000", "写真"}));
        // Each copy is whole and holds the entries up to its exit.
        auto last = openFolder(d.filePath(made.last()));
        QCOMPARE(entries(*last).size(), 7);
        last.reset();
        // Keeping one never removes the copy just made.
        AutoBackup ab;
        // The new copy is made a day later and the limit is one, so the five older ones go and
        // removed() lists them in the same order.
        QCOMPARE(ab.run(data, {true, dest, 1}, *session, t0.addDays(1)), BackupCopy::Result::Done);
        QCOMPARE(AutoBackup::copies(data, dest), QStringList{QFileInfo(ab.target()).fileName()});
        QCOMPARE(ab.removed(), made.mid(2));
    }

    void autoBackupRefusesItsDestination_data()
    {
        // Relative to the temporary root, except for the empty row, which has to reach run() as it
        // is.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("inside the data folder") << "MobuTable/auto" << BackupTexts::DestInsideSource;
        QTest::newRow("the data folder") << "MobuTable" << BackupTexts::SameFolder;
        QTest::newRow("missing") << "Nowhere" << BackupTexts::DestMissing;
        QTest::newRow("empty") << "" << BackupTexts::NoFolder;
    }
    void autoBackupRefusesItsDestination()
    {
        QFETCH(QString, folder);
        QFETCH(QString, refusal);
        // Made beforehand, so that this destination is refused for lying inside the data folder
        // and not for being missing.
        QVERIFY(QDir(data).mkpath(QStringLiteral("auto")));
        const QStringList before = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        AutoBackup ab;
        // filePath() would put the root in front of an empty name and turn it into a folder that
        // exists.
        QCOMPARE(ab.run(data, {true, folder.isEmpty() ? folder : root->filePath(folder), 5}, *session, QDateTime::currentDateTime()),
                 BackupCopy::Result::Failed);
        QCOMPARE(ab.error(), refusal);
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // The refusal comes before anything is written: not even a partial copy may be left in the
        // folder.
        QVERIFY(QDir(QDir(data).filePath(QStringLiteral("auto"))).isEmpty());
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Anything written changes the fingerprint; reading does not.
    void fingerprintSeesWrites()
    {
        const QByteArray start = AutoBackup::fingerprint(data);
        queryRows(*session, QStringLiteral("SELECT * FROM NyuuryokuData"));
        // Closing and opening count as reading too, so a session without entries must leave the
        // fingerprint as it was.
        session->close();
        session->open(data);
        QCOMPARE(AutoBackup::fingerprint(data), start);
        // The pause sets the time of the coming write apart from that of the files as they were.
        QTest::qWait(20);
        addEntry(*session, QStringLiteral("八百屋"));
        QVERIFY(AutoBackup::fingerprint(data) != start);
    }
};

// Needs only a QCoreApplication and no display: messages go to RecordingMessages instead of to
// dialogs.
QTEST_GUILESS_MAIN(TstRestore)
#include "tst_restore.moc"
