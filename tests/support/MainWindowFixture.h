// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program on a fresh data folder, for GUI tests that drive the real main window: the data
// modules started in the program's order, the main window shown, and every message answered by a
// recorder. A test class derives from it and calls startProgram() when its window should appear.
#include "TestSupport.h"
#include "data/DtmMobu.h"
#include <QSize>
#include <QTemporaryDir>
#include <memory>

class TDtmShuukei;
class TDtmZeiHoken;
class TFormMobuly;

class MainWindowFixture {
protected:
    std::unique_ptr<TempDataFolder> folder;
    // Where the program finds its name lists; startProgram() fills one when a test did not.
    std::unique_ptr<QTemporaryDir> programDir;
    // The user's configuration folder (XDG_CONFIG_HOME) while the test runs: empty unless the test
    // puts a copy of a name list into ProgramFiles::userFolder(), never the tester's own.
    std::unique_ptr<QTemporaryDir> configHome;
    RecordingMessages rec;
    std::unique_ptr<TDtmMobu> mobu;
    std::unique_ptr<TDtmShuukei> shuukei;
    std::unique_ptr<TDtmZeiHoken> zei;
    std::unique_ptr<TFormMobuly> form;

    MainWindowFixture();
    ~MainWindowFixture();
    // A fresh folder and the recorder installed as the dialog responder (call from init()).
    void setUpFolder();
    // Starts the data modules and shows the main window on the folder; what the pages said while
    // they were made is cleared, it is theirs to test. Fails the test when the start fails.
    void startProgram();
    // Closes the window and the data modules, removes the folders (call from cleanup()).
    void tearDown();

    // The data modules started on the folder as main() starts them and the window shown (of the
    // given size when one is given), not yet waited for; as in main(), the window is made unless
    // the main module's start ended the program. programFolder: as TFormMobuly takes it.
    TDtmMobu::StartResult launch(const QString &programFolder, QSize size = {});
};
