// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the payment days a loan or an instalment purchase is withdrawn on.
#include <QStringList>

// "１日" … "９日" (full-width digits), "10日" … "28日": position + 1 is the day.
const QStringList &DayNameList();
