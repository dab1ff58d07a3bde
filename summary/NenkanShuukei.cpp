// SPDX-License-Identifier: GPL-3.0-or-later
#include "NenkanShuukei.h"
#include "engine/Dates.h"
#include <QHash>
#include <algorithm>

namespace NenkanShuukei {

// These texts are stored as the row names and compared again later, by isSummaryLabel() and by the
// SQL of the yearly totals. Changing one would leave rows already stored under the old text
// unrecognised.
QString labelZengetuKurikosi() { return QStringLiteral("前月繰越"); }
QString labelShuunyuuGoukei() { return QStringLiteral("収入合計"); }
QString labelSishutuGoukei() { return QStringLiteral("支出合計"); }
QString labelCardYotei() { return QStringLiteral("カード引落し予定"); }
QString labelLoanYotei() { return QStringLiteral("ローン引落し予定"); }
QString labelSiharaiYoteiGoukei() { return QStringLiteral("支払い予定合計"); }
QString labelShuusi() { return QStringLiteral("収支"); }
QString labelJigetuKurikosi() { return QStringLiteral("次月繰越"); }
QString labelHikiotosiGoukei() { return QStringLiteral("引き落し合計"); }

// The rows for card and loan withdrawals are left out, so they are coloured like ordinary
// categories.
bool isSummaryLabel(const QString &n)
{
    return n == labelZengetuKurikosi() || n == labelShuunyuuGoukei() || n == labelSishutuGoukei() ||
           n == labelSiharaiYoteiGoukei() || n == labelShuusi() || n == labelJigetuKurikosi() || n == labelHikiotosiGoukei();
}

// writeRows() names the same two labels in its SQL, so a change here has to be made there as well.
bool isCarryLabel(const QString &n) { return n == labelZengetuKurikosi() || n == labelJigetuKurikosi(); }

// Each month is counted from kaisibi itself and not from the month before, so a day shortened in
// one month does not carry on into the next.
QVector<QDate> monthDates(const QDate &kaisibi)
{
    QVector<QDate> out;
    for (int n = 0; n < 12; ++n)
        out << Dates::addMonthsClamped(kaisibi, n);
    return out;
}

// The position of a key in the list is the month index used throughout, so the order must stay
// that of the fiscal year.
QStringList monthKeys(const QDate &kaisibi)
{
    QStringList out;
    for (const QDate &d : monthDates(kaisibi))
        out << Dates::yearMonthKey(d);
    return out;
}

// The calendar month is shown: a year starting in April begins with "4月実績" and ends with "3月実績".
QStringList monthCaptions(const QDate &kaisibi)
{
    QStringList out;
    for (const QDate &d : monthDates(kaisibi))
        out << QStringLiteral("%1月実績").arg(d.month());
    return out;
}

QDate firstDay(const QDate &kaisibi) { return QDate(kaisibi.year(), kaisibi.month(), 1); }

// For a first day of 2009-04-01, eleven months on is March 2010, so the result is 2010-03-31.
QDate lastDay(const QDate &kaisibi)
{
    const QDate last = Dates::addMonthsClamped(kaisibi, 11);
    return Dates::lastDayOfMonth(last.year(), last.month());
}

// month is the position in the fiscal year, 1 to 12, not the calendar month.
QString jissekiField(int month) { return QStringLiteral("K%1Jisseki").arg(month); }

namespace {

// Collects the rows in the order they are first used. The index stores positions because appending
// may move the rows; for the same reason a returned reference is good only until the next new row
// is made.
class Builder {
public:
    QVector<Row> rows;

    // A category row of a block, found by block and code.
    Row &category(int block, int code, const QString &name)
    {
        const qint64 key = qint64(block) << 32 | quint32(code);
        // A row that exists is returned as it is, with the name it was first given.
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd())
            return rows[*it];
        m_index.insert(key, int(rows.size()));
        Row r;
        r.block = block;
        r.code = code;
        r.name = name;
        rows.append(r);
        return rows.last();
    }
    // The fixed mark makes writeRows() look for the stored row by code alone, whatever block it is
    // in.
    Row &fixed(int block, int code, const QString &label)
    {
        Row &r = category(block, code, label);
        r.fixed = true;
        return r;
    }

private:
    QHash<qint64, int> m_index;
};

// Always returns twelve lists, some perhaps empty. Sums with an index outside 0 to 11 are dropped,
// among them the -1 that monthOf() gives.
template <typename T> QVector<QVector<T>> byMonth(const QVector<T> &in)
{
    QVector<QVector<T>> out(12);
    for (const T &x : in)
        if (x.month >= 0 && x.month < 12)
            out[x.month].append(x);
    return out;
}

template <typename T> void sortByCode(QVector<QVector<T>> &months)
{
    for (auto &m : months)
        std::stable_sort(m.begin(), m.end(), [](const T &a, const T &b) { return a.code < b.code; });
}

Money present(const Row &r, int m) { return r.months[m].value_or(Money()); }

} // namespace

// The months must be worked through in order, as each opens with the closing balance of the one
// before. Opening 1,000, income 300, expenditure 200 and 50 still to be withdrawn give a balance
// of 50 and a closing of 1,050, which opens the next month.
QVector<Row> compute(const Inputs &in)
{
    auto cash = byMonth(in.cash);
    auto bank = byMonth(in.bank);
    auto koujo = byMonth(in.koujo);
    const auto siharai = byMonth(in.siharai);
    sortByCode(cash);
    sortByCode(bank);
    sortByCode(koujo);

    Builder b;
    Money opening, closing, balance;
    for (int m = 0; m < 12; ++m) {
        // Brought forward.
        opening = m == 0 ? in.kishuZandaka : closing;
        b.fixed(0, CodeZengetuKurikosi, labelZengetuKurikosi()).months[m] = opening;

        // Income: rows and total are both net of what went out on an income category.
        Money total;
        for (const CategorySum &s : cash[m]) {
            if (s.code < 300 || s.code > 499 || s.in <= Money())
                continue;
            // Plain assignment is enough here because the query yields one cash sum per month and
            // category; the bank pass below has to add to it.
            b.category(1, s.code, s.name).months[m] = s.in - s.out;
            total += s.in - s.out;
        }
        for (const CategorySum &s : bank[m]) {
            if (s.code < 300 || s.code > 499 || s.in <= Money())
                continue;
            Row &r = b.category(1, s.code, s.name);
            r.months[m] = present(r, m) + s.in - s.out;
            total += s.in - s.out;
        }
        // The part of the pay saved through the employer reaches a bank account as a deposit on
        // "財形貯蓄等": it came in as the net pay did, so the carried balance meets the accounts'.
        for (const CategorySum &s : bank[m]) {
            if (s.code != CodeZaikei || s.in <= Money())
                continue;
            Row &r = b.category(1, s.code, s.name);
            r.months[m] = present(r, m) + s.in;
            total += s.in;
        }
        b.fixed(1, CodeShuunyuuGoukei, labelShuunyuuGoukei()).months[m] = total;
        closing = opening + total;
        balance = total;

        // Expenditure: rows are net of refunds, the total counts what went out.
        total = Money();
        for (const CategorySum &s : cash[m]) {
            if (s.code < 100 || s.code > 299 || s.out <= Money())
                continue;
            // With 5,000 spent and 500 refunded the row shows 4,500 while the total grows by
            // 5,000, so the rows need not add up to the total.
            b.category(2, s.code, s.name).months[m] = s.out - s.in;
            total += s.out;
        }
        for (const CategorySum &s : bank[m]) {
            if (s.code < 100 || s.code > 299 || s.out <= Money())
                continue;
            Row &r = b.category(2, s.code, s.name);
            // Savings deposits are income above, not refunds of what was taken out.
            r.months[m] = present(r, m) + s.out - (s.code == CodeZaikei ? Money() : s.in);
            total += s.out;
        }
        b.fixed(2, CodeSishutuGoukei, labelSishutuGoukei()).months[m] = total;
        closing -= total;
        balance -= total;

        // Withdrawals still to come: loans in one row, every credit kind added up in the other.
        total = Money();
        for (const ScheduleSum &s : siharai[m]) {
            if (s.total <= Money())
                continue;
            // The sums are grouped by kind, so loans come at most once a month and are assigned,
            // while the several other kinds are added up. Both rows exist only if some month has
            // such a withdrawal.
            if (s.shubetu == QStringLiteral("ロ")) {
                b.fixed(4, CodeLoanYotei, labelLoanYotei()).months[m] = s.total;
            } else {
                Row &r = b.fixed(4, CodeCardYotei, labelCardYotei());
                r.months[m] = present(r, m) + s.total;
            }
            total += s.total;
        }
        // Total rows are set in every month, so they show 0 where a category row stays empty.
        b.fixed(4, CodeSiharaiYoteiGoukei, labelSiharaiYoteiGoukei()).months[m] = total;
        closing -= total;
        balance -= total;
        b.fixed(4, CodeShuusi, labelShuusi()).months[m] = balance;
        b.fixed(5, CodeJigetuKurikosi, labelJigetuKurikosi()).months[m] = closing;

        // Deductions: shown apart, they do not enter the balance.
        total = Money();
        for (const DeductionSum &s : koujo[m]) {
            if (s.code < 200 || s.code > 299)
                continue;
            b.category(6, s.code, s.name).months[m] = s.total;
            total += s.total;
        }
        b.fixed(6, CodeHikiotosiGoukei, labelHikiotosiGoukei()).months[m] = total;
    }
    return b.rows;
}

} // namespace NenkanShuukei
