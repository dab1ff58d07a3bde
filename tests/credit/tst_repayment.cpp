// SPDX-License-Identifier: GPL-3.0-or-later
// Repayment plans, payment-day names and card withdrawal dates, checked to the yen.
#include "TestSupport.h"
#include "credit/CreditDates.h"
#include "credit/LoanSiharaiItiran.h"
#include "credit/Repayment.h"
#include "data/Tables.h"
#include "engine/Database.h"

#include <QtTest>

using Yen = QList<qint64>;

namespace {

// A null QDate, equal to other null dates. It stands for a missing start date as input, and for a
// refused day name or an absent second payment as a result.
const QDate kNoDate;

// The tests compare raw() values where a fraction of a yen must show up too.
Money yen(qint64 y) { return Money::yen(y); }

// Data rows carry the method as an int: 0 is the equal-total method, and other values select equal
// principal.
HensaiHouhou houhouOf(int method)
{
    return method == 0 ? HensaiHouhou::GanriKintou : HensaiHouhou::GankinKintou;
}

// Supplies the start, payment day, rule and account that a plan is refused without or dated by.
// Amounts, rate, number of instalments and bonus months keep their defaults until a test sets
// them. With kTouzitu the dates stay on the 10th even at a weekend.
RepaymentInput baseInput()
{
    RepaymentInput in;
    in.S = QDate(2024, 1, 10);
    in.siharaibi = QStringLiteral("10日");
    in.kyuujituTaiou = kTouzitu;
    in.hikiotosiKouzaCode = 3001;
    return in;
}

// For tests that expect a plan. Tests of the refusal itself call makeRepaymentPlan() directly and
// look at its error.
RepaymentPlan planOf(HensaiHouhou houhou, const RepaymentInput &in)
{
    const RepaymentPlanResult r = makeRepaymentPlan(houhou, in);
    // QCOMPARE and QVERIFY return without a value and so cannot be used in a function that returns
    // a plan. qFatal() ends the whole test program instead.
    if (!r.ok())
        qFatal("plan refused: %s", qPrintable(r.error));
    return r.plan;
}

// Properties every plan has, whatever its terms.
void checkPlanShape(const RepaymentPlan &plan, int n)
{
    QCOMPARE(plan.rows.size(), n);
    Money total;
    for (int k = 0; k < plan.rows.size(); ++k) {
        const LoanSiharaiRow &row = plan.rows.at(k);
        QCOMPARE(row.SiharaiKaisuu, k + 1);
        // The bonus fields are optional and empty in rows without a bonus step. Counting them as 0
        // lets one sum hold for both kinds of row.
        const Money bonus = row.BonusdukiKasan.value_or(Money());
        // The subtotal is the bonus addition plus ordinary principal plus ordinary interest. In
        // the first row of the long equal-total plan that is 0 + 52,119 + 35,956 = 88,075.
        QCOMPARE(row.SiharaiShoukei.raw(),
                 (bonus + row.GankinJuutoubun + row.RisokuSiharaibun).raw());
        // Amounts are stored scaled, so a remainder here means a fraction of a yen got into the
        // plan. Negative whole amounts, as in a settling last row, pass as well.
        for (Money m : {row.KariireZandaka, row.GankinJuutoubun, row.RisokuSiharaibun,
                        row.TuujougetuSiharaigaku, bonus, row.SiharaiShoukei,
                        row.KariireZandakaSaikei,
                        row.BonusRisokuSiharaibun.value_or(Money())})
            QCOMPARE(m.raw() % Money::Scale, 0);
        total += row.SiharaiShoukei;
    }
    // The plan's total has to match the sum of the row subtotals, interest and bonus payments
    // included.
    QCOMPARE(plan.total.raw(), total.raw());
    // last() must not be called on an empty list, hence the check of n. Whatever rounding happened
    // on the way, the final row has to bring the debt to exactly 0.
    if (n > 0)
        QCOMPARE(plan.rows.last().KariireZandakaSaikei.raw(), 0);
}

} // namespace

// The expected figures are worked out by hand in the data slots, and the test slots add checks
// that hold for any terms: rows that add up, debts that carry over and principal parts that sum to
// the loan. Some slots share their name with the function they test, so those calls need a leading
// ::.
class TestRepayment : public QObject {
    Q_OBJECT

private slots:
    void dayNameList();
    void loanKyuujituTaiou_data();
    void loanKyuujituTaiou();
    void keisanKaisi_data();
    void keisanKaisi();
    void interestRounding_data();
    void interestRounding();
    void planInputChecks_data();
    void planInputChecks();
    void planOrdinaryRows_data();
    void planOrdinaryRows();
    void planDates();
    void planBonusSteps_data();
    void planBonusSteps();
    void longPlan_data();
    void longPlan();
    void principalPartsRepayTheLoan_data();
    void principalPartsRepayTheLoan();
    void creditWithdrawals_data();
    void creditWithdrawals();
    void creditWithdrawalsRefuseUnknownSettings_data();
    void creditWithdrawalsRefuseUnknownSettings();
    void loanSiharaiItiranWriting();
};

void TestRepayment::dayNameList()
{
    const QStringList &names = DayNameList();
    // Index i holds the name of day i + 1. Days 1 to 9 are written with a full-width digit, days
    // 10 to 28 with half-width digits. The list stops at 28, the last day that exists in every
    // month.
    QCOMPARE(names.size(), 28);
    QCOMPARE(names.at(0), QStringLiteral("１日"));
    QCOMPARE(names.at(8), QStringLiteral("９日"));
    QCOMPARE(names.at(9), QStringLiteral("10日"));
    QCOMPARE(names.at(27), QStringLiteral("28日"));
    // The month-end name is accepted as a payment day elsewhere but is no part of this list, so a
    // caller that offers both has to add it.
    QVERIFY(!names.contains(kGetumatu));
}

// The month column supplies the year and month, and its day plays no part. An unknown day name
// gives a null date, while an unknown rule leaves the date where it is.
void TestRepayment::loanKyuujituTaiou_data()
{
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("月末 in February of a leap year")
        << "月末" << "当日" << QDate(2024, 2, 10) << QDate(2024, 2, 29);
    QTest::newRow("月末 in February of a common year")
        << "月末" << "当日" << QDate(2023, 2, 10) << QDate(2023, 2, 28);
    // 28日 means the 28th itself. It does not slide to the 29th in a leap year as 月末 does.
    QTest::newRow("28日 in a leap February")
        << "28日" << "当日" << QDate(2024, 2, 10) << QDate(2024, 2, 28);
    QTest::newRow("full-width ９日; the given day is ignored")
        << "９日" << "次営業日" << QDate(2024, 5, 31) << QDate(2024, 5, 9);
    QTest::newRow("Saturday 31 March, next business day: Monday 2 April")
        << "月末" << "次営業日" << QDate(2018, 3, 5) << QDate(2018, 4, 2);
    QTest::newRow("Saturday, previous business day: Friday")
        << "月末" << "前営業日" << QDate(2018, 3, 5) << QDate(2018, 3, 30);
    QTest::newRow("Saturday stays with 当日")
        << "月末" << "当日" << QDate(2018, 3, 5) << QDate(2018, 3, 31);
    // 1 April 2018 is a Sunday, so the search goes back over Saturday 31 March to Friday the 30th.
    // A shift may leave the month it started in.
    QTest::newRow("Sunday 1st, previous business day: Friday of the month before")
        << "１日" << "前営業日" << QDate(2018, 4, 20) << QDate(2018, 3, 30);
    QTest::newRow("Sunday 1st, next business day: Monday")
        << "１日" << "次営業日" << QDate(2018, 4, 20) << QDate(2018, 4, 2);
    // 2 January 2023 is a Monday but also one of the banks' new-year days. The row therefore holds
    // with the holiday rule off, and this test does not set the rule itself.
    QTest::newRow("Saturday 31 December moves into the next year")
        << "月末" << "次営業日" << QDate(2022, 12, 1) << QDate(2023, 1, 2);
    QTest::newRow("weekday never moves")
        << "15日" << "前営業日" << QDate(2024, 5, 1) << QDate(2024, 5, 15);
    QTest::newRow("unknown rule leaves a Saturday")
        << "月末" << "" << QDate(2018, 3, 5) << QDate(2018, 3, 31);
    // Names are matched by their exact characters, so the half-width digit fails where １日 would
    // give the 1st.
    QTest::newRow("half-width 1日 is no day name")
        << "1日" << "当日" << QDate(2024, 5, 1) << kNoDate;
    QTest::newRow("29日 is no day name")
        << "29日" << "当日" << QDate(2024, 5, 1) << kNoDate;
}

void TestRepayment::loanKyuujituTaiou()
{
    QFETCH(QString, dayName);
    QFETCH(QString, rule);
    QFETCH(QDate, month);
    QFETCH(QDate, expected);
    QCOMPARE(LoanKyuujituTaiou(dayName, rule, month), expected);
}

// b and bb are the ordinary and the bonus part of the loan, m and mb the amounts proposed for
// them. In the notes below, A(i, n, P) is the level payment P × i ÷ (1 − (1 + i)^−n), with i the
// rate per month for the ordinary part and per half-year for the bonus part.
void TestRepayment::keisanKaisi_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<qint64>("bb");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    // The number of bonus payments is the number of whole half-years in n: 60 gives 10, 18 gives
    // 3, and 3 or 5 gives 0.
    QTest::addColumn<int>("nb");
    QTest::addColumn<qint64>("m");
    QTest::addColumn<qint64>("mb");

    // A(0.01, 12, 1,000,000) = 88,848.79
    QTest::newRow("equal total, 12 % over 1 year")
        << 0 << qint64(1000000) << qint64(0) << 1 << "年" << 12.0 << 12 << 2 << qint64(88848) << qint64(0);
    // At rate 0 the annuity formula would divide by zero, so the amount is the plain quotient:
    // 1,000,000 ÷ 12 = 83,333.33, cut to 83,333.
    QTest::newRow("equal total, rate 0 rounds down")
        << 0 << qint64(1000000) << qint64(0) << 12 << "月" << 0.0 << 12 << 2 << qint64(83333) << qint64(0);
    // A(0.0025, 60, 2,000,000) = 35,937.38; A(0.015, 10, 1,000,000) = 108,434.18
    QTest::newRow("equal total with a bonus part over 5 years")
        << 0 << qint64(2000000) << qint64(1000000) << 5 << "年" << 3.0 << 60 << 10
        << qint64(35937) << qint64(108434);
    // 100 ÷ 3 = 33.33 becomes 34. Rounding up keeps the last instalment from being larger than the
    // others: 34, 34 and then 32.
    QTest::newRow("equal principal rounds up")
        << 1 << qint64(100) << qint64(0) << 3 << "月" << 5.0 << 3 << 0 << qint64(34) << qint64(0);
    // Both parts round up on their own: 1,000 ÷ 18 = 55.56 gives 56, and 100 ÷ 3 gives 34.
    QTest::newRow("equal principal, bonus 100 in 3 payments")
        << 1 << qint64(1000) << qint64(100) << 18 << "月" << 5.0 << 18 << 3 << qint64(56) << qint64(34);
    // Fewer than six instalments: the bonus part is proposed as one payment,
    // 123,457 × 1.0075 = 124,382.93 with its half-year interest.
    // M = A(0.00125, 5, 600,000) = 120,450.37.
    QTest::newRow("nb 0, equal total, bonus part as one payment")
        << 0 << qint64(600000) << qint64(123457) << 5 << "月" << 1.5 << 5 << 0
        << qint64(120450) << qint64(124382);
    // With equal principal the proposed amounts hold no interest, so the single bonus payment is
    // the bonus part itself and not 124,382 as with equal total.
    QTest::newRow("nb 0, equal principal, bonus part as one payment")
        << 1 << qint64(600000) << qint64(123457) << 5 << "月" << 1.5 << 5 << 0
        << qint64(120000) << qint64(123457);
    QTest::newRow("nb 0 without a bonus part")
        << 0 << qint64(600000) << qint64(0) << 5 << "月" << 1.5 << 5 << 0
        << qint64(120450) << qint64(0);
}

void TestRepayment::keisanKaisi()
{
    QFETCH(int, method);
    QFETCH(qint64, b);
    QFETCH(qint64, bb);
    QFETCH(int, period);
    QFETCH(QString, unit);
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(int, nb);
    QFETCH(qint64, m);
    QFETCH(qint64, mb);

    QCOMPARE(hensaiKaisuu(period, unit), n);
    QCOMPARE(bonusKaisuu(n), nb);
    // The leading :: is needed because inside this class the plain name means the test slot.
    const KeisanKaisiResult r = ::keisanKaisi(houhouOf(method), yen(b), yen(bb), n, rate);
    QCOMPARE(r.M.raw(), yen(m).raw());
    QCOMPARE(r.Mb.raw(), yen(mb).raw());
}

// Expected values are rounded down to the yen, and the balances are chosen so that the exact
// result lies on or just beside a whole yen. A change in the order of the multiplications and
// divisions, or in the floating-point type, can shift them by one yen.
void TestRepayment::interestRounding_data()
{
    QTest::addColumn<int>("kind");  // 0 equal total, 1 equal principal, 2 bonus
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<int>("months");
    QTest::addColumn<qint64>("expected");

    // 30.41655, not 365 ÷ 12: 9,999.96 rather than 10,000.0
    QTest::newRow("equal total month") << 0 << 12.0 << qint64(1000000) << 1 << qint64(9999);
    // 1,000,000 × 12 % ÷ 12 is exactly 10,000. The equal-principal method takes a twelfth of the
    // year, while the equal-total method counts days and stays just below this.
    QTest::newRow("equal principal month lands on the yen")
        << 1 << 12.0 << qint64(1000000) << 1 << qint64(10000);
    // Exactly 15,586 in decimals; the extended-precision steps land a hair
    // below it (plain double or R × b ÷ 1200 would give 15,586).
    QTest::newRow("equal principal month, extended steps")
        << 1 << 12.0 << qint64(1558600) << 1 << qint64(15585);
    // In decimals 1,558,600 × 1 % × 7 = 109,102. The result falls slightly short of it and is cut
    // to 109,101.
    QTest::newRow("bonus, seven months, extended steps")
        << 2 << 12.0 << qint64(1558600) << 7 << qint64(109101);
    // The rate is a double: 1.2 is stored just below 1.2.
    QTest::newRow("rate 1.2 as a double") << 1 << 1.2 << qint64(1000000) << 1 << qint64(999);
    // The exact value is −9.99996. Rounding down gives −10, where cutting off the fraction would
    // give −9. Such a balance arises when the instalments were too large for the loan.
    QTest::newRow("negative balance rounds down")
        << 0 << 12.0 << qint64(-1000) << 1 << qint64(-10);
}

void TestRepayment::interestRounding()
{
    QFETCH(int, kind);
    QFETCH(double, rate);
    QFETCH(qint64, balance);
    QFETCH(int, months);
    QFETCH(qint64, expected);

    Money i;
    // The two ordinary kinds compute a single month, so months matters only for the bonus kind.
    switch (kind) {
    case 0: i = ganriRisoku(rate, yen(balance)); break;
    case 1: i = gankinRisoku(rate, yen(balance)); break;
    default: i = bonusRisoku(rate, yen(balance), months); break;
    }
    QCOMPARE(i.raw(), yen(expected).raw());
}

// An empty message stands for an accepted input. When several fields are missing, one message is
// given, in the order payment day, start date, account; the last two rows pin that order.
void TestRepayment::planInputChecks_data()
{
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("message");

    const QDate s(2024, 1, 10);
    QTest::newRow("all given") << "10日" << s << 3001 << "";
    QTest::newRow("no payment day") << "" << s << 3001 << "支払日を選択してください。";
    // 31日 is no day name, so it is treated like an empty choice. Month end is written 月末.
    QTest::newRow("unknown payment day") << "31日" << s << 3001 << "支払日を選択してください。";
    QTest::newRow("no start date") << "月末" << kNoDate << 3001 << "返済開始日を選択してください。";
    QTest::newRow("no paying account") << "10日" << s << 0 << "引落し口座を選択してください。";
    QTest::newRow("nothing given: payment day first") << "" << kNoDate << 0 << "支払日を選択してください。";
    QTest::newRow("start date before account") << "10日" << kNoDate << 0 << "返済開始日を選択してください。";
}

void TestRepayment::planInputChecks()
{
    QFETCH(QString, dayName);
    QFETCH(QDate, start);
    QFETCH(int, account);
    QFETCH(QString, message);

    RepaymentInput in = baseInput();
    in.B = yen(1000);
    in.M = yen(100);
    in.N = 10;
    in.siharaibi = dayName;
    in.S = start;
    in.hikiotosiKouzaCode = account;
    // Both methods have to apply the same checks with the same messages.
    for (HensaiHouhou h : {HensaiHouhou::GanriKintou, HensaiHouhou::GankinKintou}) {
        const RepaymentPlanResult r = makeRepaymentPlan(h, in);
        QCOMPARE(r.error, message);
        // A refused input must leave no rows behind, so a caller cannot show part of a plan beside
        // the error. An accepted one has N = 10 rows.
        QCOMPARE(r.plan.rows.size(), message.isEmpty() ? 10 : 0);
    }
}

// The four lists hold, row by row, the principal, the interest, the ordinary instalment and the
// debt after payment.
void TestRepayment::planOrdinaryRows_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("b");
    // m means different things in the two methods. With equal total it is the whole instalment and
    // interest comes out of it: 88,848 − 9,999 = 78,849 of principal. With equal principal it is
    // the principal alone and interest is added: 333,333 + 9,999 = 343,332.
    QTest::addColumn<qint64>("m");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("rate");
    // Leading rows of the plan; a plan may be longer than the lists.
    QTest::addColumn<Yen>("principal");
    QTest::addColumn<Yen>("interest");
    QTest::addColumn<Yen>("ordinary");
    QTest::addColumn<Yen>("after");

    // 3 × 500,000 ÷ 100 ÷ 365 × 30.41655 = 1,249.995; M plays no part in a last row.
    QTest::newRow("equal total, one instalment")
        << 0 << qint64(500000) << qint64(0) << 1 << 3.0
        << Yen{500000} << Yen{1249} << Yen{501249} << Yen{0};
    // 3 × 500,001 ÷ 1200 = 1,250.0025
    QTest::newRow("equal principal, one instalment")
        << 1 << qint64(500001) << qint64(0) << 1 << 3.0
        << Yen{500001} << Yen{1250} << Yen{501251} << Yen{0};
    // Two rows of 333 leave 1,000 − 666 = 334. The last row repays what is left instead of m, and
    // that is how rounding differences are settled.
    QTest::newRow("equal total, rate 0: remainder in the last row")
        << 0 << qint64(1000) << qint64(333) << 3 << 0.0
        << Yen{333, 333, 334} << Yen{0, 0, 0} << Yen{333, 333, 334} << Yen{667, 334, 0};
    QTest::newRow("equal principal 100 in 3: 34, 34, 32")
        << 1 << qint64(100) << qint64(34) << 3 << 0.0
        << Yen{34, 34, 32} << Yen{0, 0, 0} << Yen{34, 34, 32} << Yen{66, 32, 0};
    // Interest 9,999.99, 6,666.66, 3,333.33 on the falling balance.
    QTest::newRow("equal principal with interest")
        << 1 << qint64(999999) << qint64(333333) << 3 << 12.0
        << Yen{333333, 333333, 333333} << Yen{9999, 6666, 3333}
        << Yen{343332, 339999, 336666} << Yen{666666, 333333, 0};
    // 1,000 − 600 − 600 = −200 after two rows. The plan keeps its three rows, and the last one has
    // negative principal, which brings the debt back to 0.
    QTest::newRow("too large an instalment: the last row settles a negative balance")
        << 0 << qint64(1000) << qint64(600) << 3 << 0.0
        << Yen{600, 600, -200} << Yen{0, 0, 0} << Yen{600, 600, -200} << Yen{400, -200, 0};
    // Row 2: 12 × 921,151 ÷ 100 ÷ 365 × 30.41655 = 9,211.47
    QTest::newRow("equal total 1,000,000 at 12 % in 12")
        << 0 << qint64(1000000) << qint64(88848) << 12 << 12.0
        << Yen{78849, 79637} << Yen{9999, 9211} << Yen{88848, 88848} << Yen{921151, 841514};
}

void TestRepayment::planOrdinaryRows()
{
    QFETCH(int, method);
    QFETCH(qint64, b);
    QFETCH(qint64, m);
    QFETCH(int, n);
    QFETCH(double, rate);
    QFETCH(Yen, principal);
    QFETCH(Yen, interest);
    QFETCH(Yen, ordinary);
    QFETCH(Yen, after);

    RepaymentInput in = baseInput();
    in.B = yen(b);
    in.M = yen(m);
    in.N = n;
    in.R = rate;
    // Bb and Mb keep their defaults, so the plan has no bonus part and its rows must leave the
    // bonus fields empty.
    const RepaymentPlan plan = planOf(houhouOf(method), in);
    checkPlanShape(plan, n);

    // The debt is followed independently of the plan: it starts at the loan, falls by each row's
    // principal and must match the opening balance of the next row.
    Money owed = in.B;
    Money principalSum;
    for (int k = 0; k < n; ++k) {
        const LoanSiharaiRow &row = plan.rows.at(k);
        QCOMPARE(row.KariireZandaka.raw(), owed.raw());
        // Empty is not the same as 0 here. A row without a bonus step holds no value in these
        // three fields.
        QVERIFY(!row.BonusSiharaibun && !row.BonusRisokuSiharaibun && !row.BonusdukiKasan);
        // Rows beyond the listed figures skip these comparisons, but they still go through the
        // balance check above and the sum below. The 12-row plan, for example, lists two rows.
        if (k < principal.size()) {
            QCOMPARE(row.GankinJuutoubun.toYen(), principal.at(k));
            QCOMPARE(row.RisokuSiharaibun.toYen(), interest.at(k));
            QCOMPARE(row.TuujougetuSiharaigaku.toYen(), ordinary.at(k));
            QCOMPARE(row.KariireZandakaSaikei.toYen(), after.at(k));
        }
        owed -= row.GankinJuutoubun;
        principalSum += row.GankinJuutoubun;
    }
    // The principal parts add up to the loan to the yen, even where a row had negative principal:
    // 600 + 600 − 200 = 1,000.
    QCOMPARE(principalSum.raw(), in.B.raw());
}

// The amounts are just large enough to give four plain rows, since the dates are what counts here.
void TestRepayment::planDates()
{
    // Starting on the 31st, the month still advances one at a time and the
    // day comes from the payment-day name.
    RepaymentInput in = baseInput();
    in.B = yen(4000);
    in.M = yen(1000);
    in.N = 4;
    in.S = QDate(2024, 1, 31);

    // Counting a month on from each previous date would stick at the 29th after February. Building
    // each date from its own month gives 31 March again.
    const QList<QDate> monthEnd{QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31),
                                QDate(2024, 4, 30)};
    in.siharaibi = kGetumatu;
    in.kyuujituTaiou = kTouzitu;
    RepaymentPlan plan = planOf(HensaiHouhou::GanriKintou, in);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(plan.rows.at(k).Hikiotosibi, monthEnd.at(k));

    // 10 Feb is a Saturday and 10 Mar a Sunday.
    const QList<QDate> tenth{QDate(2024, 1, 10), QDate(2024, 2, 12), QDate(2024, 3, 11),
                             QDate(2024, 4, 10)};
    // The start is still 31 January, yet the first withdrawal is expected on 10 January. The start
    // gives the plan its first month, and its day has no effect.
    in.siharaibi = QStringLiteral("10日");
    // Each date is shifted on its own: after 12 February comes 11 March, from Sunday the 10th, and
    // not a day counted on from the 12th. 12 February 2024 is itself a substitute holiday, so
    // these dates hold with the holiday rule off.
    in.kyuujituTaiou = kJiEigyoubi;
    plan = planOf(HensaiHouhou::GankinKintou, in);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(plan.rows.at(k).Hikiotosibi, tenth.at(k));
}

// A bonus step is an instalment that falls in one of the two bonus months while bonus debt
// remains. Its interest covers the months since the previous step, or since the start for the
// first one, and is cut to the yen after multiplying by those months.
void TestRepayment::planBonusSteps_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("bb");
    // As with the ordinary amount, mb includes interest with equal total and is pure principal
    // with equal principal. In the first two rows the first step thus repays 200,000 − 14,403 =
    // 185,597 in one and 200,000 in the other.
    QTest::addColumn<qint64>("mb");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("natu");
    QTest::addColumn<int>("huyu");
    // Instalments are counted from 1. The plans start in January, so instalment 7 is July and
    // instalment 19 is July of the second year.
    QTest::addColumn<QList<int>>("steps");  // instalments with a bonus step
    QTest::addColumn<Yen>("principal");
    QTest::addColumn<Yen>("interest");
    QTest::addColumn<Yen>("balance");  // bonus balance after each step

    // January start, bonus months 7 and 12. Monthly bonus interest is
    // 2 % ÷ 12 of the balance: 2,057.61 × 7 = 14,403.28; then
    // 1,748.28 × 5 = 8,741.42; 1,429.52 × 7 = 10,006.63; 1,112.86 × 5 = 5,564.31.
    // Instalment 24 is the last bonus month of the period: it pays the 667,717 left.
    QTest::newRow("equal total, 7 then 5 months of interest")
        << 0 << qint64(1234567) << qint64(200000) << 24 << 2.0 << 7 << 12
        << QList<int>{7, 12, 19, 24} << Yen{185597, 191259, 189994, 667717}
        << Yen{14403, 8741, 10006, 5564} << Yen{1048970, 857711, 667717, 0};
    // 1,724.28 × 5 = 8,621.39; 1,390.95 × 7 = 9,736.62; 1,057.61 × 5 = 5,288.06
    QTest::newRow("equal principal, 7 then 5 months of interest")
        << 1 << qint64(1234567) << qint64(200000) << 24 << 2.0 << 7 << 12
        << QList<int>{7, 12, 19, 24} << Yen{200000, 200000, 200000, 634567}
        << Yen{14403, 8621, 9736, 5288} << Yen{1034567, 834567, 634567, 0};
    // 125.00 × 6 = 750.01, then 50.94 × 6 = 305.63 on the 40,751 left, which
    // the bonus amount covers: paid whole, and no step after it.
    QTest::newRow("equal total, bonus amount covers the rest")
        << 0 << qint64(100001) << qint64(60000) << 24 << 1.5 << 6 << 12
        << QList<int>{6, 12} << Yen{59250, 40751} << Yen{750, 305} << Yen{40751, 0};
    // Mb = 34 a third time would repay 102 of 100: the third step takes the 32 left.
    QTest::newRow("equal principal 100 in nb 3: the third step pays the rest")
        << 1 << qint64(100) << qint64(34) << 23 << 0.0 << 3 << 9
        << QList<int>{3, 9, 15} << Yen{34, 34, 32} << Yen{0, 0, 0} << Yen{66, 32, 0};
    // The bonus months are January and February, so 18 instalments reach them at 1, 2, 13 and 14.
    // Three steps of 100 leave 700, and instalment 14, the last bonus month of the plan, pays it
    // in one sum.
    QTest::newRow("equal principal, too small a bonus amount paid off after nb steps")
        << 1 << qint64(1000) << qint64(100) << 18 << 0.0 << 1 << 2
        << QList<int>{1, 2, 13, 14} << Yen{100, 100, 100, 700} << Yen{0, 0, 0, 0}
        << Yen{900, 800, 700, 0};
    // nb = 0 with the proposed one-payment bonus amount: 154.32 × 3 = 462.96.
    QTest::newRow("equal total, nb 0, bonus part paid in the one bonus month")
        << 0 << qint64(123457) << qint64(124382) << 5 << 1.5 << 3 << 12
        << QList<int>{3} << Yen{123457} << Yen{462} << Yen{0};
    // The one step comes in March, after three months, and repays the whole bonus part. With equal
    // principal the 462 of interest is paid on top of the bonus amount; with equal total the
    // amount of 124,382 is more than needed and the step stops at the 123,457 owed.
    QTest::newRow("equal principal, nb 0, bonus part paid in the one bonus month")
        << 1 << qint64(123457) << qint64(123457) << 5 << 1.5 << 3 << 12
        << QList<int>{3} << Yen{123457} << Yen{462} << Yen{0};
}

void TestRepayment::planBonusSteps()
{
    QFETCH(int, method);
    QFETCH(qint64, bb);
    QFETCH(qint64, mb);
    QFETCH(int, n);
    QFETCH(double, rate);
    QFETCH(int, natu);
    QFETCH(int, huyu);
    QFETCH(QList<int>, steps);
    QFETCH(Yen, principal);
    QFETCH(Yen, interest);
    QFETCH(Yen, balance);

    // No ordinary part, so every row's remaining debt is the bonus balance.
    RepaymentInput in = baseInput();
    // B and M stay at their defaults, so the ordinary part adds nothing to the remaining debt of
    // the rows.
    in.Bb = yen(bb);
    in.Mb = yen(mb);
    in.N = n;
    in.R = rate;
    in.natuBonusgetu = natu;
    in.huyuBonusgetu = huyu;
    const RepaymentPlan plan = planOf(houhouOf(method), in);
    checkPlanShape(plan, n);

    // The expected bonus balance. It is carried unchanged through rows without a step and replaced
    // by the listed figure at each step.
    qint64 owed = bb;
    for (int g = 1; g <= n; ++g) {
        const LoanSiharaiRow &row = plan.rows.at(g - 1);
        // indexOf() gives −1 for an instalment without a step, otherwise the position in the three
        // lists of amounts. Instalments count from 1 and rows from 0, hence g − 1 above.
        const int step = int(steps.indexOf(g));
        if (step < 0) {
            QVERIFY2(!row.BonusSiharaibun && !row.BonusRisokuSiharaibun && !row.BonusdukiKasan,
                     qPrintable(QStringLiteral("unexpected bonus step in %1").arg(g)));
        } else {
            QVERIFY(row.BonusSiharaibun && row.BonusRisokuSiharaibun && row.BonusdukiKasan);
            QCOMPARE(row.BonusSiharaibun->toYen(), principal.at(step));
            QCOMPARE(row.BonusRisokuSiharaibun->toYen(), interest.at(step));
            // The bonus addition of a row is its bonus principal plus its bonus interest: 59,250 +
            // 750 = 60,000, the full bonus amount, in the case where the second step covers the
            // rest.
            QCOMPARE(row.BonusdukiKasan->toYen(), principal.at(step) + interest.at(step));
            owed = balance.at(step);
        }
        // The last row's balance is already held to 0 by checkPlanShape(). The check after the
        // loop makes sure that the listed balances end at 0 as well.
        if (g < n)
            QCOMPARE(row.KariireZandakaSaikei.toYen(), owed);
    }
    QCOMPARE(owed, 0);
}

void TestRepayment::longPlan_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("m");
    QTest::addColumn<qint64>("mb");
    // Interest comes first in these lists, then principal, the order in which an equal-total row
    // is worked out: 88,075 − 35,956 = 52,119.
    QTest::addColumn<Yen>("firstRow");    // interest, principal, ordinary instalment of row 1
    QTest::addColumn<Yen>("julyBonus");   // row 4: bonus interest, bonus principal
    QTest::addColumn<Yen>("decemberBonus");  // row 9: bonus interest, bonus principal

    // 28,765,400 + bonus part 5,432,700 at 1.5 % over 35 years from April,
    // bonus months 7 and 12.
    // Equal total: M = ⌊A(0.00125, 420, 28,765,400)⌋ = ⌊88,075.18⌋,
    // Mb = ⌊A(0.0075, 70, 5,432,700)⌋ = ⌊100,041.21⌋.
    // Row 1: 1.5 × 28,765,400 ÷ 100 ÷ 365 × 30.41655 = 35,956.18; 88,075 − 35,956.
    // Row 4, four months since the start: 5,432,700 × 1.5 % ÷ 12 = 6,790.875,
    // × 4 = 27,163.5; 100,041 − 27,163 = 72,878 leaves 5,359,822.
    // Row 9, five months later: 6,699.78 × 5 = 33,498.89; 100,041 − 33,498.
    QTest::newRow("equal total") << 0 << qint64(88075) << qint64(100041)
                                 << Yen{35956, 52119, 88075} << Yen{27163, 72878}
                                 << Yen{33498, 66543};
    // Equal principal: M = ⌈68,489.05⌉, Mb = 5,432,700 ÷ 70 = 77,610.
    // Row 1: 28,765,400 × 1.5 % ÷ 12 = 35,956.75. Row 9: bonus balance
    // 5,355,090 gives 6,693.86 × 5 = 33,469.31.
    QTest::newRow("equal principal") << 1 << qint64(68490) << qint64(77610)
                                     << Yen{35956, 68490, 104446} << Yen{27163, 77610}
                                     << Yen{33469, 77610};
}

void TestRepayment::longPlan()
{
    QFETCH(int, method);
    QFETCH(qint64, m);
    QFETCH(qint64, mb);
    QFETCH(Yen, firstRow);
    QFETCH(Yen, julyBonus);
    QFETCH(Yen, decemberBonus);

    // Runs the full path a loan takes: number of instalments from the period, proposed amounts
    // from the loan, then the plan made with those amounts. The plan is compared at chosen rows
    // and as a whole.
    const HensaiHouhou houhou = houhouOf(method);
    RepaymentInput in = baseInput();
    in.B = yen(28765400);
    in.Bb = yen(5432700);
    in.N = hensaiKaisuu(35, kTanniNen);
    in.R = 1.5;
    in.S = QDate(2024, 4, 10);
    in.siharaibi = QStringLiteral("27日");
    in.kyuujituTaiou = kJiEigyoubi;
    in.natuBonusgetu = 7;
    in.huyuBonusgetu = 12;
    // The proposal is checked before it is used, so a wrong amount is reported here and not as a
    // puzzling difference in some later row.
    const KeisanKaisiResult amounts = ::keisanKaisi(houhou, in.B, in.Bb, in.N, in.R);
    QCOMPARE(amounts.M.toYen(), m);
    QCOMPARE(amounts.Mb.toYen(), mb);
    in.M = amounts.M;
    in.Mb = amounts.Mb;

    const RepaymentPlan plan = planOf(houhou, in);
    checkPlanShape(plan, 420);

    const LoanSiharaiRow &first = plan.rows.at(0);
    // The shift ends on 29 April, which is 昭和の日, so this date holds with the holiday rule off.
    QCOMPARE(first.Hikiotosibi, QDate(2024, 4, 29));  // 27 April 2024 is a Saturday
    QCOMPARE(first.RisokuSiharaibun.toYen(), firstRow.at(0));
    QCOMPARE(first.GankinJuutoubun.toYen(), firstRow.at(1));
    QCOMPARE(first.TuujougetuSiharaigaku.toYen(), firstRow.at(2));
    // The remaining debt of a row covers both parts of the loan. After row 1 it is 28,765,400 +
    // 5,432,700 − 52,119 = 34,145,981.
    QCOMPARE(first.KariireZandakaSaikei.raw(),
             (in.B + in.Bb - yen(firstRow.at(1))).raw());

    // With an April start row index 3 is July and index 8 is December, the first two bonus months.
    // Reading the bonus fields there relies on both rows having a step.
    const LoanSiharaiRow &july = plan.rows.at(3);
    QCOMPARE(july.Hikiotosibi, QDate(2024, 7, 29));  // 27 July 2024 is a Saturday
    QCOMPARE(july.BonusRisokuSiharaibun->toYen(), julyBonus.at(0));
    QCOMPARE(july.BonusSiharaibun->toYen(), julyBonus.at(1));
    const LoanSiharaiRow &december = plan.rows.at(8);
    QCOMPARE(december.BonusRisokuSiharaibun->toYen(), decemberBonus.at(0));
    QCOMPARE(december.BonusSiharaibun->toYen(), decemberBonus.at(1));

    // Principal parts repay exactly what was borrowed, the running debt
    // falls by them row by row, and nothing is left after the last row.
    Money ordinary, bonus;
    Money owed = in.B + in.Bb;
    int bonusSteps = 0;
    // Unlike the spot checks above, this walks through the 420 rows, so an error in the middle of
    // the plan shows up at the row where the debt first goes wrong.
    for (const LoanSiharaiRow &row : plan.rows) {
        ordinary += row.GankinJuutoubun;
        if (row.BonusSiharaibun) {
            bonus += *row.BonusSiharaibun;
            ++bonusSteps;
        }
        owed = owed - row.GankinJuutoubun - row.BonusSiharaibun.value_or(Money());
        QCOMPARE(row.KariireZandakaSaikei.raw(), owed.raw());
    }
    QCOMPARE(ordinary.raw(), in.B.raw());
    QCOMPARE(bonus.raw(), in.Bb.raw());
    // 35 years with two bonus months each make 70 steps, the same as 420 ÷ 6. The bonus debt must
    // not run out early or need an extra step.
    QCOMPARE(bonusSteps, 70);
    // Instalment 420 is 419 months after April 2024, which is March 2059. The 27th is a Thursday
    // there and is not shifted.
    QCOMPARE(plan.rows.last().Hikiotosibi, QDate(2059, 3, 27));
}

// Covers terms under which the bonus amounts do not fit the number of bonus months, or the
// instalments do not fit the loan. No row amounts are listed, as the test asks only that the parts
// add up.
void TestRepayment::principalPartsRepayTheLoan_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<qint64>("borrowed");   // the bonus part included
    QTest::addColumn<qint64>("bonusPart");  // 0: a card instalment purchase or a loan without bonus
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("natu");
    QTest::addColumn<int>("huyu");
    // −1 marks "use the proposal" because 0 is a real amount here: the row with the overshooting
    // bonus amount has no ordinary part and sets m to 0.
    QTest::addColumn<qint64>("m");   // -1: as "計算開始" proposes
    QTest::addColumn<qint64>("mb");  // -1: as "計算開始" proposes

    const QDate jan(2024, 1, 10), apr(2024, 4, 10);
    // Interest of up to 7 months on the bonus balance against a bonus amount for 6: the bonus
    // steps fall behind and 7,820 yen were never scheduled.
    QTest::newRow("equal total 35 years with bonus, 1.375 %, January start")
        << 0 << qint64(34567891) << qint64(8765433) << 420 << 1.375 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    QTest::newRow("equal total 35 years with bonus, April start")
        << 0 << qint64(34567891) << qint64(8765433) << 420 << 1.375 << apr << 7 << 12 << qint64(-1) << qint64(-1);
    QTest::newRow("equal principal 35 years with bonus")
        << 1 << qint64(34567891) << qint64(8765433) << 420 << 1.375 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    // 18 months from January hold two bonus months for nb = 3.
    QTest::newRow("equal principal, fewer bonus months than nb")
        << 1 << qint64(1000000) << qint64(300000) << 18 << 2.0 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    QTest::newRow("equal total, fewer bonus months than nb")
        << 0 << qint64(1000000) << qint64(300000) << 18 << 2.0 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    // Mb = 34 three times would repay 102 of 100.
    QTest::newRow("equal principal, bonus amount overshoots")
        << 1 << qint64(100) << qint64(100) << 23 << 0.0 << jan << 3 << 9 << qint64(0) << qint64(34);
    // The first step comes after seven months with 600,000 × 3 % ÷ 12 × 7 = 10,500 of interest,
    // more than the bonus amount of 1,000. The bonus principal must still add up to 600,000 by the
    // end.
    QTest::newRow("equal total, too small a bonus amount")
        << 0 << qint64(2000000) << qint64(600000) << 24 << 3.0 << jan << 7 << 12 << qint64(-1) << qint64(1000);
    // Five months from January reach no bonus month.
    QTest::newRow("equal total, no bonus month in the plan")
        << 0 << qint64(500000) << qint64(100000) << 5 << 1.5 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    // The plan runs from January to May and the bonus months are July and December. The 100,000
    // must still appear as bonus principal somewhere in the five rows.
    QTest::newRow("equal principal, no bonus month in the plan")
        << 1 << qint64(500000) << qint64(100000) << 5 << 1.5 << jan << 7 << 12 << qint64(-1) << qint64(-1);
    QTest::newRow("equal total loan without bonus")
        << 0 << qint64(3000000) << qint64(0) << 60 << 2.5 << apr << 7 << 12 << qint64(-1) << qint64(-1);
    // 3,000,001 ÷ 7 rounds up to 428,572. Six such rows repay 2,571,432 and leave 428,569 for the
    // last one.
    QTest::newRow("equal principal loan without bonus")
        << 1 << qint64(3000001) << qint64(0) << 7 << 2.5 << apr << 7 << 12 << qint64(-1) << qint64(-1);
    // Card plans have no bonus part, and month 0 matches no calendar month, so no instalment
    // counts as a bonus month.
    QTest::newRow("card, equal total 10 instalments at 15 %")
        << 0 << qint64(123456) << qint64(0) << 10 << 15.0 << apr << 0 << 0 << qint64(-1) << qint64(-1);
    QTest::newRow("card, equal principal 7 instalments at 15 %")
        << 1 << qint64(100000) << qint64(0) << 7 << 15.0 << apr << 0 << 0 << qint64(-1) << qint64(-1);
    // Seven times 40,000 would repay 280,000 of 100,000. The principal parts still have to come to
    // 100,000.
    QTest::newRow("card, too large a monthly amount")
        << 1 << qint64(100000) << qint64(0) << 7 << 15.0 << apr << 0 << 0 << qint64(40000) << qint64(0);
}

void TestRepayment::principalPartsRepayTheLoan()
{
    QFETCH(int, method);
    QFETCH(qint64, borrowed);
    QFETCH(qint64, bonusPart);
    QFETCH(int, n);
    QFETCH(double, rate);
    QFETCH(QDate, start);
    QFETCH(int, natu);
    QFETCH(int, huyu);
    QFETCH(qint64, m);
    QFETCH(qint64, mb);

    const HensaiHouhou houhou = houhouOf(method);
    RepaymentInput in = baseInput();
    // borrowed includes the bonus part, so the ordinary part is the difference. For the first row
    // that is 34,567,891 − 8,765,433 = 25,802,458.
    in.B = yen(borrowed - bonusPart);
    in.Bb = yen(bonusPart);
    in.N = n;
    in.R = rate;
    in.S = start;
    in.natuBonusgetu = natu;
    in.huyuBonusgetu = huyu;
    const KeisanKaisiResult proposed = ::keisanKaisi(houhou, in.B, in.Bb, in.N, in.R);
    // The proposal is made for both parts at once, and each amount can then be replaced
    // separately. The row with too small a bonus amount keeps the proposed m and sets mb to 1,000.
    in.M = m < 0 ? proposed.M : yen(m);
    in.Mb = mb < 0 ? proposed.Mb : yen(mb);
    const RepaymentPlan plan = planOf(houhou, in);
    checkPlanShape(plan, n);

    // Each row's remaining debt is what was borrowed less every principal part paid so far, so the
    // last row's 0 is a figure, not a word.
    Money ordinary, bonus, owed = yen(borrowed);
    for (const LoanSiharaiRow &row : plan.rows) {
        ordinary += row.GankinJuutoubun;
        bonus += row.BonusSiharaibun.value_or(Money());
        owed = owed - row.GankinJuutoubun - row.BonusSiharaibun.value_or(Money());
        QCOMPARE(row.KariireZandakaSaikei.toYen(), owed.toYen());
    }
    // The two parts are checked separately, since an error that moved principal from one to the
    // other would leave the running debt correct.
    QCOMPARE(ordinary.toYen(), borrowed - bonusPart);
    QCOMPARE(bonus.toYen(), bonusPart);
    QCOMPARE(owed.toYen(), 0);
}

// A purchase up to and including the closing day belongs to that month's closing, and a later one
// to the next month's. The payment month is then counted from the closing month. Bonus purchases
// do not follow this and go to a fixed month.
void TestRepayment::creditWithdrawals_data()
{
    QTest::addColumn<QDate>("purchase");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("payMonth");
    QTest::addColumn<QString>("payDay");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("w1");
    QTest::addColumn<QDate>("w2");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("shubetu");

    const QString once = kIkkatuBarai, twice = kNikaiBarai, bonus = kBonusIkkatuBarai;
    QTest::newRow("on the closing day: next month")
        << QDate(2024, 5, 15) << qint64(3000) << once << "15日" << "翌月" << "10日" << "当日"
        << QDate(2024, 6, 10) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("after the closing day: one month later")
        << QDate(2024, 5, 16) << qint64(3000) << once << "15日" << "翌月" << "10日" << "当日"
        << QDate(2024, 7, 10) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("closing 月末 on the 31st, 翌々月")
        << QDate(2024, 12, 31) << qint64(3000) << once << "月末" << "翌々月" << "27日" << "当日"
        << QDate(2025, 2, 27) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("closing 月末 on the 1st, 翌々月")
        << QDate(2024, 12, 1) << qint64(3000) << once << "月末" << "翌々月" << "27日" << "当日"
        << QDate(2025, 2, 27) << kNoDate << qint64(3000) << qint64(0) << "一";
    // The 20th is past the closing day, so the purchase closes in January, and two months on from
    // there is March 2025.
    QTest::newRow("late December, 翌々月: March of the next year")
        << QDate(2024, 12, 20) << qint64(3000) << once << "15日" << "翌々月" << "10日" << "当日"
        << QDate(2025, 3, 10) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("当月 before the closing day")
        << QDate(2024, 5, 10) << qint64(3000) << once << "15日" << "当月" << "27日" << "当日"
        << QDate(2024, 5, 27) << kNoDate << qint64(3000) << qint64(0) << "一";
    // 29 February is after the 28th, so the purchase closes in March. 当月 then means March and not
    // the month of purchase.
    QTest::newRow("29 Feb after closing 28日")
        << QDate(2024, 2, 29) << qint64(3000) << once << "28日" << "当月" << "月末" << "当日"
        << QDate(2024, 3, 31) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("月末 with 翌月 in a leap January")
        << QDate(2024, 1, 10) << qint64(3000) << once << "20日" << "翌月" << "月末" << "当日"
        << QDate(2024, 2, 29) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("月末 with 翌月 in a common January")
        << QDate(2023, 1, 10) << qint64(3000) << once << "20日" << "翌月" << "月末" << "当日"
        << QDate(2023, 2, 28) << kNoDate << qint64(3000) << qint64(0) << "一";
    QTest::newRow("Saturday 31 January, next business day: Monday 2 February")
        << QDate(2014, 12, 10) << qint64(3000) << once << "月末" << "翌月" << "月末" << "次営業日"
        << QDate(2015, 2, 2) << kNoDate << qint64(3000) << qint64(0) << "一";
    // The payment day is Sunday 1 April, and going back gives Friday 30 March. The withdrawal
    // lands in the month of the purchase although the card pays in the next one.
    QTest::newRow("Sunday 1st, previous business day: back into March")
        << QDate(2018, 3, 10) << qint64(3000) << once << "月末" << "翌月" << "１日" << "前営業日"
        << QDate(2018, 3, 30) << kNoDate << qint64(3000) << qint64(0) << "一";
    // An odd amount is split with the extra yen in the first payment: 5,001 + 5,000 = 10,001.
    QTest::newRow("two payments of 10,001")
        << QDate(2024, 5, 15) << qint64(10001) << twice << "15日" << "翌月" << "10日" << "当日"
        << QDate(2024, 6, 10) << QDate(2024, 7, 10) << qint64(5001) << qint64(5000) << "２";
    // The second date is one month after the first as a calendar date. 30 April leads to 30 May,
    // and 月末 is not looked up again, which would give the 31st.
    QTest::newRow("two payments, 月末: 30 April then 30 May")
        << QDate(2024, 3, 10) << qint64(8000) << twice << "月末" << "翌月" << "月末" << "当日"
        << QDate(2024, 4, 30) << QDate(2024, 5, 30) << qint64(4000) << qint64(4000) << "２";
    // 27 July 2024 is a Saturday: the second date follows the unshifted first.
    QTest::newRow("two payments, each shifted on its own")
        << QDate(2024, 6, 10) << qint64(8000) << twice << "15日" << "翌月" << "27日" << "次営業日"
        << QDate(2024, 7, 29) << QDate(2024, 8, 27) << qint64(4000) << qint64(4000) << "２";
    QTest::newRow("bonus: 31 July goes to August")
        << QDate(2024, 7, 31) << qint64(50000) << bonus << "15日" << "翌々月" << "27日" << "当日"
        << QDate(2024, 8, 27) << kNoDate << qint64(50000) << qint64(0) << "ボ";
    // Closing day and payment month have no effect on a bonus purchase: the row above has 翌々月 and
    // this one 当月, and neither changes the month. The payment day and the shift rule still apply.
    QTest::newRow("bonus: 1 August goes to January")
        << QDate(2024, 8, 1) << qint64(50000) << bonus << "15日" << "当月" << "27日" << "当日"
        << QDate(2025, 1, 27) << kNoDate << qint64(50000) << qint64(0) << "ボ";
    // A purchase in early January is paid in August of the same year. 31 August 2024 is a
    // Saturday, so the date moves on to Monday 2 September.
    QTest::newRow("bonus 月末 on Saturday 31 August, shifted")
        << QDate(2024, 1, 5) << qint64(50000) << bonus << "月末" << "翌月" << "月末" << "次営業日"
        << QDate(2024, 9, 2) << kNoDate << qint64(50000) << qint64(0) << "ボ";
}

void TestRepayment::creditWithdrawals()
{
    QFETCH(QDate, purchase);
    QFETCH(qint64, amount);
    QFETCH(QString, method);
    QFETCH(QString, closing);
    QFETCH(QString, payMonth);
    QFETCH(QString, payDay);
    QFETCH(QString, rule);
    QFETCH(QDate, w1);
    QFETCH(QDate, w2);
    QFETCH(qint64, first);
    QFETCH(qint64, second);
    QFETCH(QString, shubetu);

    // The settings are filled by position: closing day, payment month, payment day, rule. The
    // leading :: picks the function under test over the slot of the same name.
    const std::optional<CreditWithdrawals> w =
        ::creditWithdrawals(purchase, yen(amount), method, {closing, payMonth, payDay, rule});
    // Ends the test when the settings are refused, so the lines below do not read an empty
    // optional.
    QVERIFY(w);
    QCOMPARE(w->W1, w1);
    // For a single payment the second date must be null, and the second amount 0, rather than a
    // repeat of the first.
    QCOMPARE(w->W2, w2);
    QCOMPARE(w->first.raw(), yen(first).raw());
    QCOMPARE(w->second.raw(), yen(second).raw());
    QCOMPARE(w->Shubetu, shubetu);
    QCOMPARE(w->BunkatuKaisuu, method == kNikaiBarai ? 2 : 1);
}

// An unknown setting must give no result at all, so that no withdrawal is entered on a guessed
// date.
void TestRepayment::creditWithdrawalsRefuseUnknownSettings_data()
{
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QString>("payMonth");
    QTest::addColumn<QString>("payDay");

    QTest::newRow("no closing day") << "" << "翌月" << "10日";
    // 来月 also means next month in everyday Japanese, but the setting is matched by its exact word,
    // 翌月.
    QTest::newRow("unknown payment month") << "15日" << "来月" << "10日";
    QTest::newRow("unknown payment day") << "15日" << "翌月" << "31日";
}

void TestRepayment::creditWithdrawalsRefuseUnknownSettings()
{
    QFETCH(QString, closing);
    QFETCH(QString, payMonth);
    QFETCH(QString, payDay);
    // The date, amount, method and rule are ones that work in the table above, so a refusal can
    // come only from the setting that the row spoils.
    QVERIFY(!::creditWithdrawals(QDate(2024, 5, 1), yen(1000), kIkkatuBarai,
                                 {closing, payMonth, payDay, kTouzitu}));
}

void TestRepayment::loanSiharaiItiranWriting()
{
    // Declared before the database pointer and so destroyed after it: the connection is gone
    // before the folder object is.
    TempDataFolder folder;
    // Opens the same folder afresh on each call. The tables are registered before open().
    auto openDb = [&] {
        auto db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        db->open(folder.path());
        return db;
    };
    auto db = openDb();

    RepaymentInput in = baseInput();
    // Thirteen instalments of 8,400 make 109,200, more than the 100,000 plus at most 1,750 of
    // interest. The last row therefore settles a negative balance, and the round trip covers
    // negative amounts too.
    in.B = yen(100000);
    in.Bb = yen(100001);
    in.M = yen(8400);
    in.Mb = yen(60000);
    in.N = 14;
    in.R = 1.5;
    in.natuBonusgetu = 6;
    in.huyuBonusgetu = 12;
    const RepaymentPlan plan = planOf(HensaiHouhou::GanriKintou, in);
    writeLoanSiharaiItiran(*db, plan);

    // Read back through a new connection: the rows were committed.
    db.reset();
    db = openDb();
    // The rows must come back in instalment order, as the loop compares them by position and
    // expects the numbers 1 to 14.
    const QList<LoanSiharaiRow> rows = readLoanSiharaiItiran(*db);
    QCOMPARE(rows.size(), 14);
    for (int k = 0; k < rows.size(); ++k) {
        const LoanSiharaiRow &got = rows.at(k);
        const LoanSiharaiRow &want = plan.rows.at(k);
        QCOMPARE(got.SiharaiKaisuu, k + 1);
        QCOMPARE(got.Hikiotosibi, want.Hikiotosibi);
        QCOMPARE(got.KariireZandaka.raw(), want.KariireZandaka.raw());
        QCOMPARE(got.GankinJuutoubun.raw(), want.GankinJuutoubun.raw());
        QCOMPARE(got.RisokuSiharaibun.raw(), want.RisokuSiharaibun.raw());
        QCOMPARE(got.TuujougetuSiharaigaku.raw(), want.TuujougetuSiharaigaku.raw());
        // These are optionals, and an empty one equals only another empty one. An empty field that
        // came back from the table as 0 would fail here.
        QCOMPARE(got.BonusSiharaibun, want.BonusSiharaibun);
        QCOMPARE(got.BonusRisokuSiharaibun, want.BonusRisokuSiharaibun);
        QCOMPARE(got.BonusdukiKasan, want.BonusdukiKasan);
        QCOMPARE(got.SiharaiShoukei.raw(), want.SiharaiShoukei.raw());
        QCOMPARE(got.KariireZandakaSaikei.raw(), want.KariireZandakaSaikei.raw());
    }
    // Bonus fields stay empty outside the bonus months 6 and 12.
    QVERIFY(rows.at(5).BonusdukiKasan && rows.at(11).BonusdukiKasan);
    QVERIFY(!rows.at(0).BonusSiharaibun && !rows.at(0).BonusRisokuSiharaibun && !rows.at(0).BonusdukiKasan);

    // A new plan replaces the old one and is numbered from 1 again.
    in.N = 3;
    // Three rows over fourteen: had the old rows stayed, the count would not be 3, and had
    // numbering gone on, the first number would not be 1.
    writeLoanSiharaiItiran(*db, planOf(HensaiHouhou::GankinKintou, in));
    const QList<LoanSiharaiRow> shorter = readLoanSiharaiItiran(*db);
    QCOMPARE(shorter.size(), 3);
    QCOMPARE(shorter.first().SiharaiKaisuu, 1);
    QCOMPARE(shorter.last().SiharaiKaisuu, 3);
    QCOMPARE(shorter.last().KariireZandakaSaikei.raw(), 0);

    // Clearing removes the rows and leaves the table usable, so reading it afterwards gives an
    // empty list.
    clearLoanSiharaiItiran(*db);
    QVERIFY(readLoanSiharaiItiran(*db).isEmpty());
}

// No GUI application is created, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TestRepayment)
#include "tst_repayment.moc"
