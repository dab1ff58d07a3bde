// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The balance list (ZandakaList through TableFilteredZandakaList): the fiscal-year filter, the
// rows every account gets for a chosen year, closing balances and the carry-over to the next year.
#include "data/DtmMobu.h"
#include "engine/Money.h"
#include <QString>
#include <optional>

namespace ZandakaTexts {
inline const QString AskCarryOver = QStringLiteral("期末残高を次年度の期首残高として\r\n次年度の残高リストを作成して\r\nよろしいですか？");
}

class ZandakaRules {
public:
    // Installs the filter and lookup fields on TableFilteredZandakaList (once per module).
    static ZandakaRules &install(TDtmMobu &dm);
    static ZandakaRules *find(TDtmMobu &dm);

    // Until the main window exists the list shows every row.
    void setMainWindowExists(bool exists) { m_mainWindow = exists; }

    // CheckBoxZandakaNendo ("年度：") and the key value of ComboZandakaNendo.
    bool nendoChecked() const { return m_checked; }
    std::optional<int> nendo() const { return m_nendo; }

    // CheckBoxZandakaNendoChange and ComboZandakaNendoPropertiesChange: the list is re-filtered and
    // the chosen year gets a row (opening balance 0) for every account that lacks one.
    void chooseYear(bool checked, std::optional<int> nendo);

    // ButtonCalcZandakaClick: closing balances of the chosen year for the accounts that have a row
    // of that year. Returns false, doing nothing, when no year is chosen.
    bool calcKimatuZandaka();
    // ButtonKimmatuToJinendoClick: after the confirmation, the closing balances of the rows shown
    // become opening balances of the year after the chosen one. Returns whether it ran.
    bool carryOver();
    // "次年度繰越" is enabled only between a closing-balance computation and the next carry-over.
    bool carryOverEnabled() const { return m_carryOverEnabled; }

    // Closing balance of one account for a year, from the entries between its first and last day.
    static Money kimatuZandaka(TDtmMobu &dm, int kouzaCode, const QDate &kaisibi, const QDate &shuuryoubi, Money kishu);

    explicit ZandakaRules(TDtmMobu &dm) : m_dm(dm) {} // use install()

private:
    TDtmMobu &m_dm;
    bool m_mainWindow = false;
    bool m_checked = true;
    std::optional<int> m_nendo;
    bool m_carryOverEnabled = false;
};

inline ZandakaRules &installZandakaRules(TDtmMobu &dm) { return ZandakaRules::install(dm); }
