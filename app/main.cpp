// SPDX-License-Identifier: GPL-3.0-or-later
// Mobuly [FOLDER]: the household account book.
#include "AppStyle.h"
#include "widgets/Dialogs.h"
#include "FormMobuly.h"
#include "ProgramFiles.h"
#include "ProgramIcon.h"
#include "Splash.h"
#include "data/DtmMobu.h"
#include "data/ProgramOptions.h"
#include "data/QtJapanese.h"
#include "data/Tables.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/AutoBackup.h"
#include <QApplication>
#include <QDir>
#include <memory>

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
    QApplication app(argc, argv);
    std::future<QImage> splashPicture = TFormSplash::readPicture(QDir(ProgramFiles::shippedFolder()).filePath(QStringLiteral("Splash.png")));
    // The window class (X11) is the application name; the menu entry names it in StartupWMClass. The
    // title "モブリー１" of the program's boxes is Dialogs::applicationTitle().
    QCoreApplication::setApplicationName(QStringLiteral("Mobuly"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mobuly"));
    QApplication::setWindowIcon(ProgramIcon::icon());
    AppStyle::apply(app);
    // Qt's own texts (the context menus of the editors, the file, print and preview dialogs) in
    // Japanese, from the system's Qt translations when they are installed.
    QtJapanese::install(app);

    auto splash = std::make_unique<TFormSplash>(splashPicture.get());
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    TDtmMobu::backupHint = &AutoBackup::newestCopyHint;
    // The data modules first, in this order; they outlive the main window.
    TDtmMobu mobu(Dialogs::instance());
    if (mobu.start(QCoreApplication::arguments()) == TDtmMobu::StartResult::Terminate)
        return 1; // the module has said why; no window is shown
    TDtmShuukei shuukei(mobu);
    TDtmZeiHoken zeiHoken(mobu);
    try {
        shuukei.start();
        zeiHoken.start();
    } catch (...) {
        reportException(std::current_exception());
    }

    int rc = 0;
    {
        TFormMobuly form(mobu, shuukei, zeiHoken, QCoreApplication::arguments());
        splash.reset();
        form.show();
        rc = app.exec();
    }
    return rc;
}
