// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edit views of registered purchases and loans: "ﾃﾞｰﾀ確認・修正" of the credit page (every
// purchase of the chosen fiscal year and card) and "データ確認・修正" of the loan page (every loan).
// Each shows the registrations above and the instalments of the selected one below; cells are
// changed in place and CreditEditRules carries the changes to the payment schedule.
#include "credit/CreditEditRules.h"
#include "credit/CreditListRules.h"
#include <QWidget>
#include <functional>
#include <optional>

class CreditCardChoiceWidget;
class CursorGrid;
class QComboBox;
class QPushButton;
class QRadioButton;
class TCaptionDBNavi;
class TDtmMobu;

class CreditEditPage : public QWidget {
    Q_OBJECT
public:
    explicit CreditEditPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The input sheet's "クレジット" button: the card list read anew with its first card chosen.
    void enterPage();
    // The tab shown: the card list read anew (the chosen card kept) and the view reopened.
    void tabEntered();
    // The card chosen on the purchase page; both pages show one card.
    void showCard(int kouzaCode);
    std::function<void(int kouzaCode)> cardChosen;
    std::optional<int> chosenNendo() const;

    void ComboCreditKakuninNendoPropertiesCloseUp();
    void ComboBoxCreditDataKakuninPropertiesChange();
    void RadioCreditDataKakuninClick();
    void RadioCreditNotDataKakuninClick();
    void cxButtonCreditPrintClick();

    QComboBox *ComboCreditKakuninNendo;
    QRadioButton *RadioCreditDataKakunin, *RadioCreditNotDataKakunin;
    QComboBox *ComboBoxCreditDataKakunin;
    QPushButton *cxButtonCreditPrint;
    TCaptionDBNavi *Navi, *NaviShousai;
    CursorGrid *GridCredit, *GridShousai;

private:
    void radioClicked();

    CreditCardChoiceWidget *m_choice;

    TDtmMobu &m_dm;
    CreditListRules &m_list;
};

class LoanEditPage : public QWidget {
    Q_OBJECT
public:
    explicit LoanEditPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The tab shown: the loans read anew.
    void tabEntered();

    void ButtonDelAllNonHikiotosiDataClick();
    void cxButtonLoanPrintClick();

    QPushButton *cxButtonLoanPrint, *ButtonDelAllNonHikiotosiData;
    TCaptionDBNavi *Navi, *NaviShousai;
    CursorGrid *GridLoan, *GridShousai;

private:
    TDtmMobu &m_dm;
    CreditEditRules &m_rules;
};
