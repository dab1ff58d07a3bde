// SPDX-License-Identifier: GPL-3.0-or-later
// mobuly_window FOLDER: the program's start on FOLDER to its main window mapped, built from the
// program's own libraries as Mobuly is; prints the monotonic clock (ns) then and the peak RSS (MB).
// bench_all holds it against bare_window.
#include "StartOnce.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mobuly_window FOLDER\n");
        return 2;
    }
    return bench::startOnce(argc, argv, QString::fromLocal8Bit(argv[1]));
}
