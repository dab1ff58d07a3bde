// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the budget sheet and of the budget against actual: the lines of the sheet, the
// fill for a month, the two budget fills with their rounding, the column totals and the annual
// budget total. Plain values in, plain values out.
#include "engine/Money.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace Yosan {

using Months = std::array<std::optional<Money>, 12>;

// The stored budgets and actual amounts of one summary row.
struct SummaryRow {
    Months yosan, jisseki;
};

// The summary rows of one fiscal year, by block and code.
class SummaryRows {
public:
    void insert(int block, int code, const SummaryRow &row) { m_rows.insert(key(block, code), row); }
    const SummaryRow *find(int block, int code) const
    {
        auto it = m_rows.constFind(key(block, code));
        return it == m_rows.constEnd() ? nullptr : &*it;
    }
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    static qint64 key(int block, int code) { return qint64(block) << 32 | quint32(code); }
    QHash<qint64, SummaryRow> m_rows;
};

// One line of the sheet (a row of YosanJissekihyou).
struct Line {
    int block = 0;
    int code = 0;
    QString name;
    std::optional<Money> zengetuYosan, zengetuJisseki, sasihikiZandaka, tougetuYosan, tougetuJisseki, tuunenYosanGoukei,
        tuunenYosanHeikin, tuunenJissekiGoukei, tuunenJissekiHeikin;
};

struct Category {
    int code = 0;
    QString name;
};

// The lines of the sheet in key order: income (300-499, 600-699) with "収入合計", expenditure
// (100-299) with "支出合計", scheduled withdrawals (900-999) with "支払い予定合計" and "収支".
QVector<Line> sheetLines(QVector<Category> categories);

// Texts of the month box, in fiscal-year order: "2009年 4月" ... "2010年 3月".
QStringList monthTexts(const QDate &kaisibi);
QString yosanField(int month); // month 1-12 -> "K1Yosan"

// To the nearest multiple of 100 yen, an exact half to the even multiple (250 -> 200, -150 -> -200).
Money roundTo100(Money amount);
// total / months kept to the ten-thousandth of a yen, a half to the even digit.
Money average(Money total, int months);
// To a whole yen, a half to the even yen (1,234.5 -> 1,234; 1,235.5 -> 1,236).
qint64 wholeYen(Money amount);
// The annual budget total of a summary row: the twelve budgets as whole yen (empty as 0); only
// for codes whose decimal text sorts from "100" to "999" (no total on "前月繰越", code 0).
std::optional<qint64> annualBudgetTotal(int himokuCode, const Months &yosan);

// Month m (0-11) of fiscal year Y: this month from Y, the month before from Y (or month 12 of
// Y - 1 when m is 0), the differences, and the running totals and averages up to the month.
void fillMonth(QVector<Line> &lines, int m, const SummaryRows &year, const SummaryRows &previousYear);
// Budgets from last month's actual amounts, rounded to 100 yen; empty without a summary row.
void budgetsFromLastMonth(QVector<Line> &lines, int m, const SummaryRows &year, const SummaryRows &previousYear);
// Budgets from the same month of the previous fiscal year, rounded to 100 yen. False, with the
// lines unchanged, when that year has no "収入合計" row (it was never summarised).
bool budgetsFromLastYear(QVector<Line> &lines, int m, const SummaryRows &previousYear);
// "予算縦合計": each total line takes the sum of the budgets of its block; "収支" is income minus
// expenditure minus scheduled withdrawals.
void columnTotals(QVector<Line> &lines);

} // namespace Yosan
