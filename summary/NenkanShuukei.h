// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the annual summary: month keys of a fiscal year, the fixed summary rows and
// the month-by-month running of income, expenditure, scheduled withdrawals and balances.
#include "engine/Money.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace NenkanShuukei {

// Codes of the rows that are not categories; each sorts after the category rows of its block.
constexpr int CodeZengetuKurikosi = 0;        // block 0
constexpr int CodeShuunyuuGoukei = 11111;     // block 1
constexpr int CodeSishutuGoukei = 22222;      // block 2
constexpr int CodeCardYotei = 940;            // block 4
constexpr int CodeLoanYotei = 950;            // block 4
constexpr int CodeSiharaiYoteiGoukei = 44444; // block 4
constexpr int CodeShuusi = 44455;             // block 4
constexpr int CodeJigetuKurikosi = 55555;     // block 5
constexpr int CodeHikiotosiGoukei = 66666;    // block 6
// "財形貯蓄等": a bank deposit of it is pay saved through the employer and counts as income (block 1).
constexpr int CodeZaikei = 250;

QString labelZengetuKurikosi();   // "前月繰越"
QString labelShuunyuuGoukei();    // "収入合計"
QString labelSishutuGoukei();     // "支出合計"
QString labelCardYotei();         // "カード引落し予定"
QString labelLoanYotei();         // "ローン引落し予定"
QString labelSiharaiYoteiGoukei(); // "支払い予定合計"
QString labelShuusi();            // "収支"
QString labelJigetuKurikosi();    // "次月繰越"
QString labelHikiotosiGoukei();   // "引き落し合計"

// The seven labels whose rows are shaded (the BackColor rule).
bool isSummaryLabel(const QString &himokumei);
// Rows whose annual total stays empty.
bool isCarryLabel(const QString &himokumei);

// Month n (0-11) starts on the same day n months after the first day, clamped to shorter months.
QVector<QDate> monthDates(const QDate &kaisibi);
QStringList monthKeys(const QDate &kaisibi);     // "200904" ...
QStringList monthCaptions(const QDate &kaisibi); // "4月実績" ...
// First and last calendar day covered by the twelve months.
QDate firstDay(const QDate &kaisibi);
QDate lastDay(const QDate &kaisibi);
QString jissekiField(int month); // month 1-12 -> "K1Jisseki"

// Sums of one category in one month, as the ledger queries return them (null sums read as 0).
struct CategorySum {
    int month = 0; // 0-11
    int code = 0;
    QString name;
    Money in;  // Shuunyuu (cash) or Azukeire (bank)
    Money out; // Sishutu (cash) or Hikidasi (bank)
};
struct ScheduleSum {
    int month = 0;
    QString shubetu;
    Money total;
};
struct DeductionSum {
    int month = 0;
    int code = 0;
    QString name;
    Money total;
};

struct Inputs {
    Money kishuZandaka;         // opening balance of month 1
    QVector<CategorySum> cash;  // NyuuryokuData, accounts below 6000, codes 100-499
    QVector<CategorySum> bank;  // NyuuryokuDataBank, accounts 3000-3999, codes 100-499
    QVector<ScheduleSum> siharai; // SiharaiYoteihyou rows not yet withdrawn
    QVector<DeductionSum> koujo;  // NyuuryokuDataZeiHoken, codes 200-299
};

// One summary row as this run writes it.
struct Row {
    int block = 0;
    int code = 0;
    QString name;
    bool fixed = false; // a total or scheduled-withdrawal row: found by its code alone
    std::array<std::optional<Money>, 12> months;
};

// The rows the run writes, in the order they are first needed.
QVector<Row> compute(const Inputs &in);

} // namespace NenkanShuukei
