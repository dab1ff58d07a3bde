// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "app/FormMobuly.h"
#include "data/DtmMobu.h"
#include "summary/DtmShuukei.h"
#include "tax/DtmZeiHoken.h"
#include "widgets/Dialogs.h"
#include "widgets/NameLists.h"
#include <QFile>
#include <QtTest>

MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::setUpFolder()
{
    folder = std::make_unique<TempDataFolder>();
    configHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome->path()));
    rec.clear();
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
    const QStringList args{QStringLiteral("Mobuly"), folder->path()};
    mobu = std::make_unique<TDtmMobu>(Dialogs::instance());
    const TDtmMobu::StartResult started = mobu->start(args);
    // As main() does: the window comes unless the start ended the program.
    if (started == TDtmMobu::StartResult::Terminate)
        return started;
    shuukei = std::make_unique<TDtmShuukei>(*mobu);
    shuukei->start();
    zei = std::make_unique<TDtmZeiHoken>(*mobu);
    zei->start();
    form = std::make_unique<TFormMobuly>(*mobu, *shuukei, *zei, args, programFolder);
    if (size.isValid())
        form->resize(size);
    form->show();
    return started;
}

void MainWindowFixture::tearDown()
{
    form.reset();
    zei.reset();
    shuukei.reset();
    mobu.reset();
    Dialogs::resetResponder();
    programDir.reset();
    folder.reset();
    configHome.reset();
}
