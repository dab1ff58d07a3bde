// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window "年間集計表グラフ": the rows to draw are ticked on the first page, drawn as lines on the second.
#include <QDialog>

class TDtmShuukei;
class CursorGrid;
class QTabWidget;
class QChart;
class QChartView;

class TFormShuukeiGraph : public QDialog {
    Q_OBJECT
public:
    explicit TFormShuukeiGraph(TDtmShuukei &shuukei, QWidget *mainWindow = nullptr);
    ~TFormShuukeiGraph() override;

    // Colour and pen of line i (0-9).
    static QColor lineColor(int i);
    static Qt::PenStyle lineStyle(int i);

    QTabWidget *PageControlGraph;
    QWidget *TabSHimokuSentaku, *TabSGraphHhouji;
    CursorGrid *cxGridShuukeiGraph;
    QChartView *Chart1View;
    QChart *Chart1;

public slots:
    void FormCreate();
    void PageControlGraphChange(int index);

private:
    void drawGraph();
    TDtmShuukei &m_shuukei;
    QWidget *m_mainWindow;
};
