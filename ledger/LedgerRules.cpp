// SPDX-License-Identifier: GPL-3.0-or-later
#include "LedgerRules.h"
#include <QHash>
#include <QSet>
#include "InputCurrencyRules.h"
#include "LedgerWalk.h"
#include "RuleRegistry.h"
#include "engine/Dates.h"
#include "engine/EngineError.h"
#include "master/NendoRules.h"
#include "master/RuleRefusal.h"

namespace {
using Registry = RuleRegistry<LedgerRules, TDtmMobu>;

const QString kHizuke = QStringLiteral("Hizuke");
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kZandaka = QStringLiteral("Zandaka");
const QString kKubun = QStringLiteral("Kubun");

// Income and expenditure columns of each ledger.
QString plusField(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire"); }
QString minusField(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi"); }

using LedgerWalk::moneyOf;
using LedgerWalk::BalanceRow;
using LedgerWalk::wrongBalances;

// Sets a flag for a scope.
class FlagGuard {
public:
    FlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// Suspends the bound controls and resumes them however the block ends.
class ControlsOff {
public:
    explicit ControlsOff(Cursor &c) : m_c(c) { m_c.disableControls(); }
    ~ControlsOff() { m_c.enableControls(); }

private:
    Cursor &m_c;
};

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

// The fiscal year that holds a date: its number, first and last day.
struct FiscalYear {
    int nendo = 0;
    QDate from, to;
};
std::optional<FiscalYear> fiscalYearOf(Database &db, const QDate &date)
{
    const QueryResult r = db.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList "
                                                   "WHERE NendoKaisibi <= :d AND NendoShuuryoubi >= :d ORDER BY KaikeiNendo LIMIT 1"),
                                    {{QStringLiteral("d"), Dates::toSql(date)}});
    if (r.isEmpty())
        return std::nullopt;
    return FiscalYear{int(r.toInt(0, QStringLiteral("KaikeiNendo"))), Dates::fromSql(r.toString(0, QStringLiteral("NendoKaisibi"))),
                      Dates::fromSql(r.toString(0, QStringLiteral("NendoShuuryoubi")))};
}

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
} // namespace

LedgerRules::LedgerRules(TDtmMobu &dm) : m_dm(dm) {}

LedgerRules *LedgerRules::find(TDtmMobu &dm) { return Registry::find(dm).get(); }

LedgerRules &LedgerRules::install(TDtmMobu &dm)
{
    if (std::shared_ptr<LedgerRules> r = Registry::find(dm))
        return *r;
    auto self = std::make_shared<LedgerRules>(dm);
    self->installOn(self);
    Registry::put(dm, self);
    return *self;
}

void LedgerRules::installOn(const std::shared_ptr<LedgerRules> &self)
{
    installOmiseSelectLookups(m_dm);
    struct Setup {
        LedgerKind kind;
        Cursor *cursor;
        int kouzaFrom, kouzaTo;
    };
    for (const Setup &s : {Setup{LedgerKind::Genkin, m_dm.TableDataGenkin, 1000, 2999}, Setup{LedgerKind::Bank, m_dm.TableDataBank, 3000, 3999}}) {
        Cursor &c = *s.cursor;
        const bool wasOpen = c.isOpen();
        c.close();
        if (!c.hasField(QStringLiteral("LookKouzamei"))) {
            c.addLookupField(QStringLiteral("LookKouzamei"), kKouzaCode, QStringLiteral("KouzaList"), kKouzaCode, QStringLiteral("Kouzamei"),
                             QStringLiteral("KouzaCode BETWEEN %1 AND %2").arg(s.kouzaFrom).arg(s.kouzaTo));
            c.addLookupField(QStringLiteral("LookHimoku"), kHimokuCode, QStringLiteral("HimokuList"), kHimokuCode, QStringLiteral("Himokumei"));
            c.addCalcField(QStringLiteral("CalcNenGetu"), FieldType::VarChar);
        }
        c.onCalcFields = [](Cursor &cur) {
            const QDate d = cur.asDate(kHizuke);
            if (!d.isValid()) {
                cur.setValue(QStringLiteral("CalcNenGetu"), QVariant());
                return;
            }
            // "yy年M月" made once per month and shared by its rows: formatting it for every row read
            // cost a fifth of reading a year of rows.
            static QHash<int, QVariant> names;
            const int month = d.year() * 12 + d.month() - 1;
            auto it = names.constFind(month);
            if (it == names.cend())
                it = names.insert(month, QVariant(QStringLiteral("%1年%2月").arg(d.year() % 100, 2, 10, QLatin1Char('0')).arg(d.month())));
            cur.setValue(QStringLiteral("CalcNenGetu"), *it);
        };
        const LedgerKind k = s.kind;
        // The filter takes the selection values of the moment the cursor is closed, so closing and
        // reopening always re-evaluates it.
        c.beforeClose = [self, k](Cursor &) { self->updateFilter(k); };
        c.onNewRecord = [self, k](Cursor &) {
            TDtmMobu &dm = self->m_dm;
            if (k == LedgerKind::Genkin) {
                // The number the new row will get; credit instalments read it.
                dm.LastCounter = dm.DatabaseMobu.lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")) + 1;
                dm.IsNewGenkin = true;
            } else {
                dm.IsNewBank = true;
            }
        };
        c.beforePost = [self, k](Cursor &cur) { self->beforePost(k, cur); };
        // The flag ends with the row: posted, or given up (a cancelled new row must not make the
        // next edit of an existing row look new and book its transfer a second time).
        c.afterPost = [self, k](Cursor &cur) {
            if (k == LedgerKind::Genkin)
                self->m_dm.IsNewGenkin = false;
            else
                self->m_dm.IsNewBank = false;
            Part &part = self->m_part[int(k)];
            // A new row, or one whose date or account moved, changes balances that no amount change
            // refreshed (a row saved after a refused post, for example).
            if (std::exchange(part.recalcAfterPost, false) && !part.inRecalc && part.recalcOn && &cur == &self->cursor(k))
                self->recalcZandaka(k, false);
        };
        c.afterCancel = [self, k](Cursor &) {
            if (k == LedgerKind::Genkin)
                self->m_dm.IsNewGenkin = false;
            else
                self->m_dm.IsNewBank = false;
            self->m_part[int(k)].recalcAfterPost = false;
        };
        c.afterEdit = [self, k](Cursor &cur) {
            Part &part = self->m_part[int(k)];
            part.editHizuke = cur.value(kHizuke);
            part.editKouza = cur.value(kKouzaCode);
            part.editRow = rowValues(k, cur);
        };
        // A deleted row takes its counter-entries with it, and the balances after it are walked, in
        // the delete's transaction.
        c.setDeleteInTransaction(true);
        c.beforeDelete = [self, k](Cursor &cur) { self->beforeDelete(k, cur); };
        c.afterDelete = [self, k](Cursor &) { self->afterDelete(k); };
        for (const QString &f : {plusField(k), minusField(k)})
            c.setOnFieldChange(f, [self, k](Cursor &) { self->amountChanged(k); });
        updateFilter(k);
        if (wasOpen)
            c.open();
    }
}

void LedgerRules::setMainWindowExists(bool exists)
{
    m_mainWindow = exists;
    updateFilter(LedgerKind::Genkin);
    updateFilter(LedgerKind::Bank);
}

QString LedgerRules::filterSql(LedgerKind k) const
{
    const QString dates = QStringLiteral("Hizuke BETWEEN :pNendoKaisibi AND :pNendoShuuryoubi");
    const QString one = QStringLiteral("KouzaCode = :pKouzaCode");
    if (!m_mainWindow)
        return k == LedgerKind::Genkin ? dates + QStringLiteral(" AND ") + one : one;
    if (m_part[int(k)].shitei)
        return dates + QStringLiteral(" AND ") + one;
    return dates + (k == LedgerKind::Genkin ? QStringLiteral(" AND KouzaCode >= 1000 AND KouzaCode < 3000")
                                            : QStringLiteral(" AND KouzaCode >= 3000 AND KouzaCode < 4000"));
}

void LedgerRules::updateFilter(LedgerKind k)
{
    const QString sql = filterSql(k);
    Part &part = m_part[int(k)];
    part.kouza = m_dm.CurKouzaCode;
    part.byDays = sql.contains(QLatin1String(":pNendoKaisibi"));
    part.from = part.byDays ? m_dm.CurNendoKaisibi : QDate();
    part.to = part.byDays ? m_dm.CurNendoShuuryoubi : QDate();
    Params p;
    if (sql.contains(QLatin1String(":pKouzaCode")))
        p.insert(QStringLiteral("pKouzaCode"), part.kouza);
    if (part.byDays) {
        p.insert(QStringLiteral("pNendoKaisibi"), part.from);
        p.insert(QStringLiteral("pNendoShuuryoubi"), part.to);
    }
    cursor(k).setFilterSql(sql, p);
    if (part.filterChanged)
        part.filterChanged();
}

std::optional<int> LedgerRules::shownNendo(LedgerKind k) const
{
    const Part &part = m_part[int(k)];
    if (!part.byDays)
        return m_dm.CurNendo;
    return Nendo::yearOfDays(m_dm, part.from, part.to);
}

void LedgerRules::refilter(LedgerKind k)
{
    Cursor &c = cursor(k);
    if (!c.isOpen()) {
        updateFilter(k);
        return;
    }
    c.checkBrowseMode(); // closing would drop a row being entered
    c.close();           // takes the current values
    c.open();
}

void LedgerRules::setKouzaShitei(LedgerKind k, bool shitei)
{
    m_part[int(k)].shitei = shitei;
    refilter(k);
}

int LedgerRules::kouzaCodeByName(TDtmMobu &dm, const QString &name)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT MIN(KouzaCode) AS Code FROM KouzaList WHERE Kouzamei = :n"),
                                                 {{QStringLiteral("n"), name}});
    return r.isEmpty() || r.isNull(0, QStringLiteral("Code")) ? 0 : int(r.toInt(0, QStringLiteral("Code")));
}

void LedgerRules::selectKouzaByName(LedgerKind k, const QString &name)
{
    m_dm.CurKouzaCode = kouzaCodeByName(m_dm, name);
    refilter(k);
}

Money LedgerRules::openingBalance(TDtmMobu &dm, int kouzaCode, int nendo)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KishuZandaka FROM ZandakaList WHERE KouzaCode = :k AND KaikeiNendo = :n"),
                                                 {{QStringLiteral("k"), kouzaCode}, {QStringLiteral("n"), nendo}});
    return r.isEmpty() ? Money() : r.toMoney(0, QStringLiteral("KishuZandaka"));
}

std::optional<qint64> LedgerRules::taiouKouzaCode(TDtmMobu &dm, qint64 himokuCode)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT TaiouKouzaCode FROM HimokuList WHERE HimokuCode = :h"),
                                                 {{QStringLiteral("h"), himokuCode}});
    if (r.isEmpty())
        return std::nullopt;
    return r.toInt(0, QStringLiteral("TaiouKouzaCode"));
}

namespace {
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

namespace {
QString tableOf(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("NyuuryokuData") : QStringLiteral("NyuuryokuDataBank"); }
} // namespace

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
    ControlsOff off(c);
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

LedgerRules::Suspend::Suspend(LedgerRules &r, LedgerKind k, bool recalc, bool beforePost)
    : m_r(r), m_k(k), m_recalc(r.amountRecalcEnabled(k)), m_beforePost(r.beforePostEnabled(k))
{
    if (recalc)
        r.setAmountRecalcEnabled(k, false);
    if (beforePost)
        r.setBeforePostEnabled(k, false);
}

LedgerRules::Suspend::~Suspend()
{
    m_r.setAmountRecalcEnabled(m_k, m_recalc);
    m_r.setBeforePostEnabled(m_k, m_beforePost);
}
