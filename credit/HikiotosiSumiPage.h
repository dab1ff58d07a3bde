// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "引落し済みﾃﾞｰﾀ一覧" and "ローンの引落し済みデータ一覧": the ledger rows the withdrawal check booked on card
// (or loan) accounts in one fiscal year, read-only; deleting one removes only that row.
#include "credit/HikiotosiCheck.h"
#include <QWidget>
#include <optional>

class CreditCardChoiceWidget;
class CursorGrid;
class QComboBox;
class QRadioButton;
class TCaptionDBNavi;

class HikiotosiSumiPage : public QWidget {
    Q_OBJECT
public:
    HikiotosiSumiPage(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent = nullptr);
    HikiotosiKind kind() const { return m_kind; }

    // The input sheet's button: (cards) the card list read anew with its first card chosen; the list
    // read again for the current fiscal year.
    void enterPage();
    // After the settings page (its restart made the first account the card of the list): the card
    // shown is the list's card again; the years read anew, the year listed shown.
    void refreshLists();

    // ComboCreditSumiNendoPropertiesCloseUp / ComboLoanNendoPropertiesCloseUp
    void ComboNendoPropertiesCloseUp();
    // RadioKouzaCreditEditClick / RadioCreditEditNotClick
    void RadioKouzaCreditEditClick();
    void ComboBoxCreditEditPropertiesChange();

    QComboBox *ComboNendo; // ComboCreditSumiNendo or ComboLoanNendo
    QRadioButton *RadioKouzaCreditEdit = nullptr, *RadioCreditEditNot = nullptr;
    QComboBox *ComboBoxCreditEdit = nullptr;
    TCaptionDBNavi *Navi;
    CursorGrid *Grid;

private:
    void fillCards();
    void reopen();
    std::optional<int> chosenNendo() const;

    TDtmMobu &m_dm;
    HikiotosiKind m_kind;
    CreditCardChoiceWidget *m_card = nullptr; // cards only
};
