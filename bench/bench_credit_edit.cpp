// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a changed paying account of a 35-year loan (420 instalments) to the payment schedule on
// the synthetic book, whose schedule is filled to about 5,000 rows with card withdrawals and a
// second 35-year loan; beside raw SQL doing the same reads and writes in one transaction.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "credit/CreditEditRules.h"
#include "credit/CreditRegistration.h"
#include "data/DtmMobu.h"
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
// Two 35-year loans as "確定保存" writes them; returns the first one's AutoCounter.
qint64 addLoans(TDtmMobu &dm)
{
    qint64 first = 0;
    for (const char *title : {"住宅ローン", "別荘ローン"}) {
        LoanTerms t;
        t.kouzaCode = SyntheticBook::Loan;
        t.loanTitle = QString::fromUtf8(title);
        t.himokuCode = 950;
        t.kariirekin = Money::yen(30000000);
        t.hensaiKikan = 35;
        t.hensaiTanni = QStringLiteral("年");
        t.nenriritu = 1.2;
        t.siharaibi = QStringLiteral("27日");
        t.hensaiKaisibi = QDate(2010, 1, 1);
        t.hikiotosiKouzaCode = SyntheticBook::BankA;
        t.kyuujituTaiou = kJiEigyoubi;
        t.riyoubi = QDate(2009, 12, 10);
        t.tuujougetu = keisanKaisiOf(t).M;
        const RepaymentPlanResult r = makeRepaymentPlan(t.houhou, repaymentInputOf(t));
        t.sousiharaigaku = r.plan.total;
        const qint64 c = writeLoan(dm, t, r.plan.rows);
        if (!first)
            first = c;
    }
    return first;
}

// Card withdrawals until the schedule holds about 5,000 rows.
void addCardRows(Database &db)
{
    const int have = int(db.select(QStringLiteral("SELECT COUNT(*) FROM SiharaiYoteihyou")).value(0, 0).toLongLong());
    Transaction tx(db);
    for (int i = 0; have + i < 5000; ++i) {
        const QDate d = QDate(2007, 2, 10).addDays(i * 7300 / 3900);
        db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, "
                               "Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) VALUES (:d, 4010, 110, :c, 50000000, 3010, :h, :done, '一', 'スーパー')"),
                {{"d", d}, {"c", 100000 + i}, {"h", d.addDays(-30)}, {"done", d.year() < 2026}});
    }
    tx.commit();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The book is copied: the loans and card rows are added to the copy only.
    const QDir source(bench::bookFolder(dir.path()));
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("edit"));
    QDir().mkpath(folder);
    for (const QString &f : source.entryList({QStringLiteral("*.dat")}, QDir::Files))
        QFile::copy(source.filePath(f), QDir(folder).filePath(f));

    bench::QuietMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("bench_credit_edit"), folder}) != TDtmMobu::StartResult::Ok)
        return 1;
    Database &db = dm.DatabaseMobu;
    const qint64 loan = addLoans(dm);
    addCardRows(db);
    CreditEditRules::install(dm);
    Cursor &c = *dm.TableLoanMasterEdit;
    c.close();
    c.open();
    if (!c.locate(QStringLiteral("AutoCounter"), loan))
        return 1;
    const int scheduleRows = int(db.select(QStringLiteral("SELECT COUNT(*) FROM SiharaiYoteihyou")).value(0, 0).toLongLong());
    const Params ofLoan{{"m", loan}};
    const int loanRows = int(db.select(QStringLiteral("SELECT COUNT(*) FROM SiharaiYoteihyou WHERE Counter = :m AND Hizuke = '2009-12-10'"), ofLoan)
                                 .value(0, 0)
                                 .toLongLong());

    // The edit view's post: the registration row and its 420 schedule rows, one transaction.
    bool toB = true;
    const double viewMs = bench::bestOf(7, [&] {
        c.setValue(QStringLiteral("HikiotosisakiKouzaCode"), toB ? SyntheticBook::BankB : SyntheticBook::BankA);
        c.post();
        toB = !toB;
    });
    const int moved = int(db.select(QStringLiteral("SELECT COUNT(*) FROM SiharaiYoteihyou WHERE Counter = :m AND HikiotosisakiCode = :k"),
                                    {{"m", loan}, {"k", toB ? SyntheticBook::BankA : SyntheticBook::BankB}})
                              .value(0, 0)
                              .toLongLong());
    if (moved != loanRows)
        std::fprintf(stderr, "carried %d of %d rows\n", moved, loanRows);

    // The same reads and writes by hand: the schedule rows, the registration row and its read-back.
    const qint64 rid = c.bookmark();
    const double rawMs = bench::bestOf(7, [&] {
        const int from = toB ? SyntheticBook::BankA : SyntheticBook::BankB, to = toB ? SyntheticBook::BankB : SyntheticBook::BankA;
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE SiharaiYoteihyou SET KouzaCode = 5010, Hizuke = '2009-12-10', HimokuCode = 950, Counter = :m, "
                               "HikiotosisakiCode = :to, LoanTitle = :t WHERE KouzaCode IS 5010 AND Hizuke IS '2009-12-10' AND HimokuCode IS 950 "
                               "AND Counter IS :m AND HikiotosisakiCode IS :from AND LoanTitle IS :t"),
                {{"m", loan}, {"to", to}, {"from", from}, {"t", QStringLiteral("住宅ローン")}});
        db.exec(QStringLiteral("UPDATE CreditMaster SET HikiotosisakiKouzaCode = :to WHERE RecordID = :rid"), {{"to", to}, {"rid", rid}});
        db.select(QStringLiteral("SELECT * FROM CreditMaster WHERE RecordID = :rid"), {{"rid", rid}});
        tx.commit();
        toB = !toB;
    });
    bench::report(QStringLiteral("carry a paying account: %1 of %2 schedule rows").arg(loanRows).arg(scheduleRows), viewMs, rawMs);
    // Part of the post: the schedule page's cursor, open on every row, read again.
    const double refreshMs = bench::bestOf(7, [&] { dm.TableSiharaiYoteihyou0->refresh(); });
    std::printf("  of which the schedule page's cursor read again (%d rows): %.2f ms\n", dm.TableSiharaiYoteihyou0->recordCount(), refreshMs);
    return 0;
}
