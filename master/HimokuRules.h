// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Categories and their sub-items: code range, the reserved categories, carrying the sub-items
// along with a changed code, and the display order of the sub-items.
#include <QString>
#include <QStringList>

class TDtmMobu;

namespace Himoku {
inline const QString Sishutu = QStringLiteral("支出－");
inline const QString Shuunyuu = QStringLiteral("収入＋");

struct Reserved {
    int code;
    QString name;
};
// 250 "財形貯蓄等", 940 "カード引落し", 950 "ローン引落し", in this order.
const QList<Reserved> &reservedCategories();
bool isReserved(qint64 code);

// The attributes the attribute column offers.
QStringList zokuseiChoices();

// The warning for a code outside 100-999, or an empty text.
QString codeProblem(qint64 code);

// Gives the reserved categories back their names and attribute and creates missing ones, then
// returns TableHimokuList to the row it was on. Run when the categories tab is left.
void restoreReservedCategories(TDtmMobu &dm);

// Moves the current sub-item of TableUtiwakeShosai one place up or down after renumbering the
// category's sub-items 1..n in their present order.
enum class Direction { Up, Down };
void moveUtiwake(TDtmMobu &dm, Direction direction);

// The code range check before post; a posted code change takes the category's sub-items along.
void installHimokuRules(TDtmMobu &dm);
}
