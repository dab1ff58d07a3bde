// SPDX-License-Identifier: GPL-3.0-or-later
#include "YosanRules.h"
#include "NenkanShuukei.h"
#include "engine/Dates.h"
#include <algorithm>

namespace Yosan {

using namespace NenkanShuukei;

namespace {
// n / d rounded to the nearest integer, an exact half to the even one.
int64_t divideHalfEven(int64_t n, int64_t d)
{
    // Integer division truncates toward zero, so a negative n leaves a negative remainder. For
    // -150 / 100 the correction turns q = -1, r = -50 into q = -2, r = 50. It relies on d being
    // positive.
    int64_t q = n / d, r = n % d;
    if (r < 0) { // floor division, so that the remainder is 0 <= r < d
        --q;
        r += d;
    }
    // Doubling r tests for the half without fractions: 250 / 100 stays at the even 2, while 350 /
    // 100 moves from the odd 3 to 4.
    if (2 * r > d || (2 * r == d && (q % 2 != 0)))
        ++q;
    return q;
}

bool isTotalCode(int code)
{
    return code == CodeShuunyuuGoukei || code == CodeSishutuGoukei || code == CodeSiharaiYoteiGoukei;
}

Money sumOf(const Months &months, int upTo)
{
    Money s;
    // upTo is a month index and is itself included; a month without an amount counts as 0.
    for (int i = 0; i <= upTo; ++i)
        s += months[i].value_or(Money());
    return s;
}
} // namespace

QVector<Line> sheetLines(QVector<Category> categories)
{
    // Categories sharing a code keep their incoming order. A code outside the ranges below, such
    // as 0 or 550, gets no line.
    std::stable_sort(categories.begin(), categories.end(), [](const Category &a, const Category &b) { return a.code < b.code; });
    QVector<Line> out;
    auto block = [&](int b, auto inBlock) {
        for (const Category &c : categories)
            if (inBlock(c.code))
                out.append(Line{b, c.code, c.name});
    };
    block(1, [](int c) { return (c >= 300 && c <= 499) || (c >= 600 && c <= 699); });
    out.append(Line{1, CodeShuunyuuGoukei, labelShuunyuuGoukei()});
    block(2, [](int c) { return c >= 100 && c <= 299; });
    out.append(Line{2, CodeSishutuGoukei, labelSishutuGoukei()});
    block(4, [](int c) { return c >= 900 && c <= 999; });
    out.append(Line{4, CodeSiharaiYoteiGoukei, labelSiharaiYoteiGoukei()});
    out.append(Line{4, CodeShuusi, labelShuusi()});
    return out;
}

QStringList monthTexts(const QDate &kaisibi)
{
    QStringList out;
    for (const QDate &d : monthDates(kaisibi))
        out << QStringLiteral("%1年 %2月").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month());
    return out;
}

QString yosanField(int month) { return QStringLiteral("K%1Yosan").arg(month); }

Money roundTo100(Money amount)
{
    const int64_t unit = 100 * Money::Scale;
    return Money::fromRaw(divideHalfEven(amount.raw(), unit) * unit);
}

Money average(Money total, int months) { return Money::fromRaw(divideHalfEven(total.raw(), months)); }

qint64 wholeYen(Money amount) { return divideHalfEven(amount.raw(), Money::Scale); }

std::optional<qint64> annualBudgetTotal(int himokuCode, const Months &yosan)
{
    // Compared as text, as the field was always compared: 11111 sorts between "100" and "999".
    const QString text = QString::number(himokuCode);
    // Text order is not numeric order: 50 passes, because "50" sorts after "100", while 0 does
    // not.
    if (text < QLatin1String("100") || text > QLatin1String("999"))
        return std::nullopt;
    // Each month is rounded before it is added, so two budgets of 0.5 yen give 0, not 1.
    qint64 total = 0;
    for (const auto &m : yosan)
        total += m ? wholeYen(*m) : 0;
    return total;
}

void fillMonth(QVector<Line> &lines, int m, const SummaryRows &year, const SummaryRows &previousYear)
{
    for (Line &l : lines) {
        // Only the identity of the line survives; all amounts start empty, so nothing from the
        // month shown before remains on a line without a summary row.
        const Line keep = l;
        l = Line{keep.block, keep.code, keep.name};
        if (const SummaryRow *r = year.find(l.block, l.code)) {
            l.tougetuYosan = r->yosan[m];
            l.tougetuJisseki = r->jisseki[m];
            l.tuunenYosanGoukei = sumOf(r->yosan, m);
            l.tuunenJissekiGoukei = sumOf(r->jisseki, m);
            // Months without an amount still count in the divisor: 90,000 up to m = 2 averages
            // 30,000.
            l.tuunenYosanHeikin = average(*l.tuunenYosanGoukei, m + 1);
            l.tuunenJissekiHeikin = average(*l.tuunenJissekiGoukei, m + 1);
        }
        const SummaryRow *prev = m > 0 ? year.find(l.block, l.code) : previousYear.find(l.block, l.code);
        const int pm = m > 0 ? m - 1 : 11;
        if (prev) {
            l.zengetuYosan = prev->yosan[pm];
            l.zengetuJisseki = prev->jisseki[pm];
        }
        // Empty amounts count as 0 here, so a line without a previous row shows a difference of 0
        // rather than an empty cell.
        l.sasihikiZandaka = l.zengetuYosan.value_or(Money()) - l.zengetuJisseki.value_or(Money());
    }
}

void budgetsFromLastMonth(QVector<Line> &lines, int m, const SummaryRows &year, const SummaryRows &previousYear)
{
    for (Line &l : lines) {
        // Total lines are filled from their own summary rows, not added up. Two actual amounts of
        // 140 become 100 each, yet their total of 280 becomes 300; columnTotals would make it 200.
        const SummaryRow *src = m > 0 ? year.find(l.block, l.code) : previousYear.find(l.block, l.code);
        l.tougetuYosan = src ? std::optional<Money>(roundTo100(src->jisseki[m > 0 ? m - 1 : 11].value_or(Money()))) : std::nullopt;
    }
}

bool budgetsFromLastYear(QVector<Line> &lines, int m, const SummaryRows &previousYear)
{
    if (!previousYear.find(1, CodeShuunyuuGoukei))
        return false;
    for (Line &l : lines) {
        const SummaryRow *src = previousYear.find(l.block, l.code);
        l.tougetuYosan = src ? std::optional<Money>(roundTo100(src->jisseki[m].value_or(Money()))) : std::nullopt;
    }
    return true;
}

void columnTotals(QVector<Line> &lines)
{
    // s adds up the current block and b carries the balance, so the lines must come in block order
    // with each total after its categories. Income 300,000, expenditure 200,000 and withdrawals
    // 30,000 take b through 300,000 and 100,000 to 70,000.
    Money s, b;
    for (Line &l : lines) {
        if (l.code == CodeShuusi) {
            l.tougetuYosan = b;
        } else if (isTotalCode(l.code)) {
            l.tougetuYosan = s;
            b = l.code == CodeShuunyuuGoukei ? s : b - s;
            s = Money();
        } else {
            s += l.tougetuYosan.value_or(Money());
        }
    }
}

} // namespace Yosan
