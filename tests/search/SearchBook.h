// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small book with a row of every kind the search reads, in two fiscal years, written in the ways
// a household types: half-width katakana, full-width letters, hiragana where katakana is meant.
// Each row's shop (or sub-item, on a salary slip) names it in the tests.
#include "engine/Database.h"
#include "engine/Money.h"

namespace SearchBook {
// Rows come after the accounts and years they refer to. Account 1010 and the category codes are
// not inserted here, so the newly opened database must already hold them. The expected lists in
// tst_search.cpp depend on these exact rows: one more amount under 1000 yen, for example, would
// break its "amount up to" search.
inline void fill(Database &db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES "
                           "(2010, '電子マネー', 1, 'Suica'), (3010, '銀行口座', 1, 'A銀行'), (5010, 'ローン', 0, '住宅ローン')"));
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                           "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES (4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3010, '前営業日')"));
    // A year the database already has is left as it stands, so a second row for it is not added.
    for (int y : {2025, 2026})
        db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) SELECT :y, :a, :b "
                               "WHERE NOT EXISTS (SELECT 1 FROM NendoList WHERE KaikeiNendo = :y)"),
                {{"y", y}, {"a", QDate(y, 1, 1)}, {"b", QDate(y, 12, 31)}});
    // Zero becomes an empty QVariant, so the unused side of a row has no amount instead of an
    // amount of 0.
    const auto yen = [](qint64 y) { return y ? QVariant::fromValue(Money::yen(y)) : QVariant(); };
    // Filled by position, so the order of the members matters. A null utiwake or bikou is bound as
    // an empty value; amounts are whole yen, with 0 for the unused side.
    struct Row {
        const char *date;
        int himoku;
        const char *utiwake, *tenmei;
        qint64 in, out;
        int kouza;
        const char *bikou;
    };
    const Row cash[] = {
        {"2026-03-05", 140, "ガス", "東京ｶﾞｽ", 0, 5400, 1010, "3月分"},
        {"2025-11-20", 110, "外食", "ＮＴＴ食堂", 0, 1200, 1010, nullptr},
        {"2026-04-01", 330, nullptr, "フリマ", 3000, 0, 2010, "がすコンロ売却"},
        {"2026-05-10", 110, nullptr, "Seven Eleven", 0, 800, 2010, nullptr},
    };
    const Row bank[] = {
        {"2026-02-27", 140, "電気", "東京電力", 0, 8000, 3010, "ﾃﾞﾝｷﾀﾞｲ"},
        {"2025-12-25", 310, nullptr, "ntt data", 250000, 0, 3010, "給与振込"},
        {"2026-01-27", 150, "インターネット", "NTTコミュニケーションズ", 0, 5000, 3010, nullptr},
    };
    // Table and column names go in through arg(), because SQL parameters can stand for values but
    // not for names. Texts are read as UTF-8, since Latin-1 would garble the Japanese.
    const auto insert = [&](const QString &table, const char *in, const char *out, const Row &r) {
        db.exec(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, Utiwake, Tenmei, %2, %3, KouzaCode, Bikou, Zandaka) "
                               "VALUES (:d, :h, :u, :t, :i, :o, :k, :b, 0)")
                    .arg(table, QLatin1String(in), QLatin1String(out)),
                {{"d", QString::fromLatin1(r.date)}, {"h", r.himoku}, {"u", r.utiwake ? QVariant(QString::fromUtf8(r.utiwake)) : QVariant()},
                 {"t", QString::fromUtf8(r.tenmei)}, {"i", yen(r.in)}, {"o", yen(r.out)}, {"k", r.kouza},
                 {"b", r.bikou ? QVariant(QString::fromUtf8(r.bikou)) : QVariant()}});
    };
    for (const Row &r : cash)
        insert(QStringLiteral("NyuuryokuData"), "Shuunyuu", "Sishutu", r);
    for (const Row &r : bank)
        insert(QStringLiteral("NyuuryokuDataBank"), "Azukeire", "Hikidasi", r);
    // Both rows share a table and differ in their account: the tests expect 4010 to be reported as
    // Credit and 5010 as Loan.
    db.exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, Counter, CreditKingaku, LoanTitle, Bikou) VALUES "
                           "(4010, '2026-03-15', 190, 0, :a, 'ヨドバシカメラ', 'ｶﾒﾗ用品'), (5010, '2025-04-01', 130, 0, :b, '住宅ローン', 'リフォーム')"),
            {{"a", yen(12000)}, {"b", yen(30000000)}});
    // Both amounts go into Sishutu, yet the "income" search expects 基本給 (category 310) and not けんぽ
    // (240).
    db.exec(QStringLiteral("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Utiwake, Sishutu) VALUES "
                           "('2026-01-25', 240, 'けんぽ', :a), ('2026-01-25', 310, '基本給', :b)"),
            {{"a", yen(16000)}, {"b", yen(320000)}});
    tx.commit();
}
}
