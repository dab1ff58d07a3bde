// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Registrations and withdrawals for the tests of the edit views: a loan or instalment purchase
// saved as "確定保存" saves it, and instalments booked as the withdrawal check books them.
#include "credit/CreditRegistration.h"
#include "data/DtmMobu.h"

namespace CreditEditFixture {
// "計算開始", "支払一覧作成" and the rows of "確定保存"; returns the new AutoCounter.
inline qint64 save(TDtmMobu &dm, LoanTerms &t)
{
    const KeisanKaisiResult k = keisanKaisiOf(t);
    t.tuujougetu = k.M;
    t.bonusKasan = k.Mb;
    const RepaymentPlanResult r = makeRepaymentPlan(t.houhou, repaymentInputOf(t));
    if (!r.ok())
        qFatal("plan refused");
    t.sousiharaigaku = r.plan.total;
    return writeLoan(dm, t, r.plan.rows);
}

// The first k instalments of a registration booked: instalment and schedule row marked, the amount
// moved from the balance to the paid total, the expenditure row in the ledger.
inline void book(Database &db, qint64 master, int k)
{
    const QueryResult inst = db.select(QStringLiteral("SELECT RecordID, Hikiotosibi, HikiotosiKingaku FROM CreditShousai "
                                                      "WHERE CreditMasterCounter = :m ORDER BY RecordID LIMIT :k"),
                                       {{"m", master}, {"k", k}});
    for (int i = 0; i < inst.size(); ++i) {
        const Params p{{"m", master}, {"d", inst.value(i, "Hikiotosibi")}, {"a", inst.value(i, "HikiotosiKingaku")}, {"id", inst.value(i, "RecordID")}};
        db.exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = 1 WHERE RecordID = :id"), p);
        db.exec(QStringLiteral("UPDATE SiharaiYoteihyou SET IsHikiotosizumi = 1 WHERE Counter = :m AND Hikiotosibi = :d AND Hikiotosigaku = :a"), p);
        db.exec(QStringLiteral("UPDATE CreditMaster SET Zandaka = Zandaka - :a, SiharaizumiGoukeiKingaku = COALESCE(SiharaizumiGoukeiKingaku, 0) + :a "
                               "WHERE AutoCounter = :m"),
                p);
        db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Sishutu, KouzaCode) "
                               "SELECT :d, HimokuCode, :a, KouzaCode FROM CreditMaster WHERE AutoCounter = :m"),
                p);
    }
}
}
