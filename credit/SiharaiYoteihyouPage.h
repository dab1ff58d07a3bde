#pragma once
// "支払い予定表": every withdrawal of the registered purchases and loans, filtered by withdrawn state,
// fiscal year, month and account, edited in place (only the schedule row changes) and printed.
#include "credit/SiharaiYoteiRules.h"
#include <QWidget>

class CursorGrid;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TCaptionDBNavi;
class TDtmMobu;

class SiharaiYoteihyouPage : public QWidget {
    Q_OBJECT
public:
    explicit SiharaiYoteihyouPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The page opened: the year box shows the current fiscal year and the filter is applied.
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
    TCaptionDBNavi *NaviMove, *NaviEdit;
    CursorGrid *GridSiharaiYoteihyou;

private:
    void readControls();  // the controls into the rules' filter
    void showFilter();    // the rules' filter into the controls
    void enableByNendo();

    TDtmMobu &m_dm;
    SiharaiYoteiRules &m_rules;
};
