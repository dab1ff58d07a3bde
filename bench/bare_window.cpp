// SPDX-License-Identifier: GPL-3.0-or-later
// bare_window: a main window with a 30 x 12 table of Japanese texts and nothing else, in the program's
// style and font; the floor of the program's start. Prints, once the window is mapped, the monotonic
// clock in nanoseconds and the peak RSS in MB, as `bench_all --window` does.
#include "BareWindow.h"
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <sys/resource.h>
#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bare::applyStyle(app);
    QMainWindow w;
    auto *table = new QTableWidget(&w);
    bare::fill(*table, 30, 12);
    w.setCentralWidget(table);
    // Sized as the program sizes its window: the work area, at most 1280 x 1024, at least 1024 x 700.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w.resize(screen->availableGeometry().size().boundedTo(QSize(1280, 1024)).expandedTo(QSize(1024, 700)));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    QCoreApplication::processEvents();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, u.ru_maxrss / 1024);
    return 0;
}
