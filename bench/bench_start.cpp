// The start sequence of the main data module on the synthetic book (run at program start and
// every time the settings page is left).
#include "BenchUtil.h"
#include "data/DtmMobu.h"
#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = bench::bookFolder(dir.path());
    bench::QuietMessages quiet;
    TDtmMobu dm(quiet);
    const double first = bench::bestOf(1, [&] { dm.start({"Mobuly", folder}); });
    const double again = bench::bestOf(5, [&] { dm.start({"Mobuly", folder}); });
    const double sql = bench::bestOf(5, [&] {
        for (const char *t : {"KouzaList", "HimokuList", "NyuuryokuData", "NyuuryokuDataBank", "SiharaiYoteihyou", "CreditMaster", "CreditShousai"})
            dm.DatabaseMobu.select(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(t)));
    });
    bench::report(QStringLiteral("start sequence, first run"), first, sql);
    bench::report(QStringLiteral("start sequence, again (leaving the settings page)"), again, sql);
    return 0;
}
