// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calendar dates without time, stored as TEXT "YYYY-MM-DD".
#include <QDate>
#include <QString>

namespace Dates {
inline QString toSql(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
// Every date the cursors show goes through here: the stored form is read directly, other text by
// the general (and much slower) parser.
inline QDate fromSql(const QString &s)
{
    if (s.size() == 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        int v[3] = {0, 0, 0};
        const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
        bool digits = true;
        for (int p = 0; p < 3 && digits; ++p)
            for (int i = from[p]; i < from[p] + len[p]; ++i) {
                const char16_t c = s[i].unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                v[p] = v[p] * 10 + (c - u'0');
            }
        if (digits)
            return QDate(v[0], v[1], v[2]); // invalid for a day that does not exist, as the parser
    }
    return QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
}
inline QDate lastDayOfMonth(int year, int month) { QDate d(year, month, 1); return d.addDays(d.daysInMonth() - 1); }
// Same day of the month n months later, clamped to the end of a shorter month.
inline QDate addMonthsClamped(const QDate &d, int n) { return d.addMonths(n); }
// Six-character year-month key, e.g. "200904".
inline QString yearMonthKey(const QDate &d) { return QStringLiteral("%1%2").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')); }
// Dates a household can mean when it types one; the rest is a slip of the keyboard.
constexpr int MinTypedYear = 1900, MaxTypedYear = 2099;
inline bool isTypable(const QDate &d) { return !d.isValid() || (d.year() >= MinTypedYear && d.year() <= MaxTypedYear); }
inline QString typedRangeText() { return QStringLiteral("日付は %1 年から %2 年までで入力してください。").arg(MinTypedYear).arg(MaxTypedYear); }
}
