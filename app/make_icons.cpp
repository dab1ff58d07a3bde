// SPDX-License-Identifier: GPL-3.0-or-later
// make_icons FOLDER: writes the program's icon in the sizes a desktop menu looks for, as
// FOLDER/<n>x<n>/apps/mobuly.png (the layout of the hicolor icon theme).
#include "ProgramIcon.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: make_icons FOLDER\n");
        return 2;
    }
    const QDir root(app.arguments().at(1));
    for (int size : ProgramIcon::Sizes) {
        const QString file = ProgramIcon::iconFile(root.path(), size);
        const QString dir = QFileInfo(file).path();
        if (!QDir().mkpath(dir) || !ProgramIcon::image(size).save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
