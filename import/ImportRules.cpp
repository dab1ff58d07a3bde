// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportRules.h"
#include "CsvExport.h"
#include "credit/CreditEditRules.h"
#include "credit/CreditRegistration.h"
#include "data/FolderSettings.h"
#include "engine/Dates.h"
#include "engine/EngineError.h"
#include "ledger/LedgerRules.h"
#include "ledger/LedgerWalk.h"
#include "master/RuleRefusal.h"
#include <QFileInfo>
#include <algorithm>
#include <QRegularExpression>
#include <QSet>

namespace {
const QString kHizuke = QStringLiteral("Hizuke");
const QString kHimokuCode = QStringLiteral("HimokuCode");
const QString kKouzaCode = QStringLiteral("KouzaCode");
const QString kKubun = QStringLiteral("Kubun");
const QString kUtiwake = QStringLiteral("Utiwake");
const QString kBikou = QStringLiteral("Bikou");
const QString kTenmei = QStringLiteral("Tenmei");

const char *const LastKey = "Import/Last";
QString recordKey(int n) { return QStringLiteral("Import/Record%1").arg(n); }

// Where a row's description is kept and how long it may be.
struct Target {
    QString table, dateField, minusField, plusField, descField;
};
Target targetFields(ImportTarget t)
{
    switch (t) {
    case ImportTarget::Bank:
        return {QStringLiteral("NyuuryokuDataBank"), kHizuke, QStringLiteral("Hikidasi"), QStringLiteral("Azukeire"), kBikou};
    case ImportTarget::Genkin:
        return {QStringLiteral("NyuuryokuData"), kHizuke, QStringLiteral("Sishutu"), QStringLiteral("Shuunyuu"), kTenmei};
    case ImportTarget::Card:
        return {QStringLiteral("CreditMaster"), QStringLiteral("RiyouNengappi"), QStringLiteral("CreditKingaku"), QString(),
                QStringLiteral("LoanTitle")};
    case ImportTarget::None:
        break;
    }
    return {};
}

QString cut(const QString &s, int size) { return size > 0 && s.size() > size ? s.left(size) : s; }

int fieldSize(TDtmMobu &dm, const QString &table, const QString &field)
{
    const FieldDef *f = dm.DatabaseMobu.tableDef(table).field(field);
    return f ? f->size : 0;
}

// A row as the book would hold it: its date, amounts and description.
struct RowKey {
    qint64 day;
    qint64 minus, plus;
    QString desc;
    RowKey(const QDate &d, Money mi, Money pl, const QString &s) : day(d.toJulianDay()), minus(mi.raw()), plus(pl.raw()), desc(s) {}
    bool operator==(const RowKey &o) const = default;
};
size_t qHash(const RowKey &k, size_t seed = 0) { return qHashMulti(seed, k.day, k.minus, k.plus, k.desc); }

struct FiscalYears {
    struct Y {
        int nendo;
        QDate from, to;
    };
    QList<Y> years;
    explicit FiscalYears(TDtmMobu &dm)
    {
        const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList"));
        for (int i = 0; i < r.size(); ++i)
            years.append({int(r.toInt(i, QStringLiteral("KaikeiNendo"))), Dates::fromSql(r.toString(i, QStringLiteral("NendoKaisibi"))),
                          Dates::fromSql(r.toString(i, QStringLiteral("NendoShuuryoubi")))});
    }
    const Y *yearOf(const QDate &d) const
    {
        for (const Y &y : years)
            if (d >= y.from && d <= y.to)
                return &y;
        return nullptr;
    }
    std::optional<int> of(const QDate &d) const
    {
        const Y *y = yearOf(d);
        return y ? std::optional<int>(y->nendo) : std::nullopt;
    }
};

// The accounts and fiscal years whose balances rows on these dates change.
using Touched = QHash<QPair<int, int>, QDate>; // (account, fiscal year) -> a date in it

void walkBalances(TDtmMobu &dm, const Touched &touched)
{
    LedgerRules &rules = LedgerRules::install(dm);
    for (auto it = touched.begin(); it != touched.end(); ++it) {
        const int kouza = it.key().first;
        if (KouzaRange::isBank(kouza))
            rules.recalcZandakaOf(LedgerKind::Bank, kouza, it.value());
        else if (KouzaRange::isGenkinLedger(kouza))
            rules.recalcZandakaOf(LedgerKind::Genkin, kouza, it.value());
    }
}

// Rows of the entry tables carrying the mark, by account and fiscal year.
Touched touchedBy(TDtmMobu &dm, const QString &mark)
{
    const FiscalYears years(dm);
    Touched out;
    for (const QString &table : {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")}) {
        const QueryResult r = dm.DatabaseMobu.select(
            QStringLiteral("SELECT DISTINCT KouzaCode, Hizuke FROM %1 WHERE Kubun = :m").arg(table), {{QStringLiteral("m"), mark}});
        for (int i = 0; i < r.size(); ++i) {
            const QDate d = r.toDate(i, kHizuke);
            out.insert({int(r.toInt(i, kKouzaCode)), years.of(d).value_or(0)}, d);
        }
    }
    return out;
}

// Cursors on tables written with SQL read them again.
void refreshCursorsOn(TDtmMobu &dm, const QStringList &tables)
{
    LedgerRules &rules = LedgerRules::install(dm);
    for (Cursor *c : dm.listCursors()) {
        if (!c->isOpen() || !tables.contains(c->tableName()))
            continue;
        if (c == &rules.cursor(LedgerKind::Bank))
            rules.refilter(LedgerKind::Bank);
        else if (c == &rules.cursor(LedgerKind::Genkin))
            rules.refilter(LedgerKind::Genkin);
        else
            c->refresh();
    }
}

// The rows of one import in the ledger: each as a typed row would be booked. A row whose category
// books a counter-entry (LedgerWalk::counterAccount) goes through the ledger cursor, whose
// before-post rule writes it; every other row is inserted with one prepared statement, which is
// all a post of such a row does. The balances are walked once, in memory, before anything is
// written: each fiscal year the import touches from its opening balance, with the new rows where
// the table will hold them (by date, after the rows already there on that date, in the file's
// order), so that new rows are written with their balances and only later rows already in the
// ledger whose balances change are rewritten. All in one transaction.
// Told every so many rows written; false cancels (the transaction is rolled back).
void tell(const StatementReader::Progress &progress, int done, int total)
{
    if (progress && (done % 512 == 0 || done == total) && !progress(done, total))
        throw StatementError(StatementTexts::Cancelled);
}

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

QString ImportTexts::stateCaption(RowState s)
{
    switch (s) {
    case RowState::New: return QStringLiteral("新規");
    case RowState::InBook: return QStringLiteral("入力済み");
    case RowState::Repeated: return QStringLiteral("ファイル内で重複");
    case RowState::Refused: return QStringLiteral("取り込めません");
    case RowState::Opening: return QStringLiteral("繰越残高");
    }
    return {};
}

QString ImportTexts::done(int rows) { return QStringLiteral("%1 行を取り込みました。").arg(rows); }

QString ImportTexts::balanceDiffers(Money book, Money file)
{
    return QStringLiteral("取り込み後の残高 %1 円が、ファイルの最後の残高 %2 円と %3 円違います。")
        .arg(book.format(), file.format(), (book - file).format());
}

int ImportPreview::counts(RowState s) const
{
    return int(std::count_if(rows.begin(), rows.end(), [s](const ImportRow &r) { return r.state == s; }));
}

ImportTarget ImportRules::targetOf(int kouzaCode)
{
    if (KouzaRange::isBank(kouzaCode))
        return ImportTarget::Bank;
    if (KouzaRange::isGenkinLedger(kouzaCode))
        return ImportTarget::Genkin;
    if (kouzaCode >= 4000 && kouzaCode <= 4999)
        return ImportTarget::Card;
    return ImportTarget::None;
}

QString ImportRules::markOf(int number) { return QStringLiteral("取込#%1").arg(number); }

namespace {
// 前月繰越, 繰越, 前日残高, 前残高, 繰越残高: the balance the statement starts from.
bool isOpeningText(const QString &text)
{
    static const QRegularExpression opening(
        QStringLiteral("^(?:前月|前日|前回|前期|前年|月初)?(?:より|から)?(?:繰越|繰り越し|繰越残高|繰越金額|残高)$|^前残高$"));
    QString t = StatementValues::normalized(text);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return !t.isEmpty() && opening.match(t).hasMatch();
}

QString shownCell(const QString &cell) { return StatementValues::normalized(cell).remove(QLatin1Char('"')); }
} // namespace

ImportRow ImportRules::rowOf(const QStringList &fields, int line, const ColumnMapping &m, ImportTarget target,
                             const StatementValues::YearHint &hint)
{
    using namespace StatementValues;
    const auto cellAt = [&](int c) { return c >= 0 && c < fields.size() ? fields[c] : QString(); };
    const auto cell = [&](ColumnRole r) { return cellAt(m[r]); };
    // Line breaks inside a field become spaces; an apostrophe this program's export put before a
    // formula-like text goes again.
    const auto textAt = [&](int c) {
        QString t = cellAt(c);
        if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
            t.replace(QLatin1String("\r\n"), QLatin1String(" "));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        }
        return CsvExport::unguarded(t.trimmed());
    };
    const auto text = [&](ColumnRole r) { return textAt(m[r]); };
    ImportRow row;
    row.line = line;
    row.description = text(ColumnRole::Description);
    for (int c : m.moreText)
        if (const QString more = textAt(c); !more.isEmpty())
            row.description = row.description.isEmpty() ? more : row.description + QLatin1Char(' ') + more;
    row.categoryText = text(ColumnRole::Category);
    row.subItem = text(ColumnRole::SubItem);
    row.note = text(ColumnRole::Note);
    if (row.note == QStringLiteral("-"))
        row.note.clear(); // an empty memo written as a dash
    // A bank row has one text, its note: the statement's memo goes there after the description.
    if (target == ImportTarget::Bank && !row.note.isEmpty()) {
        row.description = row.description.isEmpty() ? row.note : row.description + QLatin1Char(' ') + row.note;
        row.note.clear();
    }
    const auto refuse = [&](const QString &why) {
        row.state = RowState::Refused;
        row.reason = why;
        row.take = false;
        return row;
    };
    const auto bad = [](const Amount &a) { return a.status != AmountStatus::Ok && a.status != AmountStatus::Empty; };
    const auto why = [](const Amount &a, const QString &c) {
        const QString shown = QStringLiteral("（%1）").arg(shownCell(c));
        switch (a.status) {
        case AmountStatus::Fraction: return ImportTexts::Fraction + shown;
        case AmountStatus::BeyondLimit: return ImportTexts::BeyondLimit;
        default: return ImportTexts::BadAmount + shown;
        }
    };

    // The balance carried over: shown as such, whatever its date.
    const Amount w = parseAmount(cell(ColumnRole::Withdrawal)), d = parseAmount(cell(ColumnRole::Deposit));
    const Amount a = parseAmount(cell(ColumnRole::Amount));
    const bool noAmount = w.status == AmountStatus::Empty && d.status == AmountStatus::Empty && a.status == AmountStatus::Empty;
    if (noAmount && (isOpeningText(row.description) || isOpeningText(cell(ColumnRole::Date)))) {
        row.date = parseDate(cell(ColumnRole::Date), hint);
        const Amount b = parseAmount(cell(ColumnRole::Balance));
        if (b.status == AmountStatus::Ok) {
            row.hasBalance = true;
            row.balance = b.value;
        }
        row.state = RowState::Opening;
        row.remark = ImportTexts::Opening;
        row.take = false;
        return row;
    }

    row.date = parseDate(cell(ColumnRole::Date), hint);
    if (!row.date.isValid())
        return refuse(isYearless(cell(ColumnRole::Date)) ? ImportTexts::NoYear : ImportTexts::BadDate);
    if (!Dates::isTypable(row.date))
        return refuse(ImportTexts::BeyondDates);

    if (m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0) {
        if (bad(w))
            return refuse(why(w, cell(ColumnRole::Withdrawal)));
        if (bad(d))
            return refuse(why(d, cell(ColumnRole::Deposit)));
        // A negative figure in a withdrawal or deposit column is a reversal: it belongs to the
        // other side, and the user sees it before it is taken.
        if (w.status == AmountStatus::Ok) {
            if (w.value < Money()) {
                row.plus += -w.value;
                row.reversal = true;
                row.remark = ImportTexts::WithdrawalReversal;
            } else {
                row.minus += w.value;
            }
        }
        if (d.status == AmountStatus::Ok) {
            if (d.value < Money()) {
                row.minus += -d.value;
                row.reversal = true;
                row.remark = ImportTexts::DepositReversal;
            } else {
                row.plus += d.value;
            }
        }
        if (row.reversal)
            row.take = false;
    } else {
        if (bad(a))
            return refuse(why(a, cell(ColumnRole::Amount)));
        if (a.status == AmountStatus::Ok) {
            // A card's amount is a purchase; elsewhere one signed amount: plus comes in.
            if (target == ImportTarget::Card) {
                if (a.value < Money())
                    return refuse(ImportTexts::CardRefund);
                row.minus = a.value;
            } else if (a.value < Money()) {
                row.minus = -a.value;
            } else {
                row.plus = a.value;
            }
        }
    }
    if (row.minus.isZero() && row.plus.isZero())
        return refuse(ImportTexts::NoAmount);
    if (target == ImportTarget::Card && !row.plus.isZero())
        return refuse(ImportTexts::CardRefund);

    const Amount b = parseAmount(cell(ColumnRole::Balance));
    if (b.status == AmountStatus::Ok) {
        row.hasBalance = true;
        row.balance = b.value;
    }
    if (target == ImportTarget::Card) {
        const auto kind = parsePayKind(cell(ColumnRole::PayKind));
        if (!kind)
            return refuse(ImportTexts::BadPayKind + QStringLiteral("（%1）").arg(shownCell(cell(ColumnRole::PayKind))));
        if (kind->revolving)
            return refuse(ImportTexts::Revolving);
        if (kind->siharaiHouhou.isEmpty())
            return refuse(ImportTexts::Instalment.arg(kind->count));
        row.siharaiHouhou = kind->siharaiHouhou;
    }
    return row;
}

void ImportRules::assess(TDtmMobu &dm, ImportPreview &p)
{
    Database &db = dm.DatabaseMobu;
    const Target t = targetFields(p.target);
    const int descSize = fieldSize(dm, t.table, t.descField);
    const FiscalYears years(dm);

    // What the account already holds, as a multiset: the first n rows of the file equal to n rows
    // in the book are in it already (taking the same statement twice doubles nothing). A row of the
    // book without a description (a counter-entry, such as the charge of an e-money card typed in
    // the purse, or a row typed without one) stands for a file row of its date and amounts that no
    // described row matched, once.
    QHash<RowKey, int> inBook;
    {
        const QString plus = t.plusField.isEmpty() ? QStringLiteral("0") : t.plusField;
        const QueryResult r = db.select(QStringLiteral("SELECT %1 AS d, %2 AS mi, %3 AS pl, %4 AS s FROM %5 WHERE KouzaCode = :k")
                                            .arg(t.dateField, t.minusField, plus, t.descField, t.table),
                                        {{QStringLiteral("k"), p.kouzaCode}});
        for (int i = 0; i < r.size(); ++i)
            ++inBook[RowKey(r.toDate(i, QStringLiteral("d")), r.toMoney(i, QStringLiteral("mi")), r.toMoney(i, QStringLiteral("pl")),
                            r.toString(i, QStringLiteral("s")))];
    }

    // Categories: by name for a file that names them; else the shop list's first usual category for
    // the longest shop name the description holds; else what the household gave the same
    // description last time.
    QHash<QString, int> himokuByName;
    QSet<int> himokuCodes;
    {
        const QueryResult r = db.select(QStringLiteral("SELECT HimokuCode, Himokumei FROM HimokuList ORDER BY HimokuCode DESC"));
        for (int i = 0; i < r.size(); ++i) {
            himokuByName.insert(r.toString(i, QStringLiteral("Himokumei")), int(r.toInt(i, kHimokuCode)));
            himokuCodes.insert(int(r.toInt(i, kHimokuCode)));
        }
    }
    struct Shop {
        QString name;
        int himoku;
    };
    QList<Shop> shops;
    {
        const QueryResult r = db.select(QStringLiteral(
            "SELECT Tenmei, HimokuCode1, HimokuCode2, HimokuCode3, HimokuCode4, HimokuCode5 FROM OmiseList ORDER BY TenmeiCode"));
        for (int i = 0; i < r.size(); ++i) {
            const QString name = StatementValues::normalized(r.toString(i, kTenmei)).toCaseFolded();
            for (int c = 1; c <= 5; ++c) {
                const int h = int(r.toInt(i, QStringLiteral("HimokuCode%1").arg(c)));
                if (!name.isEmpty() && himokuCodes.contains(h)) {
                    shops.append({name, h});
                    break;
                }
            }
        }
        std::stable_sort(shops.begin(), shops.end(), [](const Shop &a, const Shop &b) { return a.name.size() > b.name.size(); });
    }
    struct Before {
        int himoku = 0;
        QString utiwake;
    };
    QHash<QString, Before> before;
    {
        QString sql;
        if (p.target == ImportTarget::Card)
            sql = QStringLiteral("SELECT LoanTitle AS s, HimokuCode, NULL AS Utiwake FROM CreditMaster WHERE LoanTitle IS NOT NULL "
                                 "ORDER BY RiyouNengappi, RecordID");
        else if (p.target == ImportTarget::Bank)
            sql = QStringLiteral("SELECT Bikou AS s, HimokuCode, Utiwake FROM NyuuryokuDataBank WHERE Bikou IS NOT NULL ORDER BY Hizuke, RecordID");
        else
            sql = QStringLiteral("SELECT Tenmei AS s, HimokuCode, Utiwake FROM NyuuryokuData WHERE Tenmei IS NOT NULL "
                                 "AND KouzaCode BETWEEN 1000 AND 2999 ORDER BY Hizuke, RecordID");
        const QueryResult r = db.select(sql);
        for (int i = 0; i < r.size(); ++i)
            before.insert(r.toString(i, QStringLiteral("s")), {int(r.toInt(i, kHimokuCode)), r.toString(i, kUtiwake)});
    }

    // The shop a description names, looked for once per description (a statement names its shops often).
    QHash<QString, int> shopHimoku;
    const auto shopOf = [&](const QString &desc) {
        const auto known = shopHimoku.constFind(desc);
        if (known != shopHimoku.cend())
            return *known;
        const QString folded = StatementValues::normalized(desc).toCaseFolded();
        int himoku = 0;
        for (const Shop &s : std::as_const(shops))
            if (folded.contains(s.name)) {
                himoku = s.himoku;
                break;
            }
        shopHimoku.insert(desc, himoku);
        return himoku;
    };

    QHash<RowKey, int> seen;
    for (ImportRow &row : p.rows) {
        if (row.state == RowState::Refused || row.state == RowState::Opening)
            continue;
        if (!years.of(row.date)) {
            row.state = RowState::Refused;
            row.reason = ImportTexts::NoNendo;
            row.take = false;
            continue;
        }
        // Shown as it will be kept.
        if (descSize > 0 && row.description.size() > descSize) {
            row.description = cut(row.description, descSize);
            if (row.remark.isEmpty())
                row.remark = ImportTexts::Cut.arg(descSize);
        }
        const QString desc = row.description;
        const RowKey key(row.date, row.minus, row.plus, desc);
        const RowKey blank(row.date, row.minus, row.plus, QString());
        if (row.repeatOf > 0) {
            // The statement given again in the same file: its rows are those already read.
            row.state = RowState::Repeated;
            row.take = false;
            row.remark = ImportTexts::StatementRepeat.arg(row.repeatOf);
        } else if (const int n = ++seen[key]; inBook.value(key) > 0 || inBook.value(blank) > 0) {
            --inBook[inBook.value(key) > 0 ? key : blank];
            row.state = RowState::InBook;
            row.take = false;
        } else if (n > 1) {
            // Two equal rows in one statement are most often two real ones (two fares on a day):
            // marked, and taken unless the user leaves them out.
            row.state = RowState::Repeated;
        }
        if (row.himokuCode != 0)
            continue;
        if (!row.categoryText.isEmpty() && himokuByName.contains(row.categoryText)) {
            row.himokuCode = himokuByName.value(row.categoryText);
            continue;
        }
        if ((row.himokuCode = shopOf(desc)) != 0)
            continue;
        const auto it = before.constFind(desc);
        if (it != before.cend() && himokuCodes.contains(it->himoku)) {
            row.himokuCode = it->himoku;
            if (row.subItem.isEmpty())
                row.subItem = it->utiwake;
            continue;
        }
        // Nothing known of the row: the household's catch-all categories, for it to change.
        row.himokuCode = himokuByName.value(row.minus.isZero() ? ImportTexts::FallbackIncome : ImportTexts::FallbackExpense);
    }
}

namespace {
QString recordKey(const QStringList &fields)
{
    QStringList t;
    t.reserve(fields.size());
    for (const QString &f : fields)
        t << f.trimmed();
    while (!t.isEmpty() && t.last().isEmpty())
        t.removeLast();
    return t.join(QChar(0x1f));
}

// Rows of a statement given more than once in one file: a part after a repeated header whose rows
// all are rows of the parts before it, or a file that is the same run of rows several times over.
void markRepeats(QList<ImportRow> &rows, const QStringList &keys, const QList<int> &part, const QList<int> &partLine)
{
    if (rows.isEmpty())
        return;
    const int parts = part.last() + 1;
    if (parts > 1) {
        QHash<QString, int> before;
        int from = 0;
        for (int k = 0; k < parts; ++k) {
            int to = from;
            while (to < rows.size() && part[to] == k)
                ++to;
            QHash<QString, int> left = before;
            bool all = to > from;
            for (int i = from; i < to && all; ++i)
                all = left[keys[i]]-- > 0;
            for (int i = from; i < to; ++i) {
                if (all)
                    rows[i].repeatOf = partLine.value(k);
                else
                    ++before[keys[i]];
            }
            from = to;
        }
        return;
    }
    const int n = int(rows.size());
    for (int period = 2; period <= n / 2; ++period) {
        if (n % period)
            continue;
        bool same = true;
        for (int i = period; i < n && same; ++i)
            same = keys[i] == keys[i % period];
        if (same) {
            for (int i = period; i < n; ++i)
                rows[i].repeatOf = rows[i - i % period].line;
            return;
        }
    }
}
} // namespace

ImportPreview ImportRules::preview(TDtmMobu &dm, int kouzaCode, const QString &path, const StatementSniff &sniff, const ColumnMapping &m,
                                   const StatementReader::Progress &progress)
{
    ImportPreview p;
    p.target = targetOf(kouzaCode);
    p.kouzaCode = kouzaCode;
    p.path = path;
    p.fileHasBalance = m[ColumnRole::Balance] >= 0;
    const StatementValues::YearHint hint{sniff.periodTo, sniff.year};
    const QString header = sniff.headerRecord >= 0 && !sniff.header.value(0).startsWith(QStringLiteral("列")) ? recordKey(sniff.header) : QString();
    QSet<QString> titles;
    for (const QStringList &t : sniff.titles)
        titles.insert(recordKey(t));
    QStringList keys;
    QList<int> part{}, partLine{0};
    int current = 0;
    bool inTitles = false;
    StatementReader::read(
        path, sniff,
        [&](const QStringList &fields, int line) {
            // Lines of nothing but empty cells (a footer's separators) are no rows.
            if (std::all_of(fields.begin(), fields.end(), [](const QString &f) { return f.trimmed().isEmpty(); }))
                return true;
            // The statement's title lines or header again: the statement begins once more.
            const QString key = recordKey(fields);
            if ((!header.isEmpty() && key == header) || titles.contains(key)) {
                if (!inTitles) {
                    ++current;
                    partLine.append(line);
                }
                inTitles = key != header;
                return true;
            }
            inTitles = false;
            p.rows.append(rowOf(fields, line, m, p.target, hint));
            keys.append(key);
            part.append(current);
            return true;
        },
        progress);
    markRepeats(p.rows, keys, part, partLine);
    assess(dm, p);
    return p;
}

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
    const QString folder = dm.dataFolder();
    const int number = FolderSettings::value(folder, QString::fromLatin1(LastKey), 0).toInt() + 1;
    const QString record = QStringList{QDateTime::currentDateTime().toString(Qt::ISODate), QFileInfo(p.path).fileName(),
                                       QString::number(p.kouzaCode), QString::number(rows.size())}
                               .join(QLatin1Char('\t'));
    FolderSettings::setValues(folder, {{QString::fromLatin1(LastKey), number}, {recordKey(number), record}});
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

QList<ImportRecord> ImportRules::imports(TDtmMobu &dm)
{
    QList<ImportRecord> out;
    const QString folder = dm.dataFolder();
    const int last = FolderSettings::value(folder, QString::fromLatin1(LastKey), 0).toInt();
    for (int n = last; n >= 1; --n) {
        const QStringList parts = FolderSettings::value(folder, recordKey(n)).toString().split(QLatin1Char('\t'));
        if (parts.size() < 4)
            continue;
        const Params mark{{QStringLiteral("m"), markOf(n)}};
        const int rows = int(dm.DatabaseMobu.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM NyuuryokuDataBank WHERE Kubun = :m) + "
                                                                   "(SELECT COUNT(*) FROM NyuuryokuData WHERE Kubun = :m) + "
                                                                   "(SELECT COUNT(*) FROM CreditMaster WHERE Bikou = :m) AS n"),
                                                    mark)
                                 .toInt(0, QStringLiteral("n")));
        if (rows == 0)
            continue;
        ImportRecord r;
        r.number = n;
        r.when = QDateTime::fromString(parts[0], Qt::ISODate);
        r.fileName = parts[1];
        r.kouzaCode = parts[2].toInt();
        r.rows = parts[3].toInt();
        const QueryResult k = dm.DatabaseMobu.select(QStringLiteral("SELECT Kouzamei FROM KouzaList WHERE KouzaCode = :k"),
                                                     {{QStringLiteral("k"), r.kouzaCode}});
        r.kouzamei = k.isEmpty() ? QString::number(r.kouzaCode) : k.toString(0, QStringLiteral("Kouzamei"));
        out.append(r);
    }
    return out;
}

QString ImportRules::askUndo(const ImportRecord &r)
{
    return ImportTexts::AskUndo.arg(r.when.toString(QStringLiteral("yyyy/MM/dd HH:mm")), r.fileName, r.kouzamei).arg(r.rows);
}

bool ImportRules::undo(TDtmMobu &dm, int number)
{
    const QString mark = markOf(number);
    Database &db = dm.DatabaseMobu;
    const Params m{{QStringLiteral("m"), mark}};
    const Touched touched = touchedBy(dm, mark);
    const QueryResult cards = db.select(QStringLiteral("SELECT AutoCounter FROM CreditMaster WHERE Bikou = :m"), m);
    if (touched.isEmpty() && cards.isEmpty())
        return false;
    {
        Transaction tx(db);
        for (int i = 0; i < cards.size(); ++i)
            CreditEditRules::install(dm).deleteRegistration(cards.toInt(i, QStringLiteral("AutoCounter")));
        db.exec(QStringLiteral("DELETE FROM NyuuryokuDataBank WHERE Kubun = :m"), m);
        db.exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE Kubun = :m"), m);
        walkBalances(dm, touched);
        tx.commit();
    }
    refreshCursorsOn(dm, {QStringLiteral("NyuuryokuData"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("CreditMaster"),
                          QStringLiteral("CreditShousai"), QStringLiteral("SiharaiYoteihyou")});
    return true;
}
