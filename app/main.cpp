// Mobuly [FOLDER]: the household account book.
#include "AppStyle.h"
#include "widgets/Dialogs.h"
#include "FormMobuly.h"
#include "ProgramFiles.h"
#include "ProgramIcon.h"
#include "Splash.h"
#include "data/DtmMobu.h"
#include "data/QtJapanese.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/AutoBackup.h"
#include <QApplication>
#include <QDir>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::future<QImage> splashPicture = TFormSplash::readPicture(QDir(ProgramFiles::shippedFolder()).filePath(QStringLiteral("Splash.png")));
    QCoreApplication::setApplicationName(QStringLiteral("モブリー１"));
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
