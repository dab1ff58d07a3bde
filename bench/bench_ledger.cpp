// Ledger benchmarks on the synthetic book: the running-balance recalculation of one account over
// one fiscal year, and opening the cash page's cursor on a fiscal year, each beside the same work
// done by raw SQL in the same run.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"
#include "master/FiscalYear.h"
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

const QString kRows = QStringLiteral("NyuuryokuData.NyuuryokuData");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::bookFolder(dir.path());
    bench::QuietMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("bench_ledger"), folder}) != TDtmMobu::StartResult::Ok)
        return 1;
    LedgerRules &rules = LedgerRules::install(dm);
    rules.setMainWindowExists(true);
    Database &db = dm.DatabaseMobu;

    const int nendo = 2016;
    const auto days = FiscalYear::days(nendo, 12);
    dm.CurKouzaCode = SyntheticBook::Purse;
    dm.CurNendo = nendo;
    dm.CurNendoKaisibi = days->first;
    dm.CurNendoShuuryoubi = days->second;
    const Params year{{"k", SyntheticBook::Purse}, {"a", days->first}, {"b", days->second}};
    const QString where = QStringLiteral("KouzaCode = :k AND Hizuke BETWEEN :a AND :b");

    // Opening the cash page's cursor on the fiscal year: rows, account and category names, month.
    int rows = 0;
    const double openMs = bench::bestOf(7, [&] {
        rules.refilter(LedgerKind::Genkin);
        rows = dm.TableDataGenkin->recordCount();
    });
    const double openSqlMs = bench::bestOf(7, [&] {
        const QueryResult r = db.select(QStringLiteral("SELECT n.RecordID, n.*, k.Kouzamei, h.Himokumei, substr(n.Hizuke, 3, 2) AS Nen, "
                                                       "CAST(substr(n.Hizuke, 6, 2) AS INTEGER) AS Getu FROM %1 n "
                                                       "LEFT JOIN KouzaList k ON k.KouzaCode = n.KouzaCode "
                                                       "LEFT JOIN HimokuList h ON h.HimokuCode = n.HimokuCode "
                                                       "WHERE n.KouzaCode = :k AND n.Hizuke BETWEEN :a AND :b ORDER BY n.Hizuke, n.RecordID").arg(kRows),
                                        year);
        if (r.size() != rows)
            std::fprintf(stderr, "row counts differ: %d %d\n", r.size(), rows);
    });
    bench::report(QStringLiteral("open the cash ledger on one account and year (%1 rows)").arg(rows), openMs, openSqlMs);

    // The recalculation when every balance of the year must be written (an early row changed).
    auto clearBalances = [&] { db.exec(QStringLiteral("UPDATE %1 SET Zandaka = NULL WHERE ").arg(kRows) + where, year); };
    auto best = [&](auto &&prepare, auto &&work) {
        double b = 1e300;
        for (int i = 0; i < 5; ++i) {
            prepare();
            b = std::min(b, bench::bestOf(1, work));
        }
        return b;
    };
    const double recalcMs = best([&] { clearBalances(); rules.refilter(LedgerKind::Genkin); },
                                 [&] { rules.recalcZandaka(LedgerKind::Genkin, false); });
    auto rawRecalc = [&] {
        Money balance = LedgerRules::openingBalance(dm, SyntheticBook::Purse, nendo);
        const QueryResult r = db.select(QStringLiteral("SELECT RecordID, Shuunyuu, Sishutu, Zandaka FROM %1 WHERE ").arg(kRows) + where +
                                            QStringLiteral(" ORDER BY Hizuke, RecordID"),
                                        year);
        Transaction tx(db, {QStringLiteral("NyuuryokuData")});
        for (int i = 0; i < r.size(); ++i) {
            balance += r.toMoney(i, QStringLiteral("Shuunyuu")) - r.toMoney(i, QStringLiteral("Sishutu"));
            if (r.isNull(i, QStringLiteral("Zandaka")) || r.toMoney(i, QStringLiteral("Zandaka")) != balance)
                db.exec(QStringLiteral("UPDATE %1 SET Zandaka = :z WHERE RecordID = :id").arg(kRows),
                        {{"z", QVariant::fromValue(balance)}, {"id", r.value(i, QStringLiteral("RecordID"))}});
        }
        tx.commit();
    };
    const double recalcSqlMs = best(clearBalances, rawRecalc);
    bench::report(QStringLiteral("recalculate one account's year, every balance written (%1 rows)").arg(rows), recalcMs, recalcSqlMs);

    // The recalculation when the balances are already right (an amount at the end changed).
    const double walkMs = bench::bestOf(5, [&] { rules.recalcZandaka(LedgerKind::Genkin, false); });
    const double walkSqlMs = bench::bestOf(5, rawRecalc);
    bench::report(QStringLiteral("recalculate one account's year, nothing to write"), walkMs, walkSqlMs);

    // A typed row at the start of the year: its amount posts it and rewrites every later balance.
    const double typedMs = best([&] {},
                                [&] {
                                    Cursor &c = *dm.TableDataGenkin;
                                    c.append();
                                    c.setDate(QStringLiteral("Hizuke"), days->first);
                                    c.setInt(QStringLiteral("HimokuCode"), 110);
                                    c.setMoney(QStringLiteral("Sishutu"), Money::yen(1));
                                });
    bench::report(QStringLiteral("type an amount on the first day (post and recalculate)"), typedMs, recalcSqlMs);

    // The everyday case: a row on the last day, where one balance is written.
    auto typeLast = [&] {
        Cursor &c = *dm.TableDataGenkin;
        c.append();
        c.setDate(QStringLiteral("Hizuke"), days->second);
        c.setInt(QStringLiteral("HimokuCode"), 110);
        c.setMoney(QStringLiteral("Sishutu"), Money::yen(1));
    };
    const double lastMs = bench::bestOf(5, typeLast);
    const double lastSqlMs = bench::bestOf(5, [&] {
        db.exec(QStringLiteral("INSERT INTO %1 (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES (:d, 110, :k, :s)").arg(kRows),
                {{"d", days->second}, {"k", SyntheticBook::Purse}, {"s", QVariant::fromValue(Money::yen(1))}});
        rawRecalc();
    });
    bench::report(QStringLiteral("type an amount on the last day (post and recalculate)"), lastMs, lastSqlMs);
    return 0;
}
