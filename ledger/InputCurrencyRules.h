// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entry helpers without widgets: what the amount dialog TFormInputCurrency starts with and
// returns, and the fills that turn a choice from a pick list into a new ledger row.
#include "data/DtmMobu.h"
#include "engine/Money.h"
#include <QDate>
#include <QString>
#include <functional>

namespace InputTexts {
inline const QString DefaultCaption = QStringLiteral("金額の入力");
inline const QString DefaultQuery = QStringLiteral("支出額：");
inline const QString Sishutugaku = QStringLiteral("支出額");
inline const QString Shuunyuugaku = QStringLiteral("収入額");
inline const QString Hikidasigaku = QStringLiteral("引出額");
inline const QString Azukeiregaku = QStringLiteral("預入額");
inline const QString Ikkatu = QStringLiteral("一括払い");
inline const QString NikaiBarai = QStringLiteral("二回払い");
inline const QString BonusIkkatu = QStringLiteral("ボーナス一括払い");
inline const QString ZokuseiSishutu = QStringLiteral("支出－");
inline const QString ZokuseiShuunyuu = QStringLiteral("収入＋");
}

// The input page in front of the main window.
enum class InputPage { Genkin, Bank, Credit12, Other };

// The content of the amount dialog: set up before it is shown, edited by the user.
struct InputCurrencyValues {
    QString caption = InputTexts::DefaultCaption;
    QString labelQuery = InputTexts::DefaultQuery;
    bool showSiharaiHouhou = false;
    QDate hizuke;
    QString kouzamei;
    int himokuCode = 0;  // the category chosen in ComboBoxInputHimokumei (0: none)
    QString utiwake;
    QString tenmei;      // LabelInputTenmei
    Money kingaku;
    // The checked payment method: "一括払い" (checked at start), "二回払い" or "ボーナス一括払い".
    QString siharaiHouhou = InputTexts::Ikkatu;
};

// The account chooser of the page in front: its text and its key.
struct PageAccount {
    int kouzaCode = 0;
    QString kouzamei;
};

// Shows the dialog with the given content; returns true when it ended with OK, with the values as
// the user left them. The program shows TFormInputCurrency; tests answer directly.
using AmountDialogRunner = std::function<bool(InputCurrencyValues &)>;

namespace InputCurrency {
// What the dialog shows on creation: InputHizuke (today when never set), and the page's account,
// whose code becomes CurKouzaCode.
InputCurrencyValues create(TDtmMobu &dm, const PageAccount &account, const QDate &today = QDate::currentDate());
// BitBtnOKClick: the results go to the process-wide values.
void accept(TDtmMobu &dm, const InputCurrencyValues &v);
// ComboBoxInputHimokumeiPropertiesCloseUp: the category cursor follows the chooser so that the
// sub-item list is that category's.
void followCategory(TDtmMobu &dm, int himokuCode);
// The sub-items of a category in display order.
QStringList utiwakeOf(TDtmMobu &dm, int himokuCode);
// The amount as the dialog keeps it: rounded to four decimal places.
Money roundAmount(double yen);
}

// InputFromHimokuList: the current row of TableHimokuList is the chosen category. Returns true
// when a row was appended (posted or still being entered) or the credit save was started.
// saveCredit2Kaimade saves a credit purchase from the dialog's results (credit page only).
bool InputFromHimokuList(TDtmMobu &dm, InputPage page, const PageAccount &account, const AmountDialogRunner &run,
                         const std::function<void()> &saveCredit2Kaimade = {});
// InputFromOmiseHimokuList: the current row of TableOmiseListSelect is the chosen pair.
bool InputFromOmiseHimokuList(TDtmMobu &dm, InputPage page, const PageAccount &account, const AmountDialogRunner &run,
                              const std::function<void()> &saveCredit2Kaimade = {});

// Adds the lookup fields LookTenmei and LookHimokumei to TableOmiseListSelect (once).
void installOmiseSelectLookups(TDtmMobu &dm);
