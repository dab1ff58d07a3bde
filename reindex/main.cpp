// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"
#include "FormReindex.h"
#include "ReindexUi.h"
#include "data/ProgramOptions.h"
#include "data/QtJapanese.h"
#include <QApplication>
#include <QFont>
#include <QIcon>

// Starts a program with a single window. Command-line queries are answered first; otherwise the
// name, font, translation and icons are set up, the form is shown and the event loop runs until it
// ends. The QApplication has to exist before the fonts, pixmaps and widgets that follow it.
int main(int argc, char **argv)
{
    // --help and --version are answered before the window system is reached.
    const ProgramOptions::Usage usage{
        "Reindexer",
        QStringLiteral("使い方: Reindexer\n"
                       "モブリーのデータフォルダを選んで、その表のインデックスを作り直すウィンドウを開きます。\n"
                       "モブリーで開いているフォルダは作り直せません。\n"),
        QStringLiteral("Usage: Reindexer\n"
                       "Opens a window in which a data folder of Mobuly is chosen and the indexes of its tables\n"
                       "are rebuilt. A folder open in Mobuly is refused.\n")};
    if (const int rc = ProgramOptions::answer(argc, argv, usage); rc >= 0)
        return rc;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reindexer"));
    QApplication::setApplicationDisplayName(QStringLiteral("ｲﾝﾃﾞｯｸｽ再作成"));
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("IPAPGothic"));
    QApplication::setFont(font);
    QtJapanese::install(app);
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(programIcon(size));
    QApplication::setWindowIcon(icon);

    // The form's constructor needs ui, so ui comes first and learns its parent afterwards. Locals
    // are destroyed in reverse order: the form goes while ui still exists.
    QtReindexUi ui;
    TFormReindex form(ui);
    ui.setParent(&form);
    form.show();
    return app.exec();
}
