// make_book FOLDER: writes the synthetic book into a new data folder, for trying the program on it.
#include "SyntheticBook.h"
#include "engine/EngineError.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_book FOLDER\n");
        return 2;
    }
    try {
        SyntheticBook::create(QString::fromLocal8Bit(argv[1]));
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
