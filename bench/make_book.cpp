// SPDX-License-Identifier: GPL-3.0-or-later
// make_book [--years N] FOLDER: writes the synthetic book (20 fiscal years unless told) into a new data
// folder, for trying the program on it. Fiscal years of 2000 or less have no days, so a book of more
// than 26 years starts in 2001 and runs on past 2026.
#include "SyntheticBook.h"
#include "engine/EngineError.h"
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    SyntheticBook::Options options;
    if (args.size() == 3 && args.at(0) == QLatin1String("--years")) {
        bool ok = false;
        options.years = args.at(1).toInt(&ok);
        if (!ok || options.years < 1 || options.years > 60)
            args.clear();
        else
            args = args.mid(2);
        // Fiscal years of 2000 or less have no days: a longer book runs on past 2026.
        options.firstYear = std::max(2001, 2026 - options.years + 1);
    }
    // Anything else that looks like an option is one, never a folder name.
    if (args.size() != 1 || args.at(0).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: make_book [--years N] FOLDER\n  writes a synthetic book of N fiscal years (default 20) into a new folder;\n  it ends in 2026, or starts in 2001 when N is over 26\n");
        return 2;
    }
    try {
        SyntheticBook::create(args.at(0), options);
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
