// SPDX-License-Identifier: GPL-3.0-or-later
// The data-folder creator and the start sequence of the main data module.
#include "TestSupport.h"
#include "data/DataFolder.h"
#include "data/DtmMobu.h"
#include "data/RestoreJournal.h"
#include "data/Tables.h"
#include <QDir>
#include <QFile>
#include <QtTest>

// Checks what a newly created data folder contains and how the main data module starts on good,
// damaged and odd folders. The creator tests compare columns, indexes and first rows with literal
// expectations, and make sure that existing data is not overwritten. The start tests alter a
// temporary folder first, then run start() and look at its result, the recorded messages and the
// module's fields. A folder is changed through a separate connection inside a block, so that it is
// closed before the module opens the same files.
class TestData : public QObject {
    Q_OBJECT

    static QStringList columnsOf(Database &db, const QString &table)
    {
        db.attach(table);
        const QueryResult r = db.select(QStringLiteral("PRAGMA %1.table_info(%1)").arg(quoteIdent(table)));
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << r.toString(i, QStringLiteral("name"));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keep the documents folder and the default data folder inside the test's own space.
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(TDtmMobu::getMyDocumentsPath()); // the private folder is made one level below it
    }

    // The table expected by creatorMatchesTables, one row per database table. Fields are written
    // without RecordID, which the test puts in front. Both strings are compared whole, so the
    // order of the fields and of the indexes counts.
    void creatorMatchesTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("indexes"); // name=fields[!unique], primary as "_Primary"
        QTest::newRow("KouzaList") << "KouzaList" << "KouzaCode KouzaShurui SisanHusai Kouzamei Simebi Siharaigetu Siharaibi HikiotosiKouzaCode KyuujituTaiouHouhou HyoujiJunjo"
                                   << "KouzaList_Primary=KouzaCode! RecordIDNdx=RecordID!";
        QTest::newRow("HimokuList") << "HimokuList" << "HimokuCode Himokumei HimokuZokusei TaiouKouzaCode HyoujiJunjo IsAppend"
                                    << "HimokuList_Primary=HimokuCode! RecordIDNdx=RecordID!";
        // Several indexes are parted by a space and stand in the order indexNames gives them. A
        // comma joins the columns of one index: here the primary one spans HimokuCode and
        // Utiwakemei.
        QTest::newRow("UtiwakeShousai") << "UtiwakeShousai" << "HimokuCode Utiwakemei Bikou HyoujiJunjo"
                                        << "HyoujiJunNdx=HimokuCode,HyoujiJunjo RecordIDNdx=RecordID! UtiwakeShousai_Primary=HimokuCode,Utiwakemei!";
        QTest::newRow("OmiseList") << "OmiseList" << "TenmeiCode Tenmei Bikou HimokuCode1 HimokuCode2 HimokuCode3 HimokuCode4 HimokuCode5 HyoujiJunjo"
                                   << "OmiseList_Primary=TenmeiCode! RecordIDNdx=RecordID!";
        QTest::newRow("OmiseListSelect") << "OmiseListSelect" << "TenmeiCode HimokuCode" << "OmiseListSelect_Primary=TenmeiCode,HimokuCode!";
        QTest::newRow("ShokiSettei") << "ShokiSettei" << "Simegetu Shouhizeiritu PasswdSiyouUmu Password" << "ShokiSettei_Primary=RecordID!";
        // Several entries can share a date, so RecordID is part of the key to keep it unique.
        QTest::newRow("NyuuryokuData") << "NyuuryokuData" << "Hizuke HimokuCode Counter Utiwake Kubun Tenmei Shuunyuu Sishutu KouzaCode Zandaka Bikou Shouhizeiritu"
                                       << "NyuuryokuData_Primary=Hizuke,RecordID!";
        QTest::newRow("NyuuryokuDataBank") << "NyuuryokuDataBank" << "Hizuke HimokuCode Utiwake Kubun Tenmei Azukeire Hikidasi KouzaCode Zandaka Bikou Shouhizeiritu"
                                           << "NyuuryokuDataBank_Primary=Hizuke,RecordID!";
        QTest::newRow("NyuuryokuDataZeiHoken") << "NyuuryokuDataZeiHoken" << "Hizuke HimokuCode Utiwake Sishutu Counter"
                                               << "NyuuryokuDataZeiHoken_Primary=Hizuke,HimokuCode,Counter!";
        QTest::newRow("ZandakaList") << "ZandakaList" << "KouzaCode KaikeiNendo KishuZandaka KimatuZandaka" << "ZandakaList_Primary=KouzaCode,KaikeiNendo!";
        QTest::newRow("NendoList") << "NendoList" << "KaikeiNendo NendoKaisibi NendoShuuryoubi" << "NendoList_Primary=KaikeiNendo!";
        QTest::newRow("SiharaiYoteihyou") << "SiharaiYoteihyou" << "Hikiotosibi KouzaCode HimokuCode Counter Hikiotosigaku HikiotosisakiCode Hizuke IsHikiotosizumi Shubetu LoanTitle AutoCounter"
                                          << "SiharaiYoteihyou_Primary=Hikiotosibi,KouzaCode,HimokuCode,AutoCounter!";
        // HizukeJun has no "!": two purchases on the same day with the same account and category
        // must be allowed.
        QTest::newRow("CreditMaster") << "CreditMaster"
                                      << "KouzaCode RiyouNengappi HimokuCode AutoCounter Counter CreditKingaku Nenriritu KeisanHouhou HensaiKikan HensaiKikanTan-i "
                                         "BunkatuKaisuu ShokaiSiharaiKingku KintouBaraiKingaku ShokaiSiharaibi Siharaigetu BonusHensaiKingaku BonusSiharaigetu "
                                         "HikiotosisakiKouzaCode SiharaizumiGoukeiKingaku Zandaka KyuujituTaiouHouhou TotalSiharaigaku LoanTitle "
                                         "LoanTuujouGetugaku LoanBonusGetugaku Bikou Siharaibi"
                                      << "CreditMaster_Primary=Counter,AutoCounter! HizukeJun=RiyouNengappi,KouzaCode,HimokuCode";
        QTest::newRow("CreditShousai") << "CreditShousai" << "CreditMasterCounter BunkatuBaraiNankaime BonusBaraiNankaime Hikiotosibi HikiotosiKingaku Hikiotosizumika KariireZangaku Counter AutoCounter"
                                       << "CreditShousai_Primary=CreditMasterCounter,AutoCounter!";
        // No index at all is expected, and an empty list joined gives the same empty string.
        QTest::newRow("LoanSiharaiItiran") << "LoanSiharaiItiran"
                                           << "SiharaiKaisuu Hikiotosibi KariireZandaka GankinJuutoubun RisokuSiharaibun TuujougetuSiharaigaku BonusSiharaibun "
                                              "BonusRisokuSiharaibun BonusdukiKasan SiharaiShoukei KariireZandakaSaikei"
                                           << "";
        // The two loops spell out K1Jisseki to K12Jisseki and K1Yosan to K12Yosan with the yearly
        // total between them. With the six leading names that makes 31 fields, 32 with RecordID.
        QString nk = "Nendo KaisiNengetu ShuuryouNengetu Block HimokuCode Himokumei";
        for (int i = 1; i <= 12; ++i)
            nk += QStringLiteral(" K%1Jisseki").arg(i);
        nk += " NenkanJissekiGoukei";
        for (int i = 1; i <= 12; ++i)
            nk += QStringLiteral(" K%1Yosan").arg(i);
        QTest::newRow("NenkanShuukeihyou") << "NenkanShuukeihyou" << nk << "NenkanShuukeihyou_Primary=Nendo,Block,HimokuCode!";
    }
    // Runs once for each row of creatorMatchesTables_data and rebuilds the same two strings from
    // the real schema.
    void creatorMatchesTables()
    {
        QFETCH(QString, table);
        QFETCH(QString, fields);
        QFETCH(QString, indexes);
        // Static, so the folder is created for the first row and shared by the later ones. It must
        // therefore only be read here.
        static TempDataFolder folder;
        // One .dat file per registered table: a table added to the list but not created shows up
        // here.
        QCOMPARE(QDir(folder.path()).entryList({"*.dat"}).size(), int(Tables::all().size()));
        Database db;
        db.registerTables(Tables::all());
        db.open(folder.path());
        db.checkTable(table);
        // RecordID is expected as the first column of each listed table.
        QCOMPARE(columnsOf(db, table), QStringList{"RecordID"} + fields.split(' '));
        QStringList have;
        // SQLite splits the facts about an index: index_info gives its columns in key order, while
        // index_list tells for the whole table which indexes are unique. The loop joins the two by
        // the index name.
        for (const QString &ix : db.indexNames(table)) {
            const QueryResult info = db.select(QStringLiteral("PRAGMA %1.index_info(%2)").arg(quoteIdent(table), quoteIdent(ix)));
            QStringList cols;
            for (int i = 0; i < info.size(); ++i)
                cols << info.toString(i, QStringLiteral("name"));
            const QueryResult list = db.select(QStringLiteral("PRAGMA %1.index_list(%1)").arg(quoteIdent(table)));
            bool unique = false;
            for (int i = 0; i < list.size(); ++i)
                if (list.toString(i, QStringLiteral("name")) == ix)
                    unique = list.toInt(i, QStringLiteral("unique"));
            // Builds the notation of the data rows, for example
            // "NyuuryokuData_Primary=Hizuke,RecordID!", with "!" only for a unique index.
            have << ix + QLatin1Char('=') + cols.join(QLatin1Char(',')) + (unique ? QStringLiteral("!") : QString());
        }
        QCOMPARE(have.join(' '), indexes);
    }

    void creatorFirstRows()
    {
        TempDataFolder folder;
        Database db;
        db.registerTables(Tables::all());
        db.open(folder.path());
        // The settings must be exactly one row. Closing month 12 matches the fiscal year checked
        // at the end, which runs from January to December.
        const QueryResult s = db.select(QStringLiteral("SELECT Simegetu, Shouhizeiritu FROM ShokiSettei"));
        QCOMPARE(s.size(), 1);
        QCOMPARE(s.toInt(0, "Simegetu"), 12);
        QCOMPARE(s.toInt(0, "Shouhizeiritu"), 10);
        // These three codes must exist under exactly these names. The ORDER BY ties result rows 0,
        // 1 and 2 to the codes 250, 940 and 950.
        const QueryResult reserved = db.select(QStringLiteral("SELECT HimokuCode, Himokumei, HimokuZokusei FROM HimokuList WHERE HimokuCode IN (250, 940, 950) ORDER BY HimokuCode"));
        QCOMPARE(reserved.size(), 3);
        QCOMPARE(reserved.toString(0, "Himokumei"), QStringLiteral("財形貯蓄等"));
        QCOMPARE(reserved.toString(1, "Himokumei"), QStringLiteral("カード引落し"));
        QCOMPARE(reserved.toString(2, "Himokumei"), QStringLiteral("ローン引落し"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reserved.toString(i, "HimokuZokusei"), QStringLiteral("支出－"));
        // Expenditure and income blocks, with taxes and premiums among 200-299.
        QVERIFY(db.select("SELECT count(*) FROM HimokuList WHERE HimokuCode BETWEEN 100 AND 199 AND HimokuZokusei = '支出－'").value(0, 0).toInt() >= 5);
        QVERIFY(db.select("SELECT count(*) FROM HimokuList WHERE HimokuCode BETWEEN 200 AND 299 AND Himokumei LIKE '%税%'").value(0, 0).toInt() >= 2);
        QVERIFY(db.select("SELECT count(*) FROM HimokuList WHERE HimokuCode BETWEEN 300 AND 399 AND HimokuZokusei = '収入＋'").value(0, 0).toInt() >= 2);
        // Counts the codes outside three digits; one such category is enough to fail.
        QCOMPARE(db.select("SELECT count(*) FROM HimokuList WHERE HimokuCode < 100 OR HimokuCode > 999").value(0, 0).toInt(), 0);
        QVERIFY(db.select("SELECT count(*) FROM UtiwakeShousai").value(0, 0).toInt() > 0);
        const QueryResult k = db.select(QStringLiteral("SELECT KouzaCode, KouzaShurui, SisanHusai FROM KouzaList"));
        // A new household starts with the cash account 1010 alone, the same code that start() is
        // later expected to choose.
        QCOMPARE(k.size(), 1);
        QCOMPARE(k.toInt(0, "KouzaCode"), 1010);
        QCOMPARE(k.toString(0, "KouzaShurui"), QStringLiteral("現金"));
        const QueryResult n = db.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList"));
        QCOMPARE(n.size(), 1);
        QCOMPARE(n.toInt(0, "KaikeiNendo"), 2026);
        QCOMPARE(n.toDate(0, "NendoKaisibi"), QDate(2026, 1, 1));
        QCOMPARE(n.toDate(0, "NendoShuuryoubi"), QDate(2026, 12, 31));
    }

    // A folder that already holds tables must be refused as a whole, even when one of them is
    // absent.
    void creatorRefusesAFolderWithTables()
    {
        TempDataFolder folder;
        // With one table gone, a creator that merely filled gaps would give itself away by
        // bringing KouzaList.dat back.
        QFile::remove(folder.file("KouzaList.dat"));
        // The bytes are taken before the attempt. The lambda lets the file object go out of scope
        // at once, so the file is closed while the creator runs.
        const QByteArray before = [&] { QFile f(folder.file("HimokuList.dat")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY_THROWS_EXCEPTION(EngineError, DataFolder::create(folder.path()));
        QVERIFY(!QFile::exists(folder.file("KouzaList.dat")));
        QFile f(folder.file("HimokuList.dat"));
        f.open(QIODevice::ReadOnly);
        // Compared byte for byte, so even a rewrite with equal rows could be noticed.
        QCOMPARE(f.readAll(), before);
    }

    // A restore cut short after the data folder was renamed aside: no folder under its name, but no
    // new household may take the name before Mobuly finishes or undoes the restore.
    void creatorRefusesAnInterruptedRestore()
    {
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("MobuTable"));
        // Only the journal is written; the folder itself is never made. The refusal must therefore
        // come from the journal and not from tables found in place.
        RestoreJournal::write(folder, {QStringLiteral(".MobuTable-restore-abc"), QStringLiteral("MobuTable_復元前")});
        QVERIFY_THROWS_EXCEPTION(EngineError, DataFolder::create(folder));
        // The refusal must also leave the name free, or the new folder would stand in the way of
        // the restore.
        QVERIFY(!QFileInfo::exists(folder));
    }

    // An argument that is a folder wins; a file or a path that does not exist falls back silently
    // to the default folder.
    void startChoosesFolder()
    {
        TempDataFolder given, fallback;
        // Set before the first start(). The two folders differ, so the checks can tell which one
        // was taken.
        TDtmMobu::setDefaultDataFolder(fallback.path());
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        // The list has the form of a command line: the program name first, then the folder.
        QCOMPARE(dm.start({"Mobuly", given.path()}), TDtmMobu::StartResult::Ok);
        // Compared as QDir, so a different spelling of the same directory does not count as a
        // difference.
        QCOMPARE(QDir(dm.dataFolder()), QDir(given.path()));
        QCOMPARE(dm.start({"Mobuly", given.file("KouzaList.dat")}), TDtmMobu::StartResult::Ok); // a file, not a folder
        QCOMPARE(QDir(dm.dataFolder()), QDir(fallback.path()));
        QCOMPARE(dm.start({"Mobuly", "/no/such/folder"}), TDtmMobu::StartResult::Ok);
        QCOMPARE(QDir(dm.dataFolder()), QDir(fallback.path()));
        QVERIFY(msgs.shown.isEmpty());
        QVERIFY(QFileInfo(dm.privateFolder()).isDir());
        QCOMPARE(dm.DayNameList.first(), QStringLiteral("１日"));
        // The list of days ends at 28, the last day that each month has.
        QCOMPARE(dm.DayNameList.last(), QStringLiteral("28日"));
        QCOMPARE(dm.CurKouzaCode, 1010);
        QCOMPARE(dm.CurNendo, 2026);
        QCOMPARE(dm.CurSimegetu, 12);
        // The default is static and outlives this test, while the fallback folder is deleted at
        // its end. Clearing it keeps later tests from being sent to a folder that is gone.
        TDtmMobu::setDefaultDataFolder(QString());
    }

    // NyuuryokuData is the table without which the program must not go on: the result is Terminate
    // with a warning, not Incomplete as for OmiseList in the next test.
    void startWithoutNyuuryokuDataEnds()
    {
        TempDataFolder folder;
        QFile::remove(folder.file("NyuuryokuData.dat"));
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({"Mobuly", folder.path()}), TDtmMobu::StartResult::Terminate);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("データベースへ接続できないため、\r\n起動を中止します。")});
        QCOMPARE(msgs.shown.first().kind, QStringLiteral("warning"));
        // The start must not put an empty table in place of the lost one, which would hide the
        // loss.
        QVERIFY(!QFile::exists(folder.file("NyuuryokuData.dat")));
    }

    void startWithMissingOtherTableShowsEngineMessage()
    {
        TempDataFolder folder;
        QFile::remove(folder.file("OmiseList.dat"));
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({"Mobuly", folder.path()}), TDtmMobu::StartResult::Incomplete);
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown.first().kind, QStringLiteral("error"));
        // Only the table's name is looked for, so the wording of the engine's message may change.
        QVERIFY(msgs.shown.first().text.contains(QStringLiteral("OmiseList")));
    }

    void startDetails()
    {
        TempDataFolder folder;
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            db.exec("DELETE FROM NendoList");
            // Two expenditure categories and one income category are marked, so the start can be
            // seen to clear the one kind and keep the other.
            db.exec("UPDATE HimokuList SET IsAppend = 1 WHERE HimokuCode IN (110, 120, 310)");
            // Two entries are added and the second is deleted again. The highest remaining row is
            // then 1 while the last number handed out is 2, so LastCounter shows which of the two
            // was read.
            db.exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode) VALUES ('2026-01-01', 110), ('2026-01-02', 110)");
            db.exec("DELETE FROM NyuuryokuData WHERE Hizuke = '2026-01-02'");
        }
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({"Mobuly", folder.path()}), TDtmMobu::StartResult::Ok);
        QCOMPARE(dm.CurNendo, 2000); // no fiscal year yet
        QCOMPARE(dm.LastCounter, 2);  // the last value handed out, not the highest row
        const QueryResult marks = dm.DatabaseMobu.select("SELECT HimokuCode FROM HimokuList WHERE IsAppend = 1 ORDER BY HimokuCode");
        QCOMPARE(marks.size(), 1); // expenditure marks cleared, the income one kept
        QCOMPARE(marks.toInt(0, "HimokuCode"), 310);
        QCOMPARE(dm.TableFilteredHimokuList->recNo(), 0);

        // A second run (leaving the settings page) keeps the in-memory table and its rows.
        dm.TableDataMemory->append();
        dm.TableDataMemory->setDate("Hizuke", QDate(2026, 3, 1));
        dm.TableDataMemory->setInt("HimokuCode", 110);
        dm.TableDataMemory->post();
        QCOMPARE(dm.start({"Mobuly", folder.path()}), TDtmMobu::StartResult::Ok);
        // Still one creation after two starts, so the second run reused the table rather than
        // making a new one.
        QCOMPARE(dm.memoryTableCreations(), 1);
        QCOMPARE(dm.TableDataMemory->recordCount(), 1);
        QVERIFY(dm.TableDataGenkin->isOpen());
        QCOMPARE(dm.QueryFilteredKouzaListGenkin0.recordCount(), 1);
        QVERIFY(msgs.shown.isEmpty());
    }

    // The withdrawn card and loan lists read one fiscal year: of the chosen card or of every card,
    // and of every loan; a new year chosen is taken on reopening.
    void withdrawnEntryListsReadOneYear()
    {
        TempDataFolder folder;
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            // The creator supplies only 2026, so the second year has to be added by hand.
            db.exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2025, '2025-01-01', '2025-12-31')");
            // Code 940 marks the card entries and 950 the loan entries. The 110 row belongs to
            // neither list, and the 950 row on account 6010 must stay out of the loan count as
            // well.
            db.exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode) VALUES ('2026-02-27', 940, 4010), "
                    "('2026-03-27', 940, 4020), ('2025-12-27', 940, 4010), ('2026-02-05', 950, 5010), "
                    "('2025-02-05', 950, 5010), ('2026-02-01', 110, 1010), ('2026-02-05', 950, 6010)");
        }
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({"Mobuly", folder.path()}), TDtmMobu::StartResult::Ok);
        QCOMPARE(dm.TableDataCreditEdit->recordCount(), 0); // no fiscal year chosen yet: nothing read
        // The year's limits are taken when a table opens, so changing the fields alone would leave
        // the old rows. Both limits are set before either table is closed and opened again.
        auto reopen = [&dm](int year) {
            dm.CurNendoKaisibi = QDate(year, 1, 1);
            dm.CurNendoShuuryoubi = QDate(year, 12, 31);
            for (Cursor *c : {dm.TableDataCreditEdit, dm.TableDataLoan}) {
                c->close();
                c->open();
            }
        };
        dm.CurKouzaCodeCreditEdit = 4010;
        reopen(2026);
        // Of the three card entries on 4010 and 4020 only 2026-02-27 fits both the year and
        // account 4010.
        QCOMPARE(dm.TableDataCreditEdit->recordCount(), 1);
        // Two entries with code 950 fall in 2026, but only the one on account 5010 counts.
        QCOMPARE(dm.TableDataLoan->recordCount(), 1);
        // With the flag off the chosen account no longer matters, so the entry on 4020 joins in
        // and the count goes from 1 to 2.
        dm.CreditEditKouzaShitei = false;
        reopen(2026);
        QCOMPARE(dm.TableDataCreditEdit->recordCount(), 2);
        reopen(2025);
        // For 2025 only the December entry on 4010 is left, although all cards are being read.
        QCOMPARE(dm.TableDataCreditEdit->recordCount(), 1);
        QCOMPARE(dm.TableDataLoan->asDate("Hizuke"), QDate(2025, 2, 5));
    }
};

// Runs on a QCoreApplication without widgets, so these tests need no display.
QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
