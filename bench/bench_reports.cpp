// SPDX-License-Identifier: GPL-3.0-or-later
// The cash list to PDF on the synthetic book: the cash page's rows of one fiscal year (all cash and
// e-money accounts), and every cash row of the 20 years; reading the rows and making the pages are
// timed apart, with the pages made per second.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "data/DtmMobu.h"
#include "ledger/LedgerRules.h"
#include "data/FiscalYear.h"
#include "reports/ReportTemplates.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
void run(const QString &what, const Cursor &rows, const QString &pdf)
{
    Report::Variables v;
    v.addCategory(Templates::Category);
    v.add(QStringLiteral("vIsKaipage"), QStringLiteral("False"));
    const Templates::Template t = Templates::frxReportDataGenkin(v);
    Report::DataSet data;
    const double readMs = bench::bestOf(3, [&] { data = t.read(rows); });
    Report::RenderResult r;
    const double pdfMs = bench::bestOf(3, [&] { r = Report::writePdf(t.report, data, pdf); });
    std::printf("%-44s %7d rows  read %8.1f ms  PDF %9.1f ms  %5d pages  %7.1f pages/s  %6.1f MB\n", what.toUtf8().constData(), data.size(),
                readMs, pdfMs, r.pages, r.pages / (pdfMs / 1000.0), QFileInfo(pdf).size() / 1e6);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::bookFolder(dir.path());
    bench::QuietMessages msgs;
    TDtmMobu dm(msgs);
    if (dm.start({QStringLiteral("bench_reports"), folder}) != TDtmMobu::StartResult::Ok)
        return 1;
    LedgerRules &rules = LedgerRules::install(dm);
    rules.setMainWindowExists(true);

    // One fiscal year as the cash page shows it with "指定しない".
    const int nendo = 2016;
    const auto days = FiscalYear::days(nendo, 12);
    dm.CurNendo = nendo;
    dm.CurNendoKaisibi = days->first;
    dm.CurNendoShuuryoubi = days->second;
    rules.setKouzaShitei(LedgerKind::Genkin, false);
    rules.refilter(LedgerKind::Genkin);
    run(QStringLiteral("cash list, fiscal year %1").arg(nendo), *dm.TableDataGenkin, QDir(dir.path()).filePath(QStringLiteral("year.pdf")));

    // All twenty years: the same fields on an unfiltered cursor.
    Cursor all(dm.DatabaseMobu, QStringLiteral("NyuuryokuData"));
    all.addLookupField(QStringLiteral("LookKouzamei"), QStringLiteral("KouzaCode"), QStringLiteral("KouzaList"), QStringLiteral("KouzaCode"),
                       QStringLiteral("Kouzamei"));
    all.addLookupField(QStringLiteral("LookHimoku"), QStringLiteral("HimokuCode"), QStringLiteral("HimokuList"), QStringLiteral("HimokuCode"),
                       QStringLiteral("Himokumei"));
    all.addCalcField(QStringLiteral("CalcNenGetu"), FieldType::VarChar);
    all.onCalcFields = [](Cursor &c) {
        const QDate d = c.asDate(QStringLiteral("Hizuke"));
        c.setValue(QStringLiteral("CalcNenGetu"), d.toString(QStringLiteral("yy年M月")));
    };
    all.setFilterSql(QStringLiteral("KouzaCode BETWEEN 1000 AND 2999"));
    all.open();
    run(QStringLiteral("cash list, all 20 years"), all, QDir(dir.path()).filePath(QStringLiteral("all.pdf")));
    return 0;
}
