// Engine benchmarks on the synthetic book: opening a cursor on one fiscal year of one account,
// and posting 1,000 rows in one transaction, each beside the same work done by raw SQL.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "data/Tables.h"
#include "engine/Cursor.h"
#include <QCoreApplication>
#include <QTemporaryDir>

// Times two pairs of runs against a book in a temporary folder, reporting the cursor time beside
// the SQL time for each pair. The reading pair has to come first: the posting runs commit rows for
// the same account dated June 2016, inside the year being read, so running them earlier would
// enlarge the result.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::bookFolder(dir.path());
    Database db;
    db.registerTables(Tables::all());
    db.open(folder);
    const Params year{{"k", SyntheticBook::Purse}, {"a", QDate(2016, 1, 1)}, {"b", QDate(2016, 12, 31)}};
    const QString cond = QStringLiteral("KouzaCode = :k AND Hizuke BETWEEN :a AND :b");

    int rows = 0;
    // The cursor is built inside the lambda, so its construction and filter setup are timed along
    // with the open.
    const double cursorMs = bench::bestOf(7, [&] {
        Cursor c(db, QStringLiteral("NyuuryokuData"));
        c.setFilterSql(cond, year);
        c.open();
        rows = c.recordCount();
    });
    const double sqlMs = bench::bestOf(7, [&] {
        db.select(QStringLiteral("SELECT * FROM NyuuryokuData WHERE ") + cond + QStringLiteral(" ORDER BY Hizuke, RecordID"), year);
    });
    bench::report(QStringLiteral("open cursor on one account and fiscal year (%1 rows)").arg(rows), cursorMs, sqlMs);

    int serial = 0;
    const double postMs = bench::bestOf(5, [&] {
        Cursor c(db, QStringLiteral("NyuuryokuData"));
        // A condition of 0 matches no row, so the cursor opens empty and existing rows are not
        // loaded within the posting time.
        c.setFilterSql(QStringLiteral("0"));
        c.open();
        Transaction tx(db, {"NyuuryokuData"});
        for (int i = 0; i < 1000; ++i) {
            c.append();
            // The remainder keeps dates within June: i = 29 gives 30 June and i = 30 starts again
            // at 1 June.
            c.setDate(QStringLiteral("Hizuke"), QDate(2016, 6, 1).addDays(i % 30));
            c.setInt(QStringLiteral("HimokuCode"), 110);
            c.setInt(QStringLiteral("KouzaCode"), SyntheticBook::Purse);
            c.setMoney(QStringLiteral("Sishutu"), Money::yen(500 + i));
            c.setString(QStringLiteral("Bikou"), QStringLiteral("bench%1").arg(serial));
            c.post();
        }
        tx.commit();
        // Rows from earlier runs stay in the table; the serial in Bikou tells the runs apart.
        ++serial;
    });
    const double rawMs = bench::bestOf(5, [&] {
        Transaction tx(db, {"NyuuryokuData"});
        for (int i = 0; i < 1000; ++i)
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu, Bikou) VALUES (:d, 110, :k, :s, 'raw')"),
                    {{"d", QDate(2016, 6, 1).addDays(i % 30)}, {"k", SyntheticBook::Purse}, {"s", QVariant::fromValue(Money::yen(500 + i))}});
        tx.commit();
    });
    bench::report(QStringLiteral("post 1,000 rows in one transaction"), postMs, rawMs);
    return 0;
}
