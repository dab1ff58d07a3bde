// SPDX-License-Identifier: GPL-3.0-or-later
// Statements through the window with the keys a user presses: a Shift_JIS bank statement taken
// into the bank page (a row left out with Space, a category chosen by typing, Enter to take them
// in), the ledger saved as CSV, the import undone from the list; and the round trip of both ledgers
// (saved as CSV, taken into an empty account of the same kind, the same rows); a card statement
// taken in on the credit page (registered as the page registers a purchase) and an e-money one on the
// cash page (the ledger's own counter-entries and balances).
#include "MainWindowFixture.h"
#include "GuiKeys.h"
#include "app/FormMobuly.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "import/CsvSaveDialog.h"
#include "import/ImportDialog.h"
#include "ledger/LedgerPage.h"
#include "credit/CreditPurchasePage.h"
#include "credit/SiharaiYoteihyouPage.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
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
                           "(1020, '現金', 1, 'へそくり'), (2010, '電子マネー', 1, 'Suica'), (3010, '銀行口座', 1, 'A銀行'), "
                           "(3020, '銀行口座', 1, 'B銀行')"));
    // A card closing on the 15th, paid from A銀行 on the 27th of the next month (the business day before).
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                           "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES (4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3010, '前営業日')"));
    db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
                           "(530, '現金引出し', '支出－', 1010), (510, 'Suicaチャージ', '支出－', 2010)"));
    // The statement fixture is of 2026; the book's year is the current one.
    db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) SELECT 2026, '2026-01-01', '2026-12-31' "
                           "WHERE NOT EXISTS (SELECT 1 FROM NendoList WHERE KaikeiNendo = 2026)"));
}

QStringList rows(Database &db, const QString &sql) { return queryRows(db, sql); }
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
    void bankLayoutsByKeys();
    void unsureGuessWaitsByKeys();
    void cardImportByKeys();
    void emoneyImportByKeys();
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
    QCOMPARE(states, (QStringList{"繰越残高", "新規", "新規", "新規", "新規", "新規", "取り込めません", "取り込めません"}));
    Database &db = mobu->DatabaseMobu;
    QCOMPARE(rows(db, "SELECT Hizuke, HimokuCode, Hikidasi / 10000, Azukeire / 10000, Bikou FROM NyuuryokuDataBank ORDER BY Hizuke"),
             (QStringList{"2026-01-05 110 3240  ｶ)ﾏﾙｴﾂ", "2026-01-25 390  250000 給与　ﾓﾌﾞﾘｰｼｮｳｼﾞ", "2026-02-27 290 8500  ﾃﾞﾝｷﾀﾞｲ",
                          "2026-03-10 290 220  振込手数料"}));
    // Said: the rows taken and how the balance differs from the file's (its opening balance is not in the book).
    QVERIFY(rec.has(QStringLiteral("information"), ImportTexts::done(4) + QStringLiteral("\r\n")
                                                       + ImportTexts::balanceDiffers(Money::yen(238040), Money::yen(318040))));
    QCOMPARE(bank->Grid->model()->rowCount(), 4);
    // The columns are remembered for the layout.
    QVERIFY(StatementColumns::remembered(folder->path(), StatementReader::sniff(QFINDTESTDATA("fixtures/bank_sjis.csv")).header, ImportTarget::Bank));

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
    // The question names the import: when, the file, the account, the rows.
    const QStringList asked = rec.texts(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("「bank_sjis.csv」（A銀行、4 行）"))
                 && asked.first().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))),
             qPrintable(asked.first()));
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM NyuuryokuDataBank"), QStringList{"0"});
    QCOMPARE(bank->Grid->model()->rowCount(), 0);
}

// The two bank layouts that were read with inverted signs: お支払金額/お預り金額 columns and one
// signed 入出金(円) column, each taken in by keys alone with the columns as guessed. Space leaves a
// row out from whatever column the cursor is in.
void TstImportGui::bankLayoutsByKeys()
{
    startProgram();
    BankPage *bank = openBank();
    const auto importByKeys = [&](const QString &file, int leaveOut) {
        QStringList seen;
        Dialogs::answerNextFile(QFINDTESTDATA("fixtures/layouts/" + file));
        Dialogs::answerNextDialog([&seen, leaveOut](QDialog &d) {
            auto &f = dynamic_cast<ImportDialog &>(d);
            if (!shownActive(&f) || QApplication::focusWidget() != f.Grid)
                return int(QDialog::Rejected);
            seen << QString::number(f.LabelDoubts->isVisible()) << QString::number(f.ButtonImport->isEnabled());
            // To the description column of the row to leave out; Space there.
            for (int i = 0; i < ImportPreviewModel::Description; ++i)
                key(Qt::Key_Right);
            for (int i = 0; i < leaveOut; ++i)
                key(Qt::Key_Down);
            key(Qt::Key_Space);
            seen << QString::number(f.preview().rows.at(leaveOut).take);
            key(Qt::Key_Return);
            return f.result();
        });
        rec.clear();
        bank->BtnTorikomi->click();
        return seen;
    };
    // No doubt, the button on; the row left out.
    QCOMPARE(importByKeys(QStringLiteral("regional_bank.csv"), 2), (QStringList{"0", "1", "0"}));
    Database &db = mobu->DatabaseMobu;
    QCOMPARE(rows(db, "SELECT Hizuke, Hikidasi / 10000, Azukeire / 10000, Bikou, Zandaka / 10000 FROM NyuuryokuDataBank ORDER BY Hizuke"),
             (QStringList{"2026-04-02 5000  ｶｰﾄﾞ -5000", "2026-04-10  200000 ｷﾕｳﾖ 195000", "2026-04-27 4300  ﾃﾞﾝﾜﾘﾖｳ 190700"}));
    QVERIFY(shownActive(form.get()));
    chooseByKeys(bank->ComboBoxBank(), QStringLiteral("B銀行"));
    QCOMPARE(importByKeys(QStringLiteral("rakuten_bank.csv"), 2), (QStringList{"0", "1", "0"}));
    QCOMPARE(rows(db, "SELECT Hizuke, Hikidasi / 10000, Azukeire / 10000, Bikou FROM NyuuryokuDataBank WHERE KouzaCode = 3020 ORDER BY Hizuke"),
             (QStringList{"2026-04-01 3086  VISAデビット ｱﾏｿﾞﾝ", "2026-04-25  150000 給与 ﾓﾌﾞﾘｰｼｮｳｼﾞ"}));
}

// A file whose columns the guess is unsure of: the doubt is shown, Enter writes nothing; the
// columns confirmed with Alt+K, Enter takes the rows in. The reason of a refused row is read under
// the grid without hovering.
void TstImportGui::unsureGuessWaitsByKeys()
{
    startProgram();
    BankPage *bank = openBank();
    const QString path = folder->file(QStringLiteral("unsure.csv"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("日付,摘要,金額\r\n2026/04/01,ｷﾕｳﾖ,200000\r\n2026/04/02,ﾃｽﾄ,12.5\r\n2026/04/03,ﾘｿｸ,3\r\n");
    }
    QStringList seen;
    Dialogs::answerNextFile(path);
    Dialogs::answerNextDialog([&seen](QDialog &d) {
        auto &f = dynamic_cast<ImportDialog &>(d);
        if (!shownActive(&f) || QApplication::focusWidget() != f.Grid)
            return int(QDialog::Rejected);
        seen << QString::number(f.LabelDoubts->isVisible()) << QString::number(f.ButtonImport->isEnabled());
        key(Qt::Key_Return); // nothing written: the dialog stays
        seen << QString::number(f.isVisible());
        key(Qt::Key_Down);
        seen << f.LabelReason->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
        QTest::qWait(300); // the shortcut's click is animated
        seen << QString::number(f.CheckConfirm->isChecked()) << QString::number(f.ButtonImport->isEnabled());
        f.Grid->setFocus();
        key(Qt::Key_Return);
        return f.result();
    });
    bank->BtnTorikomi->click();
    QCOMPARE(seen, (QStringList{"1", "0", "1", "3 行目：円未満のある金額は取り込めません（12.5）", "1", "1"}));
    QCOMPARE(rows(mobu->DatabaseMobu, "SELECT Hizuke, Azukeire / 10000 FROM NyuuryokuDataBank ORDER BY Hizuke"),
             (QStringList{"2026-04-01 200000", "2026-04-03 3"}));
}

// The credit page's "明細を取り込む…" with a card statement: Enter takes the rows in; each purchase is
// registered with the withdrawals the credit page works out from the card's settings.
void TstImportGui::cardImportByKeys()
{
    startProgram();
    form->ButtonCredit->click();
    QCoreApplication::processEvents();
    auto *page = form->page<CreditPurchasePage>(MobuPage::CreditInput12);
    QCOMPARE(page->ComboBoxCredit->currentText(), QStringLiteral("Aカード"));
    const int at = page->ComboCreditNendo->findText(QStringLiteral("2026"));
    QVERIFY(at >= 0);
    if (page->ComboCreditNendo->currentIndex() != at) {
        page->ComboCreditNendo->setCurrentIndex(at);
        page->ComboCreditNendoPropertiesCloseUp();
    }

    QStringList states;
    Dialogs::answerNextFile(QFINDTESTDATA("fixtures/card_utf8bom.csv"));
    Dialogs::answerNextDialog([&states](QDialog &d) {
        auto &f = dynamic_cast<ImportDialog &>(d);
        if (!shownActive(&f) || QApplication::focusWidget() != f.Grid)
            return int(QDialog::Rejected);
        for (const ImportRow &r : f.preview().rows)
            states << ImportTexts::stateCaption(r.state);
        // The instalment row says why it is left out, whole when the column is narrow.
        states << f.model()->index(2, ImportPreviewModel::Reason).data(Qt::ToolTipRole).toString();
        // The first purchase's category typed: 食費; Enter takes it, Enter again takes the rows in. The
        // card's preview has no income or sub-item column: fewer steps to the right.
        for (int i = 0; i < ImportPreviewModel::Category && f.Grid->currentIndex().column() != ImportPreviewModel::Category; ++i)
            key(Qt::Key_Right);
        if (f.Grid->currentIndex().column() != ImportPreviewModel::Category || !f.Grid->isColumnHidden(ImportPreviewModel::Plus))
            return int(QDialog::Rejected);
        typeText(QStringLiteral("食"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        return f.result();
    });
    rec.clear();
    page->BtnTorikomi->click();
    QCOMPARE(states, (QStringList{"新規", "新規", "取り込めません", "新規", "取り込めません", ImportTexts::Instalment.arg(6)}));
    QVERIFY(rec.has(QStringLiteral("information"), ImportTexts::done(3)));
    Database &db = mobu->DatabaseMobu;
    // As the page registers them: 10 January closes on 15 January and is paid on 27 February (a
    // Friday); the two payments of 15 January fall on 27 February and 27 March; the bonus purchase
    // of February on the summer bonus withdrawal of 27 August. Paid from the card's bank.
    QCOMPARE(rows(db, "SELECT KouzaCode, LoanTitle, RiyouNengappi, HimokuCode, CreditKingaku / 10000, BunkatuKaisuu, HikiotosisakiKouzaCode "
                      "FROM CreditMaster ORDER BY RiyouNengappi"),
             (QStringList{"4010 ｽｰﾊﾟｰﾏﾙｴﾂ 2026-01-10 110 1980 1 3010", "4010 家電のデンキ 2026-01-15 290 59800 2 3010",
                          "4010 ｶﾒﾗﾔ 2026-02-03 290 30000 1 3010"}));
    QCOMPARE(rows(db, "SELECT Hizuke, LoanTitle, Hikiotosibi, Hikiotosigaku / 10000, HikiotosisakiCode, Shubetu FROM SiharaiYoteihyou "
                      "ORDER BY Hikiotosibi, AutoCounter"),
             (QStringList{"2026-01-10 ｽｰﾊﾟｰﾏﾙｴﾂ 2026-02-27 1980 3010 一", "2026-01-15 家電のデンキ 2026-02-27 29900 3010 ２",
                          "2026-01-15 家電のデンキ 2026-03-27 29900 3010 ２", "2026-02-03 ｶﾒﾗﾔ 2026-08-27 30000 3010 ボ"}));
    // A card purchase writes no ledger row until its withdrawal is booked.
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM NyuuryokuData"), QStringList{"0"});
    QCOMPARE(rows(db, "SELECT COUNT(*) FROM NyuuryokuDataBank"), QStringList{"0"});
    // The page lists them.
    QCOMPARE(page->GridCredit->model()->rowCount(), 3);
}

// The cash page's "明細を取り込む…" with an e-money card's statement (UTF-16, tab-separated): the
// card chosen with the keys, a category typed, Enter; the rows in the e-money account with their
// balances, which agree with the file's, and no counter-entry (the ledger books none for e-money rows).
// Then the purse's statement, whose charge of the card is booked on the card as the ledger does.
void TstImportGui::emoneyImportByKeys()
{
    startProgram();
    form->ButtonGenkin->click();
    QCoreApplication::processEvents();
    auto *cash = form->page<GenkinPage>(MobuPage::Genkin);
    chooseByKeys(cash->ComboBoxGenkin(), QStringLiteral("Suica"));
    const int at = cash->ComboNendo->findText(QStringLiteral("2026"), Qt::MatchContains);
    QVERIFY(at >= 0);
    if (cash->ComboNendo->currentIndex() != at) {
        cash->ComboNendo->setCurrentIndex(at);
        cash->ComboNendoCloseUp();
    }

    const auto importByKeys = [&](const QString &path, const QString &typed) {
        QStringList states;
        Dialogs::answerNextFile(path);
        Dialogs::answerNextDialog([&states, typed](QDialog &d) {
            auto &f = dynamic_cast<ImportDialog &>(d);
            if (!shownActive(&f) || QApplication::focusWidget() != f.Grid)
                return int(QDialog::Rejected);
            for (const ImportRow &r : f.preview().rows)
                states << ImportTexts::stateCaption(r.state);
            // Down to the second row, over to its category, typed.
            key(Qt::Key_Down);
            for (int i = 0; i < ImportPreviewModel::Category; ++i)
                key(Qt::Key_Right);
            typeText(typed);
            key(Qt::Key_Return);
            key(Qt::Key_Return);
            return f.result();
        });
        rec.clear();
        cash->BtnTorikomi->click();
        return states;
    };
    // Two equal fares on one day are two real ones: marked, and taken.
    QCOMPARE(importByKeys(QFINDTESTDATA("fixtures/emoney_utf16.tsv"), QStringLiteral("食")),
             (QStringList{"新規", "新規", "新規", "ファイル内で重複"}));
    QVERIFY(rec.has(QStringLiteral("information"), ImportTexts::done(4))); // and no balance difference
    Database &db = mobu->DatabaseMobu;
    const char *cols = "SELECT KouzaCode, Hizuke, HimokuCode, Tenmei, Shuunyuu / 10000, Sishutu / 10000, Zandaka / 10000 FROM NyuuryokuData "
                       "ORDER BY KouzaCode, Hizuke, RecordID";
    QCOMPARE(rows(db, cols), (QStringList{"2010 2026-01-05 390 チャージ 駅 3000  3000", "2010 2026-01-05 110 物販 ｺﾝﾋﾞﾆ  540 2460",
                                           "2010 2026-01-06 290 鉄道 新宿～渋谷  170 2290", "2010 2026-01-06 290 鉄道 新宿～渋谷  170 2120"}));
    QCOMPARE(cash->Grid->model()->rowCount(), 4);

    // The purse: a charge of the card in the category tied to it; its counter-entry lands on the card.
    QVERIFY(shownActive(form.get())); // back in the main window once the dialog closed
    chooseByKeys(cash->ComboBoxGenkin(), QStringLiteral("財布"));
    const QString purse = folder->file(QStringLiteral("purse.csv"));
    {
        QFile f(purse);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("日付,摘要,出金\r\n2026/01/07,ﾊﾟﾝ,300\r\n2026/01/08,ﾁｬｰｼﾞ,2000\r\n");
    }
    QCOMPARE(importByKeys(purse, QStringLiteral("Su")), (QStringList{"新規", "新規"}));
    QCOMPARE(rows(db, cols), (QStringList{"1010 2026-01-07 290 ﾊﾟﾝ  300 -300", "1010 2026-01-08 510 ﾁｬｰｼﾞ  2000 -2300",
                                           "2010 2026-01-05 390 チャージ 駅 3000  3000", "2010 2026-01-05 110 物販 ｺﾝﾋﾞﾆ  540 2460",
                                           "2010 2026-01-06 290 鉄道 新宿～渋谷  170 2290", "2010 2026-01-06 290 鉄道 新宿～渋谷  170 2120",
                                           "2010 2026-01-08 510  2000  4120"}));
    // Undone: the purse's rows and the counter-entry go, the card's balances are walked back.
    const QList<ImportRecord> list = ImportRules::imports(*mobu);
    QCOMPARE(list.size(), 2);
    QVERIFY(ImportRules::undo(*mobu, list.first().number));
    QCOMPARE(rows(db, cols).size(), 4);
    QCOMPARE(rows(db, "SELECT Zandaka / 10000 FROM NyuuryokuData WHERE KouzaCode = 2010 ORDER BY Hizuke, RecordID").last(), QStringLiteral("2120"));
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
        // note, a note that looks like a figure, a quote and a comma, a transfer whose counter-entry
        // lands in another account.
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
                                   "(:a, 310, 1010, NULL, NULL, 300000000, NULL, '1,234'), (:b, 110, 1010, 'ｽｰﾊﾟｰ, 駅前', '食料品', NULL, 12340000, '-半額'), "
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
    const ImportPreview p = ImportRules::preview(*mobu, to, csv, s, StatementColumns::guess(s.header, ImportRules::targetOf(to)));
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
