// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large household book for benchmarks: 20 fiscal years (2007-2026, closing month 12),
// about 100,000 cash and e-money rows and 30,000 bank rows, with realistic accounts and categories.
#include <QString>

namespace SyntheticBook {
struct Options {
    int firstYear = 2007;
    int years = 20;
    int cashRowsPerYear = 5000;
    int bankRowsPerYear = 1500;
};
// Creates the data folder (must not hold tables yet) and fills it; the first year must be after 2000.
void create(const QString &folder, const Options &options = {});
// Accounts of the book.
constexpr int Purse = 1010, Suica = 2010, Nanaco = 2020, BankA = 3010, BankB = 3020, CardA = 4010, Loan = 5010, Borrowing = 6010;
}
