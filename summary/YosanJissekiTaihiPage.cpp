// SPDX-License-Identifier: GPL-3.0-or-later
#include "YosanJissekiTaihiPage.h"
#include "DtmShuukei.h"
#include "NenkanShuukeiPage.h"
#include "YosanSakuseiPage.h"
#include "YosanSheet.h"
#include "master/NendoRules.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows budget and actual amounts side by side for each month of a fiscal year, using the cursor
// TableYosanJissekiTaihi. A choice in the box is copied to m_shownYear, which the cursor's filter
// reads through a callback that the constructor installs and the destructor removes.
// YosanNendoTaihiChange() then reopens the cursor and derives the month captions from the first
// day of that year. m_captions holds these for the band headers and the print preview. The year in
// the box can differ from the year shown until the user makes a choice.
TYosanJissekiTaihiPage::TYosanJissekiTaihiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent)
    : QWidget(parent), m_mobu(mobu), m_shuukei(shuukei)
{
    setObjectName(QStringLiteral("TabSheetYosanJissekiTaihi"));
    Cursor *table = shuukei.TableYosanJissekiTaihi;

    ComboYosanNendoTaihi = new QComboBox(this);
    ComboYosanNendoTaihi->setObjectName(QStringLiteral("ComboYosanNendoTaihi"));
    ComboYosanNendoTaihi->setMinimumWidth(90);
    ComboYosanNendoTaihi->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhLatinOnly);
    // Setting the index in code does not emit activated, so a year arriving from the common choice
    // changes the box and leaves the grid as it is.
    connect(ComboYosanNendoTaihi, &QComboBox::activated, this, &TYosanJissekiTaihiPage::YosanNendoTaihiChange);
    Nendo::addFiscalYearList(mobu, this, [this](int nendo) { showNendoInCombo(ComboYosanNendoTaihi, m_mobu.DatabaseMobu, nendo); });
    // The filter reads the year shown, not the box: a year put into the box by the common choice
    // must not reach the grid under the month captions of another year.
    shuukei.YosanNendoTaihiText = [this] { return m_shownYear; };

    ButtonYosanJissekiPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    ButtonYosanJissekiPrint->setObjectName(QStringLiteral("ButtonYosanJissekiPrint"));
    ButtonYosanJissekiPrint->setMinimumHeight(32);
    connect(ButtonYosanJissekiPrint, &QPushButton::clicked, this, &TYosanJissekiTaihiPage::ButtonYosanJissekiPrintClick);

    cxGridTaihihyou = new CursorGrid(this);
    cxGridTaihihyou->setObjectName(QStringLiteral("cxGridTaihihyou"));
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目")).inBand(0).widthPx(130);
    // The band number is the month itself: band 0 holds the category, bands 1 to 12 a budget and
    // an actual column each, band 13 the annual totals. setBandCaptions() has to build its bands
    // in the same order.
    for (int m = 1; m <= 12; ++m) {
        cols << GridColumn(Yosan::yosanField(m), QStringLiteral("予算")).money().inBand(m).widthPx(76).align(Qt::AlignRight | Qt::AlignVCenter);
        cols << GridColumn(NenkanShuukei::jissekiField(m), QStringLiteral("実績")).money().inBand(m).widthPx(76).align(Qt::AlignRight | Qt::AlignVCenter);
    }
    cols << GridColumn(QStringLiteral("CalcNenkanYosanGoukei"), QStringLiteral("年間予算合計")).fmt(QStringLiteral("#,0")).inBand(13).widthPx(100).align(Qt::AlignRight | Qt::AlignVCenter);
    cols << GridColumn(QStringLiteral("NenkanJissekiGoukei"), QStringLiteral("年間実績合計")).money().inBand(13).widthPx(100).align(Qt::AlignRight | Qt::AlignVCenter);
    for (const char *hidden : {"Nendo", "KaisiNengetu", "ShuuryouNengetu", "Block", "HimokuCode"})
        cols << GridColumn(QString::fromLatin1(hidden)).hide();
    cxGridTaihihyou->setColumns(cols);
    // Numbered texts stand in until a year is chosen. There must be twelve of them even now, or
    // the totals in band 13 would have no band of their own.
    for (int m = 1; m <= 12; ++m)
        m_captions << QStringLiteral("期間%1").arg(m);
    setBandCaptions();
    cxGridTaihihyou->setReadOnly(true);
    cxGridTaihihyou->setAllowAppend(false);
    cxGridTaihihyou->setRowIndicator(true);
    cxGridTaihihyou->setHeaderBackground(TNenkanShuukeiPage::summaryRowColor());
    cxGridTaihihyou->setBandBackground(TNenkanShuukeiPage::summaryRowColor());
    cxGridTaihihyou->setEvenRowBackground(TNenkanShuukeiPage::gridBackColor());
    // Shaded by label, with the rule and colour of the annual summary page, so the same rows stand
    // out on both pages.
    cxGridTaihihyou->model()->setRowStyle([](const GridRow &r, CellStyle &s) {
        if (NenkanShuukei::isSummaryLabel(r.text(QStringLiteral("Himokumei"))))
            s.background = TNenkanShuukeiPage::summaryRowColor();
    });
    cxGridTaihihyou->bind(table);
    // The category on the left and the year's totals on the right stay while the months scroll.
    cxGridTaihihyou->setFixedBands(1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboYosanNendoTaihi);
    top->addSpacing(16);
    top->addWidget(ButtonYosanJissekiPrint);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(cxGridTaihihyou, 1);

    // A failure here is reported and does not leave the constructor, so the page is still created
    // with its grid and button.
    try {
        fillNendoCombo(ComboYosanNendoTaihi, mobu.DatabaseMobu);
        // Opened before the page existed, when every row passed: nothing is shown until a year is.
        if (table->isOpen()) {
            table->close();
            table->open();
        }
    } catch (...) {
        reportException(std::current_exception());
    }
}

TYosanJissekiTaihiPage::~TYosanJissekiTaihiPage()
{
    // The filter must not read a page that is gone.
    m_shuukei.YosanNendoTaihiText = nullptr;
}

// Errors are reported here and do not reach the caller.
void TYosanJissekiTaihiPage::fillNendoList()
{
    try {
        fillNendoCombo(ComboYosanNendoTaihi, m_mobu.DatabaseMobu);
    } catch (...) {
        reportException(std::current_exception());
    }
}

// Gives 1 + 12 + 1 = 14 bands; the outer two have no caption. It reads m_captions, so that list
// must be set before the call.
void TYosanJissekiTaihiPage::setBandCaptions()
{
    QList<GridBand> bands{{QString()}};
    for (const QString &c : m_captions)
        bands << GridBand{c};
    bands << GridBand{QString()};
    cxGridTaihihyou->setBands(bands);
}

void TYosanJissekiTaihiPage::YosanNendoTaihiChange()
{
    // A box closed without a choice changes nothing.
    if (ComboYosanNendoTaihi->currentIndex() < 0)
        return;
    try {
        // Must be set before the cursor is reopened, because the filter takes the year from here
        // and not from the box.
        m_shownYear = ComboYosanNendoTaihi->currentText();
        Cursor *c = m_shuukei.TableYosanJissekiTaihi;
        {
            // Held in a block of its own so that the suspension ends before the date lookup and
            // the message, and also if close() or open() throws.
            ControlsSuspended suspended(*c);
            c->close();
            c->open();
        }
        const QDate kaisibi = YosanSheet::kaisibiOf(m_shuukei, TDtmShuukei::nendoFromText(m_shownYear));
        if (!kaisibi.isValid()) {
            m_mobu.messages().plain(YosanSheet::nendoMissingMessage());
            return;
        }
        // Stored first, as setBandCaptions() builds the headers from m_captions; the print preview
        // later uses the same list.
        m_captions = Yosan::monthTexts(kaisibi);
        setBandCaptions();
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    // Focus moves only to a visible grid, and not at all after an error, which has already
    // returned above.
    if (cxGridTaihihyou->view()->isVisible())
        cxGridTaihihyou->view()->setFocus();
}

void TYosanJissekiTaihiPage::ButtonYosanJissekiPrintClick()
{
    try {
        ReportPrint::yosanJissekiTaihi(this, *m_shuukei.TableYosanJissekiTaihi, ComboYosanNendoTaihi->currentText(), m_captions);
    } catch (...) {
        reportException(std::current_exception());
    }
}
