// make_book [--years N] FOLDER: writes the synthetic book (20 fiscal years unless told) into a new data
// folder, for trying the program on it.
#include "SyntheticBook.h"
#include "engine/EngineError.h"
#include <QCoreApplication>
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
        options.firstYear = 2026 - options.years + 1;
    }
    // Anything else that looks like an option is one, never a folder name.
    if (args.size() != 1 || args.at(0).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: make_book [--years N] FOLDER\n  writes a synthetic book of N fiscal years ending 2026 (default 20) into a new folder\n");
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
