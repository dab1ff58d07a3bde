#include "CreditPurchasePage.h"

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
#include <QVBoxLayout>


CreditPurchasePage::CreditPurchasePage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_list(CreditListRules::install(dm))
{
    setObjectName(QStringLiteral("TabSheetCreditInput12"));
    ComboCreditNendo = new QComboBox(this);
    ComboCreditNendo->setObjectName(QStringLiteral("ComboCreditNendo"));
    ComboCreditNendo->setMinimumContentsLength(6);
    RadioKouzaCredit = new QRadioButton(QStringLiteral("口座名を指定する"), this);
    RadioKouzaCredit->setObjectName(QStringLiteral("RadioKouzaCredit"));
    RadioCreditNot = new QRadioButton(QStringLiteral("指定しない"), this);
    RadioCreditNot->setObjectName(QStringLiteral("RadioCreditNot"));
    RadioKouzaCredit->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(RadioKouzaCredit);
    group->addButton(RadioCreditNot);
    ComboBoxCredit = new QComboBox(this);
    ComboBoxCredit->setObjectName(QStringLiteral("ComboBoxCredit"));
    ComboBoxCredit->setMinimumContentsLength(12);

    // Changes and deletions are carried to the payment schedule by CreditEditRules.
    CreditEditRules::install(dm);
    Navi = new TCaptionDBNavi(this);
    Navi->setObjectName(QStringLiteral("CaptionDBNaviCredit"));
    Navi->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last,
                             TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    Navi->setCaption(TCaptionDBNavi::Prior, QStringLiteral("前行"));
    Navi->setCaption(TCaptionDBNavi::Next, QStringLiteral("次行"));
    Navi->bind(dm.TableCreditMasterEdit);

    GridCredit = new CursorGrid(this);
    GridCredit->setObjectName(QStringLiteral("cxGridCreditDBTableView"));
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
    GridCredit->setAllowAppend(false);

    NaviShousai = new TCaptionDBNavi(this);
    NaviShousai->setObjectName(QStringLiteral("CaptionDBNaviCreditShousai"));
    NaviShousai->setVisibleButtons({TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    NaviShousai->bind(dm.TableCreditShousaiEdit);
    GridShousai = new CursorGrid(this);
    GridShousai->setObjectName(QStringLiteral("cxGridCreditShousaiDBTableView"));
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

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboCreditNendo);
    top->addSpacing(12);
    top->addWidget(RadioKouzaCredit);
    top->addWidget(RadioCreditNot);
    top->addWidget(ComboBoxCredit);
    top->addSpacing(12);
    top->addWidget(Navi);
    top->addStretch();
    auto *lower = new QHBoxLayout;
    lower->addWidget(NaviShousai);
    lower->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(GridCredit, 3);
    lay->addLayout(lower);
    lay->addWidget(GridShousai, 2);

    setTabOrder(ComboCreditNendo, RadioKouzaCredit);
    setTabOrder(RadioKouzaCredit, RadioCreditNot);
    setTabOrder(RadioCreditNot, ComboBoxCredit);
    setTabOrder(ComboBoxCredit, GridCredit->view());
    setTabOrder(GridCredit->view(), GridShousai->view());

    connect(ComboCreditNendo, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ComboCreditNendoPropertiesCloseUp(); }); });
    connect(RadioKouzaCredit, &QRadioButton::clicked, this, [this] { Dialogs::guarded([this] { RadioKouzaCreditClick(); }); });
    connect(RadioCreditNot, &QRadioButton::clicked, this, [this] { Dialogs::guarded([this] { RadioKouzaCreditClick(); }); });
    connect(ComboBoxCredit, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ComboBoxCreditPropertiesChange(); }); });

    Nendo::addFiscalYearList(dm, this, [this](int nendo) { showNendoIn(ComboCreditNendo, m_dm.DatabaseMobu, nendo); });
    fillNendoChooser(ComboCreditNendo, dm.DatabaseMobu);
    fillCards();
}

void CreditPurchasePage::fillCards()
{
    fillChooser(ComboBoxCredit, kouzaLookupItems(m_dm.DatabaseMobu, 4000, 4999));
    const QSignalBlocker block(ComboBoxCredit);
    ComboBoxCredit->setCurrentIndex(ComboBoxCredit->count() > 0 ? 0 : -1);
}

std::optional<int> CreditPurchasePage::chosenNendo() const
{
    if (ComboCreditNendo->currentIndex() < 0)
        return std::nullopt;
    return ComboCreditNendo->currentData().toInt();
}

PageAccount CreditPurchasePage::pageAccount() const
{
    PageAccount a;
    a.kouzamei = ComboBoxCredit->currentText();
    a.kouzaCode = ComboBoxCredit->currentIndex() < 0 ? 0 : ComboBoxCredit->currentData().toInt();
    return a;
}

void CreditPurchasePage::setPickLists(PickListWidget *lists)
{
    m_lists = lists;
    if (!lists)
        return;
    lists->acceptDropsOn(GridCredit->view());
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
        CursorGridView::commitAllEditors();
        fillCards();
        fillNendoChooser(ComboCreditNendo, m_dm.DatabaseMobu);
        m_dm.CurKouzaCodeCredit = pageAccount().kouzaCode;
        if (m_lists) {
            m_lists->setOmiseListVisible(true);
            m_lists->setEnabled(true);
            Omise::ListupOmiseSelect(m_dm);
        }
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
        if (const int i = ComboBoxCredit->findData(m_dm.CurKouzaCodeCredit); i >= 0) {
            const QSignalBlocker block(ComboBoxCredit);
            ComboBoxCredit->setCurrentIndex(i);
        }
        if (m_lists) {
            m_lists->setOmiseListVisible(true);
            m_lists->setEnabled(true);
        }
        m_list.setView(CreditListRules::View::Input12);
        m_list.setKouzaShitei(RadioKouzaCredit->isChecked());
        m_list.reopen();
    });
}

void CreditPurchasePage::ComboCreditNendoPropertiesCloseUp()
{
    Nendo::Request req;
    req.page = Nendo::Page::Credit;
    req.listYear = chosenNendo();
    Nendo::chooseFiscalYear(m_dm, req);
    RadioKouzaCredit->isChecked() ? RadioKouzaCredit->setFocus() : RadioCreditNot->setFocus();
}

void CreditPurchasePage::ComboBoxCreditPropertiesChange()
{
    CursorGridView::commitAllEditors();
    m_dm.CurKouzaCodeCredit = LedgerRules::kouzaCodeByName(m_dm, ComboBoxCredit->currentText());
    m_list.reopen();
}

void CreditPurchasePage::RadioKouzaCreditClick()
{
    const bool shitei = RadioKouzaCredit->isChecked();
    ComboBoxCredit->setEnabled(shitei);
    CursorGridView::commitAllEditors();
    m_list.setKouzaShitei(shitei);
    m_list.reopen();
}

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
