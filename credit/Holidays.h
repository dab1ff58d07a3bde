// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Japanese public holidays and the banks' new-year holidays, for moving withdrawal dates off the days
// banks are closed. Pure functions, no widgets.
#include <QDate>
#include <QString>
#include <optional>

// The years whose holidays are known: the Happy-Monday rules hold from 2000, and the usual equinox
// approximation is valid up to 2099. Laws may still change later years.
inline constexpr int kHolidayFirstYear = 2000;
inline constexpr int kHolidayLastYear = 2099;

// Name of the public holiday on `date` ("元日", "振替休日", "国民の休日", …), an empty string on any
// other day, and no answer for a date outside the known years.
std::optional<QString> japaneseHolidayName(const QDate &date);

// True on 31 December, 2 and 3 January: banks are closed although these are no public holidays.
bool isBankNewYearHoliday(const QDate &date);

// Whether a bank is closed on `date` besides weekends: a public holiday or a new-year bank holiday.
// Outside the known years only the new-year bank holidays count.
bool isBankHoliday(const QDate &date);

// Whether withdrawal dates also move off public and bank holidays (kept with the data folder; off
// unless the household turns it on). Process-wide, like the period bounds of the schedule.
bool holidaysAreDaysOff();
void setHolidaysAreDaysOff(bool on);

// The caption beside a repayment start date: which days the withdrawal dates move off, as the
// switch above stands (two lines).
QString startDateHint();
