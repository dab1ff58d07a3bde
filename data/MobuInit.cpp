// SPDX-License-Identifier: GPL-3.0-or-later
// MobuInit [FOLDER]: creates the data folder of a new household.
#include "DataFolder.h"
#include "ProgramOptions.h"
#include "engine/EngineError.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Turns the command line into one folder path and has DataFolder::create build the household
// there. Options are answered first, then the remaining arguments are checked, and only then is
// anything created. An EngineError from the creation goes to standard error and becomes exit
// status 1.
int main(int argc, char **argv)
{
    const QString defaultFolder = QDir::toNativeSeparators(DataFolder::defaultPath());
    const ProgramOptions::Usage usage{
        "MobuInit",
        QStringLiteral("使い方: MobuInit [フォルダ]\n"
                       "新しい家計のデータフォルダを、フォルダ（省略すると %1）に作ります。\n"
                       "フォルダに表のファイルが既にあるときは、何も変えずに断ります。\n"
                       "終了ステータス: 0 作った、1 断った・作れなかった、2 コマンドラインの誤り\n").arg(defaultFolder),
        QStringLiteral("Usage: MobuInit [FOLDER]\n"
                       "Creates the data folder of a new household in FOLDER (default: %1).\n"
                       "It refuses, changing nothing, when the folder already holds table files.\n"
                       "Exit status: 0 made, 1 refused or not made, 2 wrong command line\n").arg(defaultFolder)};
    // A result of -1 means neither help nor version was asked; 0 or 1 is already the exit status.
    if (const int rc = ProgramOptions::answer(argc, argv, usage); rc >= 0)
        return rc;
    QCoreApplication app(argc, argv);
    // One folder at most; "--" lets a folder's name start with "-".
    QStringList args = app.arguments().mid(1);
    // Only a leading "--" counts: "MobuInit -- -x" leaves "-x" as the folder, while "MobuInit -x"
    // is refused below.
    const bool dashes = !args.isEmpty() && args.first() == QLatin1String("--");
    if (dashes)
        args.removeFirst();
    if (args.size() > 1 || (!dashes && args.size() == 1 && args.first().startsWith(QLatin1Char('-')))) {
        const QString text = ProgramOptions::japanese()
                                 ? QStringLiteral("MobuInit: 使えない引数です: %1\n詳しくは MobuInit --help を見てください。\n")
                                 : QStringLiteral("MobuInit: unexpected argument: %1\nTry MobuInit --help for more.\n");
        // With two or more arguments the second is named, since the first could have been a valid
        // folder.
        std::fputs(text.arg(args.size() > 1 ? args.at(1) : args.first()).toUtf8().constData(), stderr);
        return 2;
    }
    // A lone "--" also ends up here with an empty list and takes the default folder.
    const QString folder = args.isEmpty() ? DataFolder::defaultPath() : args.first();
    try {
        DataFolder::create(folder);
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QStringLiteral("データフォルダ %1 を作成しました。").arg(QDir::toNativeSeparators(QDir(folder).absolutePath())).toLocal8Bit().constData());
    return 0;
}
