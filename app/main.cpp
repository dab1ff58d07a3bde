// SPDX-License-Identifier: GPL-3.0-or-later
// Mobuly [FOLDER]: the household account book.
#include "Start.h"
#include "WarmUp.h"
#include "data/ProgramOptions.h"
#include "data/Tables.h"
#include <QApplication>
#include <QDir>

namespace {
ProgramOptions::Usage usage()
{
    const QString folder = QDir::toNativeSeparators(Tables::defaultFolder());
    return {"Mobuly",
            QStringLiteral("使い方: Mobuly [フォルダ]\n"
                           "家計簿「モブリー」を開きます。データフォルダは、フォルダがあればそのフォルダ、\n"
                           "なければ %1 です。新しいデータフォルダは MobuInit で作ります。\n").arg(folder),
            QStringLiteral("Usage: Mobuly [FOLDER]\n"
                           "Opens the household account book Mobuly (モブリー). The data folder is FOLDER when it\n"
                           "names an existing folder, otherwise %1. MobuInit makes a new data folder.\n").arg(folder)};
}
} // namespace

int main(int argc, char **argv)
{
    // --help and --version are answered before the window system is reached.
    if (const int rc = ProgramOptions::answer(argc, argv, usage()); rc >= 0)
        return rc;
    Start::warmUp();
    QApplication app(argc, argv);
    Start::Options options;
    options.arguments = QCoreApplication::arguments();
    const Start::Program program = Start::run(app, options);
    if (program.result == TDtmMobu::StartResult::Terminate)
        return 1; // the main data module has said why; no window is shown
    return app.exec();
}
