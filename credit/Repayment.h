// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Repayment arithmetic of loans and of card purchases in three or more
// instalments: payment-day names, weekend shifts, instalment amounts and the
// repayment plan written to LoanSiharaiItiran. Pure functions, no widgets.
#include "data/DayNames.h"
#include "engine/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Fixed texts of the payment-day and holiday-rule vocabularies.
inline const QString kGetumatu = QStringLiteral("月末");
inline const QString kZenEigyoubi = QStringLiteral("前営業日");
inline const QString kTouzitu = QStringLiteral("当日");
inline const QString kJiEigyoubi = QStringLiteral("次営業日");
inline const QString kTanniNen = QStringLiteral("年");


// True for the 28 names of DayNameList and "月末".
bool isDayName(const QString &text);

// Day of month named by a payment-day name in year y, month m: 1..28 from
// DayNameList, the last day for "月末"; 0 for any other text.
int dayOfDayName(const QString &dayName, int y, int m);

// Shift of a withdrawal date off the days banks are closed: Saturday and
// Sunday, and public and bank holidays when holidaysAreDaysOff() is on. An
// unknown rule leaves the date as it is.
QDate kyuujituShift(const QDate &date, const QString &taiouHouhou);

// Withdrawal date in the year and month of `hikiotosibi` (its day is ignored)
// for the payment-day name, shifted by the holiday rule. A name outside the
// 29 payment-day names gives a null QDate.
QDate LoanKyuujituTaiou(const QString &siharaibiText, const QString &taiouHouhou,
                        const QDate &hikiotosibi);

enum class HensaiHouhou {
    GanriKintou,   // "元利均等返済": equal total instalments
    GankinKintou,  // "元金均等返済": equal principal instalments
};

// Number of instalments: the period times 12 for the unit "年", else the period.
int hensaiKaisuu(int hensaiKikan, const QString &hensaiTanni);
// Number of bonus payments, two a year.
int bonusKaisuu(int n);

// What "計算開始" proposes: the monthly amount M and the bonus amount Mb.
struct KeisanKaisiResult {
    Money M;
    Money Mb;
};
// b: ordinary principal, bb: bonus principal (0 on the credit page), n: number
// of instalments, nenriritu: annual rate in percent.
KeisanKaisiResult keisanKaisi(HensaiHouhou houhou, Money b, Money bb, int n, double nenriritu);

// Plan inputs, as read from the registration page.
struct RepaymentInput {
    Money B;            // ordinary principal
    Money Bb;           // bonus principal (0 on the credit page)
    Money M;            // monthly amount
    Money Mb;           // bonus amount
    int N = 0;          // number of instalments
    double R = 0;       // annual rate in percent
    QDate S;            // start date; null when the field is blank
    QString siharaibi;  // payment-day name; empty when none is chosen
    QString kyuujituTaiou;
    int hikiotosiKouzaCode = 0;  // paying account; 0 when none is chosen
    int natuBonusgetu = 0;       // summer bonus month 1..12, 0 for none
    int huyuBonusgetu = 0;       // winter bonus month 1..12, 0 for none
};

// One row of LoanSiharaiItiran. The bonus fields are empty outside bonus steps.
struct LoanSiharaiRow {
    int SiharaiKaisuu = 0;
    QDate Hikiotosibi;
    Money KariireZandaka;
    Money GankinJuutoubun;
    Money RisokuSiharaibun;
    Money TuujougetuSiharaigaku;
    std::optional<Money> BonusSiharaibun;
    std::optional<Money> BonusRisokuSiharaibun;
    std::optional<Money> BonusdukiKasan;
    Money SiharaiShoukei;
    Money KariireZandakaSaikei;
};

struct RepaymentPlan {
    QList<LoanSiharaiRow> rows;  // instalments 1..N
    Money total;                 // sum of SiharaiShoukei ("総支払額")
};

// The input checks of "支払一覧作成", in their order, then the amounts against Money::MaxTypedYen
// (the editors' message); empty when all pass.
QString repaymentInputError(const RepaymentInput &in);

struct RepaymentPlanResult {
    QString error;  // message to show; the plan is empty then
    RepaymentPlan plan;
    bool ok() const { return error.isEmpty(); }
};

// "支払一覧作成": checks the inputs, then computes the N plan rows. The principal parts add up to
// exactly B and Bb: the last instalment takes what is left of B, the last bonus step in the period
// (or, without one, the last instalment) what is left of Bb.
RepaymentPlanResult makeRepaymentPlan(HensaiHouhou houhou, const RepaymentInput &in);

// Monthly interest, rounded down to a whole yen.
Money ganriRisoku(double nenriritu, Money zandaka);    // equal total (365-day year)
Money gankinRisoku(double nenriritu, Money zandaka);   // equal principal (365.25-day year)
// Interest of `months` months on the bonus balance, rounded down.
Money bonusRisoku(double nenriritu, Money zandaka, int months);
