// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check lists "引落しﾁｪｯｸ" (cards) and "引落しチェック" (loans): the withdrawals of the schedule by
// state, and on the card list by card. Ticking a row asks TFormHikiotosiCheck whether to book it.
#include "credit/HikiotosiCheck.h"
#include <QWidget>

class CreditCardChoiceWidget;
class CursorGrid;
class QComboBox;
class QRadioButton;
class TCaptionDBNavi;

class HikiotosiCheckPage : public QWidget {
    Q_OBJECT
public:
    HikiotosiCheckPage(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent = nullptr);
    HikiotosiKind kind() const { return m_kind; }

    // The input sheet's button: (cards) the card list read anew with its first card chosen; the list
    // read again on its first row not yet withdrawn.
    void enterPage();
    // The tab shown: the list read again on its first row not yet withdrawn.
    void tabEntered();

    // The tick changed on the card list (kind 1) or the loan list (kind 2).
    void cxGridDBTableView7IsHikiotosizumiPropertiesChange();
    void cxGridDBTableView8IsHikiotosizumiPropertiesChange() { cxGridDBTableView7IsHikiotosizumiPropertiesChange(); }
    void RadioCheckSumika();
    void RadioKouzaCreditCheckClick();
    void ComboBoxCreditCheckPropertiesChange();

    // State radios: RadioCheckMihikiotosi / RadioCheckLoanMihikiotosi, RadioCheckHikiotosisumi /
    // RadioCheckLoanSumi, RadioCheckAll / RadioCheckLoanAll.
    QRadioButton *RadioMihikiotosi, *RadioSumi, *RadioAll;
    // Cards only (nullptr on the loan list).
    QRadioButton *RadioKouzaCreditCheck = nullptr, *RadioCreditNotCheck = nullptr;
    QComboBox *ComboBoxCreditCheck = nullptr;
    TCaptionDBNavi *Navi;
    CursorGrid *Grid;

private:
    void fillCards();

    TDtmMobu &m_dm;
    HikiotosiKind m_kind;
    HikiotosiCheckRules &m_rules;
    CreditCardChoiceWidget *m_card = nullptr; // cards only
    bool m_asking = false;
};
