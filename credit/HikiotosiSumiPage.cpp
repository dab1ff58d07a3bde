// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/HikiotosiSumiPage.h"

#include "credit/CreditCardChoiceWidget.h"
#include "data/DtmMobu.h"
#include "master/NendoRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Shows the ledger rows of withdrawals on card or loan accounts for one fiscal year, without
// editing in the grid. The filter values live in the data module, not in the page: the card
// controls store CreditEditKouzaShitei and CurKouzaCodeCreditEdit there, and reopen() then reads
// the rows again. A year chosen in ComboNendo goes to Nendo::chooseFiscalYear, and a registered
// callback shows a year handed back. enterPage() brings chooser, cards and stored values into step
// before it rereads.
HikiotosiSumiPage::HikiotosiSumiPage(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_kind(kind)
{
    HikiotosiCheckRules::install(dm); // the entry number kept by the card list
    const bool credit = kind == HikiotosiKind::Credit;
    setObjectName(credit ? QStringLiteral("TabSheetCreditSumi") : QStringLiteral("TabSheetLoanSumi"));
    ComboNendo = new QComboBox(this);
    ComboNendo->setObjectName(credit ? QStringLiteral("ComboCreditSumiNendo") : QStringLiteral("ComboLoanNendo"));
    ComboNendo->setMinimumContentsLength(6);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboNendo);
    if (credit) {
        m_card = new CreditCardChoiceWidget(
            dm, {QString(), QStringLiteral("RadioKouzaCreditEdit"), QStringLiteral("RadioCreditEditNot"), QStringLiteral("ComboBoxCreditEdit")},
            this, dm.CreditEditKouzaShitei);
        RadioKouzaCreditEdit = m_card->shitei;
        RadioCreditEditNot = m_card->notShitei;
        ComboBoxCreditEdit = m_card->card;
        m_card->onRadio = [this] { RadioKouzaCreditEditClick(); };
        m_card->onCard = [this] { ComboBoxCreditEditPropertiesChange(); };
        top->addSpacing(16);
        top->addWidget(m_card);
    }
    // Both cursors belong to the data module; the navigator and the grid share the one picked
    // here, so they move together.
    Cursor *c = credit ? dm.TableDataCreditEdit : dm.TableDataLoan;
    Navi = makeListNavi(this, credit ? QStringLiteral("CaptionDBNaviCreditSumi") : QStringLiteral("CaptionDBNaviLoanSumi"), c);
    top->addSpacing(16);
    top->addWidget(Navi);
    top->addStretch();

    Grid = new CursorGrid(this);
    Grid->setObjectName(credit ? QStringLiteral("cxGridDataCreditEdit") : QStringLiteral("cxGridDataLoan"));
    // Tenmei holds the shop name in a card row and the loan name in a loan row, so one column
    // serves both lists and only its caption differs.
    Grid->setColumns({
        GridColumn(QStringLiteral("Hizuke"), QStringLiteral("日付")).date().widthPx(80),
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("口座名")).lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu); }).widthPx(120),
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(110),
        GridColumn(QStringLiteral("Tenmei"), credit ? QStringLiteral("お店など") : QStringLiteral("ローンタイトル")).widthPx(160),
        GridColumn(QStringLiteral("Utiwake"), QStringLiteral("内訳")).widthPx(110),
        GridColumn(QStringLiteral("Shuunyuu"), QStringLiteral("収入")).money().sum().widthPx(90),
        GridColumn(QStringLiteral("Sishutu"), QStringLiteral("支出")).money().sum().widthPx(90),
        GridColumn(QStringLiteral("Bikou"), QStringLiteral("備考")).widthPx(160),
    });
    Grid->bind(c);
    Grid->setReadOnly(true);
    Grid->setAllowAppend(false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addWidget(Grid, 1);

    // activated is sent only when the user picks an item, so filling the chooser or showing a year
    // from code does not start a change of fiscal year.
    connect(ComboNendo, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ComboNendoPropertiesCloseUp(); }); });
    if (credit)
        fillCards();
    Nendo::addFiscalYearList(dm, this, [this](int nendo) { showNendoIn(ComboNendo, m_dm.DatabaseMobu, nendo); });
    fillNendoChooser(ComboNendo, dm.DatabaseMobu);
}

// Only valid on the card list, where m_card exists. Storing the code keeps the data module on the
// card the box shows; the rows follow only at the next reopen().
void HikiotosiSumiPage::fillCards()
{
    m_card->fillCards(false);
    m_dm.CurKouzaCodeCreditEdit = m_card->chosenCard();
}

// Returns the year kept as the item's data, not its caption. With nothing selected the result is
// empty, because toInt() on missing data would give 0 and pass for a year.
std::optional<int> HikiotosiSumiPage::chosenNendo() const
{
    if (ComboNendo->currentIndex() < 0)
        return std::nullopt;
    return ComboNendo->currentData().toInt();
}

void HikiotosiSumiPage::reopen()
{
    Cursor &c = m_kind == HikiotosiKind::Credit ? *m_dm.TableDataCreditEdit : *m_dm.TableDataLoan;
    // A pending edit is settled before the cursor closes, while its row still exists in the list.
    c.checkBrowseMode();
    // Lives until the method returns, so the attached controls do not follow the close, the open
    // and the jump to the last row one by one.
    ControlsSuspended suspended(c);
    c.close();
    c.open();
    c.last();
}

// Brings the card code and the year chooser into step but does not read the rows again. The cards
// are not refilled, so the card on display is the one kept.
void HikiotosiSumiPage::refreshLists()
{
    if (m_card)
        m_dm.CurKouzaCodeCreditEdit = m_card->chosenCard();
    // The items must be there before showListedYear can select one of them.
    fillNendoChooser(ComboNendo, m_dm.DatabaseMobu);
    showListedYear(ComboNendo, m_dm);
}

void HikiotosiSumiPage::enterPage()
{
    // Finishes open grid editors first, since the rows are read again at the end.
    CursorGridView::commitAllEditors();
    fillNendoChooser(ComboNendo, m_dm.DatabaseMobu);
    // The year of the rows listed: the restart after the settings page and the schedule page move
    // CurNendo and the bounds apart, and the loan page is entered without a fiscal-year choice.
    showListedYear(ComboNendo, m_dm);
    if (m_kind == HikiotosiKind::Credit) {
        fillCards();
        // The radio decides here: its state overwrites the stored setting, so the rows read next
        // agree with what the page shows.
        m_dm.CreditEditKouzaShitei = RadioKouzaCreditEdit->isChecked();
    }
    // Has to follow the steps above, which set the card and the setting that the reread depends
    // on.
    reopen();
}

void HikiotosiSumiPage::ComboNendoPropertiesCloseUp()
{
    // The request names the page the change came from and the year picked, which may be empty.
    // This method does not reread the list itself but leaves the change of year to
    // chooseFiscalYear.
    Nendo::Request req;
    req.page = m_kind == HikiotosiKind::Credit ? Nendo::Page::Credit : Nendo::Page::Loan;
    req.listYear = chosenNendo();
    Nendo::chooseFiscalYear(m_dm, req);
    Grid->view()->setFocus();
}

void HikiotosiSumiPage::RadioKouzaCreditEditClick()
{
    // Stored before reopen(), or the list would be read with the old setting.
    m_dm.CreditEditKouzaShitei = m_card->takeRadio();
    reopen();
}

void HikiotosiSumiPage::ComboBoxCreditEditPropertiesChange()
{
    // The same order holds for the card: with the code stored after reopen(), the rows would lag
    // one choice behind the box.
    m_dm.CurKouzaCodeCreditEdit = m_card->takeCard();
    reopen();
}
