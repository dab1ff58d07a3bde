// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The budget sheet on the summary data module: the work table YosanJissekihyou rebuilt for a fiscal
// year and filled for a month from the stored summary, the budget fills and column totals, and the
// saving of a month's budgets into NenkanShuukeihyou. Messages go through the main data module.
#include "YosanRules.h"

class TDtmShuukei;

namespace YosanSheet {

// "年度が設定されていません。..." and the refusal of a save without a month.
QString nendoMissingMessage();
QString noMonthMessage();
QString noLastYearMessage(); // "前年同月のデータがありません。"

// First day of a fiscal year; invalid when the year is not in NendoList.
QDate kaisibiOf(TDtmShuukei &shuukei, int nendo);

// Rebuilds the sheet's lines from the category list, without amounts, and returns the twelve month
// texts of the year. A year that is not in NendoList shows its message and returns nothing, leaving
// the sheet as it was.
std::optional<QStringList> rebuild(TDtmShuukei &shuukei, int nendo);
// Empties the sheet (its year is gone).
void clear(TDtmShuukei &shuukei);
// Fills the sheet for month m (0-11) of the year.
void fillMonth(TDtmShuukei &shuukei, int nendo, int m);
// The two budget fills; the second returns false after its warning when the previous year was never
// summarised, leaving the sheet unchanged.
void budgetsFromLastMonth(TDtmShuukei &shuukei, int nendo, int m);
bool budgetsFromLastYear(TDtmShuukei &shuukei, int nendo, int m);
// "予算縦合計".
void columnTotals(TDtmShuukei &shuukei);
// Stores the month's budgets of every line into K1Yosan ... K12Yosan of the year's summary rows,
// creating the rows that are missing, as one transaction. m < 0 (no month chosen) and a year that is
// not in NendoList are refused with their message and write nothing. Engine errors are thrown.
bool save(TDtmShuukei &shuukei, int nendo, int m);

// The sheet as it stands (pending edits of the sheet's cursor posted first).
QVector<Yosan::Line> lines(TDtmShuukei &shuukei);
// The budgets and actual amounts stored for one fiscal year.
Yosan::SummaryRows summaryRows(TDtmShuukei &shuukei, int nendo);

} // namespace YosanSheet
