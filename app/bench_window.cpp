// Start to main window as the program does it (data modules, pages, the window shown), in a process
// of its own so that its peak memory is its own: bench_window FOLDER prints milliseconds and peak RSS.
// Without a folder it makes the 20-year synthetic book and the same book cut to its last year, runs
// itself on both several times, and prints the two side by side.
#include "BenchUtil.h"
#include "SyntheticBook.h"
#include "AppStyle.h"
#include "FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

namespace {
int startOnce(int argc, char **argv, const QString &folder)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    AppStyle::apply(app);
    bench::QuietMessages quiet;
    Dialogs::setResponder(&quiet);
    const QStringList args{QStringLiteral("Mobuly"), folder};
    TDtmMobu mobu(Dialogs::instance());
    if (mobu.start(args) != TDtmMobu::StartResult::Ok)
        return 1;
    TDtmShuukei shuukei(mobu);
    shuukei.start();
    TDtmZeiHoken zei(mobu);
    zei.start();
    TFormMobuly form(mobu, shuukei, zei, args);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    QCoreApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.1f %ld\n", ms, u.ru_maxrss / 1024);
    return 0;
}

struct Figures {
    double ms = 1e300;
    long rssMb = 0;
};

Figures runChild(const QString &self, const QString &folder, int runs)
{
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(self, {folder});
        p.waitForFinished(-1);
        const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() < 2)
            continue;
        f.ms = std::min(f.ms, parts[0].toDouble());
        f.rssMb = std::max(f.rssMb, parts[1].toLong());
    }
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[1]));
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString full = bench::bookFolder(dir.path());
    const QString cut = QDir(dir.path()).filePath(QStringLiteral("last-year"));
    SyntheticBook::Options lastYear;
    lastYear.firstYear = 2026;
    lastYear.years = 1;
    SyntheticBook::create(cut, lastYear);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString self = QCoreApplication::applicationFilePath();
    const Figures a = runChild(self, full, 5), b = runChild(self, cut, 5);
    std::printf("%-60s %9.1f ms  %5ld MB   last year only %9.1f ms  %5ld MB   ratio %5.2f / %5.2f\n",
                "start to main window (20 years)", a.ms, a.rssMb, b.ms, b.rssMb, a.ms / b.ms, double(a.rssMb) / double(b.rssMb));
    return 0;
}
