// SPDX-License-Identifier: GPL-3.0-or-later
#include "DayNames.h"

// Builds the day labels once, on the first call, and returns that shared list; index 0 is １日,
// index 27 is 28日.
const QStringList &DayNameList()
{
    static const QStringList names = [] {
        QStringList l;
        const QString fullWidth = QStringLiteral("１２３４５６７８９");
        for (int d = 1; d <= 9; ++d)
            l << fullWidth.at(d - 1) + QStringLiteral("日");
        for (int d = 10; d <= 28; ++d)
            l << QString::number(d) + QStringLiteral("日");
        return l;
    }();
    return names;
}
