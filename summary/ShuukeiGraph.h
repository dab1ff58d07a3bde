// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The graph work table: candidate lines copied from the annual summary of the year shown, and the
// ticked lines to draw.
#include "engine/Money.h"
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class TDtmShuukei;

namespace ShuukeiGraph {
constexpr int MaxLines = 10;

struct Line {
    int code = 0;
    QString title;
    std::array<Money, 12> months; // empty months as 0
};

// Rebuilds ShuukeiGraph1 from the rows TableNenkanShuukei shows: income rows and "支出合計" unticked,
// expenditure categories ticked up to the tenth; only rows with a positive annual total.
// captions: the month headers of the summary grid, kept as the captions of the month fields.
void fill(TDtmShuukei &shuukei, const QStringList &captions);
// The selection page lists every row.
void showAll(TDtmShuukei &shuukei);
// The graph page: posts a pending tick, shows the ticked rows and returns at most the first ten.
QVector<Line> tickedLines(TDtmShuukei &shuukei);
}
