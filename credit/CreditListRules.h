// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The purchase list TableCreditMasterEdit and its instalments TableCreditShousaiEdit: which
// registrations they admit. The list beside "ｸﾚｼﾞｯﾄ入力(1回、2回)" shows purchases in one or two
// payments; the edit view shows every purchase. Both show the chosen fiscal year and the chosen card
// (CurKouzaCodeCredit), or every card when no card is named.
#include <QString>

class TDtmMobu;

class CreditListRules {
public:
    enum class View { Input12, All };

    // Installs the filter on TableCreditMasterEdit (once per module); the events keep the rules alive.
    static CreditListRules &install(TDtmMobu &dm);

    void setView(View v) { m_view = v; }
    View view() const { return m_view; }
    void setKouzaShitei(bool on) { m_kouzaShitei = on; }
    bool kouzaShitei() const { return m_kouzaShitei; }

    // Closes and reopens the list with the values of the moment and goes to its last row.
    void reopen();

    // The filter as it stands (for tests): SQL condition on CreditMaster.
    QString filterSql() const;

    explicit CreditListRules(TDtmMobu &dm) : m_dm(dm) {}

private:
    void updateFilter();

    TDtmMobu &m_dm;
    View m_view = View::Input12;
    bool m_kouzaShitei = true;
};
