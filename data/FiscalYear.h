// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// First and last day of a fiscal year from its number and the closing month.
#include <QDate>
#include <optional>
#include <utility>

namespace FiscalYear {
// Nothing for years of 2000 or less, which keep their days unset.
std::optional<std::pair<QDate, QDate>> days(int nendo, int simegetu);
}
