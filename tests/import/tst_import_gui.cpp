// Statements through the window with the keys a user presses: a Shift_JIS bank statement taken
// into the bank page (a row left out with Space, a category chosen by typing, Enter to take them
// in), the ledger saved as CSV, the import undone from the list; and the round trip of both ledgers
// (saved as CSV, taken into an empty account of the same kind, the same rows).
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/FormMobuly.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "import/CsvSaveDialog.h"
#include "import/ImportDialog.h"
#include "ledger/LedgerPage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace GuiKeys;

namespace {
const int Y = QDate::currentDate().year(); // the creator's fiscal year, closing month 12

void seed(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                           "(1020, '現金', 1, 'へそくり'), (3010, '銀行口座', 1, 'A銀行'), (3020, '銀行口座', 1, 'B銀行')"));
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
                           "(530, '現金引出し', '支出－', 1010)"));
    // The statement fixture is of 2026; the book's year is the current one.
    db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) SELECT 2026, '2026-01-01', '2026-12-31' "
                           "WHERE NOT EXISTS (SELECT 1 FROM NendoList WHERE KaikeiNendo = 2026)"));
}

QStringList rows(Database &db, const QString &sql) { return queryRows(db, sql); }

// A dialog the test answers is shown and made the window the keyboard types into, as exec() does.
bool shownActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    if (QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w); // the offscreen platform reports the activation late
    QCoreApplication::processEvents();
    return QApplication::activeWindow() == w;
}
} // namespace

class TstImportGui : public QObject, public MainWindowFixture {
    Q_OBJECT
private slots:
    void init()
    {
        setUpFolder();
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        seed(db);
        db.close();
    }
    void cleanup()
    {
        tearDown();
        Dialogs::resetResponder();
    }
    void importSaveUndoByKeys();
    void everyListSaves();
    void roundTrip_data();
    void roundTrip();

private:
    BankPage *openBank()
    {
        form->ButtonBank->click();
        QCoreApplication::processEvents();
        auto *bank = form->page<BankPage>(MobuPage::Bank);
        // The fixture's year on screen.
        const int at = bank->ComboNendo->findText(QStringLiteral("2026"), Qt::MatchContains);
        if (at >= 0 && bank->ComboNendo->currentIndex() != at) {
            bank->ComboNendo->setCurrentIndex(at);
            bank->ComboNendoCloseUp();
        }
        return bank;
    }
    // Saves a ledger as CSV by its button: the encoding dialog answered with the keys, then the file.
    void saveCsv(LedgerPage *page, const QString &path, bool shiftJis)
    {
        Dialogs::answerNextDialog([shiftJis](QDialog &d) {
            auto &f = dynamic_cast<CsvSaveDialog &>(d);
            if (!shownActive(&f))
                return int(QDialog::Rejected);
            f.RadioUtf8->setFocus();
            if (shiftJis)
                key(Qt::Key_Down); // the radio buttons move with the arrows
            key(Qt::Key_Return);
            return f.result();
        });
        Dialogs::answerNextFile(path);
        page->BtnCsv->click();
    }
};

void TstImportGui::importSaveUndoByKeys()
{
    startProgram();
    BankPage *bank = openBank();
    QCOMPARE(bank->ComboBoxBank()->currentText(), QStringLiteral("A銀行"));

    QStringList states;
    Dialogs::answerNextFile(QFINDTESTDATA("fixtures/bank_sjis.csv"));
    Dialogs::answerNextDialog([&states](QDialog &d) {
        auto &f = dynamic_cast<ImportDialog &>(d);
        if (!shownActive(&f))
            return int(QDialog::Rejected);
        for (const ImportRow &r : f.preview().rows)
            states << ImportTexts::stateCaption(r.state);
        // The focus starts on the first row's tick: down to "ATM" (the fourth row), Space leaves it out.
        if (QApplication::focusWidget() != f.Grid)
            return int(QDialog::Rejected);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Space);
        // Up to "ｶ)ﾏﾙｴﾂ", over to its category, typed: 食費.
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        for (int i = 0; i < ImportPreviewModel::Category; ++i)
            key(Qt::Key_Right);
        typeText(QStringLiteral("食"));
        key(Qt::Key_Return); // the category taken
        key(Qt::Key_Return); // "取り込む"
        return f.result();
    });
    rec.clear();
    bank->BtnTorikomi->click();
    QCOMPARE(states, (QStringList{"取り込めません", "新規", "新規", "新規", "新規", "新規", "取り込めません", "取り込めません"}));
    Database &db = mobu->DatabaseMobu;
    QCOMPARE(rows(db, "SELECT Hizuke, HimokuCode, Hikidasi / 10000, Azukeire / 10000, Bikou FROM NyuuryokuDataBank ORDER BY Hizuke"),
             (QStringList{"2026-01-05 110 3240  ｶ)ﾏﾙｴﾂ", "2026-01-25 390  250000 給与　ﾓﾌﾞﾘｰｼｮｳｼﾞ", "2026-02-27 290 8500  ﾃﾞﾝｷﾀﾞｲ",
                          "2026-03-10 290 220  振込手数料"}));
    // Said: the rows taken and how the balance differs from the file's (its opening balance is not in the book).
    QVERIFY(rec.has(QStringLiteral("information"), ImportTexts::done(4) + QStringLiteral("\r\n")
                                                       + ImportTexts::balanceDiffers(Money::yen(238040), Money::yen(318040))));
    QCOMPARE(bank->Grid->model()->rowCount(), 4);
    // The columns are remembered for the account.
    QVERIFY(StatementColumns::remembered(folder->path(), 3010, 5));

    // Saved as Shift_JIS: the columns the ledger shows, plain numbers, yyyy/MM/dd dates.
    const QString csv = folder->file(QStringLiteral("bank.csv"));
    saveCsv(bank, csv, true);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringDecoder sjis("Shift_JIS");
    const QStringList lines = QString(sjis.decode(f.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("日付,口座名,費目,内訳,引出,預入,残高,備考"));
    QCOMPARE(lines[1], QStringLiteral("2026/01/05,A銀行,食費,,3240,,-3240,ｶ)ﾏﾙｴﾂ"));

    // The import undone from the list, with the keys: Tab to the button, Space, Yes, Esc.
    Dialogs::answerNextDialog([](QDialog &d) {
        auto &l = dynamic_cast<ImportListDialog &>(d);
        if (!shownActive(&l))
            return int(QDialog::Rejected);
        if (l.Grid->model()->rowCount() != 1 || l.Grid->model()->index(0, 1).data().toString() != QStringLiteral("bank_sjis.csv"))
            return int(QDialog::Rejected);
        l.Grid->setFocus();
        key(Qt::Key_Tab);
        if (QApplication::focusWidget() != static_cast<QWidget *>(l.ButtonUndo))
            return int(QDialog::Rejected);
        key(Qt::Key_Space);
        key(Qt::Key_Escape);
        return l.result();
    });
    rec.clear();
    bank->BtnTorikomiItiran->click();
    QVERIFY(rec.has(QStringLiteral("confirm"), ImportTexts::AskUndo));
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM NyuuryokuDataBank"), QStringList{"0"});
    QCOMPARE(bank->Grid->model()->rowCount(), 0);
}

void TstImportGui::everyListSaves()
{
    startProgram();
    // Every list of the window but the pick lists offers "CSVで保存…" (the ledgers above their grid),
    // those of the pages made when first needed too: every page is asked for first.
    for (int p = int(MobuPage::InputSheet); p <= int(MobuPage::SetteiBackup); ++p)
        form->page(MobuPage(p));
    int lists = 0;
    for (CursorGrid *g : form->findChildren<CursorGrid *>()) {
        if (qobject_cast<LedgerPage *>(g->parentWidget()) || g->objectName() == QStringLiteral("GridOHList")
            || g->objectName() == QStringLiteral("GridHList"))
            continue;
        QVERIFY2(!g->view()->actions().isEmpty(), qPrintable(g->objectName()));
        QCOMPARE(g->view()->actions().value(0)->text(), QStringLiteral("CSVで保存…"));
        QCOMPARE(g->view()->contextMenuPolicy(), Qt::ActionsContextMenu);
        ++lists;
    }
    QVERIFY2(lists >= 15, qPrintable(QString::number(lists)));
    QTableView *schedule = form->page<SiharaiYoteihyouPage>(MobuPage::SiharaiYotei)->GridSiharaiYoteihyou->view();

    // The payment schedule saved: its shown columns as the header.
    form->BtnSiharaiYotei->click();
    QCoreApplication::processEvents();
    const QString csv = folder->file(QStringLiteral("schedule.csv"));
    Dialogs::answerNextDialog([](QDialog &) { return int(QDialog::Accepted); }); // UTF-8 with BOM, as offered
    Dialogs::answerNextFile(csv);
    schedule->actions().value(0)->trigger();
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList header;
    for (int c = 0; c < schedule->model()->columnCount(); ++c)
        if (!schedule->isColumnHidden(c))
            header << schedule->model()->headerData(c, Qt::Horizontal).toString().simplified();
    QCOMPARE(QString::fromUtf8(bytes.mid(3)).section(QStringLiteral("\r\n"), 0, 0), CsvExport::line(header));
}

void TstImportGui::roundTrip_data()
{
    QTest::addColumn<bool>("bank");
    QTest::addColumn<bool>("shiftJis");
    QTest::newRow("bank, UTF-8") << true << false;
    QTest::newRow("bank, Shift_JIS") << true << true;
    QTest::newRow("cash, UTF-8") << false << false;
}

void TstImportGui::roundTrip()
{
    QFETCH(bool, bank);
    QFETCH(bool, shiftJis);
    {
        // Rows of every kind the ledger shows: shop, sub-item, note, both amounts, a formula-like
        // note, a quote and a comma, a transfer whose counter-entry lands in another account.
        Database db;
        db.registerTables(Tables::all());
        db.open(folder->path());
        const QString d1 = QStringLiteral("%1-02-01").arg(Y), d2 = QStringLiteral("%1-02-03").arg(Y), d3 = QStringLiteral("%1-03-05").arg(Y);
        if (bank)
            db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Utiwake, Hikidasi, Azukeire, Bikou) VALUES "
                                   "(:a, 310, 3010, '基本給', NULL, 2500000000, '給与, 2月'), (:b, 110, 3010, NULL, 32400000, NULL, '=1+2'), "
                                   "(:c, 140, 3010, '電気', 50000000, NULL, '\"東電\"')"),
                    {{"a", d1}, {"b", d2}, {"c", d3}});
        else
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Tenmei, Utiwake, Shuunyuu, Sishutu, Bikou) VALUES "
                                   "(:a, 310, 1010, NULL, NULL, 300000000, NULL, 'おこづかい'), (:b, 110, 1010, 'ｽｰﾊﾟｰ, 駅前', '食料品', NULL, 12340000, '-半額'), "
                                   "(:c, 160, 1010, '@バス', NULL, NULL, 2200000, NULL)"),
                    {{"a", d1}, {"b", d2}, {"c", d3}});
        db.close();
    }
    startProgram();
    LedgerPage *page;
    if (bank) {
        page = openBank();
    } else {
        form->ButtonGenkin->click();
        QCoreApplication::processEvents();
        page = form->page<GenkinPage>(MobuPage::Genkin);
    }
    page->rules().recalcZandaka(page->kind(), false);
    const QString csv = folder->file(QStringLiteral("out.csv"));
    saveCsv(page, csv, shiftJis);

    // Into the empty account of the same kind.
    const int from = bank ? 3010 : 1010, to = bank ? 3020 : 1020;
    const StatementSniff s = StatementReader::sniff(csv);
    const ImportPreview p = ImportRules::preview(*mobu, to, csv, s, StatementColumns::guess(s.header));
    QCOMPARE(p.counts(RowState::New), 3);
    const ImportResult r = ImportRules::write(*mobu, p);
    QVERIFY(r.compared);
    QCOMPARE(r.bookBalance, r.fileBalance);
    const QString table = bank ? QStringLiteral("NyuuryokuDataBank") : QStringLiteral("NyuuryokuData");
    const QString cols = bank ? QStringLiteral("Hizuke, HimokuCode, Utiwake, Hikidasi, Azukeire, Bikou, Zandaka")
                              : QStringLiteral("Hizuke, HimokuCode, Tenmei, Utiwake, Shuunyuu, Sishutu, Bikou, Zandaka");
    const auto of = [&](int kouza) {
        return rows(mobu->DatabaseMobu, QStringLiteral("SELECT %1 FROM %2 WHERE KouzaCode = %3 ORDER BY Hizuke, RecordID").arg(cols, table).arg(kouza));
    };
    QCOMPARE(of(to), of(from));
}

QTEST_MAIN(TstImportGui)
#include "tst_import_gui.moc"
