// SPDX-License-Identifier: GPL-3.0-or-later
// Every user operation that writes several tables, each run first thing after a fresh start of the
// main window: the folder is filled with a plain connection before the program starts, and nothing
// reads a page or a table before the operation. Each case checks the rows it leaves in every table it
// touches and that no error was shown.
#include "GuiKeys.h"
#include "MainWindowFixture.h"
#include "app/AppStyle.h"
#include "app/FormMobuly.h"
#include "credit/CreditEditPage.h"
#include "credit/CreditEditRules.h"
#include "credit/HikiotosiCheckForm.h"
#include "credit/HikiotosiCheckPage.h"
#include "credit/LoanEntryPage.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "engine/EngineError.h"
#include "engine/Money.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "summary/YosanSakuseiPage.h"
#include "summary/ZandakaListPage.h"
#include "tax/SalarySlip.h"
#include "tax/ZeiHokenPage.h"
#include "tests/credit/CreditEditFixture.h"
#include "tools/BackupCopy.h"
#include "tools/BackupPage.h"
#include "tools/BackupRestore.h"
#include "tools/DataCopyDialog.h"
#include "tools/PasswordGroupWidget.h"
#include "tools/PasswordRules.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <functional>

using GuiKeys::chooseByKeys;
using GuiKeys::key;
using GuiKeys::typeText;

// Runs one multi-table operation per data row against a main window that has just started. For
// every row a plain connection seeds the folder and closes, the program starts, and the row's run
// function drives the pages with keys and clicks, then compares table contents as text. Seed and
// run travel together in a ColdCase, so the order of seeding, starting and operating is kept in
// one place, the test function at the end. The helpers in the class put the window into the state
// a user would reach. Their checks end just the helper, so the test function looks at the failure
// flag afterwards.
class TstColdStart;

namespace {
// Decodes a literal as UTF-8, which the Japanese table values and captions need to compare equal
// to what the database and the widgets hold.
QString S(const char *s) { return QString::fromUtf8(s); }

// Accounts of every kind and categories tied to them; the purse opens 2026 with 10,000 yen.
void seedAccounts(Database &d)
{
    // The purse, account 1010, is not inserted because the folder already has it; that is why
    // bookCounts() expects seven accounts after these six. The card closes on the 15th and is paid
    // on the 27th of the following month from account 3020, and the credit registration case
    // derives its due dates from exactly these values.
    d.exec(S("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
             "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
             "(2010, '電子マネー', 1, 'Suica', NULL, NULL, NULL, NULL, NULL), "
             "(3010, '銀行口座', 1, 'A銀行', NULL, NULL, NULL, NULL, NULL), "
             "(3020, '銀行口座', 1, 'B銀行', NULL, NULL, NULL, NULL, NULL), "
             "(4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3020, '前営業日'), "
             "(5010, 'ローン', 0, '車ローン', NULL, NULL, NULL, NULL, NULL), "
             "(6010, '借入金', 0, '親から', NULL, NULL, NULL, NULL, NULL)"));
    // The last column names the other account of a transfer. A bank row in category 530 therefore
    // gets its counter-entry on the purse, 1010, and one in 540 gets it on 3020. Changing a code
    // here changes which rows the transfer cases expect.
    d.exec(S("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) VALUES "
             "(510, 'Suicaチャージ', '支出－', 2010), (520, '借入', '収入＋', 6010), (530, '現金引出し', '支出－', 1010), "
             "(540, 'B銀行へ', '支出－', 3020), (550, 'A銀行へ', '支出－', 3010), (570, '現金預入', '収入＋', 1010)"));
    // One shop with two categories. The credit registration case picks it from the shop list and
    // expects category 120 in the stored purchase.
    d.exec(S("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (10, '家電店', 190, 120)"));
    // An UPDATE, so it relies on the purse already having a balance row; with none it would change
    // nothing and the expected purse balances would all be 10,000 too low.
    d.exec(S("UPDATE ZandakaList SET KishuZandaka = :z WHERE KouzaCode = 1010"), {{"z", QVariant::fromValue(Money::yen(10000))}});
}

// A loan of 120,000 yen in four instalments of 30,000 paid from A銀行, the first two withdrawn.
void seedLoan(Database &d)
{
    // Amounts are stored in ten-thousandths of a yen, so 1200000000 is 120,000 yen. The
    // instalments below refer to this row as counter 1, so the table must be empty when this runs.
    // The paying account 3010 comes from seedAccounts(), which has to run first.
    d.exec(S("INSERT INTO CreditMaster (KouzaCode, LoanTitle, RiyouNengappi, HimokuCode, CreditKingaku, Zandaka, "
             "SiharaizumiGoukeiKingaku, BunkatuKaisuu, HikiotosisakiKouzaCode, KyuujituTaiouHouhou, TotalSiharaigaku) "
             "VALUES (5010, '車', '2026-04-01', 160, 1200000000, 1200000000, 0, 4, 3010, '次営業日', 1200000000)"));
    for (int n = 1; n <= 4; ++n) {
        // Month 4 + n, padded to two digits: n = 1 gives 2026-05-27 and n = 4 gives 2026-08-27.
        // The padding keeps the text sortable as a date.
        const QString day = QStringLiteral("2026-%1-27").arg(4 + n, 2, 10, QLatin1Char('0'));
        // The last column is what remains after the instalment: (4 - n) times 30,000 yen, so
        // 90,000 after the first and 0 after the fourth.
        d.exec(S("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                 "Hikiotosizumika, KariireZangaku) VALUES (1, :n, :d, 300000000, 0, :z)"),
               {{"n", n}, {"d", day}, {"z", qint64(4 - n) * 300000000}});
        // The payment schedule repeats every instalment with its own tick, so a withdrawal has to
        // change both tables; loan() reads the two side by side.
        d.exec(S("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                 "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES (:d, 5010, 160, 1, 300000000, 3010, '2026-04-01', 0, 'ロ', '車')"),
               {{"d", day}});
    }
    // Marks the first two instalments of loan 1 as withdrawn. Afterwards the master stands at
    // 60,000 open and 60,000 paid, and the cash ledger holds one row of 30,000 for each of them.
    CreditEditFixture::book(d, 1, 2);
}

// A cash row and a bank row besides the loan: rows in five tables for the whole-book operations.
void seedBook(Database &d)
{
    // The loan brings two ledger rows of its own, so the cash ledger ends up with three rows once
    // the one below is added.
    seedLoan(d);
    d.exec(S("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu) VALUES ('2026-06-03', 1010, 110, 12000000)"));
    d.exec(S("INSERT INTO NyuuryokuDataBank (Hizuke, KouzaCode, HimokuCode, Azukeire) VALUES ('2026-06-25', 3010, 310, 2500000000)"));
}

// Shared by the seed that locks the book and the cases that later prove or type the old password.
const QString kPassword = QStringLiteral("Kagi2026");
} // namespace

// One case: what the folder holds before the start, and the operation with its checks.
struct ColdCase {
    // Called on the plain connection before the program starts. It also receives the test object,
    // so a seed can prepare answers for dialogs, but the program's own connection must not be used
    // here.
    std::function<void(TstColdStart &, Database &)> seed;
    // Called once the program is up. It performs the operation and checks the tables through the
    // program's connection.
    std::function<void(TstColdStart &)> run;
};
// Lets Qt Test carry the struct as a column of the data table, which stores values as variants.
Q_DECLARE_METATYPE(ColdCase)

class TstColdStart : public QObject, protected MainWindowFixture {
    Q_OBJECT

public:
    // The program's own connection, usable after startProgram() and not from a seed.
    Database &db() { return mobu->DatabaseMobu; }
    // Each row becomes one string with its columns separated by a space, and NULL becomes nothing.
    // In "2026-07-01 3010 530  5000 -5000" the double space is the empty plus amount, and a space
    // at the end of a row marks an empty balance.
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }
    // The same reading for a connection other than the program's, such as a backup opened for
    // comparison.
    static QStringList rowsOf(Database &d, const QString &sql) { return queryRows(d, sql); }
    // Ledger rows in insertion order: date, account, category, plus amount, minus amount, balance (yen).
    static QString cashSql() { return S("SELECT Hizuke, KouzaCode, HimokuCode, Shuunyuu / 10000, Sishutu / 10000, Zandaka / 10000 FROM NyuuryokuData ORDER BY RecordID"); }
    static QString bankSql() { return S("SELECT Hizuke, KouzaCode, HimokuCode, Azukeire / 10000, Hikidasi / 10000, Zandaka / 10000 FROM NyuuryokuDataBank ORDER BY RecordID"); }
    QStringList cash() { return rows(cashSql()); }
    QStringList bank() { return rows(bankSql()); }
    // The loan's state: the open balance and paid total, then how many instalments and schedule rows
    // there are with the tick of each, in date order.
    QStringList loan()
    {
        // For the seeded loan this gives "master 60000 60000", "shousai 4 1100" and "yotei 4
        // 1100". IFNULL matters for the instalments: GROUP_CONCAT skips NULL, so an instalment
        // without a tick value would vanish from the string instead of showing as 0.
        return rows(S("SELECT 'master', Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster "
                      "UNION ALL SELECT 'shousai', COUNT(*), GROUP_CONCAT(IFNULL(Hikiotosizumika, 0), '') FROM (SELECT Hikiotosizumika FROM CreditShousai ORDER BY Hikiotosibi) "
                      "UNION ALL SELECT 'yotei', COUNT(*), GROUP_CONCAT(IsHikiotosizumi, '') FROM (SELECT IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY Hikiotosibi)"));
    }
    // Rows per table of a book, the tables the whole-book operations carry.
    static QStringList countsOf(Database &d)
    {
        return rowsOf(d, S("SELECT 'NyuuryokuData', COUNT(*) FROM NyuuryokuData UNION ALL SELECT 'NyuuryokuDataBank', COUNT(*) FROM NyuuryokuDataBank "
                           "UNION ALL SELECT 'CreditMaster', COUNT(*) FROM CreditMaster UNION ALL SELECT 'CreditShousai', COUNT(*) FROM CreditShousai "
                           "UNION ALL SELECT 'SiharaiYoteihyou', COUNT(*) FROM SiharaiYoteihyou UNION ALL SELECT 'KouzaList', COUNT(*) FROM KouzaList"));
    }
    static QStringList bookCounts()
    {
        // What seedAccounts() followed by seedBook() leaves: three cash rows (two withdrawals and
        // one purchase), one bank row, one loan with four instalments and four schedule rows, and
        // seven accounts including the purse. A change to those seeds has to be carried over here.
        return {"NyuuryokuData 3", "NyuuryokuDataBank 1", "CreditMaster 1", "CreditShousai 4", "SiharaiYoteihyou 4", "KouzaList 7"};
    }
    int encryptedCount()
    {
        // Counted rather than answered with yes or no, so that a half-finished change shows up:
        // callers expect either the full number of tables or 0.
        int n = 0;
        for (const QString &t : PasswordRules::tables())
            n += db().isEncrypted(t) ? 1 : 0;
        return n;
    }

    static void choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        // A failed check returns from this helper alone; the caller goes on, and the failure is
        // picked up after the run.
        QVERIFY2(i >= 0, qPrintable(text));
        // Setting the index in code does not emit activated(), which Qt sends only for a user's
        // choice, so the signal is emitted by hand for the handlers that listen to it.
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    static void typeInto(QWidget *w, const QString &text)
    {
        // Events are processed after the focus change so that handlers of entering and leaving a
        // field have run before the first key arrives.
        w->setFocus();
        QApplication::processEvents();
        // Selecting the old text makes the typing replace it. Widgets that are not line edits get
        // the keys without this step.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        typeText(text, w);
    }
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Types into a cell of the grid's row of a category as a user does: the cell made current, the text, Enter.
    static void typeIntoCell(CursorGrid *g, int block, int himoku, const QString &text)
    {
        // Finds the row by block and category together and stops at the first match. Looking it up
        // by value keeps the caller independent of the order of the lines.
        Cursor *c = g->cursor();
        int row = -1;
        for (int i = 0; i < c->recordCount() && row < 0; ++i)
            if (c->rowValue(i, S("Block")).toInt() == block && c->rowValue(i, S("HimokuCode")).toInt() == himoku)
                row = i;
        // With no such row the index would be -1 and the text would land nowhere, so the helper
        // stops here.
        QVERIFY(row >= 0);
        CursorGridView *view = g->view();
        // An active window and a focused view come first because Enter must reach this grid, not a
        // widget that had the focus before.
        view->window()->activateWindow();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->setCurrentIndex(g->model()->index(row, g->model()->columnOf(S("TougetuYosan"))));
        typeText(text, view);
        key(Qt::Key_Return);
    }

    // The page of a ledger, on the account the user picks; a row entered into its grid: date,
    // category, then the amount (whose change posts it).
    LedgerPage *ledger(LedgerKind k, const QString &kouzamei)
    {
        // Calls the handler of the menu button, then asks the form for the page. The result can be
        // null, and since this function returns a value it cannot use QVERIFY; callers check it.
        if (k == LedgerKind::Genkin)
            form->ButtonGenkinClick();
        else
            form->ButtonBankClick();
        auto *page = form->page<LedgerPage>(k == LedgerKind::Genkin ? MobuPage::Genkin : MobuPage::Bank);
        // The account is chosen only if another one is showing, so a page that already opened on
        // the wanted account is left as it came up.
        if (page && page->ComboKouza->currentText() != kouzamei)
            choose(page->ComboKouza, kouzamei);
        return page;
    }
    // A row typed into the ledger's grid as a user does: Insert, the date, Enter past the account to
    // the category, its name, Enter on to the amount's column, the amount and Enter.
    void typeRow(LedgerKind k, const QString &kouzamei, const QString &date, const QString &himokumei, const QString &amountField,
                 const QString &amount)
    {
        LedgerPage *page = ledger(k, kouzamei);
        QVERIFY(page);
        CursorGridView *view = page->Grid->view();
        // The keys below are sent without naming a widget, so the window has to be active and the
        // grid focused before the first of them.
        form->activateWindow();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Insert);
        typeText(date);
        // The first Enter takes the date and moves to the account, the second passes the account
        // unchanged and arrives at the category.
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        typeText(himokumei);
        // One Enter per column between the category and the amount. The number comes from the
        // model, so the same loop serves the plus and the minus column; an amount three columns to
        // the right takes three Enters. It needs the amount to lie to the right of the category.
        const CursorModel *m = page->Grid->model();
        for (int i = m->columnOf(S("HimokuCode")); i < m->columnOf(amountField); ++i)
            key(Qt::Key_Return);
        typeText(amount);
        key(Qt::Key_Return);
        // Browse means the row was posted. A row still being inserted or edited would leave the
        // cursor in another state, and the table checks would then fail with less to go on.
        QCOMPARE(page->Grid->cursor()->state(), Cursor::State::Browse);
    }
    // "データをコピーする" on the ledger's row: one copy made and written.
    void copyRow(LedgerKind k, const QString &kouzamei)
    {
        LedgerPage *page = ledger(k, kouzamei);
        QVERIFY(page);
        // The grid holds the rows of the chosen account alone: the e-money case seeds two cash
        // rows, the purse's and its counterpart, and still one is expected here.
        QCOMPARE(page->Grid->model()->rowCount(), 1);
        bool shown = false;
        // Has to be set up before the action is triggered, because the trigger opens the dialog
        // and does not get past it until it is answered.
        Dialogs::answerNextDialog([&shown](QDialog &d) {
            auto &f = static_cast<TFormDataCopy &>(d);
            shown = f.Grid->cursor()->recordCount() == 1;
            // One copy puts a second line beside the original in the dialog, and both are then
            // written as new rows. A ledger with one row therefore ends with three.
            f.SpinEditCopyKaiisuu->setValue(1);
            f.ButtonCopy->click();
            f.ButtonNyuuryoku->click();
            return d.result();
        });
        page->N1DataCopy->trigger();
        // Proves that the dialog opened with the one row in its grid; without this a trigger that
        // did nothing would be noticed only in the tables.
        QVERIFY(shown);
        // The working table behind the copy must be empty again, so that nothing of this copy is
        // left for the next one.
        QVERIFY(mobu->TableDataMemory->isEmpty());
    }
    // Space on the tick of the loan check list's row, the check dialog answered with Enter.
    void tickLoanRow(int row)
    {
        form->ButtonLoan->click();
        // The second tab holds the check list. The page is asked for after the switch and must be
        // visible, as the keys below need a grid that is on screen.
        form->PageControlLoan->setCurrentIndex(1);
        auto *check = form->page<HikiotosiCheckPage>(MobuPage::LoanCheck);
        QVERIFY(check && check->isVisible());
        // One row for each seeded instalment, so the row numbers passed in follow the due dates:
        // row 0 is May and row 2 is July.
        QCOMPARE(check->Grid->model()->rowCount(), 4);
        Dialogs::answerNextDialog([](QDialog &d) {
            // A cast by reference throws if some other dialog came up, so the keys can never go to
            // the wrong one.
            auto &f = dynamic_cast<TFormHikiotosiCheck &>(d);
            // The dialog must be exposed before a key is sent to it. If the window does not appear
            // it is answered as rejected, which leaves the tick as it was and makes the checks
            // fail instead of hanging.
            f.show();
            if (!QTest::qWaitForWindowExposed(&f))
                return int(QDialog::Rejected);
            QTest::keyClick(&f, Qt::Key_Return);
            return f.result();
        });
        QTableView *v = check->Grid->view();
        const int col = check->Grid->model()->columnOf(S("IsHikiotosizumi"));
        // Space goes to whatever has the focus, so the window is activated again and the tick's
        // cell made current before the key.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        v->setFocus();
        v->setCurrentIndex(v->model()->index(row, col));
        key(Qt::Key_Space);
        QCoreApplication::processEvents();
        // Exactly one check dialog: 0 would mean that the key never reached the tick, 2 that the
        // change was asked about twice.
        QCOMPARE(Dialogs::shownDialogs().count(S("TFormHikiotosiCheck")), 1);
    }
    void showSetteiTab(MobuPage p)
    {
        form->BtnSetteiClick();
        QWidget *host = form->host(p);
        // The page may be the tab itself or lie somewhere inside it, so both are tried. Searching
        // by widget avoids fixed tab numbers.
        for (int i = 0; i < form->PageControlSettei->count(); ++i)
            if (form->PageControlSettei->widget(i) == host || form->PageControlSettei->widget(i)->isAncestorOf(host))
                form->PageControlSettei->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    TPasswordGroupWidget *passwordGroup()
    {
        showSetteiTab(MobuPage::SetteiShokiSettei);
        return form->findChild<TPasswordGroupWidget *>(S("PasswordGroup"));
    }
    TBackupPage *backupPage()
    {
        showSetteiTab(MobuPage::SetteiBackup);
        return form->page<TBackupPage>(MobuPage::SetteiBackup);
    }

private slots:
    void initTestCase() { AppStyle::apply(*qApp); }
    // Qt Test calls init() and cleanup() around every data row, so each case gets a folder of its
    // own and a program that has done nothing yet.
    void init() { setUpFolder(); }
    void cleanup() { tearDown(); }

    // Qt Test runs the function with the _data suffix first and then the test once per row it
    // added.
    void operationFirstAfterStart_data();
    void operationFirstAfterStart();
};

void TstColdStart::operationFirstAfterStart_data()
{
    using LK = LedgerKind;
    using T = TstColdStart;
    // The rows below only store their functions. Nothing in them runs until the test fetches the
    // row, when the fixture for that case exists.
    QTest::addColumn<ColdCase>("op");
    const auto accounts = [](T &, Database &d) { seedAccounts(d); };

    // ---- transfers and counter-entries, typed into the ledger pages' grids
    QTest::newRow("bank to purse: ATM withdrawal on the bank page")
        << ColdCase{accounts, [](T &t) {
               // The bank account starts at 0 and falls to -5,000, while the purse rises from
               // 10,000 to 15,000. One typed row has to produce both, because category 530 is tied
               // to the purse.
               t.typeRow(LK::Bank, S("A銀行"), S("2026/07/01"), S("現金引出し"), S("Hikidasi"), S("5000"));
               QCOMPARE(t.bank(), QStringList{"2026-07-01 3010 530  5000 -5000"});
               QCOMPARE(t.cash(), QStringList{"2026-07-01 1010 530 5000  15000"});
           }};
    QTest::newRow("purse to bank: deposit on the bank page")
        << ColdCase{accounts, [](T &t) {
               // The reverse direction: 3,000 into the bank's plus column takes the purse from
               // 10,000 down to 7,000.
               t.typeRow(LK::Bank, S("A銀行"), S("2026/07/02"), S("現金預入"), S("Azukeire"), S("3000"));
               QCOMPARE(t.bank(), QStringList{"2026-07-02 3010 570 3000  3000"});
               QCOMPARE(t.cash(), QStringList{"2026-07-02 1010 570  3000 7000"});
           }};
    // The cash ledger books counter-entries for e-money and borrowings only: a deposit into the
    // bank typed on the cash page is the purse's row alone.
    QTest::newRow("purse to bank: typed on the cash page")
        << ColdCase{accounts, [](T &t) {
               t.typeRow(LK::Genkin, S("財布"), S("2026/07/03"), S("A銀行へ"), S("Sishutu"), S("4000"));
               QCOMPARE(t.cash(), QStringList{"2026-07-03 1010 550  4000 6000"});
               QCOMPARE(t.bank(), QStringList{});
           }};
    QTest::newRow("e-money charge from the purse")
        << ColdCase{accounts, [](T &t) {
               // E-money is kept in the cash ledger, so both rows are in that table. The list is
               // in insertion order and shows the counter-entry written before the typed row.
               t.typeRow(LK::Genkin, S("財布"), S("2026/06/01"), S("Suicaチャージ"), S("Sishutu"), S("2000"));
               QCOMPARE(t.cash(), (QStringList{"2026-06-01 2010 510 2000  2000", "2026-06-01 1010 510  2000 8000"}));
               QCOMPARE(t.bank(), QStringList{});
           }};
    QTest::newRow("borrowing into the purse")
        << ColdCase{accounts, [](T &t) {
               // The purse grows from 10,000 to 60,000, and the same 50,000 stands in the minus
               // column of the borrowing account.
               t.typeRow(LK::Genkin, S("財布"), S("2026/06/02"), S("借入"), S("Shuunyuu"), S("50000"));
               // The borrowing is no account of the cash ledger: its row carries no running balance.
               QCOMPARE(t.cash(), (QStringList{"2026-06-02 6010 520  50000 ", "2026-06-02 1010 520 50000  60000"}));
               QCOMPARE(t.bank(), QStringList{});
           }};
    QTest::newRow("bank to bank")
        << ColdCase{accounts, [](T &t) {
               // Both accounts belong to the bank ledger, so the counter-entry goes into the same
               // table and the cash ledger stays empty. Neither account has an opening balance,
               // hence 7,000 and -7,000.
               t.typeRow(LK::Bank, S("A銀行"), S("2026/06/05"), S("B銀行へ"), S("Hikidasi"), S("7000"));
               QCOMPARE(t.bank(), (QStringList{"2026-06-05 3020 540 7000  7000", "2026-06-05 3010 540  7000 -7000"}));
               QCOMPARE(t.cash(), QStringList{});
           }};
    QTest::newRow("e-money charge from the bank")
        << ColdCase{accounts, [](T &t) {
               // Here the pair is split over the two ledgers: the withdrawal of 1,500 is a bank
               // row, the charge a cash row.
               t.typeRow(LK::Bank, S("A銀行"), S("2026/06/06"), S("Suicaチャージ"), S("Hikidasi"), S("1500"));
               QCOMPARE(t.bank(), QStringList{"2026-06-06 3010 510  1500 -1500"});
               QCOMPARE(t.cash(), QStringList{"2026-06-06 2010 510 1500  1500"});
           }};

    // ---- "データをコピーする" on rows whose category books a counter-entry
    QTest::newRow("copy: e-money charge on the cash page")
        << ColdCase{[](T &, Database &d) {
                        seedAccounts(d);
                        // Balances are stored with the rows because plain SQL bypasses the
                        // program's own calculation: 10,000 less 2,000 leaves 8,000 in the purse
                        // and 2,000 on the e-money account.
                        d.exec(S("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Shuunyuu, Sishutu, Zandaka) VALUES "
                                 "('2026-06-01', 1010, 510, NULL, 20000000, 80000000), ('2026-06-01', 2010, 510, 20000000, NULL, 20000000)"));
                    },
                    [](T &t) {
                        // Two further charges of 2,000 take the purse from 8,000 to 6,000 and
                        // 4,000 and the e-money account from 2,000 to 4,000 and 6,000.
                        t.copyRow(LK::Genkin, S("財布"));
                        // The row and its copy, each written after its counter-entry; balances in date order.
                        QCOMPARE(t.cash(), (QStringList{"2026-06-01 1010 510  2000 8000", "2026-06-01 2010 510 2000  2000",
                                                        "2026-06-01 2010 510 2000  4000", "2026-06-01 1010 510  2000 6000",
                                                        "2026-06-01 2010 510 2000  6000", "2026-06-01 1010 510  2000 4000"}));
                        QCOMPARE(t.bank(), QStringList{});
                    }};
    QTest::newRow("copy: ATM withdrawal on the bank page")
        << ColdCase{[](T &, Database &d) {
                        seedAccounts(d);
                        d.exec(S("INSERT INTO NyuuryokuDataBank (Hizuke, KouzaCode, HimokuCode, Hikidasi, Zandaka) VALUES "
                                 "('2026-07-01', 3010, 530, 50000000, -50000000)"));
                        d.exec(S("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Shuunyuu, Zandaka) VALUES "
                                 "('2026-07-01', 1010, 530, 50000000, 150000000)"));
                    },
                    [](T &t) {
                        // The copied bank rows each bring a purse row in the other table: the bank
                        // goes to -10,000 and -15,000 and the purse to 20,000 and 25,000. A copy
                        // written without its counter-entry would leave the second list short.
                        t.copyRow(LK::Bank, S("A銀行"));
                        QCOMPARE(t.bank(), (QStringList{"2026-07-01 3010 530  5000 -5000", "2026-07-01 3010 530  5000 -10000",
                                                        "2026-07-01 3010 530  5000 -15000"}));
                        QCOMPARE(t.cash(), (QStringList{"2026-07-01 1010 530 5000  15000", "2026-07-01 1010 530 5000  20000",
                                                        "2026-07-01 1010 530 5000  25000"}));
                    }};

    // ---- the salary slip: withholdings, take-home pay into the purse, savings into the bank
    QTest::newRow("salary slip with a savings deposit")
        << ColdCase{accounts, [](T &t) {
               t.form->ButtonZeiHokenClick();
               auto *p = t.form->page<TZeiHokenInputPage>(MobuPage::ZeiHokenInput);
               QVERIFY(p);
               // The slip's date becomes the date of all the rows it writes, in the three tables
               // checked below.
               p->DateEditTenbiki->setDate(QDate(2026, 6, 25));
               choose(p->ComboTenbikiHimokuIn1, S("給与"));
               choose(p->ComboTenbikiUtiwakeIn1, S("基本給"));
               typeInto(p->CalcEditTenbikiIn1, S("300000"));
               // Enter finishes the amount. The take-home figure checked below is built from these
               // entries.
               key(Qt::Key_Return);
               choose(p->ComboTenbikiHimokuOut[0], S("所得税"));
               typeInto(p->CalcEditTenbikiOut[0], S("10000"));
               key(Qt::Key_Return);
               choose(p->ComboTenbikiHimokuOut[1], S("財形貯蓄等"));
               typeInto(p->CalcEditTenbikiOut[1], S("20000"));
               key(Qt::Key_Return);
               // The index pairs the destination with the second deduction, the savings, and so
               // names the account they are paid into.
               choose(p->ComboBoxTenbikiAzukesaki[1], S("A銀行"));
               choose(p->ComboBoxTenbikiIkisaki, S("財布"));
               // 300,000 less 10,000 tax and 20,000 savings. It is checked before saving because
               // this is the amount that goes to the purse.
               QCOMPARE(p->CalcEditTenbikiTedorigaku->text(), S("270,000"));
               p->ButtonTenbikiOK->click();
               // The question before saving is the one message expected; a warning or an error
               // would lengthen the list.
               QCOMPARE(t.rec.texts(), QStringList{ZeiHokenTexts::AskSave});
               // The slip's table holds the gross pay of 300,000 in the same amount column as the
               // deductions, told apart by category.
               QCOMPARE(t.rows(S("SELECT Hizuke, HimokuCode, Sishutu / 10000 FROM NyuuryokuDataZeiHoken ORDER BY HimokuCode")),
                        (QStringList{"2026-06-25 220 10000", "2026-06-25 250 20000", "2026-06-25 310 300000"}));
               // Only the take-home pay reaches the purse: 10,000 + 270,000 = 280,000. The savings
               // show up in the bank ledger and the tax in neither.
               QCOMPARE(t.cash(), QStringList{"2026-06-25 1010 310 270000  280000"});
               QCOMPARE(t.bank(), QStringList{"2026-06-25 3010 250 20000  20000"});
           }};

    // ---- the withdrawal check on the loan list
    QTest::newRow("withdrawal booked")
        << ColdCase{[](T &, Database &d) {
                        seedAccounts(d);
                        seedLoan(d);
                    },
                    [](T &t) {
                        // Row 2 is the July instalment, the first one still open. Its 30,000 moves
                        // from open to paid, from 60,000 and 60,000 to 30,000 and 90,000, and the
                        // third tick is set in both tables.
                        t.tickLoanRow(2);
                        QCOMPARE(t.loan(), (QStringList{"master 30000 90000", "shousai 4 1110", "yotei 4 1110"}));
                        // The seeded withdrawals have neither a name nor a Kubun value, so the
                        // last two columns show which row the program wrote itself.
                        QCOMPARE(t.rows(S("SELECT Hizuke, KouzaCode, HimokuCode, Sishutu / 10000, Tenmei, Kubun IS NOT NULL FROM NyuuryokuData ORDER BY Hizuke")),
                                 (QStringList{"2026-05-27 5010 160 30000  0", "2026-06-27 5010 160 30000  0", "2026-07-27 5010 160 30000 車 1"}));
                        // The withdrawal is booked under the loan account in the cash table, so no
                        // bank row is expected although the loan names a bank account as its
                        // source.
                        QCOMPARE(t.bank(), QStringList{});
                    }};
    QTest::newRow("withdrawal undone")
        << ColdCase{[](T &, Database &d) {
                        seedAccounts(d);
                        seedLoan(d);
                    },
                    [](T &t) {
                        // Row 1 is the June instalment, already withdrawn, so the same key takes
                        // the tick back: 90,000 open, 30,000 paid. Its ledger row goes and May's
                        // remains.
                        t.tickLoanRow(1);
                        QCOMPARE(t.loan(), (QStringList{"master 90000 30000", "shousai 4 1000", "yotei 4 1000"}));
                        QCOMPARE(t.rows(S("SELECT Hizuke, KouzaCode, Sishutu / 10000 FROM NyuuryokuData")), QStringList{"2026-05-27 5010 30000"});
                    }};

    // ---- registrations
    QTest::newRow("credit registration")
        << ColdCase{accounts, [](T &t) {
               t.form->ButtonCredit->click();
               // Sets the purchase date. The 20th is after the card's closing day, the 15th, so
               // the purchase falls into the period closing on 15 June and is first due on 27
               // July.
               t.mobu->InputHizuke = QDate(2026, 5, 20);
               // Prepared before the clicks, since the double click opens the amount dialog and
               // waits inside it.
               Dialogs::answerNextDialog([](QDialog &d) {
                   auto &f = static_cast<TFormInputCurrency &>(d);
                   f.CalcEditInput->selectAll();
                   // 10,001 is odd on purpose for two payments: the extra yen has to go into one
                   // of them, and the checks expect 5,001 first and 5,000 second.
                   QTest::keyClicks(f.CalcEditInput, QStringLiteral("10001"));
                   QTest::mouseClick(f.RadioCredit2kaibarai, Qt::LeftButton);
                   QTest::mouseClick(f.BitBtnOK, Qt::LeftButton);
                   return d.result();
               });
               QTableView *v = t.form->findChild<PickListWidget *>()->GridOHList->view();
               // The rectangle is taken from the view itself, so the clicks hit the cell whatever
               // the column widths are.
               const QRect first = v->visualRect(v->model()->index(0, 1)); // 家電店 / 日用品
               QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first.center());
               QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first.center());
               QCOMPARE(t.rows(S("SELECT KouzaCode, LoanTitle, RiyouNengappi, HimokuCode, CreditKingaku / 10000, Zandaka / 10000, BunkatuKaisuu FROM CreditMaster")),
                        QStringList{"4010 家電店 2026-05-20 120 10001 10001 2"});
               QCOMPARE(t.rows(S("SELECT CreditMasterCounter, Hikiotosibi, HikiotosiKingaku / 10000, IFNULL(Hikiotosizumika, 0) FROM CreditShousai ORDER BY Hikiotosibi")),
                        (QStringList{"1 2026-07-27 5001 0", "1 2026-08-27 5000 0"}));
               // The schedule must agree with the instalments in dates and amounts, and it names
               // account 3020, which the card's own record gives as the paying account.
               QCOMPARE(t.rows(S("SELECT Hikiotosibi, KouzaCode, Counter, Hikiotosigaku / 10000, HikiotosisakiCode, IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY Hikiotosibi")),
                        (QStringList{"2026-07-27 4010 1 5001 3020 0", "2026-08-27 4010 1 5000 3020 0"}));
               // Registering a purchase books nothing in the ledger.
               QCOMPARE(t.cash(), QStringList{});
           }};
    QTest::newRow("loan registration")
        << ColdCase{accounts, [](T &t) {
               t.form->ButtonLoan->click();
               auto *page = t.form->page<LoanEntryPage>(MobuPage::LoanToroku);
               QVERIFY(page);
               chooseByKeys(page->LookupLoanKouzamei, S("車ローン"));
               typeInto(page->TextEditLoanTitle, S("車"));
               chooseByKeys(page->LookupComboLoanHimoku, S("交通費"));
               typeInto(page->DateEditLoanHiduke, S("2026/06/20"));
               typeInto(page->CalcEditKariirekin, S("1200000"));
               key(Qt::Key_Return);
               // The term is changed with the arrow key like a user would; two years means the 24
               // instalments expected below.
               page->SpinEditHensaiKikan->setFocus();
               key(Qt::Key_Up); // two years
               typeInto(page->CalcEditNenriritu, S("3"));
               chooseByKeys(page->ComboLoanSiharaibi, S("27日"));
               typeInto(page->DateEditHensaiKaisibi, S("2026/07/01"));
               chooseByKeys(page->LookupHikiotosiKouza, S("A銀行"));
               // The order matters: the calculation fills the figures, the payment list is built
               // from them, and the save button is expected to be enabled after both.
               click(page->BitBtnKeisanKaisi);
               click(page->BitBtnSiharaiItiran);
               QVERIFY(page->BitBtnKakuteiHozon->isEnabled());
               // Read from the page before saving, so the stored sums are compared with the figure
               // the user saw. The total depends on the interest, so it is not written here as a
               // number.
               const Money total = page->CalcEditSousiharaigaku->value();
               click(page->BitBtnKakuteiHozon);
               QCOMPARE(t.rec.texts("information"), QStringList{S("ローンのデータを保存しました。")});
               // The comparison is made in the query on the raw amounts, so a difference smaller
               // than a yen is noticed too. The two 1s at the end of the expected row are these
               // comparisons being true.
               QCOMPARE(t.rows(S("SELECT KouzaCode, LoanTitle, HimokuCode, RiyouNengappi, CreditKingaku / 10000, BunkatuKaisuu, HikiotosisakiKouzaCode, "
                                 "Zandaka = TotalSiharaigaku, TotalSiharaigaku = ") + QString::number(total.raw()) + S(" FROM CreditMaster")),
                        QStringList{"5010 車 160 2026-06-20 1200000 24 3010 1 1"});
               // Payments start in July 2026, so the 24th falls in June 2028. The sum has to match
               // the total exactly, which means that rounding must be made up for within the
               // instalments.
               QCOMPARE(t.rows(S("SELECT COUNT(*), MIN(Hikiotosibi), MAX(Hikiotosibi), SUM(HikiotosiKingaku) = ") + QString::number(total.raw())
                               + S(", SUM(IFNULL(Hikiotosizumika, 0)) FROM CreditShousai WHERE CreditMasterCounter = 1")),
                        QStringList{"24 2026-07-27 2028-06-27 1 0"});
               // All rows have the same type, account and source, so MIN() is enough to show them;
               // count and sum are held to the same figures as the instalments.
               QCOMPARE(t.rows(S("SELECT COUNT(*), MIN(Shubetu), MIN(KouzaCode), MIN(HikiotosisakiCode), SUM(Hikiotosigaku) = ") + QString::number(total.raw())
                               + S(", SUM(IsHikiotosizumi) FROM SiharaiYoteihyou")),
                        QStringList{"24 ロ 5010 3010 1 0"});
           }};
    QTest::newRow("loan deleted with withdrawn instalments")
        << ColdCase{[](T &, Database &d) {
                        seedAccounts(d);
                        seedLoan(d);
                    },
                    [](T &t) {
                        t.form->ButtonLoan->click();
                        // The fourth tab holds the list for editing loans; the page has to be
                        // showing before its grid and button are used.
                        t.form->PageControlLoan->setCurrentIndex(3);
                        auto *loans = t.form->page<LoanEditPage>(MobuPage::LoanEdit);
                        QVERIFY(loans && loans->isVisible());
                        QCOMPARE(loans->GridShousai->model()->rowCount(), 4);
                        click(loans->ButtonDelAllNonHikiotosiData);
                        QCOMPARE(t.rec.texts(), QStringList{CreditEditTexts::AskDelAllNonHikiotosi});
                        // The two open instalments go and the open balance drops to 0, while the
                        // master row stays with the 60,000 already paid.
                        QCOMPARE(t.loan(), (QStringList{"master 0 60000", "shousai 2 11", "yotei 2 11"}));
                        // The dates show that it is the withdrawn instalments that were kept,
                        // which the count alone would not tell.
                        QCOMPARE(t.rows(S("SELECT Hikiotosibi FROM CreditShousai ORDER BY Hikiotosibi")), (QStringList{"2026-05-27", "2026-06-27"}));
                        QCOMPARE(t.rows(S("SELECT Hikiotosibi FROM SiharaiYoteihyou ORDER BY Hikiotosibi")), (QStringList{"2026-05-27", "2026-06-27"}));
                        // The ledger rows of the two withdrawals are kept.
                        QCOMPARE(t.rows(S("SELECT COUNT(*) FROM NyuuryokuData")), QStringList{"2"});
                        // The grid must follow the tables without being opened again.
                        QCOMPARE(loans->GridShousai->model()->rowCount(), 2);
                    }};

    // ---- the summary, the closing balances with the carry-over, the budget
    const auto yearOfEntries = [](T &, Database &d) {
        seedAccounts(d);
        // In yen: 12,345 and 9,000 spent and 250,000 received in cash, then below 300,000 received
        // and 8,000 spent at the bank. The cases that follow derive all their totals from these
        // five rows.
        d.exec(S("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Shuunyuu, Sishutu) VALUES "
                 "('2026-01-10', 1010, 110, NULL, 123450000), ('2026-01-25', 1010, 310, 2500000000, NULL), ('2026-02-10', 1010, 110, NULL, 90000000)"));
        d.exec(S("INSERT INTO NyuuryokuDataBank (Hizuke, KouzaCode, HimokuCode, Azukeire, Hikidasi) VALUES "
                 "('2026-03-25', 3010, 310, 3000000000, NULL), ('2026-03-27', 3010, 130, NULL, 80000000)"));
    };
    QTest::newRow("annual summary")
        << ColdCase{yearOfEntries, [](T &t) {
               t.form->BtnNenkanShuukeiClick();
               // Category 310 has income in both ledgers, 250,000 in January and 300,000 in March,
               // and the year's 550,000 proves that both are added up. For 110 it is 12,345 +
               // 9,000 = 21,345.
               QCOMPARE(t.rows(S("SELECT Block, HimokuCode, IFNULL(K1Jisseki, 0) / 10000, IFNULL(K2Jisseki, 0) / 10000, IFNULL(K3Jisseki, 0) / 10000, NenkanJissekiGoukei / 10000 "
                                 "FROM NenkanShuukeihyou WHERE Nendo = 2026 AND HimokuCode IN (110, 130, 310) ORDER BY Block, HimokuCode")),
                        (QStringList{"1 310 250000 0 300000 550000", "2 110 12345 9000 0 21345", "2 130 0 0 8000 8000"}));
               QCOMPARE(t.rows(S("SELECT COUNT(*) FROM NenkanShuukeihyou WHERE Nendo <> 2026")), QStringList{"0"});
           }};
    QTest::newRow("closing balances and carry-over")
        << ColdCase{yearOfEntries, [](T &t) {
               t.showSetteiTab(MobuPage::SetteiZandakaList);
               auto *z = t.form->page<ZandakaListPage>(MobuPage::SetteiZandakaList);
               QVERIFY(z);
               z->chooseNendo(2026);
               // The closing balances have to be calculated first, because the carry-over takes
               // them as the next year's opening balances.
               click(z->ButtonCalcZandaka);
               click(z->ButtonKimmatuToJinendo);
               // The purse closes at 10,000 + 250,000 - 12,345 - 9,000 = 238,655 and the bank at
               // 300,000 - 8,000 = 292,000. Both reappear as openings of 2027, whose closing
               // balance is still NULL, shown by the space at the end.
               QCOMPARE(t.rows(S("SELECT KaikeiNendo, KouzaCode, KishuZandaka / 10000, KimatuZandaka / 10000 FROM ZandakaList "
                                 "WHERE KouzaCode IN (1010, 2010, 3010) ORDER BY KaikeiNendo, KouzaCode")),
                        (QStringList{"2026 1010 10000 238655", "2026 2010 0 0", "2026 3010 0 292000",
                                     "2027 1010 238655 ", "2027 2010 0 ", "2027 3010 292000 "}));
               // The entries themselves must come through unchanged in number.
               QCOMPARE(t.cash().size(), 3);
               QCOMPARE(t.bank().size(), 2);
           }};
    QTest::newRow("budget saved")
        << ColdCase{yearOfEntries, [](T &t) {
               t.form->BtnYosanClick();
               t.form->PageControlYosan->setCurrentIndex(1);
               auto *s = t.form->page<TYosanSakuseiPage>(MobuPage::YosanSakusei);
               QVERIFY(s);
               choose(s->ComboYosanNengetu, s->ComboYosanNengetu->itemText(1)); // February
               // Block 2 with category 110 is a spending line and block 1 with 310 an income line,
               // so each of the two totals and their difference get a value.
               typeIntoCell(s->cxGridYosanJisseki, 2, 110, S("15000"));
               typeIntoCell(s->cxGridYosanJisseki, 1, 310, S("250000"));
               // Adds up the sheet. Saving is expected to be possible after this step and to be
               // switched off again once the budget is stored.
               click(s->ButtonYosanTateCalc);
               QVERIFY(s->ButtonYosanKakutei->isEnabled());
               click(s->ButtonYosanKakutei);
               QVERIFY(!s->ButtonYosanKakutei->isEnabled());
               // Every line of the sheet stored with February's budget, the totals added up; the summary's
               // actual amounts are not computed by saving.
               QCOMPARE(t.rows(S("SELECT COUNT(*), SUM(K2Yosan IS NOT NULL), SUM(K1Yosan IS NOT NULL), SUM(K2Jisseki IS NOT NULL) "
                                 "FROM NenkanShuukeihyou WHERE Nendo = 2026")),
                        QStringList{"29 29 0 0"});
               // The codes 11111, 22222 and 44455 are total lines: 250,000 income, 15,000 spending
               // and the difference of 235,000.
               QCOMPARE(t.rows(S("SELECT Block, HimokuCode, K2Yosan / 10000 FROM NenkanShuukeihyou WHERE Nendo = 2026 "
                                 "AND HimokuCode IN (110, 310, 11111, 22222, 44455) ORDER BY Block, HimokuCode")),
                        (QStringList{"1 310 250000", "1 11111 250000", "2 110 15000", "2 22222 15000", "4 44455 235000"}));
               QCOMPARE(t.rows(S("SELECT COUNT(*) FROM NenkanShuukeihyou WHERE Nendo <> 2026")), QStringList{"0"});
           }};

    // ---- the password, backup and restore on a book with rows in several tables
    const auto book = [](T &, Database &d) {
        seedAccounts(d);
        seedBook(d);
    };
    QTest::newRow("password set")
        << ColdCase{book, [](T &t) {
               TPasswordGroupWidget *g = t.passwordGroup();
               QVERIFY(g);
               // The new password is typed into both fields, as the form asks for it twice.
               typeInto(g->EditPassword1, S("Abcd1234"));
               typeInto(g->EditPassword2, S("Abcd1234"));
               click(g->BtnPasswordAdd);
               QCOMPARE(t.rec.texts(), (QStringList{PasswordTexts::AskSet, PasswordTexts::Set}));
               // All the tables on the list must be encrypted; a smaller number would mean a book
               // locked in part.
               QCOMPARE(t.encryptedCount(), int(PasswordRules::tables().size()));
               QVERIFY(t.db().opensWith(S("NyuuryokuData"), S("Abcd1234")));
               // Encrypting rewrites how the tables are stored, so the rows are counted again to
               // show that none was lost.
               QCOMPARE(countsOf(t.db()), bookCounts());
           }};
    const auto lockedBook = [](T &t, Database &d) {
        seedAccounts(d);
        seedBook(d);
        // Runs after the rows are in, so the book the program opens is already filled and locked.
        PasswordRules::change(d, kPassword);
        // Has to be set in the seed, since the program starts right after it and needs the
        // password to open the book.
        t.rec.passwordAnswers = {kPassword};
    };
    QTest::newRow("password changed")
        << ColdCase{lockedBook, [](T &t) {
               TPasswordGroupWidget *g = t.passwordGroup();
               QVERIFY(g);
               typeInto(g->EditPassword1, S("Efgh5678"));
               typeInto(g->EditPassword2, S("Efgh5678"));
               click(g->BtnPasswordAdd);
               QCOMPARE(t.rec.texts("error"), QStringList{});
               QCOMPARE(t.encryptedCount(), int(PasswordRules::tables().size()));
               // Every table is tried by itself, and a failure names the table that did not take
               // the new password.
               for (const QString &table : PasswordRules::tables())
                   QVERIFY2(t.db().opensWith(table, S("Efgh5678")), qPrintable(table));
               // The old password must stop working, which shows that the tables were encrypted
               // anew.
               QVERIFY(!t.db().opensWith(S("ZandakaList"), kPassword));
               QCOMPARE(countsOf(t.db()), bookCounts());
           }};
    QTest::newRow("password removed")
        << ColdCase{lockedBook, [](T &t) {
               TPasswordGroupWidget *g = t.passwordGroup();
               QVERIFY(g);
               // Removing asks for the current password, unlike the change above, which fills in
               // the new one alone.
               typeInto(g->EditCurrentPassword, kPassword);
               click(g->BtnPasswordDelete);
               QCOMPARE(t.rec.texts(), (QStringList{PasswordTexts::AskDelete, PasswordTexts::Deleted}));
               // No table may stay encrypted, and the counts below show that the rows are still
               // readable without a password.
               QCOMPARE(t.encryptedCount(), 0);
               QCOMPARE(countsOf(t.db()), bookCounts());
           }};
    QTest::newRow("backup")
        << ColdCase{book, [](T &t) {
               QTemporaryDir dest;
               TBackupPage *p = t.backupPage();
               QVERIFY(p);
               // Supplies the folder for the browse button's dialog, so it has to come before that
               // click.
               Dialogs::answerNextFile(dest.path());
               click(p->BrowseDestButton);
               click(p->ButtonExecBackup);
               QCOMPARE(t.rec.texts(), (QStringList{BackupTexts::Ask, BackupTexts::Done}));
               QCOMPARE(countsOf(t.db()), bookCounts());
               Database copy;
               // A second connection reads the copy on its own. The tables are registered before
               // opening, as for every connection in this test.
               copy.registerTables(Tables::all());
               // The backup lies in a subfolder of the chosen one, named like the data folder.
               copy.open(QDir(dest.path()).filePath(QFileInfo(t.folder->path()).fileName()));
               QCOMPARE(countsOf(copy), bookCounts());
               // Beyond the counts, the cash rows must be equal in content to those of the running
               // program.
               QCOMPARE(rowsOf(copy, cashSql()), t.cash());
               copy.close();
           }};
    QTest::newRow("restore")
        << ColdCase{accounts, [](T &t) {
               // The backup: a book of its own with the loan and two entries.
               TempDataFolder backup;
               {
                   // The inner block ends this connection before the restore reads the folder. The
                   // program's own book has accounts but no loan, so the two can be told apart
                   // afterwards.
                   Database d;
                   d.registerTables(Tables::all());
                   d.open(backup.path());
                   seedAccounts(d);
                   seedBook(d);
                   d.close();
               }
               TBackupPage *p = t.backupPage();
               QVERIFY(p);
               p->BrowseEditRestoreDir->setText(backup.path());
               click(p->ButtonExecRestore);
               // Two messages: the question and the report of completion. The second is compared
               // by its beginning only, as more text may follow.
               QCOMPARE(t.rec.texts().size(), 2);
               QVERIFY2(t.rec.texts().value(1).startsWith(S("データの復元が完了しました。")), qPrintable(t.rec.texts().join('|')));
               QCOMPARE(countsOf(t.db()), bookCounts());
               // Read through the program's connection, so this also shows that it now works on
               // the restored book: 120,000 less two instalments of 30,000.
               QCOMPARE(t.loan(), (QStringList{"master 60000 60000", "shousai 4 1100", "yotei 4 1100"}));
               // The restore keeps the previous book beside the data folder under the same name
               // with a suffix. The wildcard covers the part after the suffix, and exactly one
               // such folder is expected.
               const QDir parent(QFileInfo(t.folder->path()).absolutePath());
               const QStringList aside = parent.entryList({QFileInfo(t.folder->path()).fileName() + S("_復元前_*")}, QDir::Dirs);
               QCOMPARE(aside.size(), 1);
               {
                   Database old;
                   old.registerTables(Tables::all());
                   old.open(parent.filePath(aside[0]));
                   // No loan in it proves that this is the book from before the restore and not a
                   // second copy of the backup.
                   QCOMPARE(rowsOf(old, S("SELECT COUNT(*) FROM CreditMaster")), QStringList{"0"});
                   old.close();
               }
               // The folder lies next to the fixture's own, not inside it, so it is removed here.
               // The connection to it was closed at the end of the block above.
               QDir(parent.filePath(aside[0])).removeRecursively();
           }};
}

void TstColdStart::operationFirstAfterStart()
{
    QFETCH(ColdCase, op);
    {
        // The inner block keeps this connection short: it is closed before the program opens the
        // same folder, so the program finds the rows on disk and nothing already loaded.
        Database d;
        d.registerTables(Tables::all());
        d.open(folder->path());
        op.seed(*this, d);
        d.close();
    }
    startProgram();
    // A failed check inside startProgram() returns from that function alone. Without this test the
    // operation would run on a window that may not exist.
    if (QTest::currentTestFailed())
        return;
    // An engine error that escapes from the operation is turned into an ordinary test failure with
    // its message, so the remaining cases still run.
    try {
        op.run(*this);
    } catch (const EngineError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // A check that fails inside a case returns from its function only, so the test stops here and
    // does not go on to report a second failure.
    if (QTest::currentTestFailed())
        return;
    // Applies to every case: the rows can be right and the operation still have shown an error on
    // the way.
    QCOMPARE(rec.texts("error"), QStringList{});
}

QTEST_MAIN(TstColdStart)
#include "tst_coldstart.moc"
