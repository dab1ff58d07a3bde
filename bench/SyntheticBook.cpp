// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyntheticBook.h"
#include "data/DataFolder.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "data/FiscalYear.h"
#include <QRandomGenerator>

namespace SyntheticBook {

// Builds the folder in two transactions: first the accounts, years, opening balances and shops,
// then the dated entries that refer to them. The second half walks each year and writes evenly
// spread cash and bank rows, then twelve months of fixed deductions and loan payments.
void create(const QString &folder, const Options &o)
{
    // A fiscal year of 2000 or less has no days: no entry would fall into it.
    if (o.firstYear <= 2000 || o.years < 1)
        throw EngineError(QStringLiteral("a synthetic book starts after 2000 (asked for %1)").arg(o.firstYear));
    // Runs only after the check above, so a refused request creates no folder. The code below
    // counts on what this call makes: it inserts neither the purse account nor the first year.
    DataFolder::create(folder, QDate(o.firstYear, 1, 1));
    Database db;
    db.registerTables(Tables::all());
    db.open(folder);
    // The fixed seed makes equal options give equal rows. Adding, removing or reordering a draw
    // changes every row after it, and figures from older books no longer compare.
    QRandomGenerator rng(20261215);
    // Repeats act as weights: 110 fills 3 of the 14 places, so it gets about 21% of the spending
    // rows.
    const QList<int> spend{110, 110, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 290};

    {
        Transaction tx(db);
        // The codes must match the constants in the header, which the balances and entries below
        // use.
        db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
                               "(2010, '電子マネー', 1, 'Suica', NULL, NULL, NULL, NULL, NULL),"
                               "(2020, '電子マネー', 1, 'nanaco', NULL, NULL, NULL, NULL, NULL),"
                               "(3010, '銀行口座', 1, 'みずほ銀行', NULL, NULL, NULL, NULL, NULL),"
                               "(3020, '銀行口座', 1, 'ゆうちょ銀行', NULL, NULL, NULL, NULL, NULL),"
                               "(4010, 'クレジットカード', 0, '楽天カード', '月末', '翌月', '27日', 3010, '次営業日'),"
                               "(5010, 'ローン', 0, '住宅ローン', NULL, NULL, NULL, NULL, NULL),"
                               "(6010, '借入金', 0, '親からの借入', NULL, NULL, NULL, NULL, NULL)"));
        // An UPDATE changes existing rows only, so category 160 must already be in the new folder.
        db.exec(QStringLiteral("UPDATE HimokuList SET TaiouKouzaCode = 2010 WHERE HimokuCode = 160"));
        for (int y = o.firstYear; y < o.firstYear + o.years; ++y) {
            // Dereferenced without a test: the check on firstYear keeps y above 2000, where a year
            // has days.
            const auto d = FiscalYear::days(y, 12);
            if (y != o.firstYear)
                db.exec(QStringLiteral("INSERT INTO NendoList VALUES (NULL, :y, :a, :b)"), {{"y", y}, {"a", d->first}, {"b", d->second}});
            // Every year opens with the same amounts; nothing is carried over from the year
            // before.
            for (int k : {Purse, Suica, Nanaco, BankA, BankB, CardA, Loan, Borrowing})
                if (!(k == Purse && y == o.firstYear))
                    db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka, KimatuZandaka) VALUES (:k, :y, :z, 0)"),
                            {{"k", k}, {"y", y}, {"z", QVariant::fromValue(Money::yen(k == BankA ? 500000 : 10000))}});
        }
        const char *shops[] = {"イオン", "セブンイレブン", "ローソン", "マツモトキヨシ", "ユニクロ", "ヨドバシカメラ", "東京電力", "NTTドコモ"};
        // The bound must equal the length of shops. Codes run from 110 to 180 in tens.
        for (int i = 0; i < 8; ++i) {
            db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (:c, :n, 110, 120)"),
                    {{"c", 110 + i * 10}, {"n", QString::fromUtf8(shops[i])}});
            db.exec(QStringLiteral("INSERT INTO OmiseListSelect (TenmeiCode, HimokuCode) VALUES (:c, 110), (:c, 120)"), {{"c", 110 + i * 10}});
        }
        tx.commit();
    }
    {
        // One commit covers all the entries, by default 20 x 6,500 = 130,000 cash and bank rows.
        Transaction tx(db);
        // Zandaka is stored as 0 here and in the bank rows; no running balance is worked out.
        const QString cashSql = QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Utiwake, Tenmei, Shuunyuu, Sishutu, KouzaCode, Zandaka) "
                                               "VALUES (:d, :h, :u, :t, :in, :out, :k, 0)");
        const QString bankSql = QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, Tenmei, Azukeire, Hikidasi, KouzaCode, Zandaka) "
                                               "VALUES (:d, :h, :t, :in, :out, :k, 0)");
        for (int y = o.firstYear; y < o.firstYear + o.years; ++y) {
            const QDate start(y, 1, 1);
            const int days = start.daysInYear();
            for (int i = 0; i < o.cashRowsPerYear; ++i) {
                // Integer division keeps the dates in order and inside the year: with 5,000 rows
                // and 365 days, row 4,999 gives 364, which is 31 December.
                const QDate d = start.addDays(i * days / o.cashRowsPerYear);
                const int r = int(rng.bounded(100));
                // Shares of 70, 15, 12 and 3 percent.
                const int k = r < 70 ? Purse : (r < 85 ? Suica : (r < 97 ? Nanaco : Borrowing));
                const bool income = rng.bounded(40) == 0;
                const int h = income ? 330 : spend[int(rng.bounded(spend.size()))];
                const Money amount = Money::yen(100 + rng.bounded(income ? 50000 : 5000));
                // Exactly one of :in and :out has an amount; the other is bound as null.
                db.exec(cashSql, {{"d", d}, {"h", h}, {"u", QString()}, {"t", QStringLiteral("お店%1").arg(rng.bounded(50))},
                                  {"in", income ? QVariant::fromValue(amount) : QVariant()},
                                  {"out", income ? QVariant() : QVariant::fromValue(amount)}, {"k", k}});
            }
            for (int i = 0; i < o.bankRowsPerYear; ++i) {
                const QDate d = start.addDays(i * days / o.bankRowsPerYear);
                // Every fifteenth row is income, so 1,500 rows hold 100 of them.
                const bool income = i % 15 == 0;
                const int k = rng.bounded(3) == 0 ? BankB : BankA;
                const Money amount = Money::yen(income ? 250000 + rng.bounded(50000) : 1000 + rng.bounded(30000));
                db.exec(bankSql, {{"d", d}, {"h", income ? 310 : spend[int(rng.bounded(spend.size()))]}, {"t", QStringLiteral("振込")},
                                  {"in", income ? QVariant::fromValue(amount) : QVariant()},
                                  {"out", income ? QVariant() : QVariant::fromValue(amount)}, {"k", k}});
            }
            for (int m = 1; m <= 12; ++m) {
                const QDate pay(y, m, 25);
                for (auto [h, yen] : {std::pair{310, 320000}, {220, 9000}, {230, 15000}, {240, 16000}, {260, 29000}, {270, 1900}})
                    db.exec(QStringLiteral("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES (:d, :h, :s)"),
                            {{"d", pay}, {"h", h}, {"s", QVariant::fromValue(Money::yen(yen))}});
                // Payments count as done in all years but the last: by default up to 2025, leaving
                // 2026 open.
                db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) "
                                       "VALUES (:d, 5010, 950, 1, :a, 3010, :d, :done, 'ロ', '住宅ローン')"),
                        {{"d", QDate(y, m, 27)}, {"a", QVariant::fromValue(Money::yen(85000))}, {"done", y < o.firstYear + o.years - 1}});
            }
        }
        tx.commit();
    }
}
} // namespace SyntheticBook
