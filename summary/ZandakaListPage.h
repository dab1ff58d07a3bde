// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "残高リスト／次年度繰越": the balance list of one fiscal year (or of all),
// "期末残高を計算する" and "次年度繰越".
#include "summary/ZandakaRules.h"
#include <QWidget>

class CursorGrid;
class QCheckBox;
class QComboBox;
class QPushButton;
class TCaptionDBNavi;

class ZandakaListPage : public QWidget {
    Q_OBJECT
public:
    explicit ZandakaListPage(TDtmMobu &dm, QWidget *parent = nullptr);

    ZandakaRules &rules() const { return m_rules; }

    // Opening the settings page: the fiscal-year box takes the given (calendar) year and it is applied.
    void chooseNendo(int nendo);
    // The tab shown: with the check box ticked and no year chosen, the first year is chosen.
    void ensureNendoChosen();
    // The fiscal-year box's key value.
    std::optional<int> chosenNendo() const;

    TCaptionDBNavi *NaviMove, *NaviEdit;
    QCheckBox *CheckBoxZandakaNendo;
    QComboBox *ComboZandakaNendo;
    QPushButton *ButtonCalcZandaka;
    CursorGrid *cxGridZandakaList;
    QPushButton *ButtonKimmatuToJinendo;
    QPushButton *ButtonZandakaInsatu;

    void CheckBoxZandakaNendoChange();
    void ComboZandakaNendoPropertiesChange();
    void ButtonCalcZandakaClick();
    void ButtonKimmatuToJinendoClick();
    void ButtonZandakaInsatuClick();

private:
    void fillNendoList();
    void applyYear();

    TDtmMobu &m_dm;
    ZandakaRules &m_rules;
};
