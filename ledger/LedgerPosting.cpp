// SPDX-License-Identifier: GPL-3.0-or-later
#include "LedgerRules.h"
#include "LedgerRulesShared.h"
#include "LedgerWalk.h"
#include "engine/EngineError.h"
#include "master/RuleRefusal.h"

// Posting and deleting a ledger row: the questions before a post (an account, a date outside the
// year shown), the counter-entries a row books and carries along, and the walks they start.
using namespace LedgerRulesShared;

namespace {
const QString kKubun = QStringLiteral("Kubun");

// Appends one counter-entry: same date and category, the amount in the given column, the other
// account. It carries the classification of its row, so that rows written under one mark (an
// imported statement) are found again together with their counter-entries.
void appendCounterEntry(Cursor &target, const QDate &hizuke, qint64 himoku, qint64 kouza, const QString &amountField, Money amount,
                        const QVariant &kubun)
{
    target.append();
    try {
        target.setDate(kHizuke, hizuke);
        target.setInt(kHimokuCode, himoku);
        target.setInt(kKouzaCode, kouza);
        target.setValue(QStringLiteral("Kubun"), kubun);
        target.setMoney(amountField, amount); // the amount last, as every fill does
        target.post();
    } catch (...) {
        if (target.isEditing())
            target.cancel();
        throw;
    }
}

// With no account of the ledger's kind yet, the current account is 0: a row stored under it would
// belong to no account and be missing from every balance. Refuse it as a missing account.
void refuseWithoutAccount(Cursor &c, const QString &table)
{
    if (c.isNull(kKouzaCode) || c.asInt(kKouzaCode) == 0)
        throw EngineError(QStringLiteral("フィールド 口座名 (KouzaCode) に値を入力してください (テーブル %1)。").arg(table),
                          QStringLiteral("「口座名」を入力してください。口座がまだなければ、設定の口座リストで登録してください。"));
}
} // namespace


bool LedgerRules::prepareForPost(LedgerKind k, Cursor &c)
{
    const Part &part = m_part[int(k)];
    if (part.inPost)
        return false;
    const bool isNew = k == LedgerKind::Genkin ? m_dm.IsNewGenkin : m_dm.IsNewBank;
    const bool fresh = part.beforePostOn && isNew && c.state() == Cursor::State::Insert;
    if (fresh) {
        if (c.isNull(kKouzaCode))
            c.setInt(kKouzaCode, part.kouza); // the account on screen, which CurKouzaCode may have left
        refuseWithoutAccount(c, c.tableName());
    }
    if (part.beforePostOn)
        askBeforeLeavingYear(k, c);
    noteBalanceChange(k, c);
    return fresh;
}

LedgerRules::RowValues LedgerRules::rowValues(LedgerKind k, const Cursor &c)
{
    RowValues r;
    r.id = c.bookmark();
    r.hizuke = c.asDate(kHizuke);
    r.kouza = c.asInt(kKouzaCode);
    r.himoku = c.asInt(kHimokuCode);
    r.plus = c.asMoney(plusField(k));
    r.minus = c.asMoney(minusField(k));
    r.kubun = c.value(kKubun);
    r.valid = !c.isNull(kHizuke) && !c.isNull(kHimokuCode);
    return r;
}

// What a new row of these values writes beside itself. Cash ledger: a purse row in a category tied
// to an e-money card or a borrowing gets one counter-entry per amount. Bank ledger: at most one,
// on the other bank account or the purse/e-money card of the category; the withdrawal wins when
// both amounts are filled.
QList<LedgerRules::CounterEntry> LedgerRules::countersOf(LedgerKind k, const RowValues &r) const
{
    if (!r.valid || (k == LedgerKind::Genkin && !KouzaRange::isGenkin(r.kouza)))
        return {}; // no counter-entry: the category is not looked up
    const std::optional<qint64> taiou = LedgerWalk::counterAccount(k, r.kouza, taiouKouzaCode(m_dm, r.himoku), r.minus, r.plus);
    if (!taiou)
        return {};
    QList<CounterEntry> out;
    if (k == LedgerKind::Genkin) {
        if (!r.minus.isZero())
            out.append({LedgerKind::Genkin, *taiou, QStringLiteral("Shuunyuu"), r.minus});
        if (!r.plus.isZero())
            out.append({LedgerKind::Genkin, *taiou, QStringLiteral("Sishutu"), r.plus});
        return out;
    }
    const bool forHikidasi = !r.minus.isZero();
    const Money amount = forHikidasi ? r.minus : r.plus;
    if (KouzaRange::isBank(*taiou))
        out.append({LedgerKind::Bank, *taiou, forHikidasi ? QStringLiteral("Azukeire") : QStringLiteral("Hikidasi"), amount});
    else
        out.append({LedgerKind::Genkin, *taiou, forHikidasi ? QStringLiteral("Shuunyuu") : QStringLiteral("Sishutu"), amount});
    return out;
}

// The counter-entries a stored row wrote, found again: rows of the counter account with the row's
// date, category and classification and its amount in the other column, one stored row for each.
// Empty for a row that has none (typed before its category was tied, or its counter-entry changed
// or deleted by hand since).
QList<LedgerRules::CounterEntry> LedgerRules::storedCounters(LedgerKind k, const RowValues &r) const
{
    QList<CounterEntry> found;
    QSet<qint64> taken[2]; // by ledger table; the row itself is no counter-entry of its own
    taken[int(k)].insert(r.id);
    for (CounterEntry e : countersOf(k, r)) {
        const QString table = tableOf(e.kind);
        const QString other = e.column == plusField(e.kind) ? minusField(e.kind) : plusField(e.kind);
        const QueryResult q = m_dm.DatabaseMobu.select(
            QStringLiteral("SELECT RecordID FROM %1.%1 WHERE KouzaCode = :k AND Hizuke = :d AND HimokuCode = :h AND %2 = :a "
                           "AND IFNULL(%3, 0) = 0 AND Kubun IS :m ORDER BY RecordID")
                .arg(quoteIdent(table), e.column, other),
            {{QStringLiteral("k"), e.kouza}, {QStringLiteral("d"), Dates::toSql(r.hizuke)}, {QStringLiteral("h"), r.himoku},
             {QStringLiteral("a"), QVariant::fromValue(e.amount)}, {QStringLiteral("m"), r.kubun}});
        for (int i = 0; i < q.size(); ++i) {
            const qint64 id = q.toInt(i, QStringLiteral("RecordID"));
            if (!taken[int(e.kind)].contains(id)) {
                taken[int(e.kind)].insert(id);
                e.id = id;
                found.append(e);
                break;
            }
        }
    }
    return found;
}

void LedgerRules::appendCounter(LedgerKind rowKind, const CounterEntry &e, const QDate &hizuke, qint64 himoku, const QVariant &kubun)
{
    if (rowKind == LedgerKind::Bank && e.kind == LedgerKind::Genkin) {
        // Through the cash ledger, whose own append and post rules run for the row; the cash
        // ledger's shown balances are walked with the others.
        Suspend noRecalc(*this, LedgerKind::Genkin, true, false);
        FlagGuard counter(m_writingCounterEntry, true);
        appendCounterEntry(*m_dm.TableDataGenkin, hizuke, himoku, e.kouza, e.column, e.amount, kubun);
        return;
    }
    appendCounterEntry(e.kind == LedgerKind::Genkin ? *m_dm.TableNyuuryokuData : *m_dm.TableNyuuryokuDataBank, hizuke, himoku, e.kouza,
                       e.column, e.amount, kubun);
}

// The rule for what a row books beside itself:
// - a new row writes the counter-entries of countersOf();
// - an edited row whose counter-entries are stored (storedCounters() of its values when the edit
//   began) carries them along: each becomes what the row with its new values would write (date,
//   category, amount, the account the category or the row's account now gives), one the new values
//   no longer give is deleted, one they give in addition is written; an edited row without stored
//   counter-entries gets none;
// - a deleted row takes its stored counter-entries with it (beforeDelete).
// The row, its counter-entries and the balance walks of every account and fiscal year touched are
// one transaction.
void LedgerRules::beforePost(LedgerKind k, Cursor &c)
{
    Part &part = m_part[int(k)];
    if (part.inPost)
        return;
    const bool fresh = prepareForPost(k, c);
    // Without date or category the table refuses the row; nothing is booked for it yet. A row
    // written as another row's counter-entry is walked by that row's post; writers that switch the
    // rule off book and walk themselves.
    if (m_writingCounterEntry || !part.beforePostOn || c.isNull(kHizuke) || c.isNull(kHimokuCode))
        return;
    const RowValues now = rowValues(k, c);
    const bool edited = c.state() == Cursor::State::Edit && part.editRow.valid && part.editRow.id == now.id;
    QList<CounterEntry> append, update, remove;
    QList<Touched> touched;
    if (part.recalcOn)
        touched.append({k, now.kouza, now.hizuke});
    if (fresh) {
        append = countersOf(k, now);
    } else if (edited) {
        const RowValues &was = part.editRow;
        if (part.recalcOn)
            touched.append({k, was.kouza, was.hizuke});
        const QList<CounterEntry> stored = storedCounters(k, was);
        if (!stored.isEmpty()) {
            QList<CounterEntry> next = countersOf(k, now);
            for (const CounterEntry &old : stored) {
                touched.append({old.kind, old.kouza, was.hizuke});
                // Its place in the new values: the same column's counterpart, else (the bank's one
                // counter-entry) any.
                qsizetype at = -1;
                for (qsizetype i = 0; i < next.size() && at < 0; ++i)
                    if (next[i].kind == old.kind && next[i].column == old.column)
                        at = i;
                if (at < 0 && k == LedgerKind::Bank && !next.isEmpty() && next[0].kind == old.kind)
                    at = 0;
                if (at < 0) {
                    remove.append(old);
                    continue;
                }
                CounterEntry e = next.takeAt(at);
                e.id = old.id;
                update.append(e);
            }
            append = next;
        }
    }
    for (const CounterEntry &e : std::as_const(append))
        touched.append({e.kind, e.kouza, now.hizuke});
    for (const CounterEntry &e : std::as_const(update))
        touched.append({e.kind, e.kouza, now.hizuke});
    if (touched.isEmpty())
        return; // the post writes the row alone
    Database &db = m_dm.DatabaseMobu;
    Transaction tx(db);
    for (const CounterEntry &e : std::as_const(remove))
        db.exec(QStringLiteral("DELETE FROM %1.%1 WHERE RecordID = :id").arg(quoteIdent(tableOf(e.kind))), {{QStringLiteral("id"), e.id}});
    for (const CounterEntry &e : std::as_const(update)) {
        const QString other = e.column == plusField(e.kind) ? minusField(e.kind) : plusField(e.kind);
        db.exec(QStringLiteral("UPDATE %1.%1 SET Hizuke = :d, HimokuCode = :h, KouzaCode = :k, %2 = :a, %3 = NULL WHERE RecordID = :id")
                    .arg(quoteIdent(tableOf(e.kind)), e.column, other),
                {{QStringLiteral("d"), Dates::toSql(now.hizuke)}, {QStringLiteral("h"), now.himoku}, {QStringLiteral("k"), e.kouza},
                 {QStringLiteral("a"), QVariant::fromValue(e.amount)}, {QStringLiteral("id"), e.id}});
    }
    for (const CounterEntry &e : std::as_const(append))
        appendCounter(k, e, now.hizuke, now.himoku, now.kubun);
    {
        FlagGuard g(part.inPost, true);
        c.post();
    }
    walkTouched(touched, k);
    tx.commit();
    // Counter-entries are shown by the other ledger, or by this one when it lists every account.
    bool otherLedger = false, thisLedger = false;
    for (const QList<CounterEntry> *list : {&append, &update, &remove})
        for (const CounterEntry &e : *list)
            (e.kind == k ? thisLedger : otherLedger) = true;
    if (otherLedger)
        refilter(k == LedgerKind::Genkin ? LedgerKind::Bank : LedgerKind::Genkin);
    if (thisLedger && (!update.isEmpty() || !remove.isEmpty()) && !part.shitei)
        c.refresh();
}

void LedgerRules::beforeDelete(LedgerKind k, Cursor &c)
{
    Part &part = m_part[int(k)];
    part.deleteWalks.clear();
    part.deleteCounters.clear();
    const RowValues r = rowValues(k, c);
    if (part.recalcOn && r.valid)
        part.deleteWalks.append({k, r.kouza, r.hizuke});
    if (!part.beforePostOn)
        return;
    // Inside the delete's transaction (Cursor::setDeleteInTransaction).
    part.deleteCounters = storedCounters(k, r);
    for (const CounterEntry &e : std::as_const(part.deleteCounters)) {
        m_dm.DatabaseMobu.exec(QStringLiteral("DELETE FROM %1.%1 WHERE RecordID = :id").arg(quoteIdent(tableOf(e.kind))),
                               {{QStringLiteral("id"), e.id}});
        part.deleteWalks.append({e.kind, e.kouza, r.hizuke});
    }
}

void LedgerRules::afterDelete(LedgerKind k)
{
    Part &part = m_part[int(k)];
    walkTouched(std::exchange(part.deleteWalks, {}), k);
    bool otherLedger = false, thisLedger = false;
    for (const CounterEntry &e : std::exchange(part.deleteCounters, {}))
        (e.kind == k ? thisLedger : otherLedger) = true;
    if (otherLedger)
        refilter(k == LedgerKind::Genkin ? LedgerKind::Bank : LedgerKind::Genkin);
    if (thisLedger && !part.shitei)
        cursor(k).refresh();
}

QString LedgerRules::outsideYearQuestion(LedgerKind k, const QDate &date) const
{
    const Part &part = m_part[int(k)];
    const QString d = date.toString(QStringLiteral("yyyy/MM/dd"));
    const std::optional<int> nendo = shownNendo(k);
    const QString shown = (nendo ? QStringLiteral("%1年度").arg(*nendo) : QString())
        + QStringLiteral("（%1～%2）").arg(part.from.toString(QStringLiteral("yyyy/MM/dd")), part.to.toString(QStringLiteral("yyyy/MM/dd")));
    const std::optional<FiscalYear> year = fiscalYearOf(m_dm.DatabaseMobu, date);
    const QString where = year ? QStringLiteral("%1年度を選ぶと表示されます。").arg(year->nendo)
                               : QStringLiteral("この日付の会計年度はまだないので、初期設定／会計年度設定で年度を追加するまで表示されません。");
    return QStringLiteral("日付 %1 は表示中の %2の外です。\r\n保存すると、この行は画面から消えます。%3\r\n保存しますか？").arg(d, shown, where);
}

bool LedgerRules::leavesShownYear(LedgerKind k, const QDate &d) const
{
    // Only the pages filter by fiscal year.
    const Part &part = m_part[int(k)];
    if (!m_mainWindow || !part.byDays || !d.isValid() || !part.from.isValid() || !part.to.isValid())
        return false;
    return d < part.from || d > part.to;
}

bool LedgerRules::confirmRowDate(LedgerKind k, const QDate &date)
{
    if (!date.isValid())
        return true; // the table refuses the row without a date
    if (!leavesShownYear(k, date) && fiscalYearOf(m_dm.DatabaseMobu, date))
        return true;
    return m_dm.messages().confirm(outsideYearQuestion(k, date));
}

void LedgerRules::askBeforeLeavingYear(LedgerKind k, Cursor &c)
{
    // A counter-entry follows the row the user was asked about; so do rows whose dates were asked about.
    if (m_writingCounterEntry || m_datesAsked || &c != &cursor(k))
        return;
    const Part &part = m_part[int(k)];
    const QDate d = c.asDate(kHizuke);
    if (!part.askLeavingYear || !leavesShownYear(k, d))
        return;
    if (c.state() == Cursor::State::Edit && c.value(kHizuke) == part.editHizuke)
        return; // the date was outside before this edit; the row is not leaving now
    const QString question = outsideYearQuestion(k, d);
    if (!m_dm.messages().confirm(question))
        throw RuleRefusal(question); // the row stays in edit for its date to be corrected
}

void LedgerRules::noteBalanceChange(LedgerKind k, Cursor &c)
{
    Part &part = m_part[int(k)];
    if (part.inRecalc || &c != &cursor(k))
        return;
    part.recalcAfterPost = c.state() == Cursor::State::Insert || c.isNull(kZandaka) || c.value(kHizuke) != part.editHizuke
                           || c.value(kKouzaCode) != part.editKouza;
}
