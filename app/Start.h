// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start, written once: main(), the benchmarks and the tests that drive the whole
// window all start the program here, so a change to the start is made in one place.
#include "data/DtmMobu.h"
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class TDtmShuukei;
class TDtmZeiHoken;
class TFormMobuly;

namespace Start {

// Called after each step of the start with the step's name (the benchmark prints its time).
using Probe = std::function<void(const char *step)>;

struct Options {
    QStringList arguments;  // the command line: the program's name, then the data folder
    QString programFolder;  // where the name lists and help pages are (TFormMobuly); empty: ProgramFiles
    bool dress = true;      // names, icon, style and Qt's Japanese texts on the application
    bool splash = true;     // the splash window while the data modules start
    QSize size;             // the main window's size, when one is given
    Probe probe;
};

// What the start made. They go in the reverse order of their making: the window first, the main
// data module last.
struct Program {
    TDtmMobu::StartResult result = TDtmMobu::StartResult::Terminate;
    std::unique_ptr<TDtmMobu> mobu;
    std::unique_ptr<TDtmShuukei> shuukei;
    std::unique_ptr<TDtmZeiHoken> zei;
    std::unique_ptr<TFormMobuly> form;

    Program();
    Program(Program &&) noexcept;
    Program &operator=(Program &&) noexcept;
    ~Program();
};

// Starts the program on the application: the main data module's folder, the main window's widgets
// (built while a locked book's key is stretched), the data modules' data, the window's first page,
// and the window shown (not yet waited for). When the main module's start ends the program (result Terminate) it
// has said why, and no window is made; mobu is kept for the caller to look at.
Program run(QApplication &app, const Options &options);

} // namespace Start
