// SPDX-License-Identifier: GPL-3.0-or-later
#include "CreditEditPage.h"

#include "credit/CreditCardChoiceWidget.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"
#include "master/NendoRules.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The instalments of both views; the withdrawn mark is the withdrawal check's to set.
QList<GridColumn> shousaiColumns()
{
    // The withdrawn mark is stored as a boolean but displayed as text: 済み when set, an empty cell
    // otherwise. The column is read-only, so it cannot be changed from either view. Of the two
    // money columns only the withdrawal amount is summed; the balance is shown row by row.
    return {
        GridColumn(QStringLiteral("BunkatuBaraiNankaime"), QStringLiteral("回")).integer().widthPx(48),
        GridColumn(QStringLiteral("BonusBaraiNankaime"), QStringLiteral("ﾎﾞｰﾅｽ回")).integer().widthPx(64),
        GridColumn(QStringLiteral("Hikiotosibi"), QStringLiteral("引落し日")).date().widthPx(80),
        GridColumn(QStringLiteral("HikiotosiKingaku"), QStringLiteral("引落し金額")).money().sum(),
        GridColumn(QStringLiteral("Hikiotosizumika"), QStringLiteral("引落"))
            .textEditor()
            .text([](const GridRow &r) { return r.boolean(QStringLiteral("Hikiotosizumika")) ? QStringLiteral("済み") : QString(); })
            .readOnlyColumn()
            .widthPx(48),
        GridColumn(QStringLiteral("KariireZangaku"), QStringLiteral("残高")).money(),
    };
}

// Shared by the four grids of both pages. Appending is switched off, so these grids serve to
// correct or remove rows that exist already.
CursorGrid *makeGrid(QWidget *parent, const QString &name, Cursor *cursor, const QList<GridColumn> &columns)
{
    auto *g = new CursorGrid(parent);
    g->setObjectName(name);
    g->setColumns(columns);
    g->bind(cursor);
    g->setAllowAppend(false);
    return g;
}
} // namespace

// ---------------------------------------------------------------- purchases

CreditEditPage::CreditEditPage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_list(CreditListRules::install(dm))
{
    setObjectName(QStringLiteral("TabSheetCreditDataKakunin"));
    // The purchase page needs the edit rules in place on the data module but never calls them, so
    // the returned object is not kept. LoanEditPage does keep it.
    CreditEditRules::install(dm);
    m_choice = new CreditCardChoiceWidget(dm, {QStringLiteral("ComboCreditKakuninNendo"), QStringLiteral("RadioCreditDataKakunin"),
                                               QStringLiteral("RadioCreditNotDataKakunin"), QStringLiteral("ComboBoxCreditDataKakunin")},
                                          this);
    // These members are second names for controls that m_choice created, not controls of their
    // own. Filling or enabling one through either name affects the same box.
    ComboCreditKakuninNendo = m_choice->nendo;
    RadioCreditDataKakunin = m_choice->shitei;
    RadioCreditNotDataKakunin = m_choice->notShitei;
    ComboBoxCreditDataKakunin = m_choice->card;
    m_choice->onNendo = [this] { ComboCreditKakuninNendoPropertiesCloseUp(); };
    // Both radios report through this one handler. By the time it runs the click has already moved
    // the check, so isChecked tells which radio was clicked.
    m_choice->onRadio = [this] { RadioCreditDataKakunin->isChecked() ? RadioCreditDataKakuninClick() : RadioCreditNotDataKakuninClick(); };
    m_choice->onCard = [this] { ComboBoxCreditDataKakuninPropertiesChange(); };
    cxButtonCreditPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    cxButtonCreditPrint->setObjectName(QStringLiteral("cxButtonCreditPrint"));

    Navi = makeListNavi(this, QStringLiteral("CaptionDBNaviCreditDataKakunin"), dm.TableCreditMasterEdit);
    // HikiotosisakiKouzaCode appears in two columns, once as the bare number and once as an
    // account name, so both show and edit the same field. The lookups are split by code range:
    // 4000 to 4999 for the cards and 3000 to 3999 for the withdrawal accounts. The lambdas hold a
    // reference to the data module, which must therefore outlive the grid.
    GridCredit = makeGrid(this, QStringLiteral("cxGridCreditDataKakuninDBTableView"), dm.TableCreditMasterEdit,
                          {
                              GridColumn(QStringLiteral("RiyouNengappi"), QStringLiteral("利用日")).date().widthPx(76),
                              GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("カード名"))
                                  .lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 4000, 4999); })
                                  .widthPx(110),
                              GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(110),
                              GridColumn(QStringLiteral("LoanTitle"), QStringLiteral("店名等")).japanese().widthPx(140),
                              GridColumn(QStringLiteral("CreditKingaku"), QStringLiteral("利用金額")).money(),
                              GridColumn(QStringLiteral("BunkatuKaisuu"), QStringLiteral("分割回数")).integer().widthPx(64),
                              GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落しｺｰﾄﾞ")).integer().widthPx(76),
                              GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落し口座"))
                                  .lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 3000, 3999); })
                                  .widthPx(110),
                              GridColumn(QStringLiteral("Zandaka"), QStringLiteral("残高")).money().sum(),
                              GridColumn(QStringLiteral("TotalSiharaigaku"), QStringLiteral("総支払額")).money(),
                          });
    // The instalments of a purchase get only delete, post and cancel, with no buttons for moving
    // between rows. The loan page gives its instalments the full set.
    NaviShousai = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviCreditDataKakuninShousai"), dm.TableCreditShousaiEdit,
                           {TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    GridShousai = makeGrid(this, QStringLiteral("cxGridCreditDataKakuninShousaiDBTableView"), dm.TableCreditShousaiEdit, shousaiColumns());

    // The nullptr before the print button has no effect in the wrapping top row; the one after
    // NaviShousai becomes a stretch that keeps the navigator at the left.
    layOutRegistrationView(this, {m_choice, Navi, nullptr, cxButtonCreditPrint}, GridCredit, {NaviShousai, nullptr}, GridShousai);

    setTabOrder(ComboBoxCreditDataKakunin, GridCredit->view());
    setTabOrder(GridCredit->view(), GridShousai->view());

    connect(cxButtonCreditPrint, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { cxButtonCreditPrintClick(); }); });

}

std::optional<int> CreditEditPage::chosenNendo() const { return m_choice->chosenNendo(); }

// Only refills the two boxes and falls back to the first card. The list is not reopened and
// CurKouzaCodeCredit is not touched; tabEntered brings the box back to that card.
void CreditEditPage::enterPage()
{
    m_choice->fillCards(false);
    fillNendoChooser(ComboCreditKakuninNendo, m_dm.DatabaseMobu);
}

// Changes the box alone. The signal is blocked on the way, so neither cardChosen nor a reopening
// of the list follows, and another page can pass its card on without being called back.
void CreditEditPage::showCard(int kouzaCode) { m_choice->showCard(kouzaCode); }

void CreditEditPage::tabEntered()
{
    // The box is filled before the shared card is shown, because showCard can only select a card
    // that is already in it. If that card is missing, the choice kept by fillCards stands.
    m_choice->fillCards(true);
    showCard(m_dm.CurKouzaCodeCredit);
    ComboBoxCreditDataKakunin->setEnabled(RadioCreditDataKakunin->isChecked());
    // The view and the card filter are both set before the one reopen, so the list is read once
    // with the two settings in force. The year box comes last and follows the days the list is
    // filtered by.
    m_list.setView(CreditListRules::View::All);
    m_list.setKouzaShitei(RadioCreditDataKakunin->isChecked());
    m_list.reopen();
    m_choice->showListedYear();
}

// Hands over to the year choice and does not reopen the list here.
void CreditEditPage::ComboCreditKakuninNendoPropertiesCloseUp() { m_choice->chooseNendo(); }

void CreditEditPage::ComboBoxCreditDataKakuninPropertiesChange()
{
    // The order matters: takeCard commits open editors while the old card's rows are still listed,
    // then the new code is stored, then cardChosen is told, and only then is the list read for the
    // new card. The code is 0 when no card is named, and it is stored and passed on all the same.
    m_dm.CurKouzaCodeCredit = m_choice->takeCard();
    if (cardChosen)
        cardChosen(m_dm.CurKouzaCodeCredit);
    m_list.reopen();
}

void CreditEditPage::radioClicked()
{
    // takeRadio is evaluated first, so pending edits are committed before the filter changes. The
    // reopen then lists either the one card or all of them.
    m_list.setKouzaShitei(m_choice->takeRadio());
    m_list.reopen();
}

void CreditEditPage::RadioCreditDataKakuninClick() { radioClicked(); }
void CreditEditPage::RadioCreditNotDataKakuninClick() { radioClicked(); }

void CreditEditPage::cxButtonCreditPrintClick()
{
    // The report is given the live cursors, not a copy, so a value still sitting in a cell editor
    // has to be committed first or the printout would lack it.
    CursorGridView::commitAllEditors();
    ReportPrint::creditData(this, *m_dm.TableCreditMasterEdit, *m_dm.TableCreditShousaiEdit);
}

// ---------------------------------------------------------------- loans

LoanEditPage::LoanEditPage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_rules(CreditEditRules::install(dm))
{
    // The edit rules were installed in the initialiser list and stay in m_rules, since this page
    // both sets their busy callback and calls their bulk deletion.
    setObjectName(QStringLiteral("TabSheetLoanDataKakunin"));
    cxButtonLoanPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    cxButtonLoanPrint->setObjectName(QStringLiteral("cxButtonLoanPrint"));
    ButtonDelAllNonHikiotosiData = new QPushButton(QStringLiteral("引き落とされていないデータを\nすべて削除する"), this);
    ButtonDelAllNonHikiotosiData->setObjectName(QStringLiteral("ButtonDelAllNonHikiotosiData"));
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false
    // after it; a missing one would leave the wait cursor showing. The lambda captures nothing and
    // so does not depend on this page.
    m_rules.busy = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };

    Navi = makeListNavi(this, QStringLiteral("CaptionDBNaviLoanDataKakunin"), dm.TableLoanMasterEdit);
    // The repayment period is split over two columns, a number and its unit, so 3 with 年 and 36
    // with 月 describe the same length. The payment day is picked from the data module's
    // DayNameList, fetched by a callback instead of being copied when the grid is built. As on the
    // purchase page, the withdrawal account appears both as a code and as a name over one field.
    GridLoan = makeGrid(this, QStringLiteral("cxGridLoanDataKakuninDBTableView"), dm.TableLoanMasterEdit,
                        {
                            GridColumn(QStringLiteral("RiyouNengappi"), QStringLiteral("借入日")).date().widthPx(76),
                            GridColumn(QStringLiteral("LoanTitle"), QStringLiteral("ローン名")).japanese().widthPx(110),
                            GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(100),
                            GridColumn(QStringLiteral("Bikou"), QStringLiteral("備考")).japanese().widthPx(90),
                            GridColumn(QStringLiteral("CreditKingaku"), QStringLiteral("借入金額")).money().sum().widthPx(84),
                            GridColumn(QStringLiteral("BonusHensaiKingaku"), QStringLiteral("ボーナス返済")).money().widthPx(80),
                            GridColumn(QStringLiteral("TotalSiharaigaku"), QStringLiteral("総支払額")).money().sum().widthPx(84),
                            GridColumn(QStringLiteral("HensaiKikan"), QStringLiteral("期間")).integer().widthPx(44),
                            GridColumn(QStringLiteral("HensaiKikanTan-i"), QStringLiteral("単位")).pick({QStringLiteral("年"), QStringLiteral("月")}).widthPx(40),
                            GridColumn(QStringLiteral("Nenriritu"), QStringLiteral("年利率")).textEditor().closedIme().widthPx(52),
                            GridColumn(QStringLiteral("Siharaibi"), QStringLiteral("支払日")).pick([&dm](const GridRow &) { return dm.DayNameList; }).widthPx(56),
                            GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落しｺｰﾄﾞ")).integer().widthPx(76),
                            GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落し口座"))
                                .lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 3000, 3999); })
                                .widthPx(96),
                            GridColumn(QStringLiteral("SiharaizumiGoukeiKingaku"), QStringLiteral("支払済合計")).money().sum().widthPx(84),
                            GridColumn(QStringLiteral("Zandaka"), QStringLiteral("残高")).money().sum().widthPx(84),
                        });
    NaviShousai = makeListNavi(this, QStringLiteral("CaptionDBNaviLoanDataKakuninShousai"), dm.TableLoanShousaiEdit);
    GridShousai = makeGrid(this, QStringLiteral("cxGridLoanDataKakuninShousaiDBTableView"), dm.TableLoanShousaiEdit, shousaiColumns());

    // The nullptr in the lower row parts the navigator from the bulk deletion button, which ends
    // up at the right edge.
    layOutRegistrationView(this, {Navi, nullptr, cxButtonLoanPrint}, GridLoan, {NaviShousai, nullptr, ButtonDelAllNonHikiotosiData}, GridShousai);
    setTabOrder(GridLoan->view(), GridShousai->view());

    // Both buttons go through Dialogs::guarded, as does the print button of the purchase page, so
    // the click methods contain no error handling of their own.
    connect(cxButtonLoanPrint, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { cxButtonLoanPrintClick(); }); });
    connect(ButtonDelAllNonHikiotosiData, &QPushButton::clicked, this,
            [this] { Dialogs::guarded([this] { ButtonDelAllNonHikiotosiDataClick(); }); });
}

void LoanEditPage::tabEntered()
{
    // checkBrowseMode comes before close so that a row still being edited is settled while the
    // cursor is open. Closing and opening again then reads the loans afresh. There is no card or
    // year to set first, unlike on the purchase page.
    Cursor &c = *m_dm.TableLoanMasterEdit;
    c.checkBrowseMode();
    c.close();
    c.open();
}

void LoanEditPage::ButtonDelAllNonHikiotosiDataClick()
{
    // Committing first means the deletion works on the rows as the user last typed them, not on
    // values still held in an editor. Which instalments go is decided entirely by the rules
    // object.
    CursorGridView::commitAllEditors();
    m_rules.delAllNonHikiotosiData();
}

void LoanEditPage::cxButtonLoanPrintClick()
{
    // Both the loans and the instalments are passed as open cursors, so edits in either grid must
    // have reached them before the report reads.
    CursorGridView::commitAllEditors();
    ReportPrint::loanData(this, *m_dm.TableLoanMasterEdit, *m_dm.TableLoanShousaiEdit);
}
