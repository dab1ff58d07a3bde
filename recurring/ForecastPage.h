// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "資金繰り": the forecast of every purse, e-money card and bank account for 3, 6 or 12 months, its
// warnings, the chart of the account chosen (Qt Charts) and the list of what moves it, with the
// account's minimum balance set here, "CSVで保存…" for the list and "印刷…" for the whole forecast.
#include "recurring/Forecast.h"
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TDtmMobu;

class ForecastPage : public QWidget {
    Q_OBJECT
public:
    explicit ForecastPage(TDtmMobu &dm, QWidget *parent = nullptr);

    QComboBox *ComboMonths, *ComboKouza;
    QLineEdit *EditMinimum;
    QPushButton *ButtonMinimum, *ButtonCsv, *ButtonPrint;
    QListWidget *ListWarnings;
    QLabel *LabelSummary;
    QChartView *ChartView;
    QChart *Chart;
    QTableWidget *TableMoves;

    // Computes the forecast from today and shows it.
    void enterPage();
    const ForecastResult &result() const { return m_result; }
    void showAccount();
    void saveMinimum();
    // "印刷…" (Alt+P): the preview of the warnings and every account's list, to print or save as PDF.
    void print();

private:
    TDtmMobu &m_dm;
    ForecastResult m_result;
};
