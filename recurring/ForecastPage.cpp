// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForecastPage.h"
#include "data/DtmMobu.h"
#include "import/CsvSaveDialog.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/Dialogs.h"
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {
// Displays the forecast for one account at a time as a chart and a list of moves, with the
// warnings of all accounts above. enterPage() recomputes the forecast into m_result and refills
// the controls, and showAccount() draws the chosen account from that stored result without
// computing again. Changing the horizon or a minimum saves the setting and goes back through
// enterPage(), whereas picking an account or a warning only redraws. Warning rows share their
// index with m_result.warnings, and chart points sit at noon of their day.
QDateTime at(const QDate &d) { return QDateTime(d, QTime(12, 0)); }
} // namespace

// Builds and connects the widgets but computes nothing, so the page stays empty until enterPage()
// is called.
ForecastPage::ForecastPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("ForecastPage"));
    ComboMonths = new QComboBox(this);
    ComboMonths->setObjectName(QStringLiteral("ComboMonths"));
    // The month count is stored as item data, and the choices match the values Forecast::months()
    // can return. enterPage() depends on that to find the item.
    for (int m : {3, 6, 12})
        ComboMonths->addItem(QStringLiteral("%1か月").arg(m), m);
    ComboKouza = new QComboBox(this);
    ComboKouza->setObjectName(QStringLiteral("ComboKouza"));
    EditMinimum = new QLineEdit(this);
    EditMinimum->setObjectName(QStringLiteral("EditMinimum"));
    EditMinimum->setAlignment(Qt::AlignRight);
    EditMinimum->setMaximumWidth(120);
    ButtonMinimum = new QPushButton(QStringLiteral("最低残高を設定"), this);
    ButtonMinimum->setObjectName(QStringLiteral("ButtonMinimum"));
    ButtonCsv = new QPushButton(QStringLiteral("CSVで保存…"), this);
    ButtonCsv->setObjectName(QStringLiteral("ButtonCsv"));
    ButtonPrint = new QPushButton(QStringLiteral("印刷(&P)…"), this);
    ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("期間："), this));
    bar->addWidget(ComboMonths);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("口座："), this));
    bar->addWidget(ComboKouza);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("最低残高："), this));
    bar->addWidget(EditMinimum);
    bar->addWidget(new QLabel(QStringLiteral("円"), this));
    bar->addWidget(ButtonMinimum);
    bar->addStretch(1);
    bar->addWidget(ButtonCsv);
    bar->addWidget(ButtonPrint);

    ListWarnings = new QListWidget(this);
    ListWarnings->setObjectName(QStringLiteral("ListWarnings"));
    ListWarnings->setMaximumHeight(110);

    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    ChartView = new QChartView(Chart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(240);

    TableMoves = new QTableWidget(0, 6, this);
    TableMoves->setObjectName(QStringLiteral("TableMoves"));
    TableMoves->setHorizontalHeaderLabels({QStringLiteral("日付"), QStringLiteral("内容"), QStringLiteral("種類"), QStringLiteral("入金"),
                                           QStringLiteral("出金"), QStringLiteral("残高")});
    TableMoves->verticalHeader()->hide();
    TableMoves->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableMoves->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableMoves->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(ChartView);
    split->addWidget(TableMoves);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(bar);
    lay->addWidget(new QLabel(QStringLiteral("警告"), this));
    lay->addWidget(ListWarnings);
    lay->addWidget(LabelSummary);
    lay->addWidget(split, 1);

    // activated fires for a choice by the user and not for setCurrentIndex(), so enterPage() can
    // set the combo box without starting this again. The save comes first because enterPage()
    // reads the horizon back from the settings.
    connect(ComboMonths, &QComboBox::activated, this, [this] {
        Dialogs::guarded([this] { Forecast::setMonths(m_dm.dataFolder(), ComboMonths->currentData().toInt()); });
        enterPage();
    });
    // This signal also fires when code changes the index, which is how picking a warning redraws
    // the page.
    connect(ComboKouza, &QComboBox::currentIndexChanged, this, [this] { showAccount(); });
    connect(ButtonMinimum, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { saveMinimum(); }); });
    connect(EditMinimum, &QLineEdit::returnPressed, this, [this] { Dialogs::guarded([this] { saveMinimum(); }); });
    connect(ButtonCsv, &QPushButton::clicked, this, [this] {
        Dialogs::guarded([this] { CsvSave::saveView(TableMoves, QStringLiteral("資金繰り_%1.csv").arg(ComboKouza->currentText()), this); });
    });
    connect(ButtonPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(ListWarnings, &QListWidget::currentRowChanged, this, [this](int row) {
        // Covers a cleared selection (-1) and the single "no shortage" line, which sits at row 0
        // while the warnings list is empty.
        if (row < 0 || row >= m_result.warnings.size())
            return;
        if (const int i = ComboKouza->findData(m_result.warnings.at(row).kouza); i >= 0)
            ComboKouza->setCurrentIndex(i);
    });
}

// Reads settings and ledgers afresh each time, so it is also the way to refresh after a saved
// change.
void ForecastPage::enterPage()
{
    Dialogs::guarded([this] {
        const int months = Forecast::months(m_dm.dataFolder());
        ComboMonths->setCurrentIndex(ComboMonths->findData(months));
        m_result = Forecast::compute(m_dm.DatabaseMobu, QDate::currentDate(), months, Forecast::minimums(m_dm.dataFolder()));
        // Has to be read before clear() empties the combo box, or the user's account would be lost
        // on each refresh.
        const QVariant chosen = ComboKouza->currentData();
        {
            // Clearing and refilling would otherwise call showAccount() for passing states of the
            // list. Because the signals are held back, showAccount() is called directly at the
            // end.
            const QSignalBlocker block(ComboKouza);
            ComboKouza->clear();
            for (const AccountForecast &a : m_result.accounts)
                ComboKouza->addItem(a.name, a.kouza);
            // The account chosen before; at first the one of the first warning.
            int i = ComboKouza->findData(chosen);
            if (i < 0 && !m_result.warnings.isEmpty())
                i = ComboKouza->findData(m_result.warnings.constFirst().kouza);
            // With no accounts the combo box stays without a current item, and showAccount() then
            // just empties the view.
            ComboKouza->setCurrentIndex(i >= 0 ? i : 0);
        }
        ListWarnings->clear();
        for (const ForecastWarning &w : m_result.warnings)
            ListWarnings->addItem(w.text);
        if (m_result.warnings.isEmpty())
            ListWarnings->addItem(QStringLiteral("%1 までに残高が不足する口座はありません。").arg(m_result.to.toString(QStringLiteral("yyyy/MM/dd"))));
        showAccount();
    });
}

// Prints the stored result without recomputing, so the paper agrees with the screen. It covers all
// forecast accounts, not just the chosen one.
void ForecastPage::print()
{
    Dialogs::guarded([this] { ReportPrint::forecast(this, Forecast::printRows(m_result), Forecast::printPeriod(m_result)); });
}

// A blank field leaves m at zero, which removes the minimum. The forecast is then recomputed,
// since both the warnings and the red rows depend on the minimum.
void ForecastPage::saveMinimum()
{
    const qint64 kouza = ComboKouza->currentData().toLongLong();
    // With no account chosen the data converts to 0 and there is nothing to save.
    if (!kouza)
        return;
    Money m;
    const QString text = EditMinimum->text().trimmed();
    // The sign is tested after parse() has filled m, so the order of the two conditions matters.
    if (!text.isEmpty() && (!Money::parse(text, &m) || m < Money())) {
        Dialogs::instance().warning(QStringLiteral("最低残高は 0 以上の金額を入力してください。"));
        return;
    }
    if (!m.isTypable()) {
        Dialogs::instance().warning(Money::typedLimitText());
        return;
    }
    Forecast::setMinimum(m_dm.dataFolder(), kouza, m);
    enterPage();
}

// Works from m_result alone and rebuilds chart, summary, minimum field and table from scratch. If
// the account is not in the result, they are left empty.
void ForecastPage::showAccount()
{
    const qint64 kouza = ComboKouza->currentData().toLongLong();
    // Points into m_result, so it must not be kept beyond this call: the next enterPage() replaces
    // the list.
    const AccountForecast *a = nullptr;
    for (const AccountForecast &x : m_result.accounts)
        if (x.kouza == kouza)
            a = &x;
    // removeAllSeries() deletes the series itself, but removeAxis() hands the axis back to the
    // caller, so the axes need their own delete. Without this, old axes would pile up with each
    // redraw.
    Chart->removeAllSeries();
    for (QAbstractAxis *ax : Chart->axes()) {
        Chart->removeAxis(ax);
        delete ax;
    }
    TableMoves->setRowCount(0);
    if (!a) {
        LabelSummary->clear();
        EditMinimum->clear();
        return;
    }
    EditMinimum->setText(a->minimum.isZero() ? QString() : a->minimum.format());
    LabelSummary->setText(Forecast::accountSummary(*a, m_result));

    // The balance as steps: flat until a day with moves, then the day's end balance.
    auto *series = new QLineSeries(Chart);
    series->setName(QStringLiteral("%1 の残高").arg(a->name));
    Money b = a->today;
    double lo = b.toDouble(), hi = b.toDouble();
    series->append(at(m_result.from).toMSecsSinceEpoch(), b.toDouble());
    // Two points per day make the step. A fall from 50,000 to 30,000 on the 10th gives 50,000 one
    // millisecond before noon and 30,000 at noon; with the second point alone the line would slope
    // down over the days before.
    for (const auto &[d, m] : a->balances) {
        series->append(at(d).toMSecsSinceEpoch() - 1, b.toDouble());
        series->append(at(d).toMSecsSinceEpoch(), m.toDouble());
        b = m;
        lo = std::min(lo, m.toDouble());
        hi = std::max(hi, m.toDouble());
    }
    // Carries the last balance flat to the end of the period. An account without moves gets a
    // level line this way.
    series->append(at(m_result.to).toMSecsSinceEpoch(), b.toDouble());
    Chart->addSeries(series);
    // A level dashed line at the minimum, or at 0 when none is set.
    auto *floor = new QLineSeries(Chart);
    floor->setName(a->minimum.isZero() ? QStringLiteral("0 円") : QStringLiteral("最低残高 %1 円").arg(a->minimum.format()));
    floor->append(at(m_result.from).toMSecsSinceEpoch(), a->minimum.toDouble());
    floor->append(at(m_result.to).toMSecsSinceEpoch(), a->minimum.toDouble());
    QPen pen(Qt::red);
    pen.setStyle(Qt::DashLine);
    floor->setPen(pen);
    Chart->addSeries(floor);
    // Widens the range to the minimum as well, so the dashed line stays in view when the balance
    // is far from it.
    lo = std::min(lo, a->minimum.toDouble());
    hi = std::max(hi, a->minimum.toDouble());
    auto *axisX = new QDateTimeAxis;
    axisX->setFormat(QStringLiteral("M/d"));
    axisX->setRange(at(m_result.from), at(m_result.to));
    auto *axisY = new QValueAxis;
    // Leaves 8% of the span free above and below, but at least 1,000, so a level balance still
    // gets a usable range. From 0 to 50,000 the margin is 4,000.
    const double pad = std::max(1000.0, (hi - lo) * 0.08);
    axisY->setRange(lo - pad, hi + pad);
    // Rounds the range that is already set, so it has to follow setRange().
    axisY->applyNiceNumbers();
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    // The axes must belong to the chart before a series can be attached to them, and the chart
    // then owns them.
    Chart->addAxis(axisX, Qt::AlignBottom);
    Chart->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractSeries *s : Chart->series()) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    Chart->setTitle(QStringLiteral("%1 の残高の見通し").arg(a->name));

    // What moves it, with the balance after each.
    TableMoves->setRowCount(int(a->moves.size()));
    // Starts again from today's balance, because `balances` holds day ends while the table shows
    // the balance after each single move.
    Money run = a->today;
    for (int r = 0; r < a->moves.size(); ++r) {
        const ForecastMove &m = a->moves.at(r);
        run += m.amount;
        auto set = [&](int c, const QString &t, bool right = false) {
            auto *it = new QTableWidgetItem(t);
            if (right)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // `run` already includes this row's move, so the colour reflects the balance after it.
            // A row can be red on a day without a warning, for instance a deposit that still
            // leaves the account below its minimum.
            if (run < a->minimum || run < Money())
                it->setForeground(Qt::red);
            TableMoves->setItem(r, c, it);
        };
        set(0, m.date.toString(QStringLiteral("yyyy/MM/dd")));
        set(1, Forecast::moveText(m));
        set(2, Forecast::sourceName(m.source));
        set(3, m.amount > Money() ? m.amount.format() : QString(), true);
        set(4, m.amount < Money() ? (Money() - m.amount).format() : QString(), true);
        set(5, run.format(), true);
    }
    TableMoves->resizeColumnToContents(0);
}
