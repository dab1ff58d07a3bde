// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataCopy.h"
#include "master/RuleRefusal.h"
#include <QSet>

namespace {
// Carries a ledger row through an in-memory work table and back, and turns the stored rows of one
// pay date into slip lines. A row enters the work table through copySelectedRow, multiply appends
// duplicates of the current work row, and writeToLedger checks and then stores them all. TDataRec
// is the form a row takes between the two tables. The bank ledger's own amount columns are mapped
// only where the ledger is read or written, so the work table has one layout for both kinds.
// slipOfPayDate stands apart and writes nothing.
const QString kHizuke = QStringLiteral("Hizuke");
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kTenmei = QStringLiteral("Tenmei");
const QString kUtiwake = QStringLiteral("Utiwake");
const QString kShuunyuu = QStringLiteral("Shuunyuu");
const QString kSishutu = QStringLiteral("Sishutu");
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kBikou = QStringLiteral("Bikou");

// Text is written even when empty; only the number and money overloads clear the field.
void setOrClear(Cursor &c, const QString &f, const QString &v) { c.setString(f, v); }
void setOrClear(Cursor &c, const QString &f, qint64 v)
{
    // Code 0 means no code, as in the defaults of TDataRec, so the field is left empty instead of
    // holding 0.
    if (v)
        c.setInt(f, v);
    else
        c.clearField(f);
}

// A zero amount stays empty in the work table, as the ledger shows it.
void setOrClear(Cursor &c, const QString &f, Money v)
{
    if (v.isZero())
        c.clearField(f);
    else
        c.setMoney(f, v);
}

// Adds one row and posts it. On failure the half-filled row is cancelled and the exception goes
// on, so multiply never reaches its commit.
void appendRec(Cursor &work, const TDataRec &r)
{
    work.append();
    try {
        work.setDate(kHizuke, r.Hizuke);
        setOrClear(work, kHimokuCode, r.HimokuCode);
        setOrClear(work, kTenmei, r.Tenmei);
        setOrClear(work, kUtiwake, r.Utiwake);
        setOrClear(work, kShuunyuu, r.Shuunyuu);
        setOrClear(work, kSishutu, r.Sishutu);
        setOrClear(work, kKouzaCode, r.KouzaCode);
        setOrClear(work, kBikou, r.Bikou);
        work.post();
    } catch (...) {
        if (work.isEditing())
            work.cancel();
        throw;
    }
}
} // namespace

QString DataCopyTexts::rowRefused(int row, const QString &reason)
{
    // The row number is put in before the reason is joined on, so a "%1" inside the reason stays
    // as it is.
    return QStringLiteral("コピーした %1 行目を入力できませんでした。\r\nどのデータも入力していません。\r\n\r\n").arg(row) + reason;
}

void DataCopy::clearWork(TDtmMobu &dm)
{
    Cursor &work = *dm.TableDataMemory;
    // An unposted row is dropped first, because the DELETE goes to the database directly and not
    // through this cursor. The refresh afterwards makes the cursor see the empty table.
    if (work.isEditing())
        work.cancel();
    dm.DatabaseMobu.exec(QStringLiteral("DELETE FROM MEMORY.NyuuryokuData"));
    if (work.isOpen())
        work.refresh();
}

void DataCopy::copySelectedRow(TDtmMobu &dm, LedgerKind k)
{
    Cursor &ledger = LedgerRules::install(dm).cursor(k);
    // Cleared before the ledger is tested, so rows of an earlier copy are gone even when there is
    // nothing to copy.
    clearWork(dm);
    if (!ledger.isOpen() || ledger.isEmpty())
        return;
    const bool bank = k == LedgerKind::Bank;
    TDataRec r;
    r.Hizuke = ledger.asDate(kHizuke);
    r.HimokuCode = ledger.asInt(kHimokuCode);
    if (!bank)
        r.Tenmei = ledger.asString(kTenmei);
    r.Utiwake = ledger.asString(kUtiwake);
    // A bank row with 5000 in Hikidasi becomes 5000 in Shuunyuu here, and writeToLedger puts it
    // back into Hikidasi. The two mappings must stay mirror images.
    r.Shuunyuu = ledger.asMoney(bank ? QStringLiteral("Hikidasi") : kShuunyuu);
    r.Sishutu = ledger.asMoney(bank ? QStringLiteral("Azukeire") : kSishutu);
    r.KouzaCode = ledger.asInt(kKouzaCode);
    r.Bikou = ledger.asString(kBikou);
    appendRec(*dm.TableDataMemory, r);
}

TDataRec DataCopy::readRec(const Cursor &w)
{
    TDataRec r;
    r.Hizuke = w.asDate(kHizuke);
    r.HimokuCode = w.asInt(kHimokuCode);
    r.Tenmei = w.asString(kTenmei);
    r.Utiwake = w.asString(kUtiwake);
    r.Shuunyuu = w.asMoney(kShuunyuu);
    r.Sishutu = w.asMoney(kSishutu);
    r.KouzaCode = w.asInt(kKouzaCode);
    r.Bikou = w.asString(kBikou);
    return r;
}

bool DataCopy::multiply(TDtmMobu &dm, int times)
{
    Cursor &work = *dm.TableDataMemory;
    // Stores a row still being typed, so that the empty test and readRec work on what the user
    // sees.
    work.checkBrowseMode();
    if (work.isEmpty()) {
        dm.messages().warning(DataCopyTexts::NothingToCopy);
        return false;
    }
    // Read once before the loop, since each append moves the cursor to a new row. The source row
    // stays: one row and times = 3 give four rows.
    const TDataRec r = readRec(work);
    ControlsSuspended suspended(work);
    Transaction tx(dm.DatabaseMobu);
    for (int i = 0; i < times; ++i)
        appendRec(work, r);
    tx.commit();
    return true;
}

void DataCopy::writeToLedger(TDtmMobu &dm, LedgerKind k)
{
    LedgerRules &rules = LedgerRules::install(dm);
    Cursor &ledger = rules.cursor(k);
    Cursor &work = *dm.TableDataMemory;
    const bool bank = k == LedgerKind::Bank;
    work.checkBrowseMode();
    ledger.checkBrowseMode();
    ControlsSuspended quietWork(work);
    // Reading all rows moves the cursor. The bookmark takes it back, so after a refusal the user
    // is still on the same row.
    const Cursor::Bookmark mark = work.bookmark();
    QList<TDataRec> recs;
    for (work.first(); !work.eof(); work.next())
        recs.append(readRec(work));
    work.gotoBookmark(mark);

    // Every row is checked before any is written: an amount beyond what can be typed, and a date that
    // would take the row out of the year on screen or into no fiscal year, asked as for a typed row.
    QSet<QDate> asked;
    for (int n = 0; n < recs.size(); ++n) {
        const TDataRec &r = recs.at(n);
        // Must choose as the write loop does: with 300 in Shuunyuu and 500 in Sishutu, 300 is
        // checked and 300 is written.
        const Money amount = !r.Shuunyuu.isZero() ? r.Shuunyuu : r.Sishutu; // the one written
        if (!amount.isTypable()) {
            const QString text = DataCopyTexts::rowRefused(n + 1, Money::typedLimitText());
            dm.messages().warning(text);
            throw RuleRefusal(text);
        }
        // Each date is asked about once, so ten copies with one date bring at most one question. A
        // row without a valid date is not asked about.
        if (r.Hizuke.isValid() && !asked.contains(r.Hizuke)) {
            asked.insert(r.Hizuke);
            if (!rules.confirmRowDate(k, r.Hizuke))
                throw RuleRefusal(rules.outsideYearQuestion(k, r.Hizuke));
        }
    }

    // Pairs of account and date. Copies sharing both need a single recalculation.
    QSet<QPair<qint64, QDate>> touched;
    {
        // Only the amount-change recalculation is off; the before-post rule books counter-entries.
        LedgerRules::Suspend noRecalc(rules, k, true, false);
        // Both guards are declared before the transaction and so outlive it: on an exception the
        // transaction ends first, while they still hold.
        LedgerRules::DatesAsked datesAsked(rules);
        // The rows, their counter-entries and the balances they change: all of it, or none of it.
        Transaction tx(dm.DatabaseMobu);
        for (int n = 0; n < recs.size(); ++n) {
            const TDataRec &r = recs.at(n);
            try {
                ledger.append(); // a new row for the before-post rule
                ledger.setDate(kHizuke, r.Hizuke);
                setOrClear(ledger, kHimokuCode, r.HimokuCode);
                if (!bank)
                    setOrClear(ledger, kTenmei, r.Tenmei);
                setOrClear(ledger, kUtiwake, r.Utiwake);
                setOrClear(ledger, kKouzaCode, r.KouzaCode);
                setOrClear(ledger, kBikou, r.Bikou);
                // At most one amount; the first column wins.
                if (!r.Shuunyuu.isZero())
                    ledger.setMoney(bank ? QStringLiteral("Hikidasi") : kShuunyuu, r.Shuunyuu);
                else if (!r.Sishutu.isZero())
                    ledger.setMoney(bank ? QStringLiteral("Azukeire") : kSishutu, r.Sishutu);
                ledger.post();
                touched.insert({ledger.asInt(kKouzaCode), r.Hizuke});
            } catch (const EngineError &e) {
                if (ledger.isEditing())
                    ledger.cancel();
                // Rows are counted from 1 for the user, so a failure at n = 2 names row 3. Leaving
                // here skips the commit.
                throw EngineError(DataCopyTexts::rowRefused(n + 1, e.message()), DataCopyTexts::rowRefused(n + 1, e.userText()));
            } catch (...) {
                if (ledger.isEditing())
                    ledger.cancel();
                throw;
            }
        }
        // Done inside the transaction, so a balance that fails to recalculate takes the new rows
        // back with it.
        for (const auto &[kouza, hizuke] : std::as_const(touched))
            rules.recalcZandakaOf(k, int(kouza), hizuke);
        tx.commit();
    }
    // Reached only after the commit. A failure skips both calls, which is why the work table then
    // still holds the copies.
    rules.refilter(k);
    clearWork(dm);
}

DataCopy::SlipCopy DataCopy::slipOfPayDate(TDtmZeiHoken &zei, const QDate &payDate, bool copyAmounts)
{
    SlipCopy out;
    const QueryResult &r = zei.rowsOfPayDate(payDate);
    for (int i = 0; i < r.size(); ++i) {
        SlipLine l;
        l.himokuCode = int(r.toInt(i, kHimokuCode));
        l.utiwake = r.toString(i, kUtiwake);
        // Without amounts, the code and Utiwake are still copied.
        l.amount = copyAmounts ? r.toMoney(i, kSishutu) : Money();
        if (ZeiHokenCodes::isGross(l.himokuCode)) {
            out.hasGross = true;
            out.gross = l;
        } else if (out.lines.size() < TDtmZeiHoken::LineCount) {
            out.lines << l;
        }
    }
    return out;
}
