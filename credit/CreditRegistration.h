// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registering card purchases and loans: the rows a purchase in one or two payments writes, and the
// rows a loan or an instalment purchase writes from its repayment plan. Each registration is one
// transaction: all its rows are there afterwards, or none of them.
#include "credit/Repayment.h"
#include "engine/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TDtmMobu;

namespace CreditTexts {
inline const QString NoCardSettings =
    QStringLiteral("締め日が設定されていません。\r\n[設定]→[口座リスト]で締め日を設定してください。");
inline const QString NoCardBank =
    QStringLiteral("引落し口座が設定されていません。\r\n[設定]→[口座リスト]で引落し口座を設定してください。");
inline const QString AskKakutei = QStringLiteral("支払一覧表のデータを確定して保存します。\r\nよろしいですか？");
inline const QString NoHimoku = QStringLiteral("費目を選択してください。");
inline const QString NoRiyoubi = QStringLiteral("利用日を選択してください。");
inline const QString NoKouza = QStringLiteral("口座名を選択してください。");
inline const QString NoHikiotosiKouza = QStringLiteral("引落し口座を選択してください。");
inline const QString NoPlan = QStringLiteral("支払一覧を作成してください。");
inline const QString AskDuplicate = QStringLiteral("すでに同じデータが入力されているようです。\r\n保存を続行しますか？");
inline const QString LoanSaved = QStringLiteral("ローンのデータを保存しました。");
inline const QString CreditSaved = QStringLiteral("クレジットのデータを保存しました。");
inline const QString LoanNotSaved = QStringLiteral("ローンのデータは保存されませんでした。");
inline const QString CreditNotSaved = QStringLiteral("クレジットのデータは保存されませんでした。");
inline const QString PurchaseNotSaved = QStringLiteral("クレジットの利用は登録されませんでした。");
}

// ---- purchases in one or two payments ----

struct CreditPurchase {
    int kouzaCode = 0;      // the card
    QDate riyoubi;          // purchase date P
    int himokuCode = 0;
    QString tenmei;         // shop, may be empty
    Money kingaku;          // K
    QString siharaiHouhou;  // "一括払い", "二回払い" or "ボーナス一括払い"
    QString mark;           // rows written on the page's behalf: CreditMaster.Bikou and the charge row's Kubun
};

enum class PurchaseOutcome {
    NotACard,     // code outside 4000-4999: nothing done, nothing shown
    Refused,      // the card's settings are missing: the warning was shown
    Failed,       // a write failed: the error was shown, nothing of it was written
    Saved,
};

struct PurchaseResult {
    PurchaseOutcome outcome = PurchaseOutcome::NotACard;
    qint64 autoCounter = 0;  // the new CreditMaster.AutoCounter
};

// SaveCredit2Kaimade without the page: works out the withdrawal dates from the card's settings and
// writes the CreditMaster row (with the charge row of a cash or e-money category first), its one or
// two CreditShousai rows and SiharaiYoteihyou rows. Messages go through dm.messages().
PurchaseResult saveCredit2Kaimade(TDtmMobu &dm, const CreditPurchase &p);

// ---- loans and purchases in three or more instalments ----

enum class LoanPage { Loan, Credit };

// What the loan page or the instalment purchase page holds when "確定保存" is pressed.
struct LoanTerms {
    LoanPage page = LoanPage::Loan;
    int kouzaCode = 0;            // loan account or card; 0 when none is chosen
    QString loanTitle;
    int himokuCode = 0;           // 0 when none is chosen
    QString bikou;
    HensaiHouhou houhou = HensaiHouhou::GanriKintou;
    Money kariirekin;             // "借入金" or "利用額", the bonus part included
    Money bonusHensai;            // loan page only
    int natuBonusgetu = 7;        // loan page only, 1..12
    int huyuBonusgetu = 12;
    int hensaiKikan = 1;          // period, or the number of instalments on the credit page
    QString hensaiTanni;          // "年" or "月"; the credit page writes "回"
    double nenriritu = 0;
    Money sousiharaigaku;         // "総支払額" as the field holds it
    Money tuujougetu;             // M
    Money bonusKasan;             // Mb, loan page only
    QString siharaibi;
    QDate hensaiKaisibi;
    int hikiotosiKouzaCode = 0;
    QString kyuujituTaiou;
    QDate riyoubi;                // null when the field is blank
    int n() const;                // number of instalments
};

// The plan inputs of "支払一覧作成" from the terms: the ordinary principal is the amount less the
// bonus part; bonus months only on the loan page.
RepaymentInput repaymentInputOf(const LoanTerms &t);
// What "計算開始" proposes for the terms.
KeisanKaisiResult keisanKaisiOf(const LoanTerms &t);

// "000000000000" with "1" at the two bonus months (one "1" when both are the same month).
QString bonusSiharaigetu(int natu, int huyu);

// The checks before anything is written, in their order; empty when the terms may be saved.
// A plan whose row count differs from the terms' N was made from other terms.
QString loanSaveError(const LoanTerms &t, const QList<LoanSiharaiRow> &plan);

// A CreditMaster row with the same account, date, category and amount (and, for loans, bonus part).
bool isDuplicateLoan(TDtmMobu &dm, const LoanTerms &t);

// Writes the CreditMaster row and one CreditShousai and one SiharaiYoteihyou row per plan row, in
// one transaction; returns the new AutoCounter. Throws the engine's error with nothing written.
qint64 writeLoan(TDtmMobu &dm, const LoanTerms &t, const QList<LoanSiharaiRow> &plan);

enum class LoanSaveOutcome { Cancelled, Refused, Failed, Saved };

struct LoanSaveHooks {
    std::function<void(bool on)> busy;  // the hourglass while the rows are written
    std::function<void()> saved;        // the rows are in: the page disables its button and resets
};

// "確定保存" as a whole: the question, the checks, the duplicate question, the rows and the emptied
// plan in one transaction, and the closing message, all through dm.messages().
LoanSaveOutcome saveLoanRegistration(TDtmMobu &dm, const LoanTerms &t, const LoanSaveHooks &hooks = {});
