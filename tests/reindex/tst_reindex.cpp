// SPDX-License-Identifier: GPL-3.0-or-later
// The index rebuild program: the window's flow with its dialogs, the tables and their
// indexes, failures (missing, damaged, refused in the middle), passwords, and data left as it was.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/ErrorText.h"
#include "engine/Database.h"
#include "reindex/AboutBox.h"
#include "MobulyBuild.h"
#include "reindex/FormReindex.h"
#include "reindex/Reindex.h"
#include "reindex/ReindexUi.h"
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {
// These texts are compared whole with what the window puts out: Done stands in the panel after a
// full run, while the other four reach FakeUi as dialog texts.
const QString Done = QStringLiteral("インデックスを作成しました。");
// The bare \r is part of the expected text, so a \n in its place would fail the comparison.
const QString Finished = QStringLiteral("インデックスの再作成が\r終わりました。");
const QString Confirm = QStringLiteral("インデックスを再作成しますか？");
const QString WrongFolder = QStringLiteral("正しいディレクトリを選択してください。");
const QString AccessFailed = QStringLiteral("インデックスの作成に失敗しました。");

// Answers the window's dialogs from queues and records every message shown.
class FakeUi : public ReindexUi {
public:
    // One entry is used up per file dialog, and nullopt stands for a cancelled one. An empty queue
    // also answers as cancelled, so a test has to queue its file before the click.
    QList<std::optional<QString>> files;
    QStringList startFolders;
    // Unlike the other queues, an empty one here means Yes, so only tests about the question
    // itself need to fill it.
    QList<bool> confirmAnswers;
    // Running out of answers counts as Cancel, which ends a repeated password question instead of
    // letting it go on.
    QList<std::optional<QString>> passwordAnswers;
    QStringList passwordTables;
    // Messages and questions share this one list in the order they came, so comparing it whole
    // also checks the order and that nothing else was shown.
    QList<QPair<QString, QString>> shown; // kind, text
    // Stands in for the modal loop of a dialog: it gets the dialog, works on its widgets and
    // returns the result code. Without a handler a dialog counts as rejected.
    std::function<int(QDialog &)> onExec;

    std::optional<QString> chooseFile(const QString &startFolder) override
    {
        startFolders << startFolder;
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    void plain(const QString &t) override { shown.append({QStringLiteral("plain"), t}); }
    void warning(const QString &t) override { shown.append({QStringLiteral("warning"), t}); }
    void error(const QString &t) override { shown.append({QStringLiteral("error"), t}); }
    bool confirm(const QString &t) override
    {
        shown.append({QStringLiteral("confirm"), t});
        return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
    }
    std::optional<QString> password(const QString &table) override
    {
        passwordTables << table;
        return passwordAnswers.isEmpty() ? std::nullopt : passwordAnswers.takeFirst();
    }
    int exec(QDialog &d) override { return onExec ? onExec(d) : QDialog::Rejected; }

    // Reduces the record to its kinds, for tests where part of the text comes from the database
    // engine and can't be compared whole.
    QStringList kinds() const
    {
        QStringList out;
        for (const auto &s : shown)
            out << s.first;
        return out;
    }
};

// "name(unique): f1;f2" for every index stored in a table's file, sorted by name.
QStringList indexSummary(Database &db, const QString &table)
{
    db.attach(table);
    const QString t = quoteIdent(table);
    const QueryResult list = db.select(QStringLiteral("PRAGMA %1.index_list(%1)").arg(t));
    QStringList out;
    for (int i = 0; i < list.size(); ++i) {
        const QString name = list.toString(i, QStringLiteral("name"));
        // SQLite makes these indexes itself for UNIQUE and PRIMARY KEY constraints. They are no
        // product of the rebuild, so they stay out of the summary.
        if (name.startsWith(QLatin1String("sqlite_autoindex")))
            continue;
        const QueryResult info = db.select(QStringLiteral("PRAGMA %1.index_info(%2)").arg(t, quoteIdent(name)));
        QStringList cols;
        // index_info gives a NULL name for a column that is the rowid itself; that is how RecordID
        // shows up, so its name is put in by hand.
        for (int c = 0; c < info.size(); ++c)
            cols << (info.isNull(c, QStringLiteral("name")) ? QStringLiteral("RecordID") : info.toString(c, QStringLiteral("name")));
        // The fields keep their order within the index, since a;b and b;a are different indexes. A
        // unique index on the row id alone reads "RecordIDNdx(unique): RecordID".
        out << QStringLiteral("%1%2: %3").arg(name, list.toInt(i, QStringLiteral("unique")) ? QStringLiteral("(unique)") : QString(), cols.join(QLatin1Char(';')));
    }
    // The order in which SQLite lists indexes depends on how they were created, so sorting makes a
    // rebuilt table comparable with the fixed list.
    out.sort();
    return out;
}

// The indexes each table must carry after a rebuild, as stored in its file.
const QList<QPair<QString, QStringList>> &expectedIndexes()
{
    // The tables stand in the order in which the run handles them, and messagesAndOrder pairs its
    // texts with that order. Within a table the indexes are sorted by name, as indexSummary
    // returns them. There are 17 entries, the number the progress bar ends on.
    static const QList<QPair<QString, QStringList>> e = {
        {"CreditMaster", {"CreditMaster_Primary(unique): Counter;AutoCounter", "HizukeJun: RiyouNengappi;KouzaCode;HimokuCode"}},
        {"CreditShousai", {"CreditShousai_Primary(unique): CreditMasterCounter;AutoCounter"}},
        {"HimokuList", {"HimokuList_Primary(unique): HimokuCode", "RecordIDNdx(unique): RecordID"}},
        {"KouzaList", {"KouzaList_Primary(unique): KouzaCode", "RecordIDNdx(unique): RecordID"}},
        {"NendoList", {"NendoList_Primary(unique): KaikeiNendo"}},
        {"NenkanShuukeihyou", {"NenkanShuukeihyou_Primary(unique): Nendo;Block;HimokuCode"}},
        {"NyuuryokuData", {"NyuuryokuData_Primary(unique): Hizuke;RecordID"}},
        {"NyuuryokuDataBank", {"NyuuryokuDataBank_Primary(unique): Hizuke;RecordID"}},
        {"NyuuryokuDataZeiHoken", {"NyuuryokuDataZeiHoken_Primary(unique): Hizuke;HimokuCode;Counter"}},
        {"OmiseList", {"OmiseList_Primary(unique): TenmeiCode", "RecordIDNdx(unique): RecordID"}},
        {"OmiseListSelect", {"OmiseListSelect_Primary(unique): TenmeiCode;HimokuCode"}},
        {"ShokiSettei", {"ShokiSettei_Primary(unique): RecordID"}},
        {"SiharaiYoteihyou", {"SiharaiYoteihyou_Primary(unique): Hikiotosibi;KouzaCode;HimokuCode;AutoCounter"}},
        {"TeikiJisseki", {"TeikiJisseki_Primary(unique): TeikiCode;Yoteibi"}},
        {"TeikiNyuushukkin", {"TeikiNyuushukkin_Primary(unique): TeikiCode"}},
        {"UtiwakeShousai", {"HyoujiJunNdx: HimokuCode;HyoujiJunjo", "RecordIDNdx(unique): RecordID", "UtiwakeShousai_Primary(unique): HimokuCode;Utiwakemei"}},
        {"ZandakaList", {"ZandakaList_Primary(unique): KouzaCode;KaikeiNendo"}},
    };
    return e;
}

// Every row of every table, in row order, as text.
QStringList allRows(Database &db)
{
    // Two of these lists are equal only if the values, the row ids' order and the counters are, so
    // comparing one from before a run with one from after shows any change to the data.
    QStringList out;
    for (const TableDef &def : Tables::all()) {
        const QString t = quoteIdent(def.name);
        const QueryResult r = db.select(QStringLiteral("SELECT * FROM %1.%1 ORDER BY RecordID").arg(t));
        for (int i = 0; i < r.size(); ++i) {
            QStringList cells;
            // NULL gets a mark of its own; otherwise a NULL turned into an empty string would go
            // unnoticed.
            for (const QVariant &v : r.rows[i])
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << def.name + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
        // A table with an AutoInc field also keeps its last numbers in a sequence table. They
        // belong in the comparison, because a counter set back would hand out numbers already in
        // use while the rows still looked right.
        bool autoInc = false;
        for (const FieldDef &f : def.fields)
            autoInc = autoInc || f.type == FieldType::AutoInc;
        if (!autoInc)
            continue;
        const QueryResult seq = db.select(QStringLiteral("SELECT Name, Last FROM %1.%2 ORDER BY Name").arg(t, quoteIdent(def.sequenceTableName())));
        for (int i = 0; i < seq.size(); ++i)
            out << def.name + QStringLiteral("|seq|") + seq.toString(i, QStringLiteral("Name")) + QLatin1Char('=') + seq.toString(i, QStringLiteral("Last"));
    }
    return out;
}

// Gives an empty array when the file can't be opened.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

// Each test gets a new data folder, a new FakeUi and a new window on top of it. A test prepares
// the files through a short-lived database, clicks the button, then reads the recorded dialogs,
// the window and the files again through another database.
class TestReindex : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    // The window works on this object by reference, so it has to be created before the form and
    // outlive it.
    std::unique_ptr<FakeUi> ui;
    std::unique_ptr<TFormReindex> form;

    // Opens the test folder afresh, so what is read comes from the files and not from an earlier
    // connection. The caller owns the database, and tests let it go before the window's own run
    // starts. The password is added before open, so that encrypted tables can be read.
    std::unique_ptr<Database> openDb(const QString &password = {})
    {
        auto db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        if (!password.isEmpty())
            db->addPassword(password);
        db->open(folder->path());
        return db;
    }
    void dropIndexes(const QStringList &tables)
    {
        // The database closes at the end of this method, so the files are free for the run that
        // follows.
        auto db = openDb();
        for (const QString &t : tables)
            db->deleteAllIndexes(t);
    }
    // Clicks the execute button, choosing the given file of the data folder.
    void execute(const QString &fileName = QStringLiteral("CreditMaster.dat"))
    {
        // The answer must be queued before the click: the click returns only when the whole run,
        // dialogs included, is over. That is also why callers can check the outcome on the next
        // line.
        ui->files << folder->file(fileName);
        QTest::mouseClick(form->ButtonExecute, Qt::LeftButton);
    }
    // The table must be one of expectedIndexes, as other names compare nothing. A failed QCOMPARE
    // leaves just this helper; the test is marked as failed but its caller goes on.
    void verifyIndexes(Database &db, const QString &table)
    {
        for (const auto &e : expectedIndexes())
            if (e.first == table)
                QCOMPARE(indexSummary(db, table), e.second);
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<TempDataFolder>();
        ui = std::make_unique<FakeUi>();
        form = std::make_unique<TFormReindex>(*ui);
        form->show();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: the form first, since it still refers to the
        // FakeUi.
        form.reset();
        ui.reset();
        folder.reset();
    }

    void window()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("モブリー … インデックスの再作成"));
        QCOMPARE(form->minimumSize(), form->maximumSize()); // fixed size
        QCOMPARE(form->ButtonExecute->text(), QStringLiteral("インデックスの再作成(&I)"));
        QVERIFY(form->ButtonExecute->isDefault());
        QCOMPARE(form->ButtonClose->text(), QStringLiteral("終了(&X)"));
        QVERIFY(form->PanelMsg->text().isEmpty());
        // One step for each table that carries indexes.
        QCOMPARE(form->ProgressBar->maximum(), 17);
        QVERIFY(form->Memo1->isReadOnly());
        const QStringList lines = form->Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.first(), QStringLiteral("　　突然の停電や、システムの不用意なリセットなどにより、データ"));
        QCOMPARE(lines.last(), QStringLiteral("　ログラムを実行しても復旧されません。"));
        // All seven lines are on show: nothing to scroll to.
        QCOMPARE(form->Memo1->verticalScrollBar()->maximum(), 0);
        QCOMPARE(form->Memo1->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(form->directory(), Reindex::defaultFolder());

        // The version dialog, shown modally from the picture button.
        QStringList seen;
        // Runs in place of the dialog's modal loop, so the test can look at the box and press its
        // button without blocking.
        ui->onExec = [&](QDialog &d) {
            auto *box = qobject_cast<TAboutBox *>(&d);
            if (!box)
                return int(QDialog::Rejected);
            seen << d.windowTitle() << box->ProductName->text() << box->Version->text();
            // A wrong look adds an extra entry to the list, which makes the comparison below fail
            // with a readable mark.
            if (!box->ProductName->font().bold() || !box->OKButton->isDefault() || box->ProgramIcon->pixmap().isNull())
                seen << QStringLiteral("bad look");
            // The OK button has to close the box by itself; the result it sets is handed back as
            // the result of the modal call.
            QTest::mouseClick(box->OKButton, Qt::LeftButton);
            return d.result();
        };
        QTest::mouseClick(form->SBAboutBox, Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"ﾊﾞｰｼﾞｮﾝ情報", "モブリー\nインデックスの再作成", "Version " MOBULY_VERSION}));

        QTest::mouseClick(form->ButtonClose, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }

    void completeRun()
    {
        // Every other table has lost its indexes already: half are built afresh, half replaced.
        QStringList dropped;
        // The odd positions 1, 3 … 15 are eight of the 17 tables, so both ways of the rebuild are
        // met in one run: nothing to delete, and old indexes to replace.
        for (int i = 1; i < expectedIndexes().size(); i += 2)
            dropped << expectedIndexes()[i].first;
        dropIndexes(dropped);
        execute();
        QCOMPARE(ui->startFolders, QStringList{Reindex::defaultFolder()});
        QCOMPARE(ui->shown, (QList<QPair<QString, QString>>{{"confirm", Confirm}, {"plain", Finished}}));
        QCOMPARE(form->ProgressBar->maximum(), 17);
        QCOMPARE(form->ProgressBar->value(), 17);
        QCOMPARE(form->PanelMsg->text(), Done);
        // The run must take back its wait cursor, or it would stay on for the whole application.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        {
            auto db = openDb();
            for (const auto &e : expectedIndexes())
                QCOMPARE(indexSummary(*db, e.first), e.second);
        }

        // A second run offers the folder of the first and ends full again.
        ui->shown.clear();
        // Another file of the same folder is chosen here, as it is the folder that counts and not
        // the file.
        execute(QStringLiteral("ZandakaList.dat"));
        QCOMPARE(ui->startFolders.last(), QFileInfo(folder->path()).absoluteFilePath());
        QCOMPARE(ui->shown.last(), qMakePair(QStringLiteral("plain"), Finished));
        QCOMPARE(form->ProgressBar->value(), 17);
    }

    // Between the tables the window repaints (other events run), and closing it from the window
    // manager waits for the rebuild's end instead of leaving it half seen.
    void windowLivesThroughTheRun()
    {
        QVERIFY(form->isVisible());
        QStringList seenWhileRunning;
        QTimer tick;
        // The first tick asks the window to close in the middle of the run. This and later ticks
        // collect each new panel text once.
        connect(&tick, &QTimer::timeout, [&] {
            if (seenWhileRunning.isEmpty()) {
                form->close();
                seenWhileRunning << QStringLiteral("close asked");
            }
            if (!seenWhileRunning.contains(form->PanelMsg->text()))
                seenWhileRunning << form->PanelMsg->text();
        });
        // A timer of 0 ms fires whenever events are processed. As the click blocks until the run
        // ends, ticks can come only from the run handling events in between.
        tick.start(0);
        execute();
        tick.stop();
        // Besides the "close asked" entry at least three different panel texts must have been
        // seen, which shows that events ran at several points and not just once.
        QVERIFY2(seenWhileRunning.size() > 3, qPrintable(seenWhileRunning.join(QLatin1Char('|'))));
        // The close request made during the run has not hidden the window.
        QVERIFY(form->isVisible());
        QCOMPARE(ui->shown.last(), qMakePair(QStringLiteral("plain"), Finished));
        QTest::mouseClick(form->ButtonClose, Qt::LeftButton); // after the run the window closes
        QVERIFY(!form->isVisible());
    }

    void messagesAndOrder()
    {
        QStringList tables;
        for (const auto &e : expectedIndexes())
            tables << e.first;
        // Every table of the folder but the repayment work table.
        QStringList untouched;
        // Compares the list of expected indexes with the program's own list of tables, so a newly
        // added table fails here until it is entered in expectedIndexes.
        for (const TableDef &def : Tables::all())
            if (!tables.contains(def.name))
                untouched << def.name;
        QCOMPARE(untouched, QStringList{"LoanSiharaiItiran"});

        auto db = openDb();
        QStringList events;
        Reindex::Observer obs;
        // Both callbacks write into one list, which lets the comparison check how they interleave:
        // the message before a table, its number after it.
        obs.message = [&](const QString &m) { events << m; };
        obs.progress = [&](int n) { events << QString::number(n); };
        // Runs the rebuild without the window, so the order seen is that of Reindex itself.
        const Reindex::Result r = Reindex::run(*db, obs);
        QVERIFY(r.ok);
        QCOMPARE(r.done, 17);
        const QStringList messages = {"クレジットマスター", "クレジット詳細", "費目リスト", "口座リスト", "年度リスト", "年間集計表", "入力データ", "銀行入力データ",
                                      "税保険データ", "お店リスト", "お店セレクト", "初期設定", "支払い予定表", "定期的な入出金の実績", "定期的な入出金",
                                      "内訳詳細", "残高リスト"};
        QStringList expected;
        // For the first table this gives its message and then "1", for the last its message and
        // then "17".
        for (int i = 0; i < messages.size(); ++i)
            expected << messages[i] + QStringLiteral("にインデックスを作成中です。") << QString::number(i + 1);
        QCOMPARE(events, expected);
        QCOMPARE(Reindex::failureMessage(QStringLiteral("CreditMaster")), QStringLiteral("CreditMaster.datがないか壊れています。"));
    }

    void tableWithoutIndexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("two indexes") << "CreditMaster";
        QTest::newRow("primary only deleted") << "NyuuryokuDataZeiHoken";
        QTest::newRow("three indexes") << "UtiwakeShousai";
    }
    void tableWithoutIndexes()
    {
        QFETCH(QString, table);
        dropIndexes({table});
        auto db = openDb();
        // Makes sure the starting state is the intended one; otherwise the checks on deletions
        // below would prove nothing.
        QVERIFY(!db->hasIndexes(table));
        QStringList deleted;
        Reindex::Observer obs;
        // Notes each deletion with its extent, such as "CreditMaster:all" for all indexes or
        // "NyuuryokuDataZeiHoken:primary" for the primary one alone.
        obs.deleted = [&](const QString &t, bool primaryOnly) { deleted << t + (primaryOnly ? QStringLiteral(":primary") : QStringLiteral(":all")); };
        QVERIFY(Reindex::run(*db, obs).ok);
        QVERIFY(!deleted.contains(table + QStringLiteral(":all")) && !deleted.contains(table + QStringLiteral(":primary")));
        // 17 tables less the one that had nothing to delete. The conditions below allow for the
        // data rows in which the table they name is that one.
        QCOMPARE(deleted.size(), 16);
        // The tax table loses only its primary index before the rebuild.
        QVERIFY(deleted.contains(QStringLiteral("NyuuryokuDataZeiHoken:primary")) || table == QStringLiteral("NyuuryokuDataZeiHoken"));
        QVERIFY(deleted.contains(QStringLiteral("CreditMaster:all")) || table == QStringLiteral("CreditMaster"));
        verifyIndexes(*db, table);
    }

    // Not while Mobuly has the folder open: said before any question, nothing dropped or built;
    // once Mobuly has ended, the run goes ahead.
    void refusedWhileMobulyHasTheFolder()
    {
        // With the index gone beforehand, its continued absence shows that the refused run built
        // nothing, and its return shows that the later one did.
        dropIndexes({QStringLiteral("CreditMaster")});
        {
            // The block sets how long the folder stays taken: mobu holds it until the closing
            // brace, and the second run below needs it free.
            RecordingMessages msgs;
            TDtmMobu mobu(msgs);
            QCOMPARE(mobu.start({QStringLiteral("Mobuly"), folder->path()}), TDtmMobu::StartResult::Ok);
            execute();
            // A single warning and no "confirm": the refusal comes before the question.
            QCOMPARE(ui->kinds(), QStringList{"warning"});
            QCOMPARE(ui->shown.value(0).second, ErrorText::folderInUse(folder->path()));
            QCOMPARE(form->ProgressBar->value(), 0);
        }
        QVERIFY(!openDb()->hasIndexes(QStringLiteral("CreditMaster")));
        ui->shown.clear();
        execute();
        QCOMPARE(form->PanelMsg->text(), Done);
        verifyIndexes(*openDb(), QStringLiteral("CreditMaster"));
    }

    void zeiHokenKeepsOtherIndexes()
    {
        // Only the primary index is dropped there, so an index of its own survives the rebuild.
        {
            auto db = openDb();
            // The index is created inside the table's own schema, which must be attached for the
            // statement to find it.
            db->attach(QStringLiteral("NyuuryokuDataZeiHoken"));
            db->exec(QStringLiteral("CREATE INDEX \"NyuuryokuDataZeiHoken\".\"ByUtiwake\" ON \"NyuuryokuDataZeiHoken\" (Utiwake)"));
        }
        execute();
        QCOMPARE(form->PanelMsg->text(), Done);
        auto db = openDb();
        QCOMPARE(db->indexNames(QStringLiteral("NyuuryokuDataZeiHoken")), (QStringList{"ByUtiwake", "NyuuryokuDataZeiHoken_Primary"}));
    }

    void choosingTheFolder_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: the dialog is cancelled
        QTest::addColumn<bool>("withCreditMaster");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("CreditMaster.dat") << "CreditMaster.dat" << true << true << QStringList{Confirm, Finished} << true;
        QTest::newRow("another table file") << "NyuuryokuData.dat" << true << true << QStringList{Confirm, Finished} << true;
        // The empty name becomes nullopt below, and a cancelled dialog is answered like a wrong
        // folder.
        QTest::newRow("cancelled") << "" << true << true << QStringList{WrongFolder} << false;
        // The chosen file exists here, yet the folder is refused: what decides is whether
        // CreditMaster.dat lies in it.
        QTest::newRow("no CreditMaster.dat") << "NyuuryokuData.dat" << false << true << QStringList{WrongFolder} << false;
        QTest::newRow("answered No") << "CreditMaster.dat" << true << false << QStringList{Confirm} << false;
    }
    void choosingTheFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, withCreditMaster);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(bool, rebuilt);
        // ZandakaList comes last in the run, so its index returns only if the run got to the end.
        dropIndexes({QStringLiteral("ZandakaList")});
        if (!withCreditMaster)
            QVERIFY(QFile::remove(folder->file(QStringLiteral("CreditMaster.dat"))));
        // The click is made directly and not through execute(), which can't express a cancelled
        // file dialog.
        ui->confirmAnswers = {answer};
        ui->files << (chosen.isEmpty() ? std::optional<QString>() : std::optional<QString>(folder->file(chosen)));
        QTest::mouseClick(form->ButtonExecute, Qt::LeftButton);

        QStringList texts;
        for (const auto &s : ui->shown)
            texts << s.second;
        QCOMPARE(texts, shown);
        if (shown.contains(WrongFolder))
            QCOMPARE(ui->kinds(), QStringList{"plain"});
        // Without a run the window stays as it was at the start: bar at 0 and panel empty.
        QCOMPARE(form->ProgressBar->value(), rebuilt ? 17 : 0);
        QCOMPARE(form->PanelMsg->text(), rebuilt ? Done : QString());
        // The folder offered next time changes only once a run started there.
        QCOMPARE(form->directory(), rebuilt ? QFileInfo(folder->path()).absoluteFilePath() : Reindex::defaultFolder());
        auto db = openDb();
        QCOMPARE(db->hasIndexes(QStringLiteral("ZandakaList")), rebuilt);
    }

    void missingTableStopsTheRun()
    {
        // Two of these tables come before the missing one and one after it, so the checks below
        // show both what was finished and what was not reached.
        dropIndexes({QStringLiteral("CreditMaster"), QStringLiteral("CreditShousai"), QStringLiteral("KouzaList")});
        QVERIFY(QFile::remove(folder->file(QStringLiteral("HimokuList.dat"))));
        execute();
        QCOMPARE(ui->kinds(), (QStringList{"confirm", "plain", "error"}));
        QCOMPARE(ui->shown[1].second, QStringLiteral("HimokuList.datがないか壊れています。"));
        QVERIFY2(ui->shown[2].second.contains(QStringLiteral("HimokuList")), qPrintable(ui->shown[2].second));
        // CreditMaster and CreditShousai are done. The bar stops at 2 while the panel still names
        // the third table, the one that failed.
        QCOMPARE(form->ProgressBar->value(), 2);
        QCOMPARE(form->PanelMsg->text(), QStringLiteral("費目リストにインデックスを作成中です。"));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        auto db = openDb();
        verifyIndexes(*db, QStringLiteral("CreditMaster"));
        verifyIndexes(*db, QStringLiteral("CreditShousai"));
        QVERIFY(!db->hasIndexes(QStringLiteral("KouzaList"))); // the rest is left alone
    }

    void failureInsideATableKeepsItsOldIndexes()
    {
        // A duplicate category code, possible only while the primary index was gone.
        {
            auto db = openDb();
            // Code 110 is already in the list, and the primary index would refuse a second one.
            // Without it the insert passes, and the clash comes up when the rebuild tries to add
            // the unique index again.
            db->deletePrimaryIndex(QStringLiteral("HimokuList"));
            db->exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei) VALUES (110, '二重', '支出－')"));
        }
        execute();
        QCOMPARE(ui->kinds(), (QStringList{"confirm", "plain", "error"}));
        QCOMPARE(ui->shown[1].second, QStringLiteral("HimokuList.datがないか壊れています。"));
        QVERIFY2(ui->shown[2].second.contains(QStringLiteral("重複")), qPrintable(ui->shown[2].second));
        QCOMPARE(form->ProgressBar->value(), 2);
        auto db = openDb();
        // The deletion was undone with the failed addition.
        QCOMPARE(indexSummary(*db, QStringLiteral("HimokuList")), QStringList{"RecordIDNdx(unique): RecordID"});
        db->checkTable(QStringLiteral("HimokuList"));
    }

    void damagedFileIsReported_data()
    {
        QTest::addColumn<bool>("garbage"); // false: two rows swap places in the file
        // NyuuryokuDataBank is the eighth table. A failure in its rebuild leaves the bar at 7; if
        // the rebuild succeeds and the check after it fails, the table has already been counted
        // and the bar shows 8.
        QTest::addColumn<int>("progress");
        // Garbage breaks the reading of the rows, so the rebuild itself fails.
        QTest::newRow("garbage in a page") << true << 7;
        // Rows out of order still read and index fine; only the check of the file finds it.
        QTest::newRow("rows out of order") << false << 8;
    }
    void damagedFileIsReported()
    {
        QFETCH(bool, garbage);
        QFETCH(int, progress);
        const QString table = QStringLiteral("NyuuryokuDataBank");
        {
            auto db = openDb();
            // One transaction for the 400 inserts saves a commit for each row. The rows are there
            // to spread the table over several pages, so that one leaf is well filled.
            Transaction tx(*db);
            for (int i = 0; i < 400; ++i)
                db->exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Tenmei, Azukeire, KouzaCode) VALUES (:d, 110, :t, :a, 3010)"),
                         {{"d", QDate(2026, 1, 1).addDays(i % 300)}, {"t", QStringLiteral("お店%1").arg(i)}, {"a", QVariant::fromValue(Money::yen(i))}});
            tx.commit();
        }
        QFile f(folder->file(table + QStringLiteral(".dat")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // SQLite stores these numbers with the high byte first. The casts to uchar keep bytes from
        // 0x80 up from turning negative.
        auto be16 = [&](qint64 at) { return (int(uchar(bytes[at])) << 8) | int(uchar(bytes[at + 1])); };
        // Bytes 16 and 17 of the file header hold the page size; 0x10 0x00 gives 4096.
        const int pageSize = be16(16);
        QVERIFY(pageSize >= 512 && bytes.size() % pageSize == 0);
        // The first table leaf page full of rows.
        qint64 page = -1;
        // Starts at the second page, because the first begins with the file header and not with a
        // page header. Type 13 marks a table leaf, and the two bytes at offset 3 hold its number
        // of cells.
        for (qint64 p = pageSize; p < bytes.size(); p += pageSize)
            if (bytes[p] == 13 && be16(p + 3) >= 40) {
                page = p;
                break;
            }
        QVERIFY(page > 0);
        if (garbage) {
            // Overwrites 128 bytes around the middle of the page, with 4096-byte pages the offsets
            // 1984 to 2111. The replacement is as long as what it replaces, so the pages after it
            // stay in place.
            bytes.replace(page + pageSize / 2 - 64, 128, QByteArray(128, char(0xA5)));
        } else {
            // Cell: payload size, then the row id; the first rows' ids are one byte each.
            auto rowIdAt = [&](int cell) { return page + be16(page + 8 + 2 * cell) + 1; };
            // The cell pointers start 8 bytes into the leaf, two bytes each, counted from the
            // start of the page. An id below 0x80 takes a single byte, so swapping one byte swaps
            // the whole id and leaves the cell lengths alone.
            QVERIFY(uchar(bytes[rowIdAt(0)]) < 0x80 && uchar(bytes[rowIdAt(5)]) < 0x80);
            // If the page begins with ids 1 to 6, they now read 6, 2, 3, 4, 5, 1: each cell is
            // still well formed, but the order the tree relies on is broken.
            std::swap(bytes[rowIdAt(0)], bytes[rowIdAt(5)]);
        }
        // readAll left the position at the end, so without going back the bytes would be appended
        // instead of written over the old ones.
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), bytes.size());
        // Closing writes out what is still buffered, so the run reads the damaged file.
        f.close();

        execute();
        QCOMPARE(ui->kinds(), (QStringList{"confirm", "plain", "error"}));
        QCOMPARE(ui->shown[1].second, QStringLiteral("NyuuryokuDataBank.datがないか壊れています。"));
        // The wording depends on the kind of damage, so it is only required that there is one.
        QVERIFY(!ui->shown[2].second.isEmpty());
        QCOMPARE(form->ProgressBar->value(), progress);
        QCOMPARE(form->PanelMsg->text(), QStringLiteral("銀行入力データにインデックスを作成中です。"));
    }

    void rowsStayAsTheyWere()
    {
        const QString loanFile = folder->file(QStringLiteral("LoanSiharaiItiran.dat"));
        QStringList before;
        {
            // The March row goes in before the February one, so row order and the order of the
            // index on Hizuke differ; rows rearranged by date would be noticed. One Tenmei is NULL
            // to cover that case too.
            auto db = openDb();
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei, Sishutu, KouzaCode) VALUES ('2026-03-01', 110, 'パン屋', :m, 1010)"),
                     {{"m", QVariant::fromValue(Money::yen(320))}});
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei, Sishutu, KouzaCode) VALUES ('2026-02-01', 120, NULL, :m, 1010)"),
                     {{"m", QVariant::fromValue(Money::yen(1000))}});
            db->exec(QStringLiteral("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES ('2026-04-25', 210, :m)"),
                     {{"m", QVariant::fromValue(Money::yen(5000))}});
            db->exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (110, '米', 2)"));
            db->exec(QStringLiteral("INSERT INTO LoanSiharaiItiran (SiharaiKaisuu, Hikiotosibi) VALUES (1, '2026-05-27')"));
            before = allRows(*db);
        }
        // Taken after the block has closed the database, so that the file is at rest when it is
        // hashed.
        const QByteArray loanBefore = fileHash(loanFile);
        // Guards against comparing two nearly empty lists, which would match without proving much.
        QVERIFY(before.size() > 30);
        execute();
        QCOMPARE(form->PanelMsg->text(), Done);
        auto db = openDb();
        QCOMPARE(allRows(*db), before);
        QCOMPARE(fileHash(loanFile), loanBefore); // not even opened for writing
    }


    void passwordProtectedFolder_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("right password") << QList<std::optional<QString>>{QString("himitsu")} << true;
        QTest::newRow("wrong, then right") << QList<std::optional<QString>>{QString("wrong"), QString("himitsu")} << true;
        QTest::newRow("cancelled") << QList<std::optional<QString>>{std::nullopt} << false;
    }
    void passwordProtectedFolder()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, rebuilt);
        const QStringList money = Tables::moneyTables();
        {
            auto db = openDb();
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei, KouzaCode) VALUES ('2026-03-01', 110, 'パン屋', 1010)"));
            // Dropped while the tables are still unencrypted; its return later tells whether the
            // rebuild ran.
            db->deleteAllIndexes(QStringLiteral("ZandakaList"));
            for (const QString &t : money)
                db->encryptTable(t, QStringLiteral("himitsu"));
        }
        ui->passwordAnswers = answers;
        execute();
        // The question names NyuuryokuData once for each answer. "Wrong, then right" gives that
        // name twice, and no question follows for the other encrypted tables, since the accepted
        // password serves them as well.
        QCOMPARE(ui->passwordTables, QStringList(answers.size(), QStringLiteral("NyuuryokuData")));
        if (rebuilt)
            QCOMPARE(ui->shown, (QList<QPair<QString, QString>>{{"confirm", Confirm}, {"plain", Finished}}));
        else
            QCOMPARE(ui->shown, (QList<QPair<QString, QString>>{{"confirm", Confirm}, {"warning", AccessFailed}}));
        // A cancelled password stops the run before the first table, so the bar stays at 0.
        QCOMPARE(form->ProgressBar->value(), rebuilt ? 17 : 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The password must not turn up in any text shown, whether it was accepted or not.
        for (const auto &s : ui->shown)
            QVERIFY(!s.second.contains(QStringLiteral("himitsu")));

        auto db = openDb(QStringLiteral("himitsu"));
        // Still encrypted after the run: the rebuild must not leave a table behind in plain form.
        for (const QString &t : money)
            QVERIFY(db->isEncrypted(t));
        QCOMPARE(db->hasIndexes(QStringLiteral("ZandakaList")), rebuilt);
        if (rebuilt)
            for (const auto &e : expectedIndexes())
                QCOMPARE(indexSummary(*db, e.first), e.second);
        // Reads a row back through the password, which shows that the content and not just the
        // indexes came through.
        QCOMPARE(db->select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")).value(0, 0).toString(), QStringLiteral("パン屋"));
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its generated moc code
// has to be included here, after the class.
QTEST_MAIN(TestReindex)
#include "tst_reindex.moc"
