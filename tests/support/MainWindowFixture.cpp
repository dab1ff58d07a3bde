// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "app/FormMobuly.h"
#include "app/Start.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "widgets/Dialogs.h"
#include "widgets/NameLists.h"
#include <QApplication>
#include <QFile>
#include <QtTest>

// Starts and stops the whole program around a test. setUpFolder() comes first, as launch() passes
// the folder's path to the program; startProgram() then launches, waits for the window and drops
// the messages shown so far. launch() moves the modules and the window out of the started program
// into the fixture, which owns them until tearDown().
MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::setUpFolder()
{
    folder = std::make_unique<TempDataFolder>();
    configHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome->path()));
    rec.clear();
    // clear() empties the recorded messages but leaves queued answers, so an unused one would
    // answer a later question.
    rec.confirmAnswers.clear();
    Dialogs::setResponder(&rec);
}

void MainWindowFixture::startProgram()
{
    if (!programDir) {
        programDir = std::make_unique<QTemporaryDir>();
        for (const QString &f : NameLists::fileNames()) {
            QFile file(programDir->filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Suica\n");
        }
    }
    QCOMPARE(launch(programDir->path()), TDtmMobu::StartResult::Ok);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    rec.clear();
}

TDtmMobu::StartResult MainWindowFixture::launch(const QString &programFolder, QSize size)
{
    // As main() starts the program, without the splash and leaving the application as the test made it.
    Start::Options options;
    options.arguments = {QStringLiteral("Mobuly"), folder->path()};
    options.programFolder = programFolder;
    options.dress = false;
    options.splash = false;
    options.size = size;
    Start::Program p = Start::run(*qApp, options);
    mobu = std::move(p.mobu);
    shuukei = std::move(p.shuukei);
    zei = std::move(p.zei);
    form = std::move(p.form);
    return p.result;
}

void MainWindowFixture::tearDown()
{
    // The reverse of the order in launch(): the window goes before the modules, and the folders
    // only after everything that works in them.
    form.reset();
    zei.reset();
    shuukei.reset();
    mobu.reset();
    Dialogs::resetResponder();
    programDir.reset();
    folder.reset();
    configHome.reset();
}
