// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a ledger row books beside itself, as plain functions: the account a new row's counter-entry
// goes to, and the walk of running balances. The ledgers' own events use them, and so do writers of
// many rows on a ledger's behalf (an imported statement), which must book exactly what typed rows book.
#include "ledger/LedgerRules.h"
#include <QList>
#include <QPair>
#include <QVariant>
#include <optional>

namespace LedgerWalk {

// The account the counter-entry of a new row of account `kouza` is written on; nullopt when the
// row gets none. `taiou` is the category's corresponding account (nullopt: no such category).
// Cash ledger: a purse row in a category tied to an e-money card or a borrowing. Bank ledger: a
// category tied to another bank account, or to a purse or e-money card. Never for a row without amounts.
inline std::optional<qint64> counterAccount(LedgerKind k, qint64 kouza, std::optional<qint64> taiou, Money minus, Money plus)
{
    if (!taiou || (minus.isZero() && plus.isZero()))
        return std::nullopt;
    if (k == LedgerKind::Genkin) {
        if (!KouzaRange::isGenkin(kouza) || !(KouzaRange::isDenshiMoney(*taiou) || KouzaRange::isKariirekin(*taiou)))
            return std::nullopt;
        return *taiou;
    }
    const bool toBank = KouzaRange::isBank(*taiou) && *taiou != kouza;
    if (!toBank && !KouzaRange::isGenkinLedger(*taiou))
        return std::nullopt;
    return *taiou;
}

// A stored MONEY value as read (empty counts as 0).
inline Money moneyOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return Money::fromRaw(qRound64(v.toDouble() * Money::Scale));
    return Money::fromRaw(v.toLongLong());
}

// One row of a balance walk, in ledger order (date, then RecordID).
struct BalanceRow {
    qint64 id;
    Money plus, minus;
    QVariant stored;
};

// The running balances from the opening balance on; the rows whose stored balance is wrong.
inline QList<QPair<qint64, Money>> wrongBalances(Money balance, const QList<BalanceRow> &rows)
{
    QList<QPair<qint64, Money>> changes;
    for (const BalanceRow &r : rows) {
        balance += r.plus - r.minus;
        if (r.stored.isNull() || moneyOf(r.stored) != balance)
            changes.append({r.id, balance});
    }
    return changes;
}

} // namespace LedgerWalk
