// SPDX-License-Identifier: GPL-3.0-or-later
#include "LedgerRules.h"
#include "LedgerRulesShared.h"
#include "LedgerWalk.h"
#include <QSet>

// The balance walks: each account and fiscal year a post or delete touched, the recalculation
// of a ledger's year, and the balances written straight to the table.
using namespace LedgerRulesShared;

namespace {
using LedgerWalk::moneyOf;
using LedgerWalk::BalanceRow;
using LedgerWalk::wrongBalances;

// Straight to the table: a cursor post per row costs ten times as much on a year of rows.
void writeBalances(Database &db, const QString &table, const QList<QPair<qint64, Money>> &changes)
{
    if (changes.isEmpty())
        return;
    const QString sql = QStringLiteral("UPDATE %1.%1 SET Zandaka = :z WHERE RecordID = :id").arg(quoteIdent(table));
    Transaction tx(db);
    for (const auto &[id, value] : changes)
        db.exec(sql, {{QStringLiteral("z"), QVariant::fromValue(value)}, {QStringLiteral("id"), id}});
    tx.commit();
}
} // namespace

// The walks of a post or delete, each account and fiscal year once, inside its transaction. The
// ledgers' cursors take the balances they show.
void LedgerRules::walkTouched(const QList<Touched> &touched, LedgerKind own)
{
    QSet<QString> done;
    for (const Touched &t : touched) {
        const std::optional<FiscalYear> year = fiscalYearOf(m_dm.DatabaseMobu, t.date);
        if (!year)
            continue; // no fiscal year holds the row: no balance is kept for it
        if (t.kind == LedgerKind::Genkin ? !KouzaRange::isGenkinLedger(t.kouza) : !KouzaRange::isBank(t.kouza))
            continue;
        const QString key = QStringLiteral("%1/%2/%3").arg(int(t.kind)).arg(t.kouza).arg(year->nendo);
        if (done.contains(key))
            continue;
        done.insert(key);
        Cursor &c = cursor(t.kind);
        // The cursor of the row posted or deleted holds its account's rows as they are now; the
        // other ledger's may still hold counter-entries as they were before this transaction.
        if (t.kind == own && walkInCursor(t.kind, t.kouza, t.date)) {
            FlagGuard walking(m_part[int(t.kind)].inRecalc, true);
            storeBalances(t.kind, c, openingBalance(m_dm, int(t.kouza), year->nendo));
            continue;
        }
        const QList<QPair<qint64, Money>> changes = walkOf(t.kind, int(t.kouza), t.date);
        writeBalances(m_dm.DatabaseMobu, tableOf(t.kind), changes);
        if (c.isOpen() && c.isLoaded() && !c.isEditing() && !changes.isEmpty()) {
            QHash<qint64, QVariant> stored;
            for (const auto &[id, value] : changes)
                stored.insert(id, QVariant::fromValue(value));
            c.takeStoredValues(kZandaka, stored);
        }
    }
}

// The ledger's cursor holds exactly the rows of this account in the fiscal year of the date.
bool LedgerRules::walkInCursor(LedgerKind k, qint64 kouza, const QDate &date) const
{
    const Part &part = m_part[int(k)];
    const Cursor &c = cursor(k);
    return part.shitei && part.byDays && part.kouza == kouza && c.isOpen() && c.isLoaded() && !c.isEditing() && date >= part.from
           && date <= part.to && shownNendo(k).has_value();
}

void LedgerRules::amountChanged(LedgerKind k)
{
    if (m_part[int(k)].recalcOn)
        recalcZandaka(k, false);
}

bool LedgerRules::recalcZandaka(LedgerKind k, bool fromButton)
{
    // The rows walked are those read for the ledger's account and year; so is the opening balance.
    const int kouza = m_part[int(k)].kouza;
    if (fromButton) {
        if (k == LedgerKind::Genkin && !KouzaRange::isGenkinLedger(kouza)) {
            m_dm.messages().information(LedgerTexts::GenkinOnly);
            return false;
        }
        if (!m_dm.messages().confirm(LedgerTexts::AskRecalc))
            return false;
    }
    // Silent stops: no single account of this ledger is selected.
    if (!m_part[int(k)].shitei)
        return false;
    if (k == LedgerKind::Genkin && !KouzaRange::isGenkinLedger(kouza))
        return false;

    Cursor &c = cursor(k);
    if (!c.isOpen())
        return false;
    // Days that are no fiscal year's (changed or deleted in the settings since) have no opening balance.
    const std::optional<int> nendo = shownNendo(k);
    if (!nendo)
        return false;
    FlagGuard walking(m_part[int(k)].inRecalc, true);
    const Cursor::Bookmark mark = c.bookmark(); // none for a row still being entered
    ControlsSuspended off(c);
    // Moving to the first row posts a row being entered, with its before-post rule.
    c.checkBrowseMode();
    storeBalances(k, c, openingBalance(m_dm, kouza, *nendo));
    // Back to the remembered row; a row that was still being entered has none: the last row.
    if (!mark || !c.gotoBookmark(mark))
        c.last();
    return true;
}

void LedgerRules::storeBalances(LedgerKind k, Cursor &c, Money balance)
{
    const QString plus = plusField(k), minus = minusField(k);
    // Walk the rows in place; only balances that are wrong are written, all in one transaction,
    // straight to the table (a cursor post per row costs ten times as much on a year of rows).
    // A row moved to another account or year by its edit stays in the cursor until it is read
    // again; its balance is its new account's, walked there.
    const Part &part = m_part[int(k)];
    const bool oneAccount = part.shitei && part.byDays;
    QList<BalanceRow> rows;
    rows.reserve(c.recordCount());
    for (int i = 0; i < c.recordCount(); ++i) {
        if (oneAccount) {
            const QDate d = c.rowValue(i, kHizuke).toDate();
            if (c.rowValue(i, kKouzaCode).toLongLong() != part.kouza || d < part.from || d > part.to)
                continue;
        }
        rows.append({c.rowId(i), moneyOf(c.rowValue(i, plus)), moneyOf(c.rowValue(i, minus)), c.rowValue(i, kZandaka)});
    }
    const QList<QPair<qint64, Money>> changes = wrongBalances(balance, rows);
    if (changes.isEmpty())
        return;
    writeBalances(m_dm.DatabaseMobu, c.tableName(), changes);
    // The walk read the rows the cursor holds, so they take the written balances as they are.
    QHash<qint64, QVariant> stored;
    stored.reserve(changes.size());
    for (const auto &[id, value] : changes)
        stored.insert(id, QVariant::fromValue(value));
    c.takeStoredValues(kZandaka, stored);
}

QList<QPair<qint64, Money>> LedgerRules::walkOf(LedgerKind k, int kouza, const QDate &date) const
{
    const std::optional<FiscalYear> year = fiscalYearOf(m_dm.DatabaseMobu, date);
    if (!year)
        return {};
    const QString table = tableOf(k);
    const QueryResult r = m_dm.DatabaseMobu.select(
        QStringLiteral("SELECT RecordID, %2 AS Plus, %3 AS Minus, Zandaka FROM %1.%1 WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b "
                       "ORDER BY Hizuke, RecordID")
            .arg(quoteIdent(table), plusField(k), minusField(k)),
        {{QStringLiteral("k"), kouza}, {QStringLiteral("a"), Dates::toSql(year->from)}, {QStringLiteral("b"), Dates::toSql(year->to)}});
    QList<BalanceRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows.append({r.toInt(i, QStringLiteral("RecordID")), moneyOf(r.value(i, QStringLiteral("Plus"))), moneyOf(r.value(i, QStringLiteral("Minus"))),
                     r.value(i, QStringLiteral("Zandaka"))});
    return wrongBalances(openingBalance(m_dm, kouza, year->nendo), rows);
}

bool LedgerRules::recalcZandakaOf(LedgerKind k, int kouza, const QDate &date)
{
    // The silent stops of a typed entry: an account of another ledger, a date in no fiscal year.
    if (k == LedgerKind::Genkin ? !KouzaRange::isGenkinLedger(kouza) : !KouzaRange::isBank(kouza))
        return false;
    if (!fiscalYearOf(m_dm.DatabaseMobu, date))
        return false; // no fiscal year holds the row: no balance is kept for it
    writeBalances(m_dm.DatabaseMobu, tableOf(k), walkOf(k, kouza, date));
    return true;
}
