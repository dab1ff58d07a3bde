// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One start of the program as main() makes it (names, icon, style, Qt's Japanese, the splash), to the
// main window mapped and painted; prints the monotonic clock then (ns) and the peak RSS (MB). Run by
// mobuly_window (the program's own libraries and nothing else, the figure the start rows use) and by
// `bench_all --window`.
// MOBULY_BENCH_PROBES=1 prints the time of each step of the start to stderr, with the main thread's
// processor time (what it did not spend waiting, as for the key of a locked book); MOBULY_BENCH_NO_SPLASH=1
// leaves the splash out.
#include "BenchUtil.h"
#include "app/FormMobuly.h"
#include "app/Start.h"
#include "app/WarmUp.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <sys/resource.h>
#include <cstdio>
#include <ctime>

namespace bench {
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline int startOnce(int argc, char **argv, const QString &folder)
{
    QElapsedTimer probe;
    probe.start();
    const bool probes = qEnvironmentVariableIsSet("MOBULY_BENCH_PROBES");
    auto mark = [&](const char *what) {
        if (!probes)
            return;
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "%-28s %7.1f ms  cpu %7.1f\n", what, probe.nsecsElapsed() / 1e6, cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
    };
    if (probes)
        std::fprintf(stderr, "main entered at %lld ns\n", static_cast<long long>(monotonicNs()));
    Start::warmUp();
    QApplication app(argc, argv);
    mark("application");
    bench::QuietMessages quiet;
    Dialogs::setResponder(&quiet);
    // MOBULY_BENCH_NO_SPLASH=1 starts without it, to tell what the splash costs of its own.
    Start::Options options;
    options.arguments = {QStringLiteral("Mobuly"), folder};
    options.splash = !qEnvironmentVariableIsSet("MOBULY_BENCH_NO_SPLASH");
    options.probe = mark;
    const Start::Program program = Start::run(app, options);
    if (program.result != TDtmMobu::StartResult::Ok)
        return 1;
    if (!QTest::qWaitForWindowExposed(program.form.get()))
        return 1;
    QCoreApplication::processEvents();
    mark("mapped and painted");
    const qint64 ns = monotonicNs();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%lld %ld\n", static_cast<long long>(ns), u.ru_maxrss / 1024);
    return 0;
}

} // namespace bench
