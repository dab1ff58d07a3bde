#include "LedgerRules.h"
#include <QHash>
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
        c.beforePost = [self, k](Cursor &cur) {
            if (k == LedgerKind::Genkin)
                self->genkinBeforePost(cur);
            else
                self->bankBeforePost(cur);
        };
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
        };
        // Later rows of a deleted row keep wrong balances otherwise.
        c.afterDelete = [self, k](Cursor &) {
            if (self->m_part[int(k)].recalcOn && !self->m_part[int(k)].inRecalc)
                self->recalcZandaka(k, false);
        };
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

void LedgerRules::genkinBeforePost(Cursor &c)
{
    if (!prepareForPost(LedgerKind::Genkin, c))
        return;
    Part &part = m_part[int(LedgerKind::Genkin)];
    // Without date or category the table refuses the row; nothing is booked for it yet.
    if (c.isNull(kHizuke) || c.isNull(kHimokuCode))
        return;
    const qint64 kouza = c.asInt(kKouzaCode);
    if (!KouzaRange::isGenkin(kouza))
        return; // no counter-entry: the category is not looked up
    const Money sishutu = c.asMoney(QStringLiteral("Sishutu")), shuunyuu = c.asMoney(QStringLiteral("Shuunyuu"));
    const std::optional<qint64> taiou =
        LedgerWalk::counterAccount(LedgerKind::Genkin, kouza, taiouKouzaCode(m_dm, c.asInt(kHimokuCode)), sishutu, shuunyuu);
    if (!taiou)
        return;

    // The entry and its counter-entries are written together or not at all.
    Transaction tx(m_dm.DatabaseMobu);
    Cursor &n = *m_dm.TableNyuuryokuData;
    const QDate hizuke = c.asDate(kHizuke);
    const qint64 himoku = c.asInt(kHimokuCode);
    const QVariant kubun = c.value(kKubun);
    if (!sishutu.isZero())
        appendCounterEntry(n, hizuke, himoku, *taiou, QStringLiteral("Shuunyuu"), sishutu, kubun);
    if (!shuunyuu.isZero())
        appendCounterEntry(n, hizuke, himoku, *taiou, QStringLiteral("Sishutu"), shuunyuu, kubun);
    // The other account's balances are right at once, not at its next recalculation.
    recalcZandakaOf(LedgerKind::Genkin, int(*taiou), hizuke);
    {
        FlagGuard g(part.inPost, true);
        c.post();
    }
    tx.commit();
}

void LedgerRules::bankBeforePost(Cursor &c)
{
    if (!prepareForPost(LedgerKind::Bank, c))
        return;
    Part &part = m_part[int(LedgerKind::Bank)];
    if (c.isNull(kHizuke) || c.isNull(kHimokuCode))
        return;
    const qint64 kouza = c.asInt(kKouzaCode);
    const Money hikidasi = c.asMoney(QStringLiteral("Hikidasi")), azukeire = c.asMoney(QStringLiteral("Azukeire"));
    const std::optional<qint64> taiou =
        LedgerWalk::counterAccount(LedgerKind::Bank, kouza, taiouKouzaCode(m_dm, c.asInt(kHimokuCode)), hikidasi, azukeire);
    if (!taiou)
        return;
    const bool toBank = KouzaRange::isBank(*taiou);
    const bool toGenkin = !toBank;
    // At most one counter-entry; the withdrawal wins when both amounts are filled.
    const bool forHikidasi = !hikidasi.isZero();
    const Money amount = forHikidasi ? hikidasi : azukeire;
    const QDate hizuke = c.asDate(kHizuke);
    const qint64 himoku = c.asInt(kHimokuCode);

    Transaction tx(m_dm.DatabaseMobu);
    if (toBank) {
        appendCounterEntry(*m_dm.TableNyuuryokuDataBank, hizuke, himoku, *taiou,
                           forHikidasi ? QStringLiteral("Azukeire") : QStringLiteral("Hikidasi"), amount, c.value(kKubun));
        recalcZandakaOf(LedgerKind::Bank, int(*taiou), hizuke);
    } else {
        // Through the cash ledger, whose own append and post rules run for the row; the cash
        // ledger's shown balances are not walked here (it is not the one being worked on), the
        // purse's stored ones are.
        Suspend noRecalc(*this, LedgerKind::Genkin, true, false);
        FlagGuard counter(m_writingCounterEntry, true);
        appendCounterEntry(*m_dm.TableDataGenkin, hizuke, himoku, *taiou,
                           forHikidasi ? QStringLiteral("Shuunyuu") : QStringLiteral("Sishutu"), amount, c.value(kKubun));
        recalcZandakaOf(LedgerKind::Genkin, int(*taiou), hizuke);
    }
    {
        FlagGuard g(part.inPost, true);
        c.post();
    }
    tx.commit();
    if (toGenkin)
        refilter(LedgerKind::Genkin);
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
    QList<BalanceRow> rows;
    rows.reserve(c.recordCount());
    for (int i = 0; i < c.recordCount(); ++i)
        rows.append({c.rowId(i), moneyOf(c.rowValue(i, plus)), moneyOf(c.rowValue(i, minus)), c.rowValue(i, kZandaka)});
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

bool LedgerRules::recalcZandakaOf(LedgerKind k, int kouza, const QDate &date)
{
    // The silent stops of a typed entry: an account of another ledger, a date in no fiscal year.
    if (k == LedgerKind::Genkin ? !KouzaRange::isGenkinLedger(kouza) : !KouzaRange::isBank(kouza))
        return false;
    const std::optional<FiscalYear> year = fiscalYearOf(m_dm.DatabaseMobu, date);
    if (!year)
        return false; // no fiscal year holds the row: no balance is kept for it
    const QString table = cursor(k).tableName();
    const QString plus = plusField(k), minus = minusField(k);
    const QueryResult r = m_dm.DatabaseMobu.select(
        QStringLiteral("SELECT RecordID, %2 AS Plus, %3 AS Minus, Zandaka FROM %1.%1 WHERE KouzaCode = :k AND Hizuke BETWEEN :a AND :b "
                       "ORDER BY Hizuke, RecordID")
            .arg(quoteIdent(table), plus, minus),
        {{QStringLiteral("k"), kouza}, {QStringLiteral("a"), Dates::toSql(year->from)}, {QStringLiteral("b"), Dates::toSql(year->to)}});
    QList<BalanceRow> rows;
    rows.reserve(r.size());
    for (int i = 0; i < r.size(); ++i)
        rows.append({r.toInt(i, QStringLiteral("RecordID")), moneyOf(r.value(i, QStringLiteral("Plus"))), moneyOf(r.value(i, QStringLiteral("Minus"))),
                     r.value(i, QStringLiteral("Zandaka"))});
    writeBalances(m_dm.DatabaseMobu, table, wrongBalances(openingBalance(m_dm, kouza, year->nendo), rows));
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
