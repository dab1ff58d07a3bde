// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of LedgerRules (LedgerRules.cpp, LedgerPosting.cpp, LedgerBalances.cpp) share:
// the field names, the amount columns of each ledger, its table and the fiscal year of a date.
// Not for use outside them.
#include "LedgerRules.h"
#include "engine/Database.h"
#include "engine/Dates.h"
#include <QDate>
#include <QString>
#include <optional>

namespace LedgerRulesShared {

inline const QString kHizuke = QStringLiteral("Hizuke");
inline const QString kHimokuCode = QStringLiteral("HimokuCode");
inline const QString kKouzaCode = QStringLiteral("KouzaCode");
inline const QString kZandaka = QStringLiteral("Zandaka");

// Income and expenditure columns of each ledger.
inline QString plusField(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("Shuunyuu") : QStringLiteral("Azukeire"); }
inline QString minusField(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("Sishutu") : QStringLiteral("Hikidasi"); }
inline QString tableOf(LedgerKind k) { return k == LedgerKind::Genkin ? QStringLiteral("NyuuryokuData") : QStringLiteral("NyuuryokuDataBank"); }

// Sets a flag for a scope.
class FlagGuard {
public:
    FlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// The fiscal year that holds a date: its number, first and last day.
struct FiscalYear {
    int nendo = 0;
    QDate from, to;
};
inline std::optional<FiscalYear> fiscalYearOf(Database &db, const QDate &date)
{
    const QueryResult r = db.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList "
                                                   "WHERE NendoKaisibi <= :d AND NendoShuuryoubi >= :d ORDER BY KaikeiNendo LIMIT 1"),
                                    {{QStringLiteral("d"), Dates::toSql(date)}});
    if (r.isEmpty())
        return std::nullopt;
    return FiscalYear{int(r.toInt(0, QStringLiteral("KaikeiNendo"))), Dates::fromSql(r.toString(0, QStringLiteral("NendoKaisibi"))),
                      Dates::fromSql(r.toString(0, QStringLiteral("NendoShuuryoubi")))};
}


} // namespace LedgerRulesShared
