// SPDX-License-Identifier: GPL-3.0-or-later
#include "YosanSakuseiPage.h"
#include "DtmShuukei.h"
#include "NenkanShuukeiPage.h"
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

// Lets the user pick a fiscal year and a month, fill the month's budgets from earlier actual
// amounts, total them, save them and print the sheet. Choosing a year rebuilds the in-memory sheet
// without amounts and refills the month box; choosing a month then loads that month's figures. The
// slots handle the widgets and error messages, while the YosanSheet functions read and write the
// data. m_nendo holds the year the sheet was built for, and the enabled state of the save button
// is the only mark that budgets are pending.
void fillNendoCombo(QComboBox *box, Database &db)
{
    // The choice has to be read before clear() drops it.
    const QVariant chosen = box->currentData();
    const QSignalBlocker block(box);
    box->clear();
    const QueryResult r = db.select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    for (int i = 0; i < r.size(); ++i)
        box->addItem(r.toString(i, QStringLiteral("KaikeiNendo")), int(r.toInt(i, QStringLiteral("KaikeiNendo"))));
    // The first item added to an empty box becomes current by itself, so "no choice" must be set
    // explicitly. findData also gives -1 when the earlier year is no longer listed.
    box->setCurrentIndex(chosen.isValid() ? box->findData(chosen) : -1);
}

void showNendoInCombo(QComboBox *box, Database &db, int nendo)
{
    // Only the box changes here; the sheet and its year stay as they are until the user picks a
    // year.
    const QSignalBlocker block(box);
    int i = box->findData(nendo);
    if (i < 0) {
        fillNendoCombo(box, db);
        i = box->findData(nendo);
    }
    box->setCurrentIndex(i);
}

TYosanSakuseiPage::TYosanSakuseiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent)
    : QWidget(parent), m_mobu(mobu), m_shuukei(shuukei)
{
    setObjectName(QStringLiteral("TabSheetYosanSakusei"));

    ComboYosanNendo = new QComboBox(this);
    ComboYosanNendo->setObjectName(QStringLiteral("ComboYosanNendo"));
    ComboYosanNendo->setMinimumWidth(90);
    ComboYosanNendo->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhLatinOnly);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so filling the box
    // from code does not rebuild the sheet. Picking the same year again does rebuild it.
    connect(ComboYosanNendo, &QComboBox::activated, this, &TYosanSakuseiPage::YosanNendoChange);
    // The pages' common fiscal-year choice shows its year here too.
    Nendo::addFiscalYearList(mobu, this, [this](int nendo) { showNendoInCombo(ComboYosanNendo, m_mobu.DatabaseMobu, nendo); });

    ComboYosanNengetu = new QComboBox(this);
    ComboYosanNengetu->setObjectName(QStringLiteral("ComboYosanNengetu"));
    ComboYosanNengetu->setMaxVisibleItems(12);
    ComboYosanNengetu->setMinimumWidth(110);
    connect(ComboYosanNengetu, &QComboBox::activated, this, &TYosanSakuseiPage::ComboYosanNengetuPropertiesCloseUp);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumHeight(40);
        return b;
    };
    ButtonZengetuJissekiToYosan = button("ButtonZengetuJissekiToYosan", QStringLiteral("前月実績を\n予算にする"));
    ButtonZennenJissekiToYosan = button("ButtonZennenJissekiToYosan", QStringLiteral("前年の同月実績を\n予算にする"));
    ButtonYosanTateCalc = button("ButtonYosanTateCalc", QStringLiteral("予算縦合計"));
    ButtonYosanKakutei = button("ButtonYosanKakutei", QStringLiteral("予算を保存する"));
    ButtonYosanKakutei->setEnabled(false); // enabled: budgets not saved yet
    ButtonYosanhyouPress = button("ButtonYosanhyouPress", QStringLiteral("プレビューして\n印刷"));
    ButtonYosanhyouPress->setToolTip(QStringLiteral("プレビューして印刷"));
    connect(ButtonZengetuJissekiToYosan, &QPushButton::clicked, this, &TYosanSakuseiPage::ButtonZengetuJissekiToYosanClick);
    connect(ButtonZennenJissekiToYosan, &QPushButton::clicked, this, &TYosanSakuseiPage::ButtonZennenJissekiToYosanClick);
    connect(ButtonYosanTateCalc, &QPushButton::clicked, this, &TYosanSakuseiPage::ButtonYosanTateCalcClick);
    connect(ButtonYosanKakutei, &QPushButton::clicked, this, &TYosanSakuseiPage::ButtonYosanKakuteiClick);
    connect(ButtonYosanhyouPress, &QPushButton::clicked, this, &TYosanSakuseiPage::ButtonYosanhyouPressClick);

    cxGridYosanJisseki = new CursorGrid(this);
    cxGridYosanJisseki->setObjectName(QStringLiteral("cxGridYosanJisseki"));
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("Himokumei")).readOnlyColumn().widthPx(130);
    for (const char *f : {"ZengetuYosan", "ZengetuJisseki", "SasihikiZandaka", "TougetuYosan", "TougetuJisseki", "TuunenYosanGoukei",
                          "TuunenYosanHeikin", "TuunenJissekiGoukei", "TuunenJissekiHeikin"}) {
        const QString field = QLatin1String(f);
        // TougetuYosan is the one amount column left editable; the others are results of the month
        // fill.
        cols << GridColumn(field).money().readOnlyColumn(field != QLatin1String("TougetuYosan")).widthPx(96).align(Qt::AlignRight | Qt::AlignVCenter);
    }
    cols << GridColumn(QStringLiteral("HimokuCode")).hide();
    cxGridYosanJisseki->setColumns(cols);
    // The set of lines is fixed by sheetLines, so the user may change budgets but not add rows.
    cxGridYosanJisseki->setAllowAppend(false);
    cxGridYosanJisseki->setRowIndicator(true);
    cxGridYosanJisseki->setHeaderBackground(TNenkanShuukeiPage::summaryRowColor());
    cxGridYosanJisseki->setEvenRowBackground(TNenkanShuukeiPage::gridBackColor());
    // The budget column is the one to type in; total lines are shaded over it; negatives in red.
    cxGridYosanJisseki->model()->setCellStyle([](const GridRow &r, const GridColumn &c, CellStyle &s) {
        if (c.field == QLatin1String("TougetuYosan"))
            s.background = TNenkanShuukeiPage::moreSkyBlueColor();
        if (NenkanShuukei::isSummaryLabel(r.text(QStringLiteral("Himokumei"))))
            s.background = TNenkanShuukeiPage::summaryRowColor();
        // The null test comes before the amount is read, so an empty cell is not compared with
        // zero.
        if (c.format == QLatin1String("#,0") && !r.isNull(c.field) && r.money(c.field) < Money())
            s.text = Qt::red;
    });
    if (shuukei.TableYosanJissekiMemory)
        cxGridYosanJisseki->bind(shuukei.TableYosanJissekiMemory);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboYosanNendo);
    top->addSpacing(8);
    top->addWidget(ComboYosanNengetu);
    top->addSpacing(16);
    for (QPushButton *b : {ButtonZengetuJissekiToYosan, ButtonZennenJissekiToYosan, ButtonYosanTateCalc, ButtonYosanKakutei})
        top->addWidget(b);
    top->addSpacing(16);
    top->addWidget(ButtonYosanhyouPress);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(cxGridYosanJisseki, 1);

    // A failure to read the years is reported, and the page still opens, with whatever the box
    // holds by then.
    try {
        fillNendoCombo(ComboYosanNendo, mobu.DatabaseMobu);
    } catch (...) {
        reportException(std::current_exception());
    }
}

// The box lists the months in fiscal-year order, so its index is the m (0-11) that the YosanSheet
// functions take: with an April start, April is 0 and March is 11.
int TYosanSakuseiPage::monthIndex() const { return m_nendo ? ComboYosanNengetu->currentIndex() : -1; }

void TYosanSakuseiPage::fillNendoList()
{
    try {
        fillNendoCombo(ComboYosanNendo, m_mobu.DatabaseMobu);
        // The sheet is kept as long as its own year still has a valid start date, whatever year
        // the box shows.
        if (m_nendo && !YosanSheet::kaisibiOf(m_shuukei, m_nendo).isValid())
            clearSheet();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TYosanSakuseiPage::clearSheet()
{
    // Year 0 makes monthIndex() return -1, which stops both fills from earlier amounts until a
    // year is chosen again.
    m_nendo = 0;
    ComboYosanNengetu->clear();
    YosanSheet::clear(m_shuukei);
    ButtonYosanKakutei->setEnabled(false); // the budgets went with their year
}

void TYosanSakuseiPage::focusGrid()
{
    if (cxGridYosanJisseki->view()->isVisible())
        cxGridYosanJisseki->view()->setFocus();
}

void TYosanSakuseiPage::YosanNendoChange()
{
    // A box closed without a choice changes nothing.
    if (ComboYosanNendo->currentIndex() < 0)
        return;
    WaitCursor wait;
    try {
        // From here the work uses the year in the box; the other slots use m_nendo.
        const int nendo = TDtmShuukei::nendoFromText(ComboYosanNendo->currentText());
        // Without a valid start date rebuild shows its message and returns before touching the
        // sheet, so the old sheet, m_nendo and the month list stay together.
        const std::optional<QStringList> months = YosanSheet::rebuild(m_shuukei, nendo);
        if (!months)
            return;
        // The year is taken over only after the sheet has been rebuilt for it; an exception above
        // leaves the old one in force.
        m_nendo = nendo;
        const QSignalBlocker block(ComboYosanNengetu);
        ComboYosanNengetu->clear();
        ComboYosanNengetu->addItems(*months);
        // addItems has made the first month current. It is deselected because the new sheet has no
        // amounts yet and the user must pick the month to load.
        ComboYosanNengetu->setCurrentIndex(-1);
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    focusGrid();
}

void TYosanSakuseiPage::ComboYosanNengetuPropertiesCloseUp()
{
    const int m = monthIndex();
    if (m < 0)
        return;
    try {
        // An open cell editor is closed first, because the fill reads the whole sheet and rewrites
        // every row under the grid.
        CursorGridView::commitEditors(m_shuukei.TableYosanJissekiMemory);
        YosanSheet::fillMonth(m_shuukei, m_nendo, m);
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    focusGrid();
}

bool TYosanSakuseiPage::prepare()
{
    // The commit comes before the month test, so it happens even when the result is false. The
    // total and save buttons rely on this and ignore the result.
    CursorGridView::commitEditors(m_shuukei.TableYosanJissekiMemory);
    return monthIndex() >= 0;
}

void TYosanSakuseiPage::fillBudgets(const std::function<bool()> &fill)
{
    try {
        // A fill that returns false or throws leaves the save button as it was, so budgets already
        // pending stay pending.
        if (!fill())
            return;
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    ButtonYosanKakutei->setEnabled(true);
}

void TYosanSakuseiPage::ButtonZengetuJissekiToYosanClick()
{
    if (prepare())
        fillBudgets([this] {
            // monthIndex() is read again inside the fill; prepare() has just made sure it is not
            // -1.
            YosanSheet::budgetsFromLastMonth(m_shuukei, m_nendo, monthIndex());
            return true;
        });
}

void TYosanSakuseiPage::ButtonZennenJissekiToYosanClick()
{
    // The result is passed on: without data for the previous year the sheet is unchanged, and
    // nothing becomes pending.
    if (prepare())
        fillBudgets([this] { return YosanSheet::budgetsFromLastYear(m_shuukei, m_nendo, monthIndex()); });
}

void TYosanSakuseiPage::ButtonYosanTateCalcClick()
{
    // The result is ignored because the totals need only the sheet itself, not a year or a month.
    prepare();
    fillBudgets([this] {
        YosanSheet::columnTotals(m_shuukei);
        return true;
    });
}

bool TYosanSakuseiPage::ButtonYosanKakuteiClick()
{
    // A missing month is not stopped here; save receives -1, shows the message and returns false.
    prepare();
    try {
        if (!YosanSheet::save(m_shuukei, m_nendo, monthIndex()))
            return false;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    // Reached only after a successful save, so a refusal or an exception keeps the budgets
    // pending.
    ButtonYosanKakutei->setEnabled(false);
    return true;
}

// With the button disabled the test ends at once with true, and neither the grid nor the database
// is touched.
bool TYosanSakuseiPage::savePending() { return !ButtonYosanKakutei->isEnabled() || ButtonYosanKakuteiClick(); }

void TYosanSakuseiPage::ButtonYosanhyouPressClick()
{
    // Printing needs only the sheet table; without a chosen month the month text passed on is
    // empty.
    if (!m_shuukei.TableYosanJissekiMemory)
        return;
    // A budget still in its cell prints as typed.
    CursorGridView::commitEditors(m_shuukei.TableYosanJissekiMemory);
    try {
        ReportPrint::yosanJissekiMemory(this, *m_shuukei.TableYosanJissekiMemory, ComboYosanNengetu->currentText());
    } catch (...) {
        reportException(std::current_exception());
    }
}
