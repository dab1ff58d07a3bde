// SPDX-License-Identifier: GPL-3.0-or-later
#include "CreditPurchasePage.h"

#include "credit/CreditCardChoiceWidget.h"
#include "credit/CreditEditRules.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"
#include "ledger/PickListWidget.h"
#include "master/NendoRules.h"
#include "master/OmiseRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>


// The rules are installed on the module's cursors before the grids are bound to them. Both install
// calls return the existing object if there is one, so m_list is shared with the edit view: a view
// or card setting made here applies there until that page sets its own.
CreditPurchasePage::CreditPurchasePage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_list(CreditListRules::install(dm))
{
    setObjectName(QStringLiteral("TabSheetCreditInput12"));
    m_choice = new CreditCardChoiceWidget(dm, {QStringLiteral("ComboCreditNendo"), QStringLiteral("RadioKouzaCredit"),
                                               QStringLiteral("RadioCreditNot"), QStringLiteral("ComboBoxCredit")},
                                          this);
    ComboCreditNendo = m_choice->nendo;
    RadioKouzaCredit = m_choice->shitei;
    RadioCreditNot = m_choice->notShitei;
    ComboBoxCredit = m_choice->card;
    // The choice widget reports through these hooks, and the page's methods then store the choice
    // and reopen the list.
    m_choice->onNendo = [this] { ComboCreditNendoPropertiesCloseUp(); };
    m_choice->onRadio = [this] { RadioKouzaCreditClick(); };
    m_choice->onCard = [this] { ComboBoxCreditPropertiesChange(); };

    // Changes and deletions are carried to the payment schedule by CreditEditRules.
    CreditEditRules::install(dm);
    Navi = makeListNavi(this, QStringLiteral("CaptionDBNaviCredit"), dm.TableCreditMasterEdit);

    GridCredit = new CursorGrid(this);
    GridCredit->setObjectName(QStringLiteral("cxGridCreditDBTableView"));
    // HikiotosisakiKouzaCode appears twice on purpose: once as a number, once as a list of account
    // names, both editing the same field. Cards come from codes 4000 to 4999, paying accounts from
    // 3000 to 3999. The lookup functions hold a reference to dm, which must outlive the grid.
    GridCredit->setColumns({
        GridColumn(QStringLiteral("RiyouNengappi"), QStringLiteral("利用日")).date().widthPx(76),
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("カード名")).lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 4000, 4999); }).widthPx(120),
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(110),
        GridColumn(QStringLiteral("LoanTitle"), QStringLiteral("店名等")).japanese().widthPx(150),
        GridColumn(QStringLiteral("CreditKingaku"), QStringLiteral("利用金額")).money(),
        GridColumn(QStringLiteral("BunkatuKaisuu"), QStringLiteral("分割回数")).integer().widthPx(64),
        GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落しｺｰﾄﾞ")).integer().widthPx(76),
        GridColumn(QStringLiteral("HikiotosisakiKouzaCode"), QStringLiteral("引落し口座"))
            .lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 3000, 3999); })
            .widthPx(110),
        GridColumn(QStringLiteral("Zandaka"), QStringLiteral("残高")).money().sum(),
    });
    GridCredit->bind(dm.TableCreditMasterEdit);
    // New purchases are entered through SaveCredit2Kaimade. The post rules of CreditEditRules act
    // on edits only, so a row appended here would get no schedule rows from them.
    GridCredit->setAllowAppend(false);

    NaviShousai = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviCreditShousai"), dm.TableCreditShousaiEdit,
                                       {TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    GridShousai = new CursorGrid(this);
    GridShousai->setObjectName(QStringLiteral("cxGridCreditShousaiDBTableView"));
    // The withdrawn column shows 済み or nothing and cannot be edited, because the edit rules rely
    // on that flag to tell whether an amount still counts towards the balance.
    GridShousai->setColumns({
        GridColumn(QStringLiteral("BunkatuBaraiNankaime"), QStringLiteral("回")).integer().widthPx(48),
        GridColumn(QStringLiteral("Hikiotosibi"), QStringLiteral("引落し日")).date().widthPx(80),
        GridColumn(QStringLiteral("HikiotosiKingaku"), QStringLiteral("引落し金額")).money(),
        GridColumn(QStringLiteral("Hikiotosizumika"), QStringLiteral("引落し"))
            .textEditor()
            .text([](const GridRow &r) { return r.boolean(QStringLiteral("Hikiotosizumika")) ? QStringLiteral("済み") : QString(); })
            .readOnlyColumn()
            .widthPx(56),
        GridColumn(QStringLiteral("KariireZangaku"), QStringLiteral("残高")).money(),
    });
    GridShousai->bind(dm.TableCreditShousaiEdit);
    GridShousai->setAllowAppend(false);

    // Each entry pairs a button member with the callback member it runs. The loop keeps pointers
    // to members, not the callbacks' present values.
    for (auto [button, text, name, hook] : {std::tuple{&BtnTorikomi, "明細を取り込む…", "BtnTorikomiCredit", &CreditPurchasePage::onImport},
                                            std::tuple{&BtnTorikomiItiran, "取り込みの一覧…", "BtnTorikomiItiranCredit", &CreditPurchasePage::onImportList}}) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QToolButton::clicked, this, [this, hook = hook] {
            // The callback is looked up at the click, so it may be set after the page is built.
            // While it is unset the button does nothing.
            if (this->*hook)
                Dialogs::guarded(this->*hook);
        });
        *button = b;
    }
    layOutRegistrationView(this, {m_choice, Navi, BtnTorikomi, BtnTorikomiItiran, nullptr}, GridCredit, {NaviShousai, nullptr}, GridShousai);

    setTabOrder(ComboBoxCredit, GridCredit->view());
    setTabOrder(GridCredit->view(), GridShousai->view());

}

std::optional<int> CreditPurchasePage::chosenNendo() const { return m_choice->chosenNendo(); }

// Name and code are both read from the choice at the moment of the call, so they follow the user's
// latest selection.
PageAccount CreditPurchasePage::pageAccount() const
{
    PageAccount a;
    a.kouzamei = ComboBoxCredit->currentText();
    a.kouzaCode = m_choice->chosenCard();
    return a;
}

void CreditPurchasePage::setPickLists(PickListWidget *lists)
{
    m_lists = lists;
    if (!lists)
        return;
    lists->acceptDropsOn(GridCredit->view());
    // The context is built each time the list widget asks for it, so it carries the card chosen
    // then and not the one at registration. The function holds this page by pointer, so the page
    // must exist as long as the widget may call it.
    lists->addInputPage(this, [this] {
        PickListWidget::InputContext ctx;
        ctx.page = InputPage::Credit12;
        ctx.account = pageAccount();
        ctx.saveCredit2Kaimade = [this] { SaveCredit2Kaimade(); };
        return ctx;
    });
}

void CreditPurchasePage::enterPage()
{
    Dialogs::guarded([this] {
        // Open cell editors are committed first, before the card list and the rows beneath them
        // are replaced.
        CursorGridView::commitAllEditors();
        m_choice->fillCards(false);
        fillNendoChooser(ComboCreditNendo, m_dm.DatabaseMobu);
        // The list filter reads the card from the module, not from the box, so it must be stored
        // after the cards are filled and before the list is reopened.
        m_dm.CurKouzaCodeCredit = pageAccount().kouzaCode;
        if (m_lists) {
            m_lists->setOmiseListVisible(true);
            m_lists->setEnabled(true);
            Omise::ListupOmiseSelect(m_dm);
        }
        // View and card restriction have to be set before the fiscal-year choice below, as the
        // list it reopens is filtered by them.
        m_list.setView(CreditListRules::View::Input12);
        m_list.setKouzaShitei(RadioKouzaCredit->isChecked());
        // The fiscal-year choice reopens the list and takes its last date as the next entry's.
        Nendo::Request req;
        req.page = Nendo::Page::Credit;
        req.listYear = chosenNendo();
        Nendo::chooseFiscalYear(m_dm, req);
    });
}

void CreditPurchasePage::tabEntered()
{
    Dialogs::guarded([this] {
        // The card chosen on the edit view is this page's card too.
        m_choice->showCard(m_dm.CurKouzaCodeCredit);
        if (m_lists) {
            m_lists->setOmiseListVisible(true);
            m_lists->setEnabled(true);
        }
        // The edit view shares these list rules and may have left them on every purchase, so the
        // page's own view is restored before reopening.
        m_list.setView(CreditListRules::View::Input12);
        m_list.setKouzaShitei(RadioKouzaCredit->isChecked());
        m_list.reopen();
        m_choice->showListedYear();
    });
}

void CreditPurchasePage::ComboCreditNendoPropertiesCloseUp() { m_choice->chooseNendo(); }

void CreditPurchasePage::ComboBoxCreditPropertiesChange()
{
    // Stored before reopening, since the filter binds CurKouzaCodeCredit at that moment.
    m_dm.CurKouzaCodeCredit = m_choice->takeCard();
    m_list.reopen();
}

void CreditPurchasePage::RadioKouzaCreditClick()
{
    // With the restriction off, the reopened list shows all cards from 4000 to 4999 for the year.
    m_list.setKouzaShitei(m_choice->takeRadio());
    m_list.reopen();
}

// Collects the entry from the module's input fields and hands it to saveCredit2Kaimade. Only a
// saved purchase reopens the list; on another outcome the list stays as it is and the caller
// learns the reason from the returned result.
PurchaseResult CreditPurchasePage::SaveCredit2Kaimade()
{
    CreditPurchase p;
    p.kouzaCode = m_dm.CurKouzaCode; // the dialog took it from the card box
    p.riyoubi = m_dm.InputHizuke;
    p.himokuCode = m_dm.InputHimokuCode;
    p.tenmei = m_dm.InputTenmei;
    p.kingaku = m_dm.InputKingaku;
    p.siharaiHouhou = m_dm.InputSiharaiHouhou;
    const PurchaseResult r = saveCredit2Kaimade(m_dm, p);
    if (r.outcome == PurchaseOutcome::Saved)
        m_list.reopen(); // on the last row
    return r;
}
