// SPDX-License-Identifier: GPL-3.0-or-later
#include "FiscalYear.h"
#include "engine/Dates.h"

namespace FiscalYear {
std::optional<std::pair<QDate, QDate>> days(int nendo, int simegetu)
{
    if (nendo <= 2000 || simegetu < 1 || simegetu > 12)
        return std::nullopt;
    // Closing in months 1-6: the year numbered N ends in N+1.
    const int endYear = simegetu <= 6 ? nendo + 1 : nendo;
    const QDate last = Dates::lastDayOfMonth(endYear, simegetu);
    const QDate first = QDate(endYear, simegetu, 1).addMonths(-11);
    return std::make_pair(first, last);
}
}
