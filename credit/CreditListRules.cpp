// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/CreditListRules.h"

#include "data/DtmMobu.h"
#include "ledger/RuleRegistry.h"

using Registry = RuleRegistry<CreditListRules, TDtmMobu>;

// Registers one rule object per module and hooks it to the list's beforeClose. The lambda holds a
// shared pointer, which keeps the rules alive as long as the event does.
CreditListRules &CreditListRules::install(TDtmMobu &dm)
{
    if (std::shared_ptr<CreditListRules> r = Registry::find(dm))
        return *r;
    auto rules = std::make_shared<CreditListRules>(dm);
    Registry::put(dm, rules);
    Cursor &c = *dm.TableCreditMasterEdit;
    // The filter takes the selection values of the moment the list is closed, so every reopening
    // (the fiscal-year choice among them) sees the current year and card.
    c.beforeClose = [rules](Cursor &) { rules->updateFilter(); };
    const bool wasOpen = c.isOpen();
    c.close();
    // Sets the first filter explicitly, so it is in place even if the list was not open.
    rules->updateFilter();
    if (wasOpen)
        c.open();
    return *rules;
}

QString CreditListRules::filterSql() const
{
    // With a card named and the Input12 view, the condition covers the year, that card and at most
    // two payments; both year ends are included.
    QString sql = QStringLiteral("RiyouNengappi BETWEEN :pNendoKaisibi AND :pNendoShuuryoubi");
    sql += m_kouzaShitei ? QStringLiteral(" AND KouzaCode = :pKouzaCode") : QStringLiteral(" AND KouzaCode BETWEEN 4000 AND 4999");
    if (m_view == View::Input12)
        sql += QStringLiteral(" AND BunkatuKaisuu <= 2");
    return sql;
}

void CreditListRules::updateFilter()
{
    // An invalid date is bound as null, and BETWEEN with a null bound admits no row.
    auto day = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    Params p{{QStringLiteral("pNendoKaisibi"), day(m_dm.CurNendoKaisibi)},
             {QStringLiteral("pNendoShuuryoubi"), day(m_dm.CurNendoShuuryoubi)}};
    if (m_kouzaShitei)
        p.insert(QStringLiteral("pKouzaCode"), m_dm.CurKouzaCodeCredit);
    m_dm.TableCreditMasterEdit->setFilterSql(filterSql(), p);
}

void CreditListRules::reopen()
{
    Cursor &c = *m_dm.TableCreditMasterEdit;
    // A pending edit is settled before the list closes under it.
    c.checkBrowseMode();
    ControlsSuspended suspended(c);
    c.close();
    updateFilter();
    c.open();
    c.last();
}
