// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of a preview written in one transaction: ledger rows as typed rows are booked, card rows
// as the credit page registers a purchase.
#include "ImportRules.h"
#include "ImportTables.h"
#include "credit/CreditRegistration.h"
#include "engine/EngineError.h"
#include "ledger/LedgerRules.h"
#include "ledger/LedgerWalk.h"
#include "master/RuleRefusal.h"
#include <algorithm>

using namespace ImportTables;

namespace {
// Told every so many rows written; false cancels (the transaction is rolled back).
void tell(const StatementReader::Progress &progress, int done, int total)
{
    if (progress && (done % 512 == 0 || done == total) && !progress(done, total))
        throw StatementError(StatementTexts::Cancelled);
}

// The rows of one import in the ledger: each as a typed row would be booked. A row whose category
// books a counter-entry (LedgerWalk::counterAccount) goes through the ledger cursor, whose
// before-post rule writes it; every other row is inserted with one prepared statement, which is
// all a post of such a row does. The balances are walked once, in memory, before anything is
// written: each fiscal year the import touches from its opening balance, with the new rows where
// the table will hold them (by date, after the rows already there on that date, in the file's
// order), so that new rows are written with their balances and only later rows already in the
// ledger whose balances change are rewritten. All in one transaction.
ImportResult writeLedger(TDtmMobu &dm, const ImportPreview &p, const QList<const ImportRow *> &rows, const QString &mark,
                         const StatementReader::Progress &progress)
{
    const LedgerKind k = p.target == ImportTarget::Bank ? LedgerKind::Bank : LedgerKind::Genkin;
    const bool bank = k == LedgerKind::Bank;
    const Target t = targetFields(p.target);
    Database &db = dm.DatabaseMobu;
    LedgerRules &rules = LedgerRules::install(dm);
    Cursor &ledger = rules.cursor(k);
    ledger.checkBrowseMode();
    const FiscalYears years(dm);

    QHash<int, std::optional<qint64>> taiou; // category -> its corresponding account (0: none)
    {
        const QueryResult r = db.select(QStringLiteral("SELECT HimokuCode, TaiouKouzaCode FROM HimokuList"));
        for (int i = 0; i < r.size(); ++i)
            taiou.insert(int(r.toInt(i, kHimokuCode)), r.toInt(i, QStringLiteral("TaiouKouzaCode")));
    }

    // The balances of the new rows (null: in no fiscal year) and the changed ones of rows already there.
    QList<std::optional<Money>> balances(rows.size());
    QList<QPair<qint64, Money>> changed;
    {
        QMap<int, QList<int>> byYear; // fiscal year -> the new rows in it, in date order
        for (int i = 0; i < rows.size(); ++i)
            if (const FiscalYears::Y *y = years.yearOf(rows[i]->date))
                byYear[y->nendo].append(i);
        for (auto it = byYear.begin(); it != byYear.end(); ++it) {
            const FiscalYears::Y &y = *years.yearOf(rows[it.value().first()]->date);
            QList<int> &news = it.value();
            std::stable_sort(news.begin(), news.end(), [&](int a, int b) { return rows[a]->date < rows[b]->date; });
            const QueryResult r = db.select(QStringLiteral("SELECT Hizuke, RecordID, %1 AS Plus, %2 AS Minus, Zandaka FROM %3 "
                                                           "WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b ORDER BY Hizuke, RecordID")
                                                .arg(t.plusField, t.minusField, t.table),
                                            {{QStringLiteral("k"), p.kouzaCode}, {QStringLiteral("a"), Dates::toSql(y.from)},
                                             {QStringLiteral("b"), Dates::toSql(y.to)}});
            QList<LedgerWalk::BalanceRow> walk;
            walk.reserve(r.size() + news.size());
            int e = 0;
            for (int n : std::as_const(news)) {
                for (; e < r.size() && r.toDate(e, kHizuke) <= rows[n]->date; ++e)
                    walk.append({r.toInt(e, QStringLiteral("RecordID")), LedgerWalk::moneyOf(r.value(e, QStringLiteral("Plus"))),
                                 LedgerWalk::moneyOf(r.value(e, QStringLiteral("Minus"))), r.value(e, QStringLiteral("Zandaka"))});
                walk.append({-1 - qint64(n), rows[n]->plus, rows[n]->minus, QVariant()});
            }
            for (; e < r.size(); ++e)
                walk.append({r.toInt(e, QStringLiteral("RecordID")), LedgerWalk::moneyOf(r.value(e, QStringLiteral("Plus"))),
                             LedgerWalk::moneyOf(r.value(e, QStringLiteral("Minus"))), r.value(e, QStringLiteral("Zandaka"))});
            for (const auto &[id, value] : LedgerWalk::wrongBalances(LedgerRules::openingBalance(dm, p.kouzaCode, y.nendo), walk)) {
                if (id < 0)
                    balances[-1 - id] = value;
                else
                    changed.append({id, value});
            }
        }
    }

    const QString minus = t.minusField, plus = t.plusField;
    // As the cursor stores a text: cut to the field's size, empty as NULL.
    const auto textOf = [](const QString &s, int size) {
        const QString c = cut(s, size);
        return c.isEmpty() ? QVariant() : QVariant(c);
    };
    const auto money = [](Money m) { return m.isZero() ? QVariant() : QVariant(qlonglong(m.raw())); };
    const QString insert = bank ? QStringLiteral("INSERT INTO %1.%1 (Hizuke, HimokuCode, KouzaCode, Kubun, Utiwake, Bikou, Hikidasi, Azukeire, Zandaka) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(quoteIdent(t.table))
                                : QStringLiteral("INSERT INTO %1.%1 (Hizuke, HimokuCode, KouzaCode, Kubun, Utiwake, Tenmei, Bikou, Sishutu, Shuunyuu, Zandaka) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(quoteIdent(t.table));
    const int utiwakeSize = fieldSize(dm, t.table, kUtiwake), descSize = fieldSize(dm, t.table, t.descField), noteSize = fieldSize(dm, t.table, kBikou);
    try {
        // No question is asked for a row of another year; the balances are those walked above.
        LedgerRules::Suspend noRecalc(rules, k, true, false);
        rules.setLeavingYearQuestionEnabled(k, false);
        struct Restore {
            LedgerRules &r;
            LedgerKind k;
            ~Restore() { r.setLeavingYearQuestionEnabled(k, true); }
        } restore{rules, k};
        ControlsSuspended quiet(ledger);
        Transaction tx(db);
        const QString update = QStringLiteral("UPDATE %1.%1 SET Zandaka = ? WHERE RecordID = ?").arg(quoteIdent(t.table));
        for (const auto &[id, value] : std::as_const(changed))
            db.execBound(update, {QVariant(qlonglong(value.raw())), QVariant(id)});
        QVector<QVariant> values;
        for (int i = 0; i < rows.size(); ++i) {
            const ImportRow *r = rows[i];
            tell(progress, i, int(rows.size()));
            try {
                if (LedgerWalk::counterAccount(k, p.kouzaCode, taiou.value(r->himokuCode), r->minus, r->plus)) {
                    ledger.append();
                    ledger.setDate(kHizuke, r->date);
                    ledger.setInt(kHimokuCode, r->himokuCode);
                    ledger.setInt(kKouzaCode, p.kouzaCode);
                    ledger.setString(kKubun, mark);
                    ledger.setString(kUtiwake, r->subItem);
                    ledger.setString(t.descField, r->description);
                    if (!bank)
                        ledger.setString(kBikou, r->note);
                    if (!r->minus.isZero())
                        ledger.setMoney(minus, r->minus);
                    if (!r->plus.isZero())
                        ledger.setMoney(plus, r->plus);
                    if (balances[i])
                        ledger.setMoney(QStringLiteral("Zandaka"), *balances[i]);
                    ledger.post();
                } else {
                    values = {QVariant(Dates::toSql(r->date)), QVariant(qlonglong(r->himokuCode)), QVariant(qlonglong(p.kouzaCode)), QVariant(mark),
                              textOf(r->subItem, utiwakeSize), textOf(r->description, descSize)};
                    if (!bank)
                        values << textOf(r->note, noteSize);
                    values << money(r->minus) << money(r->plus) << (balances[i] ? QVariant(qlonglong(balances[i]->raw())) : QVariant());
                    db.execBound(insert, values);
                }
            } catch (const EngineError &e) {
                if (ledger.isEditing())
                    ledger.cancel();
                const QString at = QStringLiteral("%1 行目: ").arg(r->line);
                throw EngineError(at + e.message(), at + e.userText());
            } catch (...) {
                if (ledger.isEditing())
                    ledger.cancel();
                throw;
            }
        }
        tx.commit();
    } catch (...) {
        // Rolled back: the ledgers' cursors drop the rows they posted meanwhile.
        rules.refilter(LedgerKind::Bank);
        rules.refilter(LedgerKind::Genkin);
        throw;
    }
    rules.refilter(k);
    ImportResult out;
    out.rows = int(rows.size());
    return out;
}
// Each row registered as the credit page registers a purchase, all in one transaction.
int writeCard(TDtmMobu &dm, const ImportPreview &p, const QList<const ImportRow *> &rows, const QString &mark,
              const StatementReader::Progress &progress)
{
    const QStringList tables{QStringLiteral("CreditMaster"), QStringLiteral("CreditShousai"), QStringLiteral("SiharaiYoteihyou"),
                             QStringLiteral("NyuuryokuData")};
    try {
        Transaction tx(dm.DatabaseMobu);
        for (int i = 0; i < rows.size(); ++i) {
            const ImportRow *r = rows[i];
            tell(progress, i, int(rows.size()));
            CreditPurchase cp;
            cp.kouzaCode = p.kouzaCode;
            cp.riyoubi = r->date;
            cp.himokuCode = r->himokuCode;
            cp.tenmei = r->description;
            cp.kingaku = r->minus;
            cp.siharaiHouhou = r->siharaiHouhou;
            cp.mark = mark;
            // The registration shows why it failed; nothing of the import stays.
            if (saveCredit2Kaimade(dm, cp).outcome != PurchaseOutcome::Saved)
                throw RuleRefusal(QStringLiteral("%1 行目").arg(r->line));
        }
        tx.commit();
    } catch (...) {
        // Rolled back: the cursors the registrations posted through drop those rows.
        refreshCursorsOn(dm, tables);
        throw;
    }
    return int(rows.size());
}
} // namespace

ImportResult ImportRules::write(TDtmMobu &dm, const ImportPreview &p, const StatementReader::Progress &progress)
{
    QList<const ImportRow *> rows;
    for (const ImportRow &r : p.rows)
        if (r.take && r.state != RowState::Refused) {
            if (r.himokuCode == 0)
                throw StatementError(ImportTexts::NoCategory.arg(r.line));
            rows.append(&r);
        }
    if (rows.isEmpty())
        throw StatementError(ImportTexts::NothingChosen);

    // The import is listed before its rows are written: a write that does not commit leaves an
    // entry without rows, which the list does not show; rows without an entry cannot happen.
    const int number = listImport(dm, p, int(rows.size()));
    const QString mark = markOf(number);

    ImportResult out;
    if (p.target == ImportTarget::Card) {
        out.rows = writeCard(dm, p, rows, mark, progress);
    } else if (p.target == ImportTarget::Bank || p.target == ImportTarget::Genkin) {
        out = writeLedger(dm, p, rows, mark, progress);
    }
    out.number = number;

    // The book's balance after the file's last row against the file's own.
    if (p.fileHasBalance && p.target != ImportTarget::Card) {
        const ImportRow *last = nullptr;
        const bool descending = !p.rows.isEmpty() && p.rows.first().date.isValid() && p.rows.last().date.isValid()
            && p.rows.first().date > p.rows.last().date;
        for (const ImportRow &r : p.rows)
            if (r.state != RowState::Refused && r.state != RowState::Opening && r.repeatOf == 0 && r.hasBalance
                && (!last || r.date > last->date || (!descending && r.date == last->date)))
                last = &r;
        if (last) {
            const Target t = targetFields(p.target);
            const QueryResult b = dm.DatabaseMobu.select(
                QStringLiteral("SELECT Zandaka FROM %1 WHERE KouzaCode = :k AND Hizuke <= :d ORDER BY Hizuke DESC, RecordID DESC LIMIT 1").arg(t.table),
                {{QStringLiteral("k"), p.kouzaCode}, {QStringLiteral("d"), Dates::toSql(last->date)}});
            if (!b.isEmpty()) {
                out.compared = true;
                out.bookBalance = b.toMoney(0, QStringLiteral("Zandaka"));
                out.fileBalance = last->balance;
            }
        }
    }
    return out;
}
