// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/SiharaiYoteiRules.h"

#include "data/DtmMobu.h"
#include "ledger/RuleRegistry.h"

using Registry = RuleRegistry<SiharaiYoteiRules, TDtmMobu>;

// The conditions carry no parameters, so filterSql and span can both splice them in without
// binding anything.
QString hikiotosiStateSql(HikiotosiState s)
{
    switch (s) {
    // In SQL a null compared with 0 is neither true nor false, so without IFNULL a row with an
    // empty mark would be missing from both the open and the withdrawn list.
    case HikiotosiState::Mihikiotosi: return QStringLiteral("IFNULL(IsHikiotosizumi, 0) = 0");
    case HikiotosiState::Hikiotosizumi: return QStringLiteral("IFNULL(IsHikiotosizumi, 0) <> 0");
    // No condition at all; callers test for the empty text before joining, which avoids a dangling
    // AND.
    case HikiotosiState::All: break;
    }
    return {};
}

SiharaiYoteiRules &SiharaiYoteiRules::install(TDtmMobu &dm)
{
    // A second call for the same module returns here, before the cursor is touched, so the fields
    // and handlers below are not added twice.
    if (std::shared_ptr<SiharaiYoteiRules> r = Registry::find(dm))
        return *r;
    auto rules = std::make_shared<SiharaiYoteiRules>(dm);
    Registry::put(dm, rules);
    Cursor &c = *dm.TableSiharaiYoteihyou0;
    // The fields are added while the cursor is closed, and it is reopened at the end only if it
    // was open on entry.
    const bool wasOpen = c.isOpen();
    c.close();
    const QString kouzaList = QStringLiteral("KouzaList"), kouzaCode = QStringLiteral("KouzaCode");
    c.addLookupField(QStringLiteral("Kouzamei"), kouzaCode, kouzaList, kouzaCode, QStringLiteral("Kouzamei"));
    c.addLookupField(QStringLiteral("Himokumei"), QStringLiteral("HimokuCode"), QStringLiteral("HimokuList"),
                     QStringLiteral("HimokuCode"), QStringLiteral("Himokumei"));
    // The paying account's name comes from the same KouzaList, but is found through
    // HikiotosisakiCode, so a row can show two different account names.
    c.addLookupField(QStringLiteral("HikiotosisakiKouzamei"), QStringLiteral("HikiotosisakiCode"), kouzaList, kouzaCode,
                     QStringLiteral("Kouzamei"));
    // TableSiharaiYoteihyou0CalcFields: the report groups by the calendar year of the withdrawal.
    c.addCalcField(QStringLiteral("Nendo"), FieldType::VarChar);
    // A withdrawal on 2025/02/10 gives "2025" whichever fiscal year it belongs to; a row without a
    // valid date gets null.
    c.onCalcFields = [](Cursor &row) {
        const QDate d = row.asDate(QStringLiteral("Hikiotosibi"));
        row.setValue(QStringLiteral("Nendo"), d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy"))) : QVariant());
    };
    // A row added by hand belongs to no registration and is not withdrawn; its account, category,
    // paying account, date and amount are the user's to give (the post refuses it without them).
    c.onNewRecord = [](Cursor &row) {
        row.setInt(QStringLiteral("Counter"), 0);
        row.setBool(QStringLiteral("IsHikiotosizumi"), false);
    };
    // The filter takes the period bounds of the moment the list is closed, so every reopening sees them.
    c.beforeClose = [rules](Cursor &) { rules->updateFilter(); };
    // The close above ran before beforeClose was set, so the filter has to be put in place once by
    // hand before the cursor can open.
    rules->updateFilter();
    if (wasOpen)
        c.open();
    return *rules;
}

// Month and account count only inside the fiscal year branch; with nendo off, just the state
// condition remains. The placeholders here must match the names bound in updateFilter.
QString SiharaiYoteiRules::filterSql() const
{
    QStringList parts;
    if (filter.nendo) {
        parts << QStringLiteral("Hikiotosibi BETWEEN :pKaisibi AND :pShuuryoubi");
        // Picks the month out of a date text: from "2025-04-10", two characters starting at the
        // sixth are "04", which the cast turns into 4 to compare with getu1.
        if (filter.getu)
            parts << QStringLiteral("CAST(substr(Hikiotosibi, 6, 2) AS INTEGER) = :pGetu");
        if (filter.kouza)
            parts << QStringLiteral("KouzaCode = :pKouzaCode");
    }
    if (const QString s = hikiotosiStateSql(filter.state); !s.isEmpty())
        parts << s;
    return parts.join(QStringLiteral(" AND "));
}

// Tests the same flags in the same nesting as filterSql, so each placeholder in the text gets its
// value and no value is bound without a placeholder. A condition added to one must be added to the
// other.
void SiharaiYoteiRules::updateFilter()
{
    Params p;
    if (filter.nendo) {
        // An invalid bound is bound as null, and BETWEEN with a null bound admits no row.
        auto day = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
        p.insert(QStringLiteral("pKaisibi"), day(m_dm.CurNendoKaisibi));
        p.insert(QStringLiteral("pShuuryoubi"), day(m_dm.CurNendoShuuryoubi));
        if (filter.getu)
            p.insert(QStringLiteral("pGetu"), filter.getu1);
        if (filter.kouza)
            p.insert(QStringLiteral("pKouzaCode"), filter.kouzaCode);
    }
    m_dm.TableSiharaiYoteihyou0->setFilterSql(filterSql(), p);
}

void SiharaiYoteiRules::apply()
{
    // The remark about the released year holds only until the list is next read; showYearsWithRows
    // sets the flag again after its own call.
    m_yearLetGo = false;
    bool isNumber = false;
    const int year = filter.nendoText.trimmed().toInt(&isNumber);
    // Text that is not a number is looked up as year 0.
    const QueryResult r = m_dm.DatabaseMobu.select(
        QStringLiteral("SELECT NendoKaisibi, NendoShuuryoubi FROM NendoList WHERE KaikeiNendo = :n"),
        {{QStringLiteral("n"), isNumber ? year : 0}});
    // A year NendoList does not know keeps the bounds chosen before.
    if (!r.isEmpty()) {
        // The bounds must be set before the close below, because beforeClose builds the filter
        // parameters from them.
        m_dm.CurNendoKaisibi = r.toDate(0, QStringLiteral("NendoKaisibi"));
        m_dm.CurNendoShuuryoubi = r.toDate(0, QStringLiteral("NendoShuuryoubi"));
    }
    Cursor &c = *m_dm.TableSiharaiYoteihyou0;
    c.checkBrowseMode();
    // The guard lasts to the end of the function, so it spans both the close and the reopening.
    ControlsSuspended suspended(c);
    c.close();
    c.open();
}

// Only the state changes; month and account limits stay in force too. The page is told last, so
// that its text is worked out from the new filter.
void SiharaiYoteiRules::showMihikiotosi()
{
    filter.state = HikiotosiState::Mihikiotosi;
    apply();
    if (changed)
        changed();
}

// Counts in the table itself, not through the cursor, and ignores the month and account limits.
// The list may therefore show fewer rows than are counted here.
SiharaiYoteiRules::Span SiharaiYoteiRules::span(bool inPeriod) const
{
    QStringList where;
    Params p;
    if (const QString st = hikiotosiStateSql(filter.state); !st.isEmpty())
        where << st;
    if (inPeriod) {
        where << QStringLiteral("Hikiotosibi BETWEEN :a AND :b");
        p.insert(QStringLiteral("a"), m_dm.CurNendoKaisibi.isValid() ? QVariant(m_dm.CurNendoKaisibi) : QVariant());
        p.insert(QStringLiteral("b"), m_dm.CurNendoShuuryoubi.isValid() ? QVariant(m_dm.CurNendoShuuryoubi) : QVariant());
    }
    const QueryResult r = m_dm.DatabaseMobu.select(
        QStringLiteral("SELECT COUNT(*) AS n, MIN(Hikiotosibi) AS a, MAX(Hikiotosibi) AS b FROM SiharaiYoteihyou")
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
        p);
    Span out;
    if (r.isEmpty())
        return out;
    // Over no rows COUNT gives 0 while MIN and MAX give null, so callers look at rows before using
    // first and last.
    out.rows = r.toInt(0, QStringLiteral("n"));
    out.first = r.toDate(0, QStringLiteral("a"));
    out.last = r.toDate(0, QStringLiteral("b"));
    return out;
}

bool SiharaiYoteiRules::showYearsWithRows()
{
    m_yearLetGo = false;
    // Nothing happens if month or account narrows the list, if the year already has rows, or if no
    // year has any. With 0 rows in the period and 5 overall the year is released; with 0 and 0 it
    // stays.
    if (!filter.nendo || filter.getu || filter.kouza || span(true).rows > 0 || span(false).rows == 0)
        return false;
    filter.nendo = false;
    apply();
    // Must follow apply(), which clears the flag.
    m_yearLetGo = true;
    if (changed)
        changed();
    return true;
}

QString SiharaiYoteiRules::shownText() const
{
    auto day = [](const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); };
    const QString state = filter.state == HikiotosiState::Mihikiotosi     ? QStringLiteral("未引落し")
                          : filter.state == HikiotosiState::Hikiotosizumi ? QStringLiteral("引落し済み")
                                                                          : QStringLiteral("引落し");
    const Span all = span(false);
    if (!filter.nendo) {
        QString years;
        // Rows from 2025/04 to 2025/12 give "2025年", rows from 2025/04 to 2026/02 give
        // "2025年～2026年". Without rows, first and last are not read.
        if (all.rows > 0)
            years = all.first.year() == all.last.year() ? QStringLiteral("%1年").arg(all.first.year())
                                                        : QStringLiteral("%1年～%2年").arg(all.first.year()).arg(all.last.year());
        const QString shown = all.rows == 0 ? QStringLiteral("%1はありません。").arg(state)
                                            : QStringLiteral("すべての年の%1（%2）を表示しています。").arg(state, years);
        // nendoText still holds the year that was let go, so the sentence can name it although it
        // no longer filters.
        return m_yearLetGo ? QStringLiteral("%1年度には%2がないため、").arg(filter.nendoText.trimmed(), state) + shown : shown;
    }
    QString text = QStringLiteral("%1年度（%2～%3）の%4を表示しています。")
                       .arg(filter.nendoText.trimmed(), day(m_dm.CurNendoKaisibi), day(m_dm.CurNendoShuuryoubi), state);
    const Span in = span(true);
    // The hint appears only if some rows of the state lie outside the period and the latest is
    // after its end; rows that are only earlier bring no hint. A period ending 2026/03/31 is
    // announced as from 2026/04/01.
    if (all.rows > in.rows && all.last.isValid() && all.last > m_dm.CurNendoShuuryoubi)
        text += QStringLiteral("%1以降の%2は「年度：」のチェックを外すと表示されます。").arg(day(m_dm.CurNendoShuuryoubi.addDays(1)), state);
    return text;
}
