// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "ｸﾚｼﾞｯﾄ入力(1回、2回)": purchases paid at once, in two payments or with the next bonus. A choice
// from the pick lists opens the amount dialog with its payment methods and registers the purchase
// (SaveCredit2Kaimade); the list shows the chosen fiscal year's purchases of the chosen card (or of
// every card) and, below, the withdrawals of the selected one.
#include "credit/CreditListRules.h"
#include "credit/CreditRegistration.h"
#include "ledger/InputCurrencyRules.h"
#include <QWidget>
#include <optional>

class CreditCardChoiceWidget;
class CursorGrid;
class PickListWidget;
class QComboBox;
class QRadioButton;
class QToolButton;
class TCaptionDBNavi;

class CreditPurchasePage : public QWidget {
    Q_OBJECT
public:
    explicit CreditPurchasePage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The input sheet's "クレジット" button: the card list read anew with its first card chosen,
    // the shop pick list rebuilt, the fiscal year chosen.
    void enterPage();
    // The tab shown again: the list reopened.
    void tabEntered();
    // The pick lists: this page takes entries from them and accepts their drops.
    void setPickLists(PickListWidget *lists);
    PageAccount pageAccount() const;
    std::optional<int> chosenNendo() const;

    // Registers the purchase from the amount dialog's results, then shows it as the list's last row.
    PurchaseResult SaveCredit2Kaimade();

    void ComboCreditNendoPropertiesCloseUp();
    void ComboBoxCreditPropertiesChange();
    void RadioKouzaCreditClick();

    QComboBox *ComboCreditNendo;
    QRadioButton *RadioKouzaCredit, *RadioCreditNot;
    QComboBox *ComboBoxCredit;
    TCaptionDBNavi *Navi, *NaviShousai;
    CursorGrid *GridCredit, *GridShousai;
    // "明細を取り込む…" (the chosen card's statement) and "取り込みの一覧…": run what the main window set.
    QToolButton *BtnTorikomi, *BtnTorikomiItiran;
    std::function<void()> onImport, onImportList;

private:
    CreditCardChoiceWidget *m_choice;

    TDtmMobu &m_dm;
    CreditListRules &m_list;
    PickListWidget *m_lists = nullptr;
};
