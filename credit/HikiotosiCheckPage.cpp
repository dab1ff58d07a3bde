// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/HikiotosiCheckPage.h"

#include "credit/CreditCardChoiceWidget.h"
#include "credit/HikiotosiCheckForm.h"
#include "data/DtmMobu.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Lists the scheduled withdrawals of one kind, card or loan, in a grid where only the tick can be
// edited. The radios and the card choice write their state into the List held by
// HikiotosiCheckRules, and its reopen() then reads the rows through that filter. A changed tick
// queues the confirmation dialog, which books it, undoes it or puts it back. m_asking stays set
// while the dialog is open so that a second question cannot start.
const QString kIsHikiotosizumi = QStringLiteral("IsHikiotosizumi");
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0); // cxStyleMoneyGreen
} // namespace

HikiotosiCheckPage::HikiotosiCheckPage(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_kind(kind), m_rules(HikiotosiCheckRules::install(dm))
{
    const bool credit = kind == HikiotosiKind::Credit;
    setObjectName(credit ? QStringLiteral("TabSheetCreditCheck") : QStringLiteral("TabSheetLoanCheck"));
    RadioMihikiotosi = new QRadioButton(QStringLiteral("未引落しのみ"), this);
    RadioSumi = new QRadioButton(QStringLiteral("引落し済みのみ"), this);
    RadioAll = new QRadioButton(QStringLiteral("すべて"), this);
    RadioMihikiotosi->setObjectName(credit ? QStringLiteral("RadioCheckMihikiotosi") : QStringLiteral("RadioCheckLoanMihikiotosi"));
    RadioSumi->setObjectName(credit ? QStringLiteral("RadioCheckHikiotosisumi") : QStringLiteral("RadioCheckLoanSumi"));
    RadioAll->setObjectName(credit ? QStringLiteral("RadioCheckAll") : QStringLiteral("RadioCheckLoanAll"));
    // Agrees with the initial state of HikiotosiCheckRules::List, which is All.
    RadioAll->setChecked(true);
    // The group makes these three exclusive among themselves, apart from the card radios beside
    // them.
    auto *states = new QButtonGroup(this);
    for (QRadioButton *r : {RadioMihikiotosi, RadioSumi, RadioAll})
        states->addButton(r);

    auto *top = new QHBoxLayout;
    for (QRadioButton *r : {RadioMihikiotosi, RadioSumi, RadioAll})
        top->addWidget(r);
    if (credit) {
        m_card = new CreditCardChoiceWidget(
            dm, {QString(), QStringLiteral("RadioKouzaCreditCheck"), QStringLiteral("RadioCreditNotCheck"), QStringLiteral("ComboBoxCreditCheck")},
            this);
        RadioKouzaCreditCheck = m_card->shitei;
        RadioCreditNotCheck = m_card->notShitei;
        ComboBoxCreditCheck = m_card->card;
        // Both handlers end in RadioCheckSumika, which reads RadioKouzaCreditCheck, so they are
        // attached after the control pointers have been taken from the widget.
        m_card->onRadio = [this] { RadioKouzaCreditCheckClick(); };
        m_card->onCard = [this] { ComboBoxCreditCheckPropertiesChange(); };
        top->addSpacing(16);
        top->addWidget(m_card);
    }
    Cursor *c = &m_rules.cursor(kind);
    Navi = makeListNavi(this, credit ? QStringLiteral("CaptionDBNaviCreditCheck") : QStringLiteral("CaptionDBNaviLoanCheck"), c);
    top->addSpacing(16);
    top->addWidget(Navi);
    top->addStretch();

    // The loan list names each withdrawal by its loan's title.
    if (!credit && !c->hasField(QStringLiteral("LookLoanTitle"))) {
        // The field is added while the cursor is closed, and the cursor is opened again only if it
        // was open before. The hasField test above keeps a second page on the same cursor from
        // adding the field twice.
        const bool wasOpen = c->isOpen();
        c->close();
        // The row's Counter is matched with AutoCounter in CreditMaster: a row with Counter 7
        // shows the LoanTitle of the registration whose AutoCounter is 7.
        c->addLookupField(QStringLiteral("LookLoanTitle"), QStringLiteral("Counter"), QStringLiteral("CreditMaster"),
                          QStringLiteral("AutoCounter"), QStringLiteral("LoanTitle"));
        if (wasOpen)
            c->open();
    }
    // The columns get a function and not a fixed list, so each call reads the names from the
    // database. It holds dm by reference, so dm must outlive the grid.
    auto names = [&dm] { return kouzaLookupItems(dm.DatabaseMobu); };
    QList<GridColumn> cols{
        GridColumn(QStringLiteral("Hikiotosibi"), QStringLiteral("引落し日")).date().readOnlyColumn().widthPx(80),
        GridColumn(QStringLiteral("Shubetu"), QStringLiteral("区")).readOnlyColumn().widthPx(30),
        GridColumn(QStringLiteral("KouzaCode"), credit ? QStringLiteral("カード名") : QStringLiteral("ローン口座名"))
            .lookup(names)
            .readOnlyColumn()
            .widthPx(120),
    };
    const GridColumn himoku = GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名"))
                                  .lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); })
                                  .readOnlyColumn()
                                  .widthPx(110);
    // Card rows carry the shop name in their own LoanTitle field; loan rows use the lookup field
    // added above. The category column is the same object in both, placed before the name for
    // cards and after it for loans.
    if (credit)
        cols << himoku << GridColumn(QStringLiteral("LoanTitle"), QStringLiteral("店名等")).readOnlyColumn().widthPx(160);
    else
        cols << GridColumn(QStringLiteral("LookLoanTitle"), QStringLiteral("ローンタイトル")).readOnlyColumn().widthPx(160) << himoku;
    // The tick is the one column without readOnlyColumn(); a new column that can be edited would
    // put the row in edit without asking the dialog.
    cols << GridColumn(kIsHikiotosizumi, QStringLiteral("引落し済")).check().widthPx(60)
         << GridColumn(QStringLiteral("Hikiotosigaku"), QStringLiteral("引落し額")).money().sum().readOnlyColumn().widthPx(90)
         << GridColumn(QStringLiteral("HikiotosisakiCode"), QStringLiteral("引落し先銀行口座名")).lookup(names).readOnlyColumn().widthPx(140)
         << GridColumn(QStringLiteral("Hizuke"), QStringLiteral("利用日")).date().readOnlyColumn().widthPx(80);
    Grid = new CursorGrid(this);
    Grid->setObjectName(credit ? QStringLiteral("cxGridDBTableView7") : QStringLiteral("cxGridDBTableView8"));
    Grid->setColumns(cols);
    Grid->bind(c);
    Grid->setAllowAppend(false);
    // cxGridDBTableView7StylesGetContentStyle / cxGridDBTableView8StylesGetContentStyle
    Grid->model()->setRowStyle([](const GridRow &r, CellStyle &s) {
        if (r.boolean(kIsHikiotosizumi))
            s.background = kMoneyGreen;
    });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);

    // The dialog opens once the grid has stored the tick in the row.
    c->setOnFieldChange(kIsHikiotosizumi, [this](Cursor &) {
        // The zero timer lets the current change finish before a modal dialog opens. Several
        // changes can be queued before the first one runs, so the handler tests m_asking again.
        if (!m_asking)
            QTimer::singleShot(0, this, [this] { Dialogs::guarded([this] { cxGridDBTableView7IsHikiotosizumiPropertiesChange(); }); });
    });
    // clicked is sent for the user's action and not for setChecked(), and the radio that loses its
    // mark sends nothing, so one choice reads the list once.
    for (QRadioButton *r : {RadioMihikiotosi, RadioSumi, RadioAll})
        connect(r, &QRadioButton::clicked, this, [this] { Dialogs::guarded([this] { RadioCheckSumika(); }); });
    if (credit)
        fillCards();
}

// For the card list only, as m_card is null on the loan list. The chosen card is copied to the
// filter so that the rows read next belong to the card shown.
void HikiotosiCheckPage::fillCards()
{
    m_card->fillCards(false);
    m_rules.list(m_kind).kouzaCode = m_card->chosenCard();
}

// The cards come first because the reread below already filters by the card chosen there.
void HikiotosiCheckPage::enterPage()
{
    if (m_kind == HikiotosiKind::Credit)
        fillCards();
    RadioCheckSumika();
}

// Unlike enterPage(), this does not refill the cards, so the user's card choice stays.
void HikiotosiCheckPage::tabEntered() { RadioCheckSumika(); }

void HikiotosiCheckPage::RadioCheckSumika()
{
    // A value still open in a grid editor has to reach its row before the list is read again.
    CursorGridView::commitAllEditors();
    HikiotosiCheckRules::List &l = m_rules.list(m_kind);
    // When neither of the first two radios is checked the state falls to All.
    l.state = RadioMihikiotosi->isChecked() ? HikiotosiState::Mihikiotosi
        : RadioSumi->isChecked()            ? HikiotosiState::Hikiotosizumi
                                            : HikiotosiState::All;
    // The radio pointer is null on the loan list, so it must not be read there.
    if (m_kind == HikiotosiKind::Credit)
        l.kouzaShitei = RadioKouzaCreditCheck->isChecked();
    // Comes last, since the filter is built from the values just written to l.
    m_rules.reopen(m_kind);
}

void HikiotosiCheckPage::RadioKouzaCreditCheckClick()
{
    m_card->takeRadio();
    RadioCheckSumika();
}

void HikiotosiCheckPage::ComboBoxCreditCheckPropertiesChange()
{
    // The new card must be in the filter before the reread; otherwise the list would still show
    // the previous card.
    m_rules.list(m_kind).kouzaCode = m_card->takeCard();
    RadioCheckSumika();
}

void HikiotosiCheckPage::cxGridDBTableView7IsHikiotosizumiPropertiesChange()
{
    Cursor &c = m_rules.cursor(m_kind);
    // The queued call can arrive after the edit has ended or while another question is open; then
    // there is nothing to ask.
    if (!c.isEditing() || m_asking)
        return;
    m_asking = true;
    // The destructor clears the flag on every way out, an exception included. It runs after the
    // cancel below, so a field change caused by posting or cancelling queues no second question.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_asking};
    TFormHikiotosiCheck dlg(m_dm, m_kind, this);
    Dialogs::instance().exec(dlg);
    // Never a tick stored without its bookings.
    if (c.isEditing())
        c.cancel();
    Grid->view()->setFocus();
}
