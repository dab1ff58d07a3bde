// MobuInit [FOLDER]: creates the data folder of a new household.
#include "DataFolder.h"
#include "engine/EngineError.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: MobuInit [FOLDER]\n  creates the data folder of a new household (default: %s)\n",
                     QDir::toNativeSeparators(DataFolder::defaultPath()).toLocal8Bit().constData());
        return 2;
    }
    const QString folder = args.size() > 1 ? args.at(1) : DataFolder::defaultPath();
    try {
        DataFolder::create(folder);
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QStringLiteral("データフォルダ %1 を作成しました。").arg(QDir::toNativeSeparators(QDir(folder).absolutePath())).toLocal8Bit().constData());
    return 0;
}
