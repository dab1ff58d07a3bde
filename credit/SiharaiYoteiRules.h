// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The payment schedule page's list TableSiharaiYoteihyou0: the names it looks up, the calendar year
// the report groups by, and its filter by fiscal year, month, account and withdrawn state. Choosing a
// year here moves the process-wide period bounds (CurNendoKaisibi, CurNendoShuuryoubi), not CurNendo.
#include <QDate>
#include <QString>
#include <functional>

class TDtmMobu;

// Which rows a list of withdrawals admits by their IsHikiotosizumi mark; an empty mark counts as
// not withdrawn.
enum class HikiotosiState { Mihikiotosi, Hikiotosizumi, All };

// SQL condition on SiharaiYoteihyou for a state ("" for All).
QString hikiotosiStateSql(HikiotosiState s);

class SiharaiYoteiRules {
public:
    struct Filter {
        HikiotosiState state = HikiotosiState::Mihikiotosi; // "未引落しのみ"
        bool nendo = true;     // "年度："
        QString nendoText;     // the year box's text
        bool getu = false;     // "月："
        int getu1 = 1;         // 1 for "１月" ... 12 for "12月"
        bool kouza = false;    // "口座名："
        int kouzaCode = 0;
    };

    // Installs lookups, the calculated year and the filter on TableSiharaiYoteihyou0 (once per module).
    static SiharaiYoteiRules &install(TDtmMobu &dm);
    explicit SiharaiYoteiRules(TDtmMobu &dm) : m_dm(dm) {}

    Filter filter;

    // NendoSiharaizumiChange without the focus: the year box's year (when NendoList has it) gives the
    // period bounds; the list is read again through the filter.
    void apply();
    // The state the registrations' carried changes leave the page in: every row not yet withdrawn,
    // the year box as it was. The page is told through changed.
    void showMihikiotosi();
    // Set by the page: shows filter in its controls again after a rule changed it.
    std::function<void()> changed;

    QString filterSql() const;

    // The withdrawal days of the rows of the chosen state: within the period bounds (inPeriod) or all.
    struct Span {
        int rows = 0;
        QDate first, last;
    };
    Span span(bool inPeriod) const;
    // The page opened with the year box on: when the chosen fiscal year lists no row of the state but
    // other years do (this month's card purchases are withdrawn in a year not yet made), the year box
    // is let go so that they are seen. True when it was.
    bool showYearsWithRows();
    // Which years the list shows, in the user's words, and where else rows of its state are.
    QString shownText() const;

private:
    void updateFilter();
    TDtmMobu &m_dm;
    bool m_yearLetGo = false; // showYearsWithRows let go of the year box
};
