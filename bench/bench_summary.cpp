// The annual summary on the synthetic book: one fiscal year recomputed and stored, beside the
// same month-by-category sums read by raw SQL.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include <QCoreApplication>
#include <QTemporaryDir>

// Every measurement runs on the one opened book and the same fiscal year, with the program's work
// first and its SQL counterpart after it. The raw SQL run also changes a stored column, so the
// order matters: the summary has to be written once more at the end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::bookFolder(dir.path());
    bench::QuietMessages messages;
    TDtmMobu mobu(messages);
    // Without a successful start there is no book to measure, so the program ends with code 1 and
    // prints no figures.
    if (mobu.start({QStringLiteral("Mobuly"), folder}) != TDtmMobu::StartResult::Ok)
        return 1;
    TDtmShuukei shuukei(mobu);
    shuukei.start();
    const int nendo = 2016;
    // The summary module asks for the year as text through this callback. The lambda needs no
    // capture because nendo is a const int with a constant initialiser; a year read at run time
    // would have to be captured.
    shuukei.ShuukeihyouNendoText = [] { return QString::number(nendo); };
    shuukei.TableNenkanShuukei->open();
    Database &db = mobu.DatabaseMobu;

    // Written from inside the timed lambda, so after the loop it holds the count of the last run.
    int rows = 0;
    const double execMs = bench::bestOf(7, [&] {
        shuukei.NenkanShuukeiExec(nendo);
        rows = shuukei.TableNenkanShuukei->recordCount();
    });

    // The same sums by raw SQL: the four grouped queries and the opening balance.
    const Params p{{"a", QDate(nendo, 1, 1)}, {"b", QDate(nendo, 12, 31)}, {"y", nendo}};
    // The results are dropped, as only the time of reading counts. One parameter set serves all
    // five statements: the first four use a and b, the last one y.
    auto rawSums = [&] {
        // The first seven characters of an ISO date are its month, so 2016-04-15 is grouped under
        // 2016-04. The inner join leaves out entries whose HimokuCode is not in HimokuList.
        db.select(QStringLiteral("SELECT d.HimokuCode, h.Himokumei, substr(d.Hizuke, 1, 7) AS m, SUM(d.Sishutu), SUM(d.Shuunyuu) "
                                 "FROM \"NyuuryokuData\".\"NyuuryokuData\" d JOIN \"HimokuList\".\"HimokuList\" h ON d.HimokuCode = h.HimokuCode "
                                 "WHERE d.HimokuCode BETWEEN 100 AND 499 AND d.Hizuke BETWEEN :a AND :b AND d.KouzaCode < 6000 GROUP BY m, d.HimokuCode"), p);
        db.select(QStringLiteral("SELECT d.HimokuCode, h.Himokumei, substr(d.Hizuke, 1, 7) AS m, SUM(d.Azukeire), SUM(d.Hikidasi) "
                                 "FROM \"NyuuryokuDataBank\".\"NyuuryokuDataBank\" d JOIN \"HimokuList\".\"HimokuList\" h ON d.HimokuCode = h.HimokuCode "
                                 "WHERE d.HimokuCode BETWEEN 100 AND 499 AND d.Hizuke BETWEEN :a AND :b AND d.KouzaCode BETWEEN 3000 AND 3999 GROUP BY m, d.HimokuCode"), p);
        // This one groups by Shubetu instead of category, and takes in only rows with
        // IsHikiotosizumi still 0.
        db.select(QStringLiteral("SELECT substr(Hikiotosibi, 1, 7) AS m, Shubetu, SUM(Hikiotosigaku) FROM \"SiharaiYoteihyou\".\"SiharaiYoteihyou\" "
                                 "WHERE Hikiotosibi BETWEEN :a AND :b AND IsHikiotosizumi = 0 GROUP BY m, Shubetu"), p);
        db.select(QStringLiteral("SELECT d.HimokuCode, h.Himokumei, substr(d.Hizuke, 1, 7) AS m, SUM(d.Sishutu) "
                                 "FROM \"NyuuryokuDataZeiHoken\".\"NyuuryokuDataZeiHoken\" d JOIN \"HimokuList\".\"HimokuList\" h ON d.HimokuCode = h.HimokuCode "
                                 "WHERE d.HimokuCode BETWEEN 200 AND 299 AND d.Hizuke BETWEEN :a AND :b GROUP BY m, d.HimokuCode"), p);
        // The opening balance is selected by fiscal year, not by days, and comes back as one
        // ungrouped sum.
        db.select(QStringLiteral("SELECT SUM(KishuZandaka) FROM \"ZandakaList\".\"ZandakaList\" WHERE KaikeiNendo = :y AND KouzaCode BETWEEN 1000 AND 3999"), p);
    };
    // Sums plus one statement rewriting the year's stored rows, in one transaction: both sides pay
    // for one durable commit.
    const double sqlMs = bench::bestOf(7, [&] {
        Transaction tx(db, TDtmShuukei::runTables());
        rawSums();
        // IFNULL is needed because NULL plus a number is NULL in SQL: 500, NULL and 200 give 700
        // here. The result overwrites NenkanJissekiGoukei for the year, which is why the summary
        // is recomputed after the timings.
        db.exec(QStringLiteral("UPDATE \"NenkanShuukeihyou\".\"NenkanShuukeihyou\" SET NenkanJissekiGoukei = "
                               "IFNULL(K1Jisseki, 0) + IFNULL(K2Jisseki, 0) + IFNULL(K12Jisseki, 0) WHERE Nendo = :y"), p);
        tx.commit();
    });
    // The reading part alone against the sums alone.
    const double readMs = bench::bestOf(7, [&] {
        Transaction tx(db, TDtmShuukei::runTables());
        // The transaction around this call names the same tables as the one around the raw sums
        // below, so both reading figures include the same begin and commit.
        shuukei.readInputs(nendo, QDate(nendo, 1, 1));
        tx.commit();
    });
    const double sqlReadMs = bench::bestOf(7, [&] {
        Transaction tx(db, TDtmShuukei::runTables());
        rawSums();
        tx.commit();
    });
    shuukei.NenkanShuukeiExec(nendo); // leave the stored summary as the program would

    // Two scalar subqueries added together give a single row, read from its column n.
    const qint64 entries = db.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM \"NyuuryokuData\".\"NyuuryokuData\" WHERE Hizuke BETWEEN :a AND :b) + "
                                                    "(SELECT COUNT(*) FROM \"NyuuryokuDataBank\".\"NyuuryokuDataBank\" WHERE Hizuke BETWEEN :a AND :b) AS n"), p)
                               .toInt(0, QStringLiteral("n"));
    const qint64 all = db.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM \"NyuuryokuData\".\"NyuuryokuData\") + "
                                                "(SELECT COUNT(*) FROM \"NyuuryokuDataBank\".\"NyuuryokuDataBank\") AS n")).toInt(0, QStringLiteral("n"));
    std::printf("book: %lld entry rows; fiscal year %d: %lld entry rows, %d summary rows\n", all, nendo, entries, rows);
    bench::report(QStringLiteral("NenkanShuukeiExec, one fiscal year (sums and stored rows)"), execMs, sqlMs);
    bench::report(QStringLiteral("its reading part alone (readInputs)"), readMs, sqlReadMs);
    return 0;
}
