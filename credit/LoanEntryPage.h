// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registration pages of loans ("ローン登録" on "ローン等") and of card purchases in three or more
// instalments ("ｸﾚｼﾞｯﾄ入力（3回～）" on "クレジット"): the terms, "計算開始", "支払一覧作成", the
// plan in LoanSiharaiItiran below, and "確定保存". The two pages differ in a few fields: only loans
// have a bonus part, bonus months and a period unit; the credit page counts instalments and takes
// the payment day and paying account from the chosen card.
#include "credit/CreditRegistration.h"
#include <QLineEdit>
#include <QWidget>

class CursorGrid;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TReturnEdit;
class TReturnRadioButton;

// An amount field: whole yen shown with separators, an empty or unreadable text counts as 0.
class TCalcEditAmount : public QLineEdit {
    Q_OBJECT
public:
    explicit TCalcEditAmount(QWidget *parent = nullptr);
    Money value() const;
    void setValue(Money m);
};

class LoanEntryPage : public QWidget {
    Q_OBJECT
public:
    LoanEntryPage(TDtmMobu &dm, LoanPage kind, QWidget *parent = nullptr);

    LoanPage kind() const { return m_kind; }

    // The input sheet's "ローン等" button (loan page) or "クレジット" button: the account, bank and
    // category lists read anew, the account boxes cleared (loan page), the plan emptied.
    void enterPage();
    // The terms as the controls hold them.
    LoanTerms terms() const;
    RepaymentInput repaymentInput() const;
    // Back to the empty form after a save (the loan account, and on the credit page the note and
    // the method, stay as they are).
    void resetForm();

    // Handlers.
    void BitBtnKeisanKaisiClick();
    void BitBtnSiharaiItiranClick();
    void BitBtnKakuteiHozonClick();
    void RadioGanriGankinClick();
    void LookupLoanKouzameiCreditPropertiesCloseUp();

    QComboBox *LookupLoanKouzamei;       // loan account, or card (LookupLoanKouzameiCredit)
    TReturnEdit *TextEditLoanTitle;
    QComboBox *LookupComboLoanHimoku;
    TReturnEdit *TextEditBikou;
    TReturnRadioButton *RadioGanriKintou, *RadioGankinKintou;
    TCalcEditAmount *CalcEditKariirekin;
    TCalcEditAmount *CalcEditBonusHensai = nullptr;       // loan page only
    QComboBox *ComboNatuBonusgetu = nullptr, *ComboHuyuBonusgetu = nullptr;
    QSpinBox *SpinEditHensaiKikan;
    QComboBox *ComboHensaiTanni = nullptr;
    TReturnEdit *CalcEditNenriritu;
    TCalcEditAmount *CalcEditSousiharaigaku;
    TCalcEditAmount *CalcEditTuujougetuSiharaigaku;
    QLabel *LabelTuujougetuSiharaigaku;
    TCalcEditAmount *CalcEditBonusKasangaku = nullptr;
    QLabel *LabelBonusgetuKasangaku = nullptr;
    QComboBox *ComboLoanSiharaibi;
    TReturnEdit *DateEditHensaiKaisibi;
    QLabel *LabelStartDateHint; // which days the withdrawal dates move off (startDateHint)
    QComboBox *LookupHikiotosiKouza;
    QComboBox *ComboLoanKyuujituTaiou;
    TReturnEdit *DateEditLoanHiduke;
    QPushButton *BitBtnKeisanKaisi, *BitBtnSiharaiItiran, *BitBtnKakuteiHozon;
    CursorGrid *Grid;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void termsChanged();
    static QDate dateOf(const TReturnEdit *e);
    static void focusIfPossible(QWidget *w);

    TDtmMobu &m_dm;
    LoanPage m_kind;
    int m_plan = -1; // the plan this page made, while it is the one in LoanSiharaiItiran
};
