// SPDX-License-Identifier: GPL-3.0-or-later
#include "Start.h"
#include "AppStyle.h"
#include "FormMobuly.h"
#include "ProgramFiles.h"
#include "ProgramIcon.h"
#include "Splash.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "tools/AutoBackup.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QDir>

namespace Start {

Program::Program() = default;
Program::Program(Program &&) noexcept = default;
Program &Program::operator=(Program &&other) noexcept
{
    // The old program goes in its own order before the new one is taken.
    form = std::move(other.form);
    zei = std::move(other.zei);
    shuukei = std::move(other.shuukei);
    mobu = std::move(other.mobu);
    result = other.result;
    return *this;
}
Program::~Program()
{
    form.reset();
    zei.reset();
    shuukei.reset();
    mobu.reset();
}

Program run(QApplication &app, const Options &options)
{
    const auto step = [&](const char *name) {
        if (options.probe)
            options.probe(name);
    };
    // The splash picture is decoded on another thread while the application is dressed.
    std::future<QImage> splashPicture;
    if (options.splash)
        splashPicture = TFormSplash::readPicture(QDir(ProgramFiles::shippedFolder()).filePath(QStringLiteral("Splash.png")));

    if (options.dress) {
        // The window class (X11) is the application name; the menu entry names it in StartupWMClass.
        // The title "モブリー１" of the program's boxes is Dialogs::applicationTitle().
        QCoreApplication::setApplicationName(QStringLiteral("Mobuly"));
        QGuiApplication::setDesktopFileName(QStringLiteral("mobuly"));
        QApplication::setWindowIcon(ProgramIcon::icon(ProgramFiles::iconFolder()));
        // The style, the font and Qt's own texts (context menus, file, print and preview dialogs)
        // in Japanese, from the system's Qt translations when they are installed.
        AppStyle::apply(app);
        step("style, Qt's Japanese");
    }

    std::unique_ptr<TFormSplash> splash;
    if (options.splash) {
        splash = std::make_unique<TFormSplash>(splashPicture.get());
        splash->show();
        splash->repaint();
        QCoreApplication::processEvents();
        step("splash shown");
    }

    // The data modules, in this order; they outlive the main window. The main module takes the
    // folder first, where a locked book asks for its password; while the password is stretched into
    // the key on another thread, the main window's widgets are built, which read no data. Then the
    // data is opened with the key, the other modules start, and the window enters its first page.
    Program p;
    TDtmMobu::backupHint = &AutoBackup::newestCopyHint;
    p.mobu = std::make_unique<TDtmMobu>(Dialogs::instance());
    p.result = p.mobu->startFolder(options.arguments);
    if (p.result == TDtmMobu::StartResult::Terminate)
        return p; // the module has said why; no window is shown
    step("data folder");
    p.shuukei = std::make_unique<TDtmShuukei>(*p.mobu);
    p.zei = std::make_unique<TDtmZeiHoken>(*p.mobu);
    p.form = std::make_unique<TFormMobuly>(*p.mobu, *p.shuukei, *p.zei, options.arguments, options.programFolder);
    step("main window built");
    p.result = p.mobu->startData();
    if (p.result == TDtmMobu::StartResult::Terminate) {
        p.form.reset(); // never shown
        return p;
    }
    step("main data module");
    try {
        p.shuukei->start();
        p.zei->start();
    } catch (...) {
        reportException(std::current_exception());
    }
    step("summary and tax modules");
    p.form->enterFirstPage();
    step("first page entered");
    splash.reset();
    if (options.size.isValid())
        p.form->resize(options.size);
    p.form->show();
    return p;
}

} // namespace Start
