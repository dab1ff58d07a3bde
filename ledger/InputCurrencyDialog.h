// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The amount dialog TFormInputCurrency: date, category, sub-item and amount (and, for credit
// purchases, the payment method) of an entry started from a pick list.
#include "widgets/DateEdit.h"
#include "ledger/InputCurrencyRules.h"
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormInputCurrency : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputCurrency(TDtmMobu &dm, QWidget *parent = nullptr);

    // What the caller set up (caption, question, date, account, category, shop, group shown).
    void setValues(const InputCurrencyValues &v);
    // What the user left in the controls.
    InputCurrencyValues values() const;
    // Shows the dialog through the dialog facade; true when it ended with OK, v then updated.
    static bool run(TDtmMobu &dm, QWidget *parent, InputCurrencyValues &v);

    QLabel *LabelQuery;
    TDateEdit *DateEditInput;
    QLabel *LabelInputKouzamei;
    QComboBox *ComboBoxInputHimokumei;
    QComboBox *ComboBoxInputUtiwake;
    QLabel *LabelInputTenmei;
    QLineEdit *CalcEditInput;
    QGroupBox *GroupBoxSiharaihouhou;
    QRadioButton *RadioCreditIkkatubarai, *RadioCredit2kaibarai, *RadioCredibBonusbarai;
    QPushButton *BitBtnOK, *BitBtnCancel;

    Money amount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ComboBoxInputHimokumeiPropertiesCloseUp();
    void BitBtnOKClick();
    void BitBtnCancelClick();
    void formatAmount();
    QRadioButton *checkedMethod() const; // the payment method checked

    TDtmMobu &m_dm;
    QString m_caption;
};
