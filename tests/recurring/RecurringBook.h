// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A household with a bank account, a purse and three recurring entries from January 2026, taken on
// 5 March 2026: rent (80,000 on the 27th, next business day), electricity ("毎回入力", the 10th),
// salary (250,000 on the 25th, previous business day) and from March a cash withdrawal of 30,000 on
// the 1st (into the purse: a counter-entry). Shared by the rules test, the kill test's child and the
// screenshots (which make their entries with monthly()).
#include "tests/ledger/LedgerFixture.h"
#include "recurring/RecurringRules.h"

namespace Rb {
inline const QDate Today(2026, 3, 5);

inline RecurringEntry monthly(qint64 kouza, qint64 himoku, const QString &tenmei, bool income, std::optional<qint64> yen, int day,
                              const QString &shift, const QDate &start, const QString &utiwake = {})
{
    RecurringEntry e;
    e.kouza = kouza;
    e.himoku = himoku;
    e.utiwake = utiwake;
    e.tenmei = tenmei;
    e.income = income;
    if (yen)
        e.amount = Money::yen(*yen);
    e.rule.day = day;
    e.rule.shift = shift;
    e.rule.start = start;
    return e;
}

// Codes 1 rent, 2 electricity, 3 salary, 4 cash withdrawal.
inline void registerFour(Database &db)
{
    db.exec(QStringLiteral("INSERT OR IGNORE INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2026, '2026-01-01', '2026-12-31')"));
    db.exec(QStringLiteral("DELETE FROM ZandakaList WHERE KouzaCode IN (1010, 3010) AND KaikeiNendo = 2026"));
    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3010, 2026, :z), (1010, 2026, 0)"),
            {{QStringLiteral("z"), QVariant::fromValue(Money::yen(100000))}});
    const QDate jan(2026, 1, 1);
    RecurringRules::save(db, monthly(3010, 130, QStringLiteral("家賃"), false, 80000, 27, QStringLiteral("次営業日"), jan));
    RecurringRules::save(db, monthly(3010, 140, QStringLiteral("東京電力"), false, std::nullopt, 10, QStringLiteral("当日"), jan));
    RecurringRules::save(db, monthly(3010, 310, QStringLiteral("給与"), true, 250000, 25, QStringLiteral("前営業日"), jan));
    RecurringRules::save(db, monthly(3010, Fx::ToPurse, QString(), false, 30000, 1, QString(), QDate(2026, 3, 1)));
}

// What the household decides for the seven offered on 5 March: electricity of January taken at 6,200,
// that of February skipped, the January rent taken a day early, everything else as offered.
inline QList<DueDecision> decisions(const QList<DueItem> &due)
{
    QList<DueDecision> out;
    for (const DueItem &d : due) {
        DueDecision x{d.entry.code, d.occurrence.nominal, true, QDate(), std::nullopt};
        if (d.entry.code == 2 && d.occurrence.nominal.month() == 1)
            x.amount = Money::yen(6200);
        if (d.entry.code == 2 && d.occurrence.nominal.month() == 2)
            x.take = false;
        if (d.entry.code == 1 && d.occurrence.nominal.month() == 1)
            x.date = QDate(2026, 1, 26);
        out.append(x);
    }
    return out;
}
} // namespace Rb
