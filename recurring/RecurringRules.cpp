// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecurringRules.h"
#include "credit/Repayment.h"
#include "ledger/LedgerRules.h"
#include "master/RuleRefusal.h"
#include <QHash>
#include <QSet>

namespace {
// Works out on which dates recurring entries fall, keeps the entries in TeikiNyuushukkin, and
// books those the user accepts in the ledgers. Recurrence is pure date arithmetic; due runs it
// over the stored entries and leaves out the occurrences already recorded in TeikiJisseki, and
// apply records the decisions made on the rest. An occurrence is identified by its entry and its
// nominal date, the one before any holiday shift, so moving the booking date doesn't make it due
// again. Rows typed in the grid come through prepareRow and entries from code through save, and
// both use the same checks and the same treatment of a changed rule.
QVariant money(Money m) { return QVariant::fromValue(m); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Reads a stored row leniently, whereas fromRow keeps what was typed so that checkEntry can refuse
// it.
RecurringEntry readEntry(const QueryResult &r, int i)
{
    RecurringEntry e;
    e.code = r.toInt(i, QStringLiteral("TeikiCode"));
    e.kouza = r.toInt(i, QStringLiteral("KouzaCode"));
    e.himoku = r.toInt(i, QStringLiteral("HimokuCode"));
    e.utiwake = r.toString(i, QStringLiteral("Utiwake"));
    e.tenmei = r.toString(i, QStringLiteral("Tenmei"));
    e.bikou = r.toString(i, QStringLiteral("Bikou"));
    e.income = r.toString(i, QStringLiteral("Shuushi")) == RecurringTexts::Shuunyuu;
    // A null amount leaves e.amount unset, which means that it has to be given with each decision;
    // apply refuses to book without one.
    if (!r.isNull(i, QStringLiteral("Kingaku")))
        e.amount = r.toMoney(i, QStringLiteral("Kingaku"));
    RecurrenceRule &rule = e.rule;
    rule.yearly = r.toString(i, QStringLiteral("Kurikaesi")) == RecurringTexts::Maitosi;
    // An interval below 1 would keep the month from moving on, and a month outside 1 to 12 would
    // make invalid dates in dayIn. Monthly rows are saved by save with no month at all, so the
    // lower bound is in regular use.
    rule.interval = qMax<int>(1, int(r.toInt(i, QStringLiteral("Kankaku"))));
    rule.month = qBound<int>(1, int(r.toInt(i, QStringLiteral("Tuki"))), 12);
    rule.day = int(r.toInt(i, QStringLiteral("Hi")));
    rule.shift = r.toString(i, QStringLiteral("KyuujituTaiouHouhou"));
    rule.start = r.toDate(i, QStringLiteral("Kaisibi"));
    rule.end = r.toDate(i, QStringLiteral("Shuuryoubi"));
    const QString himokumei = r.toString(i, QStringLiteral("Himokumei"));
    // The name shown to the user is the first of these texts that isn't empty, with the category's
    // name as the last resort.
    e.name = !e.tenmei.isEmpty() ? e.tenmei : !e.bikou.isEmpty() ? e.bikou : !e.utiwake.isEmpty() ? e.utiwake : himokumei;
    return e;
}

// A changed rule counts from the day after the entry's last recorded occurrence: what was taken or
// skipped under the old rule is never offered again under new dates.
RecurrenceRule ruleCountingOn(Database &db, qint64 code, const RecurrenceRule &a, RecurrenceRule b)
{
    // The end date is left out on purpose of this comparison: changing only the end, or the amount
    // or texts, doesn't move the start.
    const bool changed = a.yearly != b.yearly || a.interval != b.interval || a.month != b.month || a.day != b.day || a.shift != b.shift
        || a.start != b.start;
    if (!changed)
        return b;
    // MAX gives one row even when the entry has no records. Its value is then null, the date is
    // invalid and the start stays as given.
    const QueryResult last = db.select(QStringLiteral("SELECT MAX(Yoteibi) AS d FROM TeikiJisseki WHERE TeikiCode = :c"), {{QStringLiteral("c"), code}});
    const QDate lastDone = last.toDate(0, QStringLiteral("d"));
    // Say the last recorded date is 25 April and the day changes from 25 to 10. The start becomes
    // 26 April, 10 April falls before it, and the first date under the new rule is 10 May.
    if (lastDone.isValid() && b.start <= lastDone)
        b.start = lastDone.addDays(1);
    // If the moved start has passed the end, the end becomes the day before the start. between
    // then finds an empty range, so the entry has no further occurrences.
    if (b.end.isValid() && b.end < b.start)
        b.end = b.start.addDays(-1);
    return b;
}

// The left join keeps entries whose category no longer exists; they come back without a category
// name. Callers append their own WHERE or ORDER BY.
const QString kSelectEntries = QStringLiteral(
    "SELECT t.*, h.Himokumei FROM TeikiNyuushukkin t LEFT JOIN HimokuList h ON h.HimokuCode = t.HimokuCode");
} // namespace

// The mark carries the AutoCounter of the TeikiJisseki record, so record 12 gives 定期#12. apply
// writes it into the ledger row, which ties the row to its record.
QString RecurringTexts::markOf(qint64 autoCounter) { return QStringLiteral("定期#%1").arg(autoCounter); }

QString RecurringTexts::amountMissing(const QString &name)
{
    return QStringLiteral("「%1」の金額を入力してください。").arg(name);
}

// Day 0 and days past the month's end both give the last day: 31 in April gives the 30th, 29 in
// February 2023 gives the 28th. The month must be 1 to 12. As callers pass the rule's own day each
// time, a short month doesn't shorten the months after it.
QDate Recurrence::dayIn(int year, int month, int day)
{
    const QDate first(year, month, 1);
    const int last = first.daysInMonth();
    return QDate(year, month, day <= 0 || day > last ? last : day);
}

// Gives the occurrences whose shifted date lies from from to to, both included. The rule's start
// and end limit the nominal date instead, so a shifted date may fall just outside them. An invalid
// start or window gives an empty list.
QList<Occurrence> Recurrence::between(const RecurrenceRule &rule, const QDate &from, const QDate &to)
{
    QList<Occurrence> out;
    if (!rule.start.isValid() || !from.isValid() || !to.isValid() || to < from)
        return out;
    // A shift moves a date by a few days at most: look a little beyond the window on both sides.
    const QDate lo = std::max(rule.start, from.addDays(-10));
    QDate hi = to.addDays(10);
    if (rule.end.isValid())
        hi = std::min(hi, rule.end);
    if (hi < lo)
        return out;
    const int step = rule.yearly ? 12 : qMax(1, rule.interval);
    // Months counted from the start's month (for yearly rules from the rule's month in the start's year).
    int y = rule.start.year(), m = rule.yearly ? rule.month : rule.start.month();
    // Counts in months from year 0 so that year ends need no special case: November 2024 plus 3 is
    // 2024 * 12 + 10 + 3 = 24301, which gives year 2025, remainder 1, so February.
    auto advance = [&](int months) {
        const int idx = y * 12 + (m - 1) + months;
        y = idx / 12;
        m = idx % 12 + 1;
    };
    // Skip whole steps that end before the window.
    if (const int behind = (lo.year() * 12 + lo.month()) - (y * 12 + m) - 1; behind > step)
        advance(behind / step * step);
    for (int guard = 0; guard < 100000; ++guard) {
        // Candidates rise with each step, so the first one past hi ends the search.
        const QDate nominal = dayIn(y, m, rule.day);
        if (nominal > hi)
            break;
        // The first candidate can lie before the start: with a start on 20 May and day 10, 10 May
        // is dropped and 10 June is the first.
        if (nominal >= rule.start && nominal >= lo) {
            // The window is tested against the shifted date, but the nominal date is returned with
            // it, as TeikiJisseki is keyed by that one.
            const QDate moved = kyuujituShift(nominal, rule.shift);
            if (moved >= from && moved <= to)
                out.append({nominal, moved});
        }
        advance(step);
    }
    return out;
}

QList<RecurringEntry> RecurringRules::entries(Database &db)
{
    const QueryResult r = db.select(kSelectEntries + QStringLiteral(" ORDER BY t.TeikiCode"));
    QList<RecurringEntry> out;
    for (int i = 0; i < r.size(); ++i)
        out.append(readEntry(r, i));
    return out;
}

std::optional<RecurringEntry> RecurringRules::entry(Database &db, qint64 code)
{
    const QueryResult r = db.select(kSelectEntries + QStringLiteral(" WHERE t.TeikiCode = :c"), {{QStringLiteral("c"), code}});
    if (r.isEmpty())
        return std::nullopt;
    return readEntry(r, 0);
}

// Returns the text of the first rule broken, or an empty string for a good entry. save and
// prepareRow throw that text.
QString RecurringRules::checkEntry(const RecurringEntry &e)
{
    if (!(KouzaRange::isGenkinLedger(e.kouza) || KouzaRange::isBank(e.kouza)))
        return RecurringTexts::NoAccount;
    if (e.himoku <= 0)
        return RecurringTexts::NoCategory;
    // No amount is allowed, but a given one must be above zero. The text depends on the reason: an
    // amount that isn't typable gets the limit text, any other the general one.
    if (e.amount && (*e.amount <= Money() || !e.amount->isTypable()))
        return e.amount->isTypable() ? RecurringTexts::BadAmount : Money::typedLimitText();
    if (!e.rule.start.isValid())
        return RecurringTexts::NoStart;
    // An end equal to the start is allowed and leaves a single day.
    if (e.rule.end.isValid() && e.rule.end < e.rule.start)
        return RecurringTexts::EndBeforeStart;
    // 0 is allowed because it stands for the month's end.
    if (e.rule.day < 0 || e.rule.day > 31)
        return RecurringTexts::BadDay;
    if (e.rule.yearly && (e.rule.month < 1 || e.rule.month > 12))
        return RecurringTexts::BadMonth;
    // The interval is checked for monthly rules only, as a yearly rule steps by 12 months whatever
    // the field holds.
    if (!e.rule.yearly && (e.rule.interval < 1 || e.rule.interval > 12))
        return RecurringTexts::BadInterval;
    return {};
}

// Code 0 means a new entry; any other code must exist, or this throws. Returns the code the entry
// is stored under. The entry is taken by value because its rule may be adjusted before it is
// written.
qint64 RecurringRules::save(Database &db, RecurringEntry e)
{
    if (const QString why = checkEntry(e); !why.isEmpty())
        throw EngineError(why, why);
    Transaction tx(db);
    if (e.code) {
        const std::optional<RecurringEntry> old = entry(db, e.code);
        if (!old)
            throw EngineError(QStringLiteral("定期的な入出金 %1 が見つかりません。").arg(e.code),
                              QStringLiteral("この定期的な入出金は削除されています。"));
        // The old rule has to be read before the update below overwrites it, since the comparison
        // needs both.
        e.rule = ruleCountingOn(db, e.code, old->rule, e.rule);
    }
    // A yearly rule is stored with interval 12 and its month, a monthly one with its interval and
    // a null month. Empty texts and a missing end are stored as null.
    const Params p{{QStringLiteral("k"), e.kouza},
                   {QStringLiteral("h"), e.himoku},
                   {QStringLiteral("u"), textOrNull(e.utiwake)},
                   {QStringLiteral("t"), textOrNull(e.tenmei)},
                   {QStringLiteral("b"), textOrNull(e.bikou)},
                   {QStringLiteral("s"), e.income ? RecurringTexts::Shuunyuu : RecurringTexts::Sishutu},
                   {QStringLiteral("g"), e.amount ? money(*e.amount) : QVariant()},
                   {QStringLiteral("a"), e.rule.start},
                   {QStringLiteral("e"), dateOrNull(e.rule.end)},
                   {QStringLiteral("r"), e.rule.yearly ? RecurringTexts::Maitosi : RecurringTexts::Maitsuki},
                   {QStringLiteral("n"), e.rule.yearly ? 12 : e.rule.interval},
                   {QStringLiteral("m"), e.rule.yearly ? QVariant(e.rule.month) : QVariant()},
                   {QStringLiteral("d"), e.rule.day},
                   {QStringLiteral("y"), textOrNull(e.rule.shift)},
                   {QStringLiteral("c"), e.code}};
    qint64 code = e.code;
    if (code) {
        db.exec(QStringLiteral("UPDATE TeikiNyuushukkin SET KouzaCode = :k, HimokuCode = :h, Utiwake = :u, Tenmei = :t, Bikou = :b, "
                               "Shuushi = :s, Kingaku = :g, Kaisibi = :a, Shuuryoubi = :e, Kurikaesi = :r, Kankaku = :n, Tuki = :m, "
                               "Hi = :d, KyuujituTaiouHouhou = :y WHERE TeikiCode = :c"),
                p);
    } else {
        // The number is read inside the same transaction as the insert. It replaces the 0 that p
        // holds under c.
        code = db.lastAutoInc(QStringLiteral("TeikiNyuushukkin"), QStringLiteral("TeikiCode")) + 1;
        Params q = p;
        q.insert(QStringLiteral("c"), code);
        db.exec(QStringLiteral("INSERT INTO TeikiNyuushukkin (TeikiCode, KouzaCode, HimokuCode, Utiwake, Tenmei, Bikou, Shuushi, Kingaku, "
                               "Kaisibi, Shuuryoubi, Kurikaesi, Kankaku, Tuki, Hi, KyuujituTaiouHouhou) "
                               "VALUES (:c, :k, :h, :u, :t, :b, :s, :g, :a, :e, :r, :n, :m, :d, :y)"),
                q);
    }
    tx.commit();
    return code;
}

// Copies the row being edited without correcting it, apart from an empty interval or month, which
// counts as 1. The name stays empty, as the row has no category name to fall back on.
RecurringEntry RecurringRules::fromRow(const Cursor &c)
{
    RecurringEntry e;
    e.code = c.asInt(QStringLiteral("TeikiCode"));
    e.kouza = c.asInt(QStringLiteral("KouzaCode"));
    e.himoku = c.asInt(QStringLiteral("HimokuCode"));
    e.utiwake = c.asString(QStringLiteral("Utiwake"));
    e.tenmei = c.asString(QStringLiteral("Tenmei"));
    e.bikou = c.asString(QStringLiteral("Bikou"));
    e.income = c.asString(QStringLiteral("Shuushi")) == RecurringTexts::Shuunyuu;
    if (!c.isNull(QStringLiteral("Kingaku")))
        e.amount = c.asMoney(QStringLiteral("Kingaku"));
    e.rule.yearly = c.asString(QStringLiteral("Kurikaesi")) == RecurringTexts::Maitosi;
    e.rule.interval = c.isNull(QStringLiteral("Kankaku")) ? 1 : int(c.asInt(QStringLiteral("Kankaku")));
    e.rule.month = c.isNull(QStringLiteral("Tuki")) ? 1 : int(c.asInt(QStringLiteral("Tuki")));
    e.rule.day = int(c.asInt(QStringLiteral("Hi")));
    e.rule.shift = c.asString(QStringLiteral("KyuujituTaiouHouhou"));
    e.rule.start = c.asDate(QStringLiteral("Kaisibi"));
    e.rule.end = c.asDate(QStringLiteral("Shuuryoubi"));
    return e;
}

// Called by the page's cursor just before a row is saved. It throws to refuse the row, and
// otherwise changes the cursor's own fields, so that its post writes the corrected values.
void RecurringRules::prepareRow(Database &db, Cursor &c)
{
    RecurringEntry e = fromRow(c);
    // This comes before the comparison with the stored rule. With the 1 of a new row still in the
    // field, a yearly entry stored with 12 would look changed and have its start moved.
    if (e.rule.yearly)
        e.rule.interval = 12;
    if (const QString why = checkEntry(e); !why.isEmpty())
        throw EngineError(why, why);
    // A new row has no records yet, so only an edited one needs its start compared. The database
    // still holds the old values at this point, and entry reads those.
    if (c.state() == Cursor::State::Edit && e.code) {
        if (const std::optional<RecurringEntry> old = entry(db, e.code)) {
            const RecurrenceRule r = ruleCountingOn(db, e.code, old->rule, e.rule);
            if (r.start != e.rule.start)
                c.setDate(QStringLiteral("Kaisibi"), r.start);
            if (r.end != e.rule.end)
                c.setDate(QStringLiteral("Shuuryoubi"), r.end);
        }
    }
    if (e.rule.yearly)
        c.setInt(QStringLiteral("Kankaku"), 12);
}

// last is the last day that still counts. If it lies before the start, the day before the start is
// stored instead, which leaves the entry without occurrences. An unknown code is ignored.
void RecurringRules::end(Database &db, qint64 code, const QDate &last)
{
    const std::optional<RecurringEntry> e = entry(db, code);
    if (!e)
        return;
    const QDate to = std::max(last, e->rule.start.addDays(-1));
    db.exec(QStringLiteral("UPDATE TeikiNyuushukkin SET Shuuryoubi = :e WHERE TeikiCode = :c"),
            {{QStringLiteral("e"), to}, {QStringLiteral("c"), code}});
}

// Records and entry go in one transaction, so that neither is left without the other.
void RecurringRules::remove(Database &db, qint64 code)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM TeikiJisseki WHERE TeikiCode = :c"), {{QStringLiteral("c"), code}});
    db.exec(QStringLiteral("DELETE FROM TeikiNyuushukkin WHERE TeikiCode = :c"), {{QStringLiteral("c"), code}});
    tx.commit();
}

// Lists what is still undecided from each entry's start up to today, however far back it lies,
// ordered by shifted date and then by code.
QList<DueItem> RecurringRules::due(Database &db, const QDate &today)
{
    QList<DueItem> out;
    const QList<RecurringEntry> all = entries(db);
    if (all.isEmpty())
        return out;
    QSet<QPair<qint64, QDate>> done;
    QHash<qint64, Money> lastAmount;
    const QueryResult r = db.select(QStringLiteral("SELECT TeikiCode, Yoteibi, Joutai, Kingaku FROM TeikiJisseki ORDER BY TeikiCode, Yoteibi"));
    for (int i = 0; i < r.size(); ++i) {
        const qint64 code = r.toInt(i, QStringLiteral("TeikiCode"));
        // Taken and skipped records both count as done.
        done.insert({code, r.toDate(i, QStringLiteral("Yoteibi"))});
        // Rows come in date order and insert replaces an earlier value, so what remains is the
        // amount of the latest occurrence taken. Skipped ones have no amount and don't disturb it.
        if (r.toString(i, QStringLiteral("Joutai")) == RecurringTexts::Taken && !r.isNull(i, QStringLiteral("Kingaku")))
            lastAmount.insert(code, r.toMoney(i, QStringLiteral("Kingaku")));
    }
    for (const RecurringEntry &e : all) {
        // An entry starting more than 10 days ahead is passed over; the 10 days match the margin
        // between allows for shifts.
        if (!e.rule.start.isValid() || e.rule.start > today.addDays(10))
            continue;
        // The window opens 10 days before the start because the first occurrence may be shifted to
        // an earlier business day. One planned for Sunday the 1st, the start itself, can fall on
        // the Friday before.
        for (const Occurrence &o : Recurrence::between(e.rule, e.rule.start.addDays(-10), today)) {
            if (done.contains({e.code, o.nominal}))
                continue;
            DueItem d{e, o, std::nullopt};
            if (lastAmount.contains(e.code))
                d.lastAmount = lastAmount.value(e.code);
            out.append(d);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const DueItem &a, const DueItem &b) {
        return a.occurrence.date != b.occurrence.date ? a.occurrence.date < b.occurrence.date : a.entry.code < b.entry.code;
    });
    return out;
}

// Records each decision and books those taken, all in one transaction. It first checks the whole
// list and asks about dates, so a refusal there leaves nothing written. Returns the number booked,
// without the skipped ones.
int RecurringRules::apply(TDtmMobu &dm, const QList<DueDecision> &decisions)
{
    Database &db = dm.DatabaseMobu;
    LedgerRules &rules = LedgerRules::install(dm);
    struct Work {
        DueDecision d;
        RecurringEntry e;
        Money amount;
        QDate date;
        LedgerKind kind;
    };
    QList<Work> work;
    // Everything is checked before anything is written.
    QHash<qint64, std::optional<RecurringEntry>> cache;
    QSet<QPair<qint64, QDate>> decided;
    for (const DueDecision &d : decisions) {
        // The same occurrence twice in one call would pass the database check below, since nothing
        // is written yet, so it is caught here.
        if (decided.contains({d.code, d.nominal})) {
            dm.messages().warning(RecurringTexts::AlreadyDone);
            throw RuleRefusal(RecurringTexts::AlreadyDone);
        }
        decided.insert({d.code, d.nominal});
        if (!cache.contains(d.code))
            cache.insert(d.code, entry(db, d.code));
        const std::optional<RecurringEntry> &e = cache.value(d.code);
        if (!e)
            continue; // deleted meanwhile: nothing to record
        // Catches an occurrence recorded after the list of due items was made.
        const QueryResult seen = db.select(QStringLiteral("SELECT 1 FROM TeikiJisseki WHERE TeikiCode = :c AND Yoteibi = :d"),
                                           {{QStringLiteral("c"), d.code}, {QStringLiteral("d"), d.nominal}});
        if (!seen.isEmpty()) {
            dm.messages().warning(RecurringTexts::AlreadyDone);
            throw RuleRefusal(RecurringTexts::AlreadyDone);
        }
        // A date chosen by the user wins over the shifted nominal date. The ledger follows from
        // the account: Bank for a bank account, Genkin otherwise.
        Work w{d, *e, Money(), d.date.isValid() ? d.date : kyuujituShift(d.nominal, e->rule.shift),
               KouzaRange::isBank(e->kouza) ? LedgerKind::Bank : LedgerKind::Genkin};
        if (d.take) {
            // The amount in the decision wins over the entry's own. An entry without an amount
            // therefore needs one here, and zero or less counts as missing.
            const std::optional<Money> a = d.amount ? d.amount : e->amount;
            if (!a || *a <= Money()) {
                const QString text = RecurringTexts::amountMissing(e->name);
                dm.messages().warning(text);
                throw RuleRefusal(text);
            }
            if (!a->isTypable()) {
                dm.messages().warning(Money::typedLimitText());
                throw RuleRefusal(Money::typedLimitText());
            }
            w.amount = *a;
        }
        work.append(w);
    }
    // One question per ledger and date is enough: three entries booked in the bank ledger on the
    // same day ask once. All questions come before the transaction opens, so none holds it up.
    QSet<QPair<int, QDate>> asked;
    for (const Work &w : std::as_const(work))
        if (w.d.take && !asked.contains({int(w.kind), w.date})) {
            asked.insert({int(w.kind), w.date});
            if (!rules.confirmRowDate(w.kind, w.date))
                throw RuleRefusal(rules.outsideYearQuestion(w.kind, w.date));
        }

    int taken = 0;
    QSet<QPair<QPair<int, qint64>, QDate>> touched;
    {
        // The guards stand before the transaction because C++ destroys locals in reverse order:
        // the transaction ends first, on success and on an exception, while the guards still hold.
        LedgerRules::Suspend noRecalcG(rules, LedgerKind::Genkin, true, false);
        LedgerRules::Suspend noRecalcB(rules, LedgerKind::Bank, true, false);
        LedgerRules::DatesAsked datesAsked(rules);
        Transaction tx(db);
        for (const Work &w : std::as_const(work)) {
            // Read again for each record, after the insert of the one before, so that each gets
            // its own number. The same number goes into the ledger row's mark.
            const qint64 n = db.lastAutoInc(QStringLiteral("TeikiJisseki"), QStringLiteral("AutoCounter")) + 1;
            // The unique (entry, date) index refuses a second record of one occurrence.
            db.exec(QStringLiteral("INSERT INTO TeikiJisseki (TeikiCode, Yoteibi, Joutai, Hizuke, Kingaku, AutoCounter) "
                                   "VALUES (:c, :y, :j, :h, :k, :n)"),
                    {{QStringLiteral("c"), w.e.code},
                     {QStringLiteral("y"), w.d.nominal},
                     {QStringLiteral("j"), w.d.take ? RecurringTexts::Taken : RecurringTexts::Skipped},
                     {QStringLiteral("h"), w.d.take ? QVariant(w.date) : QVariant()},
                     {QStringLiteral("k"), w.d.take ? money(w.amount) : QVariant()},
                     {QStringLiteral("n"), n}});
            // A skipped occurrence leaves just its record, without date or amount; that is enough
            // for due to pass it over.
            if (!w.d.take)
                continue;
            const bool bank = w.kind == LedgerKind::Bank;
            Cursor &ledger = rules.cursor(w.kind);
            ledger.checkBrowseMode();
            try {
                ledger.append(); // a new row for the before-post rule, which books the counter-entry
                ledger.setDate(QStringLiteral("Hizuke"), w.date);
                ledger.setInt(QStringLiteral("HimokuCode"), w.e.himoku);
                ledger.setInt(QStringLiteral("KouzaCode"), w.e.kouza);
                // Empty texts aren't set, so those fields stay as the new row has them.
                if (!w.e.tenmei.isEmpty())
                    ledger.setString(QStringLiteral("Tenmei"), w.e.tenmei);
                if (!w.e.utiwake.isEmpty())
                    ledger.setString(QStringLiteral("Utiwake"), w.e.utiwake);
                if (!w.e.bikou.isEmpty())
                    ledger.setString(QStringLiteral("Bikou"), w.e.bikou);
                ledger.setString(QStringLiteral("Kubun"), RecurringTexts::markOf(n));
                // Each ledger has its own pair of amount fields: Azukeire and Hikidasi for bank
                // accounts, Shuunyuu and Sishutu for the other ledger, the first of each pair for
                // income.
                const QString field = w.e.income ? (bank ? QStringLiteral("Azukeire") : QStringLiteral("Shuunyuu"))
                                                 : (bank ? QStringLiteral("Hikidasi") : QStringLiteral("Sishutu"));
                ledger.setMoney(field, w.amount);
                ledger.post();
            } catch (...) {
                // The ledger cursor belongs to the rules object and outlives this call, so a
                // half-filled row must not stay open in it. The exception then goes on and the
                // commit is not reached.
                if (ledger.isEditing())
                    ledger.cancel();
                throw;
            }
            touched.insert({{int(w.kind), w.e.kouza}, w.date});
            ++taken;
        }
        // Runs once for each ledger, account and date, however many rows were booked there, and
        // before the commit, so that it belongs to the same transaction as the rows.
        for (const auto &t : std::as_const(touched))
            rules.recalcZandakaOf(LedgerKind(t.first.first), int(t.first.second), t.second);
        tx.commit();
    }
    // If everything was skipped, no ledger row was added and the ledgers needn't be filtered
    // again.
    if (taken) {
        rules.refilter(LedgerKind::Genkin);
        rules.refilter(LedgerKind::Bank);
    }
    return taken;
}
