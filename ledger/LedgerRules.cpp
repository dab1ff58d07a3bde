// SPDX-License-Identifier: GPL-3.0-or-later
#include "LedgerRules.h"
#include "LedgerRulesShared.h"
#include <QHash>
#include "InputCurrencyRules.h"
#include "RuleRegistry.h"
#include "master/NendoRules.h"

// The rules installed on the ledgers' cursors, their filters by account and fiscal year, and the
// account chosen. Posting and deleting rows: LedgerPosting.cpp; the balance walks: LedgerBalances.cpp.
using namespace LedgerRulesShared;

namespace {
using Registry = RuleRegistry<LedgerRules, TDtmMobu>;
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
