// SPDX-License-Identifier: GPL-3.0-or-later
// Payment schedule benchmarks on a copy of the synthetic book with a schedule of about 5,000 rows
// (card purchases of every year and two 35-year loans): opening the schedule page on one fiscal year,
// and booking and undoing one withdrawal on the card check list, each beside raw SQL doing the
// same reads and writes.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "credit/HikiotosiCheck.h"
#include "credit/SiharaiYoteiRules.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
using namespace SyntheticBook;

// The schedule the book lacks: 180 card purchases a year (one or two payments) and two loans of 420
// monthly instalments, each with its master and instalment rows, as the registration pages write them.
void addSchedule(Database &db, int firstYear, int years)
{
    // One transaction spans every registration, so a master is committed together with its
    // instalments and schedule rows, by the single commit at the end.
    Transaction tx(db);
    // Writes one purchase or loan as three kinds of rows: one CreditMaster row, then for each
    // payment one CreditShousai row and one SiharaiYoteihyou row, both carrying the master's
    // counter. The benchmark later follows these links to book a withdrawal, so the date, counter
    // and amount must agree across the tables.
    auto registration = [&db](int kouza, const QDate &riyoubi, int himoku, const QString &title, const QList<std::pair<QDate, qint64>> &pays,
                              const QString &shubetu, bool doneBefore2026) {
        // Payments are given in whole yen and multiplied by 10000 when bound: 5001 and 5000 yen
        // add up to 10001 and are stored as 100010000.
        qint64 total = 0;
        for (const auto &p : pays)
            total += p.second;
        db.exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, TotalSiharaigaku, Zandaka, "
                               "SiharaizumiGoukeiKingaku, BunkatuKaisuu, HikiotosisakiKouzaCode, LoanTitle) VALUES (:k, :r, :h, :t, :t, :t, 0, :n, 3010, :title)"),
                {{"k", kouza}, {"r", riyoubi}, {"h", himoku}, {"t", total * 10000}, {"n", int(pays.size())}, {"title", title}});
        // The counter has to be read after the master's insert, since the rows below refer to it
        // as CreditMasterCounter and as Counter.
        const qint64 m = db.lastAutoInc(QStringLiteral("CreditMaster"), QStringLiteral("AutoCounter"));
        int n = 0;
        for (const auto &[d, yen] : pays) {
            // Withdrawals dated before 2026 count as done and later ones stay open, which gives
            // the "not withdrawn" list of 2026 its rows.
            const bool done = doneBefore2026 && d.year() < 2026;
            db.exec(QStringLiteral("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                                   "Hikiotosizumika, KariireZangaku) VALUES (:m, :n, :d, :a, :done, 0)"),
                    {{"m", m}, {"n", ++n}, {"d", d}, {"a", yen * 10000}, {"done", done}});
            db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                                   "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES (:d, :k, :h, :m, :a, 3010, :r, :done, :s, :title)"),
                    {{"d", d}, {"k", kouza}, {"h", himoku}, {"m", m}, {"a", yen * 10000}, {"r", riyoubi}, {"done", done}, {"s", shubetu}, {"title", title}});
        }
    };
    // A purchase every second day: the last one, i = 179, falls 358 days after 1 January and so
    // stays inside its year.
    for (int y = firstYear; y < firstYear + years; ++y)
        for (int i = 0; i < 180; ++i) {
            const QDate p = QDate(y, 1, 1).addDays(i * 2);
            // The withdrawal is on the 10th of the month after the purchase: for i = 37 in 2016
            // the purchase is on 15 March, which goes back to 1 March, on to 1 April, and ends at
            // 10 April.
            const QDate w = QDate(p.year(), p.month(), 1).addMonths(1).addDays(9);
            // Every fifth purchase is paid in two parts a month apart, so a year has 36 purchases
            // with two payments and 144 with one, 216 schedule rows in all.
            if (i % 5 == 0)
                registration(CardA, p, 190, QStringLiteral("家電店%1").arg(i), {{w, 5001}, {w.addMonths(1), 5000}}, QStringLiteral("２"), true);
            else
                registration(CardA, p, 110, QStringLiteral("スーパー%1").arg(i % 9), {{w, 1000 + i}}, QStringLiteral("一"), true);
        }
    // The loans start three years apart, at 85000 and 95000 yen a month. Each runs from 27 May for
    // 420 months, so its last instalment is due on 27 April 35 years after the starting year;
    // together they add 840 schedule rows.
    for (int l = 0; l < 2; ++l) {
        QList<std::pair<QDate, qint64>> pays;
        for (int i = 0; i < 420; ++i)
            pays.append({QDate(firstYear + l * 3, 5, 27).addMonths(i), 85000 + l * 10000});
        registration(Loan, QDate(firstYear + l * 3, 4, 1), 950, l ? QStringLiteral("車ローン") : QStringLiteral("住宅ローン第二"), pays, QStringLiteral("ロ"), true);
    }
    tx.commit();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The book is copied: the bench books of the machine are shared and stay as they are.
    const QString source = bench::bookFolder(dir.path());
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("schedule"));
    if (!bench::copyFolder(source, folder))
        return 1;
    const Options options;
    {
        // This connection lives only inside the braces, so the schedule is committed and the
        // object gone before dm.start opens the same folder.
        Database db;
        db.registerTables(Tables::all());
        db.open(folder);
        addSchedule(db, options.firstYear, options.years);
    }
    bench::QuietMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("bench_schedule"), folder}) != TDtmMobu::StartResult::Ok)
        return 1;
    Database &db = dm.DatabaseMobu;
    std::printf("schedule rows: %s\n", qPrintable(db.select("SELECT COUNT(*) AS n FROM SiharaiYoteihyou").toString(0, "n")));

    // Opening the schedule page on one fiscal year ("未引落しのみ" and "すべて"): rows, three names, year.
    SiharaiYoteiRules &yotei = SiharaiYoteiRules::install(dm);
    for (const auto &[state, nendo] : {std::pair{HikiotosiState::Mihikiotosi, 2026}, {HikiotosiState::All, 2016}}) {
        yotei.filter.state = state;
        yotei.filter.nendoText = QString::number(nendo);
        int rows = 0;
        const double ms = bench::bestOf(7, [&] {
            yotei.apply();
            rows = dm.TableSiharaiYoteihyou0->recordCount();
        });
        // An empty condition means no restriction by state, and the query below then leaves out
        // its AND. The text is made outside the timed part.
        const QString stateSql = hikiotosiStateSql(state);
        const double sqlMs = bench::bestOf(7, [&] {
            // The first and last day of the fiscal year are looked up within the timed part, so
            // the raw figure covers two queries.
            const QueryResult r = db.select(QStringLiteral("SELECT NendoKaisibi, NendoShuuryoubi FROM NendoList WHERE KaikeiNendo = :n"), {{"n", nendo}});
            const QueryResult rs = db.select(
                QStringLiteral("SELECT s.RecordID, s.*, k.Kouzamei, h.Himokumei, b.Kouzamei AS Sakimei, substr(s.Hikiotosibi, 1, 4) AS Nendo "
                               "FROM SiharaiYoteihyou s LEFT JOIN KouzaList k ON k.KouzaCode = s.KouzaCode "
                               "LEFT JOIN HimokuList h ON h.HimokuCode = s.HimokuCode LEFT JOIN KouzaList b ON b.KouzaCode = s.HikiotosisakiCode "
                               "WHERE s.Hikiotosibi BETWEEN :a AND :b%1 ORDER BY s.Hikiotosibi, s.KouzaCode, s.HimokuCode, s.AutoCounter")
                    .arg(stateSql.isEmpty() ? QString() : QStringLiteral(" AND ") + stateSql),
                {{"a", r.value(0, "NendoKaisibi")}, {"b", r.value(0, "NendoShuuryoubi")}});
            // A difference is only printed and the run goes on; the two times are comparable only
            // when both sides return the same number of rows.
            if (rs.size() != rows)
                std::fprintf(stderr, "row counts differ: %d %d\n", rs.size(), rows);
        });
        bench::report(QStringLiteral("open the schedule on fiscal %1, %2 (%3 rows)")
                          .arg(nendo)
                          .arg(state == HikiotosiState::All ? QStringLiteral("every row") : QStringLiteral("not withdrawn"))
                          .arg(rows),
                      ms, sqlMs);
    }

    // Booking and undoing one withdrawal on the card check list ("すべて", every card), as the dialog's
    // OK does: the row posted with its bookings, then the lists showing them read again.
    HikiotosiCheckRules &check = HikiotosiCheckRules::install(dm);
    check.list(HikiotosiKind::Credit).kouzaShitei = false;
    check.reopen(HikiotosiKind::Credit);
    Cursor &c = check.cursor(HikiotosiKind::Credit);
    std::printf("card check list: %d rows, on %s\n", c.recordCount(), qPrintable(c.asDate("Hikiotosibi").toString(Qt::ISODate)));
    dm.CreditEditKouzaShitei = false;
    dm.TableDataCreditEdit->refresh();
    // Works on whichever row is current in the check list, so the cursor must stay on the same row
    // from one call to the next.
    auto toggle = [&](bool on) {
        c.setBool(QStringLiteral("IsHikiotosizumi"), on);
        postHikiotosi(dm, HikiotosiKind::Credit);
    };
    // Booking and undoing must alternate, because each needs the state the other leaves. That is
    // why every call is timed singly and the minimum is kept here instead of asking bestOf for
    // seven runs. 1e300 is above any real time, so the first round always replaces it.
    double bookMs = 1e300, undoMs = 1e300;
    for (int i = 0; i < 7; ++i) {
        bookMs = std::min(bookMs, bench::bestOf(1, [&] { toggle(true); }));
        undoMs = std::min(undoMs, bench::bestOf(1, [&] { toggle(false); }));
    }
    // Taken after the last undo and outside the timing, so the raw SQL works on the same row. The
    // amount is the raw value, not scaled again, because it is added directly to the stored totals
    // of the master.
    const qint64 id = c.bookmark();
    const QDate d = c.asDate("Hikiotosibi"), hizuke = c.asDate("Hizuke");
    const qint64 counter = c.asInt("Counter"), yen = c.asMoney("Hikiotosigaku").raw(), autoCounter = c.asInt("AutoCounter");
    // Makes four writes in one transaction: the schedule row's flag, the master's totals, the
    // instalment's flag, and the ledger row that is inserted or deleted.
    auto rawToggle = [&](bool on) {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE SiharaiYoteihyou SET IsHikiotosizumi = :t WHERE RecordID = :id"), {{"t", on}, {"id", id}});
        const QueryResult m = db.select(QStringLiteral("SELECT RecordID, Zandaka, SiharaizumiGoukeiKingaku FROM CreditMaster WHERE RiyouNengappi = :h AND AutoCounter = :c"),
                                        {{"h", hizuke}, {"c", counter}});
        // Booking moves the amount from Zandaka to the paid total and undoing moves it back, so
        // their sum stays the same. For a single payment of 1037 yen, booking takes Zandaka from
        // 10370000 to 0 and the paid total from 0 to 10370000.
        const qint64 sign = on ? 1 : -1;
        db.exec(QStringLiteral("UPDATE CreditMaster SET Zandaka = :z, SiharaizumiGoukeiKingaku = :p WHERE RecordID = :id"),
                {{"z", m.value(0, "Zandaka").toLongLong() - sign * yen}, {"p", m.value(0, "SiharaizumiGoukeiKingaku").toLongLong() + sign * yen},
                 {"id", m.value(0, "RecordID")}});
        // The counter alone would match every instalment of the master; the date picks one, as
        // payments of one purchase fall in different months.
        const QueryResult s = db.select(QStringLiteral("SELECT RecordID FROM CreditShousai WHERE CreditMasterCounter = :c AND Hikiotosibi = :d LIMIT 1"),
                                        {{"c", counter}, {"d", d}});
        db.exec(QStringLiteral("UPDATE CreditShousai SET Hikiotosizumika = :t WHERE RecordID = :id"), {{"t", on}, {"id", s.value(0, "RecordID")}});
        if (on) {
            db.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu, Tenmei, Kubun) VALUES (:d, 4010, 110, :s, 'x', :m)"),
                    {{"d", d}, {"s", yen}, {"m", hikiotosiMark(autoCounter)}});
        } else {
            // The ledger row is found by the date and the mark built from the schedule row's
            // AutoCounter, the same mark the insert wrote, so an undo relies on a booking made
            // before it.
            const QueryResult n = db.select(QStringLiteral("SELECT RecordID FROM NyuuryokuData WHERE Hizuke = :d AND Kubun = :m LIMIT 1"),
                                            {{"d", d}, {"m", hikiotosiMark(autoCounter)}});
            db.exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE RecordID = :id"), {{"id", n.value(0, "RecordID")}});
        }
        tx.commit();
    };
    double bookSqlMs = 1e300, undoSqlMs = 1e300;
    // The same alternation as above, so each raw booking also starts from a row not yet withdrawn.
    for (int i = 0; i < 7; ++i) {
        bookSqlMs = std::min(bookSqlMs, bench::bestOf(1, [&] { rawToggle(true); }));
        undoSqlMs = std::min(undoSqlMs, bench::bestOf(1, [&] { rawToggle(false); }));
    }
    bench::report(QStringLiteral("book one card withdrawal (check list of %1 rows)").arg(c.recordCount()), bookMs, bookSqlMs);
    bench::report(QStringLiteral("undo it"), undoMs, undoSqlMs);
    // Of that, reading again the lists that show the rows written (no raw SQL counterpart).
    const double rereadMs = bench::bestOf(7, [&] {
        // Lists that are not open are skipped, so the time covers only those in use at this point.
        for (Cursor *v : {dm.TableSiharaiYoteihyou0, dm.TableSiharaiYoteihyou, dm.TableCreditMaster, dm.TableCreditMasterEdit,
                          dm.TableLoanMasterEdit, dm.TableCreditMasterCheck, dm.TableCreditShousai, dm.TableCreditShousaiCheck,
                          dm.TableDataCreditEdit, dm.TableDataLoan, dm.TableNyuuryokuData})
            if (v->isOpen())
                v->refresh();
    });
    bench::report(QStringLiteral("  of which: the lists shown read again"), rereadMs, 0);
    return 0;
}
