// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShuukeiGraphForm.h"
#include "widgets/ScreenFit.h"
#include "DtmShuukei.h"
#include "ShuukeiGraph.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Shows a two-page window: a grid for ticking rows of the graph work table, and a line chart of
// the ticked rows. Both pages depend on the cursor TableShuukeiGraphMemory, so a change of page
// also changes which rows that cursor shows. Turning to the chart commits the open editor, reads
// the ticked lines and rebuilds all series and axes. The work table and its captions must be
// filled before the window is constructed. Each Pen gives one line its colour and dash style.
struct Pen {
    QRgb rgb;
    Qt::PenStyle style;
};
// Indexed by the position of the line in the chart, not by category. Entries 1 and 6 are both red,
// so the solid and dotted styles are what tells them apart.
const Pen kPens[ShuukeiGraph::MaxLines] = {
    {0x0000FF, Qt::SolidLine}, {0xFF0000, Qt::SolidLine}, {0x008000, Qt::DashLine}, {0x000080, Qt::SolidLine},
    {0x008080, Qt::SolidLine}, {0x00FF00, Qt::SolidLine}, {0xFF0000, Qt::DotLine},  {0xFF00FF, Qt::SolidLine},
    {0x00FFFF, Qt::SolidLine}, {0x000000, Qt::SolidLine},
};
} // namespace

// The index is not checked and must be 0 to 9. fromRgb() ignores the alpha byte, which is zero in
// kPens, and gives an opaque colour.
QColor TFormShuukeiGraph::lineColor(int i) { return QColor::fromRgb(kPens[i].rgb); }
Qt::PenStyle TFormShuukeiGraph::lineStyle(int i) { return kPens[i].style; }

TFormShuukeiGraph::TFormShuukeiGraph(TDtmShuukei &shuukei, QWidget *mainWindow)
    : QDialog(mainWindow), m_shuukei(shuukei), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("FormShuukeiGraph"));
    setWindowTitle(QStringLiteral("年間集計表グラフ"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(1024, 700);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    PageControlGraph = new QTabWidget(this);
    PageControlGraph->setObjectName(QStringLiteral("PageControlGraph"));
    TabSHimokuSentaku = new QWidget;
    TabSHimokuSentaku->setObjectName(QStringLiteral("TabSHimokuSentaku"));
    TabSGraphHhouji = new QWidget;
    TabSGraphHhouji->setObjectName(QStringLiteral("TabSGraphHhouji"));
    for (QWidget *tab : {TabSHimokuSentaku, TabSGraphHhouji}) {
        tab->setAutoFillBackground(true);
        tab->setPalette(pal);
    }
    PageControlGraph->addTab(TabSHimokuSentaku, QStringLiteral("表示する費目の選択"));
    PageControlGraph->addTab(TabSGraphHhouji, QStringLiteral("グラフを表示"));

    cxGridShuukeiGraph = new CursorGrid(TabSHimokuSentaku);
    cxGridShuukeiGraph->setObjectName(QStringLiteral("cxGridShuukeiGraph"));
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("IsGraph"), QStringLiteral("表示？")).check().widthPx(56)
         << GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目名")).readOnlyColumn().widthPx(140);
    // Read once, at construction. A short or empty list is no error: value() then supplies a
    // numbered text for the month.
    const QStringList captions = shuukei.ShuukeiGraphCaptions;
    for (int m = 1; m <= 12; ++m)
        cols << GridColumn(NenkanShuukei::jissekiField(m), captions.value(m - 1, QStringLiteral("期間%1実績").arg(m))).money().readOnlyColumn();
    cxGridShuukeiGraph->setColumns(cols);
    cxGridShuukeiGraph->setAllowAppend(false);
    cxGridShuukeiGraph->setHeaderBackground(QColor(0xFF, 0xFF, 0xB3));
    // Columns fitted to the width: the tick and the name keep their size, the months share the rest.
    QHeaderView *h = cxGridShuukeiGraph->view()->horizontalHeader();
    // This call sets every section, so it has to precede the two Fixed calls; in the other order
    // it would undo them.
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    h->setSectionResizeMode(1, QHeaderView::Fixed);
    cxGridShuukeiGraph->bind(shuukei.TableShuukeiGraphMemory);
    auto *first = new QVBoxLayout(TabSHimokuSentaku);
    first->addWidget(new QLabel(QStringLiteral("グラフに表示できる費目は10個までです。"), TabSHimokuSentaku));
    first->addWidget(cxGridShuukeiGraph, 1);

    Chart1 = new QChart;
    Chart1->setTitle(QStringLiteral("年間集計表グラフ"));
    // Amounts on the axis read as elsewhere: "#,0".
    Chart1->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // Qt Charts ignores the chart's locale for axis numbers unless this is switched on.
    Chart1->setLocalizeNumbers(true);
    Chart1View = new QChartView(Chart1, TabSGraphHhouji);
    Chart1View->setObjectName(QStringLiteral("Chart1"));
    Chart1View->setRenderHint(QPainter::Antialiasing);
    auto *second = new QVBoxLayout(TabSGraphHhouji);
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(Chart1View);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlGraph);
    // Connected after the pages are added, because the first addTab() already emits currentChanged
    // and would run the slot on a half-built window.
    connect(PageControlGraph, &QTabWidget::currentChanged, this, &TFormShuukeiGraph::PageControlGraphChange);
    FormCreate();
}

TFormShuukeiGraph::~TFormShuukeiGraph()
{
    // The work table keeps its rows and ticks; only the pending tick is written.
    CursorGridView::commitEditors(m_shuukei.TableShuukeiGraphMemory);
    // An exception must not leave a destructor, so a failed post is dropped and the window still
    // closes.
    try {
        m_shuukei.TableShuukeiGraphMemory->checkBrowseMode();
    } catch (...) {
    }
}

void TFormShuukeiGraph::FormCreate()
{
    if (m_mainWindow) {
        // Over the main window, frame on frame, and never beyond the screen's work area.
        setFrameGeometry(this, m_mainWindow->window()->frameGeometry());
        keepOnScreen(this);
    }
    // When called from the constructor the index is already 0, so no signal follows and showAll()
    // does not run; fill() has left the filter off, and the grid lists every row.
    PageControlGraph->setCurrentIndex(0);
}

void TFormShuukeiGraph::PageControlGraphChange(int index)
{
    try {
        if (index == 0) {
            ShuukeiGraph::showAll(m_shuukei);
        } else {
            // The grid's open editor is committed before tickedLines() posts the record, so that a
            // tick made just before changing the page counts.
            CursorGridView::commitEditors(m_shuukei.TableShuukeiGraphMemory);
            drawGraph();
        }
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TFormShuukeiGraph::drawGraph()
{
    // Read before the chart is cleared, so an error here leaves the previous drawing in place.
    const QVector<ShuukeiGraph::Line> lines = ShuukeiGraph::tickedLines(m_shuukei);
    Chart1->removeAllSeries();
    // removeAllSeries() deletes the series itself, but removeAxis() hands the axis back to the
    // caller, hence the delete.
    for (QAbstractAxis *a : Chart1->axes())
        Chart1->removeAxis(a), delete a;
    // With nothing ticked the chart stays without series and axes.
    if (lines.isEmpty())
        return;

    const QStringList captions = m_shuukei.ShuukeiGraphCaptions;
    auto *axisX = new QCategoryAxis;
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int m = 0; m < 12; ++m)
        axisX->append(captions.value(m, QString::number(m + 1)), m + 1);
    // Points lie at 1 to 12; half a step on either side keeps the first and last month off the
    // frame.
    axisX->setRange(0.5, 12.5);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    Chart1->addAxis(axisX, Qt::AlignBottom);
    Chart1->addAxis(axisY, Qt::AlignLeft);

    // Starting both at 0 keeps the zero line in view: amounts from 3000 to 8000 give 0 to 8000,
    // amounts from -500 to -200 give -500 to 0.
    double lo = 0, hi = 0;
    for (int i = 0; i < lines.size(); ++i) {
        auto *s = new QLineSeries(Chart1);
        s->setName(lines[i].title);
        QPen pen(lineColor(i));
        pen.setStyle(lineStyle(i));
        pen.setWidth(3);
        s->setPen(pen);
        for (int m = 0; m < 12; ++m) {
            const double y = double(lines[i].months[m].toYen());
            s->append(m + 1, y);
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        // The series must belong to the chart before an axis can be attached to it.
        Chart1->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    // If every amount is 0, lo and hi are both 0 and the range becomes 0 to 1, so that it never
    // has zero height.
    axisY->setRange(lo, hi > lo ? hi : lo + 1);
    // Comes last because it adjusts the range just set to round tick values.
    axisY->applyNiceNumbers();
}
