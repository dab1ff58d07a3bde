// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The top page "年間集計表": fiscal-year box, navigators, recalculation, the banded summary grid and
// the button that opens the graph window.
#include <QStringList>
#include <QWidget>

class TDtmMobu;
class TDtmShuukei;
class CursorGrid;
class TCaptionDBNavi;
class QComboBox;
class QPushButton;

class TNenkanShuukeiPage : public QWidget {
    Q_OBJECT
public:
    TNenkanShuukeiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent = nullptr);
    ~TNenkanShuukeiPage() override;

    // Entering the page: the box shows nendo (no choice when it is not a fiscal year), then the
    // summary of that year is recomputed.
    void showNendo(int nendo);
    // Re-reads the fiscal years offered by the box, keeping the year chosen.
    void fillNendoList();
    // The month headers of the grid as the last run set them ("4月実績" ...).
    QStringList monthCaptions() const { return m_captions; }
    // Shading and text colour of the summary cells (also the rules the grid draws with). The budget
    // pages draw with the same styles: cxStyleInfo, cxStyleMoreSkyBlue, cxStyleGridBack.
    static QColor summaryRowColor();
    static QColor moreSkyBlueColor();
    static QColor gridBackColor();

    QComboBox *ComboShuukeihyouNendo;
    TCaptionDBNavi *CaptionDBNaviNenkanShuukei;   // first, prior, next, last
    TCaptionDBNavi *CaptionDBNaviNenkanShuukeiDel; // delete only
    QPushButton *ButtonSaiKeisan, *ButtonNenkanShuukeiPrint, *ButtonShuukeiGraph;
    CursorGrid *cxGridNenkanShuukeihyou;

public slots:
    void ComboShuukeihyouNendoPropertiesCloseUp();
    void NenkanShuukeiExec();
    void ButtonShuukeiGraphClick();
    void ButtonNenkanShuukeiPrintClick();

private:
    bool confirmDelete();

    TDtmMobu &m_mobu;
    TDtmShuukei &m_shuukei;
    QStringList m_captions;
};
