// SPDX-License-Identifier: GPL-3.0-or-later
// The ledger pages as a user drives them: typing entries into the cash grid, a shop pair taken
// from the pick list through the amount dialog, Enter in the dialog, and the carry-over button.
#include "LedgerFixture.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "ledger/InputCurrencyDialog.h"
#include "ledger/LedgerPage.h"
#include "ledger/PickListWidget.h"
#include "summary/ZandakaListPage.h"
#include "widgets/CaptionDBNavi.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include "GuiKeys.h"
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Fx;

namespace {
using GuiKeys::typeText;
// No target widget is named here, so a test must put the focus where it wants the keys before it
// starts typing.
void enter() { GuiKeys::key(Qt::Key_Return); }

// Enters and shows a page for one year. A failing QVERIFY returns only from this helper: the test
// is marked as failed, but the caller carries on.
void openPage(LedgerPage &page, int nendo)
{
    // The year is chosen before enterPage, so the page is entered with it already in the box.
    // findData gives -1 for a year that is not in the list, which would leave the box with no
    // selection.
    page.ComboNendo->setCurrentIndex(page.ComboNendo->findData(nendo));
    page.enterPage();
    page.resize(1000, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
}
} // namespace

// Each test builds its own Book, so no ledger rows pass from one test to the next. Messages arrive
// in two recorders: m_rec takes those that go through Dialogs, b.msgs those raised below the
// pages. A test that expects silence or prepares an answer has to use the right one.
class TstLedgerGui : public QObject {
    Q_OBJECT
private slots:
    // Without a responder in place, a question box would wait for a user and block the run.
    void init() { Dialogs::setResponder(&m_rec); }
    void cleanup()
    {
        Dialogs::resetResponder();
        m_rec.clear();
    }
    void typedCashEntriesPostAndRefreshBalances();
    void doubleClickOnShopPairAddsRow();
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row added, with init and cleanup around each run.
    void dropFromPickLists_data();
    void dropFromPickLists();
    void radioButtonsSwitchAccountChoice();
    void enterMovesThroughTheAmountDialog();
    void carryOverButtonFollowsComputation();
    void counterEntryFollowsByKeys();

private:
    // Shared by all the tests and handed out by address, so it has to be a member that outlives
    // each of them; cleanup empties it.
    RecordingMessages m_rec;
};

void TstLedgerGui::typedCashEntriesPostAndRefreshBalances()
{
    Book b;
    b.setOpening(1010, 2026, 5000);
    GenkinPage page(*b.dm);
    openPage(page, 2026);
    QCOMPARE(page.ComboKouza->currentText(), QStringLiteral("財布"));
    QCOMPARE(b.dm->CurKouzaCode, 1010);
    CursorGridView *view = page.Grid->view();
    view->setFocus();

    // The number of Enters follows the column order of the cash grid: date, account, category,
    // shop, sub-item, income, expenditure. A column added or moved there shifts the amount into
    // the wrong cell, so change both together.
    auto typeEntry = [&](const QString &date, const QString &category, const QString &amount) {
        QTest::keyClick(view, Qt::Key_Insert); // a new row, in its first cell
        typeText(date);
        enter();                               // date -> account
        enter();                               // account left empty -> category
        typeText(category.left(1));            // the list jumps to the category
        enter();
        enter();                               // shop
        enter();                               // sub-item
        enter();                               // income
        typeText(amount);                      // expenditure
        enter();
        QCoreApplication::processEvents();
    };
    typeEntry(QStringLiteral("2026/05/10"), QStringLiteral("食費"), QStringLiteral("1200"));
    Cursor &c = b.genkin();
    // Browse shows that the last Enter saved the row and did not leave it in edit.
    QCOMPARE(c.state(), Cursor::State::Browse);
    // rowsOf gives date, category code and signed amount; an expenditure has a minus sign.
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{"2026-05-10 110 -1200"});
    // Opening 5000 less 1200 gives 3800.
    QCOMPARE(b.balances(LedgerKind::Genkin, 1010), QStringList{"3800"});
    QCOMPARE(page.Grid->model()->cellText(0, page.Grid->model()->columnOf("Zandaka")), QStringLiteral("3,800"));

    // An earlier entry changes the later balance as soon as its amount is typed.
    typeEntry(QStringLiteral("2026/05/01"), QStringLiteral("日用品"), QStringLiteral("300"));
    // Balances come in date order, not typing order: 5000 - 300 = 4700 for 1 May, then 4700 - 1200
    // = 3500 for 10 May.
    QCOMPARE(b.balances(LedgerKind::Genkin, 1010), (QStringList{"4700", "3500"}));
    QCOMPARE(page.Grid->model()->rowCount(), 2);
    QCOMPARE(page.Grid->model()->cellText(1, page.Grid->model()->columnOf("Zandaka")), QStringLiteral("3,500"));
    // The footer sums the expenditure column: 1200 + 300.
    QCOMPARE(page.Grid->footer()->text(page.Grid->model()->columnOf("Sishutu")), QStringLiteral("1,500"));
    QVERIFY(m_rec.shown.isEmpty());
    QVERIFY(b.msgs.shown.isEmpty());
}

void TstLedgerGui::doubleClickOnShopPairAddsRow()
{
    Book b([](Database &db) {
        // Two slots filled for the first shop and one for the second, whose NULL gives no pair: 2
        // + 1 = 3 rows.
        db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (110, 'イオン', 110, 120), (120, '薬局', 170, NULL)"));
    });
    GenkinPage page(*b.dm);
    PickListWidget lists(*b.dm);
    page.setPickLists(&lists);
    // The lists ask this callback which ledger page is to receive the chosen entry.
    lists.pageInFront = [&page] { return &page; };
    openPage(page, 2026);
    // The pairs were rebuilt on entering the page: one row per shop and category slot.
    QCOMPARE(b.dm->TableOmiseListSelect->recordCount(), 3);
    QWidget panel;
    auto *lay = new QVBoxLayout(&panel);
    // The layout makes the panel the parent of both grids. They have to be shown for visualRect
    // and the mouse events to work on real rows.
    lay->addWidget(lists.GridOHList);
    lay->addWidget(lists.GridHList);
    panel.resize(300, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    b.dm->InputHizuke = QDate(2026, 6, 3);
    InputCurrencyValues shown;
    // The answer has to be prepared before the double click, because the dialog runs inside that
    // click. The values are copied before the amount is typed, so they are what the page passed
    // in. Returning d.result() after clicking OK tests the button's own wiring as well.
    Dialogs::answerNextDialog([&shown](QDialog &d) {
        auto &f = static_cast<TFormInputCurrency &>(d);
        shown = f.values();
        f.CalcEditInput->setText(QStringLiteral("980"));
        QTest::mouseClick(f.BitBtnOK, Qt::LeftButton);
        return d.result();
    });
    QTableView *v = lists.GridOHList->view();
    const QRect second = v->visualRect(v->model()->index(1, 1)); // イオン / 日用品
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, second.center());

    // One dialog in all: the single click before the double click opens none.
    QCOMPARE(Dialogs::shownDialogs().count(QStringLiteral("TFormInputCurrency")), 1);
    QCOMPARE(shown.caption, QStringLiteral("支出額"));
    QCOMPARE(shown.labelQuery, QStringLiteral("支出額："));
    QCOMPARE(shown.tenmei, QStringLiteral("イオン"));
    QCOMPARE(shown.himokuCode, 120);
    QCOMPARE(shown.kouzamei, QStringLiteral("財布"));
    QCOMPARE(shown.hizuke, QDate(2026, 6, 3));
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{"2026-06-03 120 -980"});
    // No opening balance was set for this Book, so the balance starts from 0 and ends at -980.
    QCOMPARE(b.balances(LedgerKind::Genkin, 1010), QStringList{"-980"});
    QCOMPARE(b.genkin().asString("Tenmei"), QStringLiteral("イオン"));
    QCOMPARE(page.Grid->model()->rowCount(), 1);
    // The same double click answered with the cancel button adds nothing.
    Dialogs::answerNextDialog([](QDialog &d) {
        QTest::mouseClick(static_cast<TFormInputCurrency &>(d).BitBtnCancel, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(b.count("NyuuryokuData"), 1);
}

void TstLedgerGui::dropFromPickLists_data()
{
    QTest::addColumn<bool>("fromShops");
    QTest::addColumn<bool>("onBank");
    QTest::addColumn<QString>("caption"); // empty: no dialog
    QTest::addColumn<QString>("table");
    QTest::newRow("shop pair on the cash grid") << true << false << "支出額" << "NyuuryokuData";
    QTest::newRow("category on the bank grid") << false << true << "引出額" << "NyuuryokuDataBank";
    // An empty caption and table mean that the drop must open no dialog and write no row.
    QTest::newRow("shop pair on the bank grid") << true << true << "" << "";
}

void TstLedgerGui::dropFromPickLists()
{
    QFETCH(bool, fromShops);
    QFETCH(bool, onBank);
    QFETCH(QString, caption);
    QFETCH(QString, table);
    Book b([](Database &db) { db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1) VALUES (110, 'イオン', 110)")); });
    GenkinPage genkin(*b.dm);
    BankPage bank(*b.dm);
    PickListWidget lists(*b.dm);
    genkin.setPickLists(&lists);
    bank.setPickLists(&lists);
    // The two page types share only a base class, so one side needs the cast for the conditional
    // to have a common type.
    LedgerPage &target = onBank ? static_cast<LedgerPage &>(bank) : genkin;
    lists.pageInFront = [&target] { return &target; };
    openPage(genkin, 2026);
    if (onBank)
        openPage(bank, 2026);
    QWidget panel;
    auto *lay = new QVBoxLayout(&panel);
    lay->addWidget(lists.GridOHList);
    lay->addWidget(lists.GridHList);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // The drag starts where a mouse button went down.
    QTableView *source = fromShops ? lists.GridOHList->view() : lists.GridHList->view();
    // The press is what records the source list; the release follows at once, without movement, so
    // no real drag starts.
    QTest::mousePress(source->viewport(), Qt::LeftButton, {}, source->visualRect(source->model()->index(0, 0)).center());
    QTest::mouseRelease(source->viewport(), Qt::LeftButton, {}, source->visualRect(source->model()->index(0, 0)).center());
    QCOMPARE(PickListWidget::dragSource(), fromShops ? PickListWidget::Source::Omise : PickListWidget::Source::Himoku);

    QString shownCaption;
    // For the shop pair on the bank grid this answer is not used, and shownCaption stays empty to
    // match the expected caption.
    Dialogs::answerNextDialog([&shownCaption](QDialog &d) {
        auto &f = static_cast<TFormInputCurrency &>(d);
        shownCaption = f.windowTitle();
        f.CalcEditInput->setText(QStringLiteral("700"));
        // Accepts directly instead of clicking OK; the button is covered by the double-click test.
        return int(QDialog::Accepted);
    });
    QWidget *viewport = target.Grid->view()->viewport();
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-mobuly-picklist"), fromShops ? "O" : "H");
    // The events are sent straight to the viewport, since a real drag would run its own event loop
    // and need the system's pointer.
    QDragEnterEvent enterEvent(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enterEvent);
    // Holds for all three rows: the bank grid accepts even a shop pair on entering, and turns it
    // away only at the drop.
    QVERIFY(enterEvent.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QCoreApplication::processEvents();
    QCOMPARE(shownCaption, caption);
    if (!table.isEmpty()) {
        QCOMPARE(b.count(table), 1);
        // The row has to be in the open ledger's cursor too, not just in the table.
        QCOMPARE(b.rules->cursor(onBank ? LedgerKind::Bank : LedgerKind::Genkin).recordCount(), 1);
    } else {
        QCOMPARE(b.count("NyuuryokuData") + b.count("NyuuryokuDataBank"), 0);
    }
}

void TstLedgerGui::radioButtonsSwitchAccountChoice()
{
    Book b;
    b.insertCash(QDate(2026, 3, 1), 1010, Shokuhi, 100);
    b.insertCash(QDate(2026, 3, 2), 2010, Shokuhi, 200);
    GenkinPage page(*b.dm);
    openPage(page, 2026);
    QCOMPARE(page.ComboKouza->count(), 2); // 財布, Suica: cash and e-money by name, code order
    QCOMPARE(page.Grid->model()->rowCount(), 1);
    QTest::mouseClick(page.RadioKouzaShiteiShinai, Qt::LeftButton);
    QVERIFY(!page.ComboKouza->isEnabled());
    // With no single account chosen, the account box and the balance button are both off, while
    // the grid lists the rows of both accounts.
    QVERIFY(!page.BtnZandakaRecalc->isEnabled());
    QCOMPARE(page.Grid->model()->rowCount(), 2);
    QTest::mouseClick(page.RadioKouzaShitei, Qt::LeftButton);
    QVERIFY(page.ComboKouza->isEnabled() && page.BtnZandakaRecalc->isEnabled());
    page.ComboKouza->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it itself.
    emit page.ComboKouza->activated(1);
    QCOMPARE(b.dm->CurKouzaCode, 2010);
    QCOMPARE(page.Grid->model()->cellText(0, page.Grid->model()->columnOf("Sishutu")), QStringLiteral("200"));
    // The balance button on e-money asks first, then walks the rows.
    QTest::mouseClick(page.BtnZandakaRecalc, Qt::LeftButton);
    // This question goes through b.msgs, not m_rec.
    QCOMPARE(b.msgs.texts("confirm"), QStringList{LedgerTexts::AskRecalc});
    QCOMPARE(b.balances(LedgerKind::Genkin, 2010), QStringList{"-200"});
}

void TstLedgerGui::enterMovesThroughTheAmountDialog()
{
    Book b;
    TFormInputCurrency dlg(*b.dm);
    InputCurrencyValues v;
    v.hizuke = QDate(2026, 2, 1);
    v.himokuCode = Shokuhi;
    dlg.setValues(v);
    // The sub-item list is filled from the category code given to setValues.
    QCOMPARE(dlg.ComboBoxInputUtiwake->count(), 4); // the sub-items of 食費
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    dlg.DateEditInput->setFocus();
    // Window activation can take effect late, so this waits; keys sent earlier could miss the
    // dialog.
    QTRY_VERIFY(dlg.DateEditInput->hasFocus());
    enter();
    QVERIFY(dlg.ComboBoxInputHimokumei->hasFocus());
    enter();
    // An editable combo box may pass the focus to its inner line edit, so either one counts.
    QVERIFY(dlg.ComboBoxInputUtiwake->hasFocus() || dlg.ComboBoxInputUtiwake->lineEdit()->hasFocus());
    typeText(QStringLiteral("おやつ"));
    enter();
    QVERIFY(dlg.CalcEditInput->hasFocus());
    // Selecting the old text makes the typed digits replace it instead of joining it.
    dlg.CalcEditInput->selectAll();
    typeText(QStringLiteral("12345"));
    enter(); // Enter in the amount moves on; it does not close the dialog
    QVERIFY(dlg.isVisible());
    // 0 is also the value of QDialog::Rejected, so the visibility check above is what proves that
    // the dialog is still open.
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.CalcEditInput->text(), QStringLiteral("12,345"));
    const InputCurrencyValues got = dlg.values();
    QCOMPARE(got.kingaku, Money::yen(12345));
    QCOMPARE(got.utiwake, QStringLiteral("おやつ"));
    QCOMPARE(got.himokuCode, Shokuhi);
    // The payment method was not set in v, so this is the dialog's default.
    QCOMPARE(got.siharaiHouhou, InputTexts::Ikkatu);
}

void TstLedgerGui::carryOverButtonFollowsComputation()
{
    Book b;
    ZandakaListPage page(*b.dm);
    page.chooseNendo(2026);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(b.dm->TableFilteredZandakaList->recordCount(), 7); // a row for every account
    QVERIFY(!page.ButtonKimmatuToJinendo->isEnabled());
    QTest::mouseClick(page.ButtonCalcZandaka, Qt::LeftButton);
    QVERIFY(page.ButtonKimmatuToJinendo->isEnabled());
    // The answer must be queued before the click, as the question is asked inside it.
    b.msgs.confirmAnswers = {true};
    QTest::mouseClick(page.ButtonKimmatuToJinendo, Qt::LeftButton);
    // The button goes off again after use, so a second carry-over needs a new computation.
    QVERIFY(!page.ButtonKimmatuToJinendo->isEnabled());
    QCOMPARE(b.db().select("SELECT COUNT(*) AS n FROM ZandakaList WHERE KaikeiNendo = 2027").toInt(0, "n"), 7);
    // Unticking the box shows every year; the year box is disabled meanwhile.
    QTest::mouseClick(page.CheckBoxZandakaNendo, Qt::LeftButton);
    QVERIFY(!page.ComboZandakaNendo->isEnabled());
    // Seven accounts in 2026 plus the seven rows carried into 2027.
    QCOMPARE(b.dm->TableFilteredZandakaList->recordCount(), 14);
}

// The bank deposit of a household's first weeks: 10,000 in a category tied to the e-money card
// writes the card's counter-entry; the category changed by keys to one tied to the purse moves the
// counter-entry to the purse, and the row deleted takes it along. Every balance stays right.
void TstLedgerGui::counterEntryFollowsByKeys()
{
    Book b;
    b.setOpening(3010, 2026, 100000);
    // The card 2010 gets no opening balance, so its counter-entry alone takes it to -10000 below.
    b.setOpening(1010, 2026, 5000);
    BankPage page(*b.dm);
    openPage(page, 2026);
    QCOMPARE(b.dm->CurKouzaCode, 3010);
    CursorGridView *view = page.Grid->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Insert);
    typeText(QStringLiteral("2026/07/01"));
    enter();                 // date -> account
    enter();                 // the page's account -> category
    typeText(QStringLiteral("S")); // Suicaチャージ, tied to the card 2010
    enter();
    enter();                 // sub-item
    enter();                 // withdrawal
    typeText(QStringLiteral("10000")); // deposit
    enter();
    QCOMPARE(b.rowsOf(LedgerKind::Bank, 3010), QStringList{"2026-07-01 510 +10000"});
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 2010), QStringList{"2026-07-01 510 -10000"});
    QCOMPARE(b.balances(LedgerKind::Genkin, 2010), QStringList{"-10000"});
    // Escape drops the new row the last Enter may have begun; back on the row's category.
    GuiKeys::key(Qt::Key_Escape);
    GuiKeys::key(Qt::Key_Up);
    GuiKeys::key(Qt::Key_Home);
    // Home goes to the date; two steps right pass the account and reach the category. The column
    // check below catches a changed column order before anything is typed.
    GuiKeys::key(Qt::Key_Right);
    GuiKeys::key(Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), page.Grid->model()->columnOf("HimokuCode"));
    typeText(QStringLiteral("現")); // 現金引出し, tied to the purse
    enter();
    GuiKeys::key(Qt::Key_Down); // leaving the row saves it
    GuiKeys::key(Qt::Key_Escape);
    QCOMPARE(b.bank().state(), Cursor::State::Browse);
    QCOMPARE(b.rowsOf(LedgerKind::Bank, 3010), QStringList{"2026-07-01 530 +10000"});
    // The counter-entry was moved, not copied: the card has no row left.
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 2010), QStringList{});
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{"2026-07-01 530 -10000"});
    // Opening 5000 less the 10000 that moved over from the card.
    QCOMPARE(b.balances(LedgerKind::Genkin, 1010), QStringList{"-5000"});
    // The change of category leaves the bank side alone: 100000 + 10000.
    QCOMPARE(b.balances(LedgerKind::Bank, 3010), QStringList{"110000"});
    QCOMPARE(page.Grid->model()->cellText(0, page.Grid->model()->columnOf("Zandaka")), QStringLiteral("110,000"));
    // Deleted: the purse's row goes with it.
    m_rec.confirmAnswers = {true};
    QTest::mouseClick(page.Navi->button(TCaptionDBNavi::Delete), Qt::LeftButton);
    QCOMPARE(b.rowsOf(LedgerKind::Bank, 3010), QStringList{});
    QCOMPARE(b.rowsOf(LedgerKind::Genkin, 1010), QStringList{});
    QVERIFY(b.msgs.shown.isEmpty());
}

// Creates the QApplication that the widgets need. The .moc include after it is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstLedgerGui)
#include "tst_ledger_gui.moc"
