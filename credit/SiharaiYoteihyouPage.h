// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "支払い予定表": every withdrawal of the registered purchases and loans, filtered by withdrawn state,
// fiscal year, month and account, edited in place (only the schedule row changes) and printed.
#include "credit/SiharaiYoteiRules.h"
#include <QWidget>

class CursorGrid;
class QCheckBox;
class QLabel;
class QComboBox;
class QPushButton;
class QRadioButton;
class TCaptionDBNavi;
class TDtmMobu;

class SiharaiYoteihyouPage : public QWidget {
    Q_OBJECT
public:
    explicit SiharaiYoteihyouPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The page opened: the year box shows the current fiscal year and the filter is applied; when
    // that year lists nothing but other years do, the year box is let go and the label says so.
    void enterPage();

    void NendoSiharaizumiChange();
    void CheckBoxSiharaiYoteiNendoClick();
    void CheckBoxSiharaiYoteiGetuClick();
    void ComboSiharaiGetuPropertiesCloseUp() { NendoSiharaizumiChange(); }
    void BitBtnSiharaiYoteihyouInsatuClick();

    QRadioButton *RadioMihikiotosi, *RadioHikiotosizumi, *RadioButtonSiharaiAll;
    QCheckBox *CheckBoxSiharaiYoteiNendo, *CheckBoxSiharaiYoteiGetu, *CheckBoxKouzamei;
    QComboBox *ComboSiharaiNendo, *ComboSiharaiGetu, *ComboBoxSiharaiKouzamei;
    QPushButton *BitBtnSiharaiYoteihyouInsatu;
    QLabel *LabelSiharaiShown; // which years the list shows
    TCaptionDBNavi *NaviMove, *NaviEdit;
    CursorGrid *GridSiharaiYoteihyou;

private:
    void readControls();  // the controls into the rules' filter
    void showFilter();    // the rules' filter into the controls
    void enableByNendo();

    TDtmMobu &m_dm;
    SiharaiYoteiRules &m_rules;
};
