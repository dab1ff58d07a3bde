// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/Repayment.h"
#include "credit/Holidays.h"

#include <cmath>
#include <limits>

namespace {

// Interest runs in x87 extended precision on amounts in ten-thousandths of a
// yen, one operation at a time in the written order, so every figure matches
// the established tables to the yen.
using Ext = long double;
static_assert(std::numeric_limits<Ext>::digits == 64, "interest needs x87 80-bit extended precision");

Money floorYen(Ext yen)
{
    return Money::yen(static_cast<int64_t>(std::floor(yen)));
}

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

// Level payment repaying `principal` in n end-of-period payments at periodic
// rate i, rounded down to a whole yen.
Money levelPaymentFloor(Ext i, int n, Money principal)
{
    if (i == 0)
        return Money::yen(floorDiv(principal.raw(), int64_t(n) * Money::Scale));
    const Ext p = Ext(principal.raw()) / Money::Scale;
    return floorYen(p * i / (1 - std::pow(1 + i, Ext(-n))));
}

} // namespace

bool isDayName(const QString &text)
{
    return text == kGetumatu || DayNameList().contains(text);
}

int dayOfDayName(const QString &dayName, int y, int m)
{
    if (dayName == kGetumatu)
        return QDate(y, m, 1).daysInMonth();
    return int(DayNameList().indexOf(dayName)) + 1;
}

QDate kyuujituShift(const QDate &date, const QString &taiouHouhou)
{
    const int step = taiouHouhou == kJiEigyoubi ? 1 : taiouHouhou == kZenEigyoubi ? -1 : 0;
    if (step == 0 || !date.isValid())
        return date;
    // Weekends always; public and bank holidays only where the household asked for it.
    const bool holidays = holidaysAreDaysOff();
    QDate d = date;
    while (d.dayOfWeek() >= 6 || (holidays && isBankHoliday(d)))
        d = d.addDays(step);
    return d;
}

QDate LoanKyuujituTaiou(const QString &siharaibiText, const QString &taiouHouhou,
                        const QDate &hikiotosibi)
{
    const int y = hikiotosibi.year();
    const int m = hikiotosibi.month();
    const int k = dayOfDayName(siharaibiText, y, m);
    if (k == 0)
        return {};
    return kyuujituShift(QDate(y, m, k), taiouHouhou);
}

int hensaiKaisuu(int hensaiKikan, const QString &hensaiTanni)
{
    return hensaiTanni == kTanniNen ? hensaiKikan * 12 : hensaiKikan;
}

int bonusKaisuu(int n)
{
    return n / 6;
}

KeisanKaisiResult keisanKaisi(HensaiHouhou houhou, Money b, Money bb, int n, double nenriritu)
{
    // Fewer than six instalments leave no regular bonus payment (nb = 0). The
    // bonus part is then proposed as one payment, the most a short loan can
    // meet; with no bonus part that is 0.
    const int nb = bonusKaisuu(n);
    const int bonusCount = nb > 0 ? nb : 1;
    KeisanKaisiResult r;
    if (n < 1)
        return r;
    if (houhou == HensaiHouhou::GanriKintou) {
        const Ext rate = Ext(nenriritu) / 100;
        r.M = levelPaymentFloor(rate / 12, n, b);
        r.Mb = levelPaymentFloor(rate / 2, bonusCount, bb);
    } else {
        r.M = Money::yen(ceilDiv(b.raw(), int64_t(n) * Money::Scale));
        r.Mb = Money::yen(ceilDiv(bb.raw(), int64_t(bonusCount) * Money::Scale));
    }
    return r;
}

Money ganriRisoku(double nenriritu, Money zandaka)
{
    Ext x = Ext(nenriritu);
    x = x * Ext(zandaka.raw());
    x = x / 100;
    x = x / 365;
    x = x * 30.41655L;
    x = x / 10000;
    return floorYen(x);
}

Money gankinRisoku(double nenriritu, Money zandaka)
{
    Ext x = Ext(nenriritu);
    x = x * Ext(zandaka.raw());
    x = x / 100;
    x = x / 3652500;  // 365.25 days, back to yen in one step
    x = x * 30.4375L;
    return floorYen(x);
}

Money bonusRisoku(double nenriritu, Money zandaka, int months)
{
    Ext x = Ext(nenriritu);
    x = x * Ext(zandaka.raw());
    x = x / 100;
    x = x / 3652500;
    x = x * 30.4375L;
    x = x * Ext(months);
    return floorYen(x);
}

QString repaymentInputError(const RepaymentInput &in)
{
    // A text outside the 29 names cannot give a date; treat it as no choice.
    if (!isDayName(in.siharaibi))
        return QStringLiteral("支払日を選択してください。");
    if (!in.S.isValid())
        return QStringLiteral("返済開始日を選択してください。");
    if (in.hikiotosiKouzaCode == 0)
        return QStringLiteral("引落し口座を選択してください。");
    // The amounts typed into the form, as the editors take them (B + Bb is the amount borrowed).
    for (Money typed : {in.B, in.Bb, in.M, in.Mb})
        if (!typed.isTypable())
            return Money::typedLimitText();
    if (!(in.B + in.Bb).isTypable())
        return Money::typedLimitText();
    return {};
}

RepaymentPlanResult makeRepaymentPlan(HensaiHouhou houhou, const RepaymentInput &in)
{
    RepaymentPlanResult result;
    result.error = repaymentInputError(in);
    if (!result.ok())
        return result;

    const bool ganri = houhou == HensaiHouhou::GanriKintou;
    const int nb = bonusKaisuu(in.N);
    const auto isBonusMonth = [&](int g) {
        const int month = in.S.addMonths(g - 1).month();
        return month == in.natuBonusgetu || month == in.huyuBonusgetu;
    };
    // The bonus part's last chance within the plan: its step pays whatever bonus balance is left.
    int lastBonusMonth = 0;
    for (int g = in.N; g >= 1 && lastBonusMonth == 0; --g)
        if (isBonusMonth(g))
            lastBonusMonth = g;
    Money b = in.B;
    Money bb = in.Bb;
    Money total;
    int lastBonus = 0;  // L: instalment of the last regular bonus payment
    int j = 0;          // regular bonus payments made (equal principal)

    RepaymentPlan &plan = result.plan;
    plan.rows.reserve(in.N);
    for (int g = 1; g <= in.N; ++g) {
        const QDate d = in.S.addMonths(g - 1);

        const Money i = ganri ? ganriRisoku(in.R, b) : gankinRisoku(in.R, b);
        const Money p = ganri ? in.M - i : in.M;
        const Money bNext = ganri ? b + i - in.M : b - in.M;

        LoanSiharaiRow row;
        Money bonusAdd;
        // Every principal part together repays exactly what was borrowed: the bonus part's last
        // payment takes what remains of it, whether the bonus amount fell short of it (interest of
        // seven months against an amount worked out for six, fewer bonus months in the period than
        // nb, a smaller amount typed) or would pay more than is left. A bonus part that meets no
        // bonus month at all is settled with the last instalment.
        const bool lastRow = g == in.N;
        const bool bonusStep = bb > Money() && isBonusMonth(g);
        if (bonusStep || (lastRow && !bb.isZero())) {
            const Money ib = bonusRisoku(in.R, bb, g - lastBonus);
            Money bp;
            const bool settles = !bonusStep || g == lastBonusMonth || in.Mb >= bb || (!ganri && j == nb);
            if (settles) {
                bp = bb;
                bb = Money();
            } else if (ganri) {
                bp = in.Mb - ib;
                bb = bb + ib - in.Mb;
                lastBonus = g;
            } else {
                bp = in.Mb;
                bb = bb - in.Mb;
                lastBonus = g;
                ++j;
            }
            row.BonusSiharaibun = bp;
            row.BonusRisokuSiharaibun = ib;
            row.BonusdukiKasan = bp + ib;
            bonusAdd = bp + ib;
        }

        row.SiharaiKaisuu = g;
        row.Hikiotosibi = LoanKyuujituTaiou(in.siharaibi, in.kyuujituTaiou, d);
        row.KariireZandaka = b;
        row.RisokuSiharaibun = i;
        if (!lastRow) {
            row.GankinJuutoubun = p;
            row.TuujougetuSiharaigaku = ganri ? in.M : in.M + i;
            row.SiharaiShoukei = bonusAdd + p + i;
            row.KariireZandakaSaikei = bNext + bb;
        } else {
            // The last instalment settles whatever ordinary balance is left; with the bonus part
            // settled too, nothing is owed after it.
            row.GankinJuutoubun = b;
            row.TuujougetuSiharaigaku = b + i;
            row.SiharaiShoukei = bonusAdd + b + i;
            row.KariireZandakaSaikei = (b - row.GankinJuutoubun) + bb;
        }
        total += row.SiharaiShoukei;
        plan.rows.append(row);
        b = bNext;
    }
    plan.total = total;
    return result;
}
