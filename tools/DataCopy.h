// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copying entries without widgets: a ledger row multiplied in the MEMORY work table and written back
// into its ledger, and a saved salary slip read back into the slip's lines.
#include "ledger/LedgerRules.h"
#include "tax/SalarySlip.h"
#include <QDate>
#include <QList>
#include <QString>

namespace DataCopyTexts {
inline const QString NothingToCopy = QStringLiteral("コピーするデータがありません。");
// The writing stopped at a refused row; nothing of the copy was kept.
QString rowRefused(int row, const QString &reason);
}

// One row while it is multiplied.
struct TDataRec {
    QDate Hizuke;
    qint64 HimokuCode = 0;
    QString Tenmei;
    QString Utiwake;
    Money Shuunyuu;
    Money Sishutu;
    qint64 KouzaCode = 0;
    QString Bikou;
};

namespace DataCopy {
// Empties the work table (TableDataMemory).
void clearWork(TDtmMobu &dm);
// FormShow of the copy dialog: the work table holds a copy of the ledger's current row (on the bank
// page its withdrawal in Shuunyuu and its deposit in Sishutu). Nothing is added when the ledger
// has no row.
void copySelectedRow(TDtmMobu &dm, LedgerKind k);
TDataRec readRec(const Cursor &work);
// ButtonCopyClick: appends `times` copies of the current work row (warning when the table is empty).
bool multiply(TDtmMobu &dm, int times);
// ButtonNyuuryokuClick: first checks every work row: an amount beyond Money::MaxTypedYen is refused
// with the editors' message (a warning naming the row), and a date outside the year on screen or in
// no fiscal year is asked about as for a typed row (No refuses). Then writes every row, in the order
// they were added, through the ledger's cursor as a typed new row (its before-post rule and
// counter-entries run; its amount-change recalculation does not) and recalculates the balances of the
// accounts written to as after a typed entry, all in one transaction, and empties the work table.
// A refusal or a failure anywhere (a row, a counter-entry, a balance) leaves nothing of the copy in
// the ledger and the work table as it was; a refused row throws an EngineError naming it.
void writeToLedger(TDtmMobu &dm, LedgerKind k);

// What a saved slip puts into the input page.
struct SlipCopy {
    bool hasGross = false;
    SlipLine gross;
    QList<SlipLine> lines; // lines 1.. as filled; at most ten
};
// Steps 5-6 of the slip copy: the rows of the pay date in counter order; the gross row sets the gross
// line (a later one wins), the others fill lines 1 to 10 and the rest are dropped. Amounts are 0
// when copyAmounts is false.
SlipCopy slipOfPayDate(TDtmZeiHoken &zei, const QDate &payDate, bool copyAmounts);
}
