// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/Holidays.h"

#include <cmath>

namespace {

// Process-wide and off at start. The date functions below don't read it and answer the same either
// way; in this file it only decides which caption startDateHint returns.
bool g_holidaysAreDaysOff = false;

// Day of month of the n-th Monday of a month.
int nthMonday(int y, int m, int n)
{
    const int firstDow = QDate(y, m, 1).dayOfWeek(); // 1 = Monday
    // (8 - firstDow) % 7 counts the days from the 1st to the first Monday: 0 if the 1st is a
    // Monday, 6 if it is a Tuesday. September 2015 began on a Tuesday, so its third Monday is 1 +
    // 6 + 14 = 21.
    return 1 + (8 - firstDow) % 7 + (n - 1) * 7;
}

// The equinox days by the usual approximation (valid 1980–2099).
int vernalEquinoxDay(int y)
{
    // The integer division takes back one day for each leap year passed. For 2024: floor(20.8431 +
    // 10.6565) = 31, less 44 / 4 = 11, gives 20 March.
    return int(std::floor(20.8431 + 0.242194 * (y - 1980))) - (y - 1980) / 4;
}

int autumnalEquinoxDay(int y)
{
    return int(std::floor(23.2488 + 0.242194 * (y - 1980))) - (y - 1980) / 4;
}

// Holidays named by the law itself (no substitute or citizens' holidays).
QString statutoryHoliday(const QDate &d)
{
    const int y = d.year(), m = d.month(), day = d.day();
    switch (m) {
    case 1:
        if (day == 1) return QStringLiteral("元日");
        if (day == nthMonday(y, 1, 2)) return QStringLiteral("成人の日");
        break;
    case 2:
        if (day == 11) return QStringLiteral("建国記念の日");
        if (day == 23 && y >= 2020) return QStringLiteral("天皇誕生日");
        break;
    case 3:
        if (day == vernalEquinoxDay(y)) return QStringLiteral("春分の日");
        break;
    case 4:
        if (day == 29) return y >= 2007 ? QStringLiteral("昭和の日") : QStringLiteral("みどりの日");
        if (day == 30 && y == 2019) return QStringLiteral("国民の休日");
        break;
    case 5:
        if (day == 1 && y == 2019) return QStringLiteral("即位の日");
        if (day == 2 && y == 2019) return QStringLiteral("国民の休日");
        if (day == 3) return QStringLiteral("憲法記念日");
        if (day == 4 && y >= 2007) return QStringLiteral("みどりの日");
        if (day == 5) return QStringLiteral("こどもの日");
        break;
    case 7:
        // 2020 and 2021 have fixed dates for both days. October skips the same two years, so the
        // sports day isn't named twice.
        if (y == 2020) {
            if (day == 23) return QStringLiteral("海の日");
            if (day == 24) return QStringLiteral("スポーツの日");
        } else if (y == 2021) {
            if (day == 22) return QStringLiteral("海の日");
            if (day == 23) return QStringLiteral("スポーツの日");
        } else if (y <= 2002 ? day == 20 : day == nthMonday(y, 7, 3)) {
            return QStringLiteral("海の日");
        }
        break;
    case 8:
        if (y == 2020 ? day == 10 : y == 2021 ? day == 8 : (y >= 2016 && day == 11))
            return QStringLiteral("山の日");
        break;
    case 9:
        // In 2015 the third Monday is the 21st and the equinox the 23rd. The 22nd has no entry
        // here; japaneseHolidayName finds it as a day between two holidays.
        if (y <= 2002 ? day == 15 : day == nthMonday(y, 9, 3)) return QStringLiteral("敬老の日");
        if (day == autumnalEquinoxDay(y)) return QStringLiteral("秋分の日");
        break;
    case 10:
        if (day == 22 && y == 2019) return QStringLiteral("即位礼正殿の儀");
        if (y != 2020 && y != 2021 && day == nthMonday(y, 10, 2))
            return y >= 2020 ? QStringLiteral("スポーツの日") : QStringLiteral("体育の日");
        break;
    case 11:
        if (day == 3) return QStringLiteral("文化の日");
        if (day == 23) return QStringLiteral("勤労感謝の日");
        break;
    case 12:
        // The birthday is in December up to 2018 and in February from 2020, so 2019 has none.
        if (day == 23 && y <= 2018) return QStringLiteral("天皇誕生日");
        break;
    }
    return {};
}

bool inKnownYears(const QDate &d)
{
    // An invalid date is refused too, so japaneseHolidayName gives nullopt for it.
    return d.isValid() && d.year() >= kHolidayFirstYear && d.year() <= kHolidayLastYear;
}

} // namespace

std::optional<QString> japaneseHolidayName(const QDate &date)
{
    if (!inKnownYears(date))
        return std::nullopt;
    const QString own = statutoryHoliday(date);
    if (!own.isEmpty())
        return own;
    // Substitute holiday: a holiday on a Sunday moves to the next day that is no holiday (until 2006
    // only to the Monday, which is the same day unless that Monday is a holiday itself).
    if (date.dayOfWeek() != 7) {
        QDate back = date.addDays(-1);
        // The walk back stops at the first day that is no holiday. On Wednesday 6 May 2020 it
        // passes the 5th and 4th and reaches Sunday the 3rd, so the 6th is the substitute. With a
        // limit of 1, only a Monday can qualify.
        const int maxBack = date.year() >= 2007 ? 7 : 1;
        for (int i = 0; i < maxBack && !statutoryHoliday(back).isEmpty(); ++i, back = back.addDays(-1)) {
            if (back.dayOfWeek() == 7)
                return QStringLiteral("振替休日");
        }
    }
    // Citizens' holiday: a weekday between two holidays.
    if (date.dayOfWeek() != 7 && !statutoryHoliday(date.addDays(-1)).isEmpty() &&
        !statutoryHoliday(date.addDays(1)).isEmpty())
        return QStringLiteral("国民の休日");
    // An empty string means a known ordinary day, unlike nullopt for a date outside the known
    // years.
    return QString();
}

bool isBankNewYearHoliday(const QDate &date)
{
    return (date.month() == 12 && date.day() == 31) || (date.month() == 1 && (date.day() == 2 || date.day() == 3));
}

bool isBankHoliday(const QDate &date)
{
    // Tested before the name lookup, because this rule needs no known year.
    if (isBankNewYearHoliday(date))
        return true;
    const std::optional<QString> name = japaneseHolidayName(date);
    return name && !name->isEmpty();
}

bool holidaysAreDaysOff() { return g_holidaysAreDaysOff; }
void setHolidaysAreDaysOff(bool on) { g_holidaysAreDaysOff = on; }

QString startDateHint()
{
    if (holidaysAreDaysOff())
        return QStringLiteral("(引落し日が土、日、祝日、年末年始の\n ときは休日対応方法で移します)");
    return QStringLiteral("(土、日、祝日を考慮せずに\n 返済開始日を指定してください)");
}
