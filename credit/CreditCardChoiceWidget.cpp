// SPDX-License-Identifier: GPL-3.0-or-later
#include "CreditCardChoiceWidget.h"

#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"
#include "master/NendoRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/WrapRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CreditCardChoiceWidget::CreditCardChoiceWidget(TDtmMobu &dm, const Names &names, QWidget *parent, bool shiteiChecked)
    : QWidget(parent), m_dm(dm)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // An empty name leaves nendo null for the life of the widget, so code that touches the year
    // box has to test it first.
    if (!names.nendo.isEmpty()) {
        nendo = new QComboBox(this);
        nendo->setObjectName(names.nendo);
        nendo->setMinimumContentsLength(6);
        lay->addWidget(new QLabel(QStringLiteral("年度："), this));
        lay->addWidget(nendo);
        lay->addSpacing(12);
    }
    shitei = new QRadioButton(QStringLiteral("口座名を指定する"), this);
    shitei->setObjectName(names.shitei);
    notShitei = new QRadioButton(QStringLiteral("指定しない"), this);
    notShitei->setObjectName(names.notShitei);
    (shiteiChecked ? shitei : notShitei)->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(shitei);
    group->addButton(notShitei);
    card = new QComboBox(this);
    card->setObjectName(names.card);
    card->setMinimumContentsLength(12);
    lay->addWidget(shitei);
    lay->addWidget(notShitei);
    lay->addWidget(card);
    if (nendo)
        setTabOrder(nendo, shitei);
    setTabOrder(shitei, notShitei);
    setTabOrder(notShitei, card);

    // Takes the handler by reference and tests it when the signal arrives. A page can therefore
    // set onNendo, onCard and onRadio after construction, and one left empty is ignored.
    auto run = [](const std::function<void()> &f) {
        if (f)
            Dialogs::guarded(f);
    };
    connect(shitei, &QRadioButton::clicked, this, [this, run] { run(onRadio); });
    connect(notShitei, &QRadioButton::clicked, this, [this, run] { run(onRadio); });
    // Unlike currentIndexChanged, activated is sent only for a choice by the user, so filling the
    // box or showing a card from code does not run onCard.
    connect(card, &QComboBox::activated, this, [this, run] { run(onCard); });
    if (nendo) {
        connect(nendo, &QComboBox::activated, this, [this, run] { run(onNendo); });
        // The callback uses nendo without a test, so it is registered only when the year box
        // exists.
        Nendo::addFiscalYearList(dm, this, [this](int year) { showNendoIn(nendo, m_dm.DatabaseMobu, year); });
        fillNendoChooser(nendo, dm.DatabaseMobu);
    }
    fillCards(false);
}

// Empty both when the page has no year box and when the box has nothing selected.
std::optional<int> CreditCardChoiceWidget::chosenNendo() const
{
    if (!nendo || nendo->currentIndex() < 0)
        return std::nullopt;
    return nendo->currentData().toInt();
}

int CreditCardChoiceWidget::chosenCard() const { return card->currentIndex() < 0 ? 0 : card->currentData().toInt(); }

void CreditCardChoiceWidget::fillCards(bool keepChoice)
{
    // The name has to be read before the refill replaces the items. If that card is gone, findText
    // gives -1 and the first card is taken; with no cards at all the index stays -1.
    const QString chosen = card->currentText();
    fillChooser(card, kouzaLookupItems(m_dm.DatabaseMobu, 4000, 4999));
    const QSignalBlocker block(card);
    const int kept = keepChoice ? card->findText(chosen) : -1;
    card->setCurrentIndex(kept >= 0 ? kept : card->count() > 0 ? 0 : -1);
}

// A code that is not in the box leaves the current choice as it is, so the cards must be filled
// before this is called.
void CreditCardChoiceWidget::showCard(int kouzaCode)
{
    const QSignalBlocker block(card);
    if (const int i = card->findData(kouzaCode); i >= 0)
        card->setCurrentIndex(i);
}

// The year shown goes into the request as the list's year, and is empty when none is selected.
// This method does not refill the card list itself.
void CreditCardChoiceWidget::chooseNendo()
{
    Nendo::Request req;
    req.page = Nendo::Page::Credit;
    req.listYear = chosenNendo();
    Nendo::chooseFiscalYear(m_dm, req);
    shitei->isChecked() ? shitei->setFocus() : notShitei->setFocus();
}

int CreditCardChoiceWidget::takeCard()
{
    // Open cell editors are committed before the caller switches to another card, while the rows
    // they belong to are still listed. The code is then looked up from the displayed name, not
    // from the item data that chosenCard reads.
    CursorGridView::commitAllEditors();
    return LedgerRules::kouzaCodeByName(m_dm, card->currentText());
}

bool CreditCardChoiceWidget::takeRadio()
{
    // The state is read once, before the editors are committed, and that same value both enables
    // the box and is returned.
    const bool on = shitei->isChecked();
    card->setEnabled(on);
    CursorGridView::commitAllEditors();
    return on;
}

void CreditCardChoiceWidget::showListedYear()
{
    // The leading :: is required: inside the class the plain name finds this member, which hides
    // the free function taking a box and the data module.
    if (nendo)
        ::showListedYear(nendo, m_dm);
}

void CreditCardChoiceWidget::refreshLists()
{
    // Cards are kept by name. The year is not kept from the box but worked out again from the days
    // in use, after the refill.
    fillCards(true);
    if (nendo) {
        fillNendoChooser(nendo, m_dm.DatabaseMobu);
        showListedYear();
    }
}

void showListedYear(QComboBox *box, TDtmMobu &dm)
{
    // A period that belongs to no fiscal year is passed on as 0.
    showNendoIn(box, dm.DatabaseMobu, Nendo::yearOfDays(dm, dm.CurNendoKaisibi, dm.CurNendoShuuryoubi).value_or(0));
}

void layOutRegistrationView(QWidget *page, const QList<QWidget *> &top, QWidget *masterGrid, const QList<QWidget *> &lower,
                            QWidget *detailGrid)
{
    // Used for the lower row only, where a null entry becomes a stretch. In the wrapping top row a
    // null is skipped.
    auto row = [](const QList<QWidget *> &widgets) {
        auto *l = new QHBoxLayout;
        for (QWidget *w : widgets)
            w ? l->addWidget(w) : l->addStretch();
        return l;
    };
    // The choosers and the navigator wrap onto a second line when the page is narrow.
    auto *wrap = new WrapRow;
    for (QWidget *w : top)
        if (w)
            wrap->addWidget(w);
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(wrap);
    // The stretch factors share the spare height 3 to 2 between the registrations and their
    // instalments.
    lay->addWidget(masterGrid, 3);
    lay->addLayout(row(lower));
    lay->addWidget(detailGrid, 2);
}

TCaptionDBNavi *makeListNavi(QWidget *parent, const QString &name, Cursor *cursor)
{
    return TCaptionDBNavi::make(parent, name, cursor,
                                {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last,
                                 TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
}
