// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --help and --version of Mobuly, Reindexer and MobuInit, answered from the bare argument list before
// any application object exists: no display is needed, no window or box opens, no data folder is
// touched. Texts are Japanese when the user's locale is, English otherwise.
#include <QString>

namespace ProgramOptions {
// Whether messages are to be Japanese: the first non-empty of LC_ALL, LC_MESSAGES and LANG names a
// "ja" locale (the order in which the C library chooses the language of messages).
bool japanese();

struct Usage {
    const char *program; // as installed: "Mobuly"
    QString ja;          // from the "使い方:" line to the end, without the option list
    QString en;
};

// Answers "-h"/"--help" (the usage and the option list) and "--version" (version and licence) on
// standard output. Arguments after "--" are not options. Returns the exit status when one was asked
// (0, or 1 when standard output cannot be written), otherwise -1 and the program goes on.
int answer(int argc, char **argv, const Usage &usage);

// "Mobuly 1.0.0" and the licence lines, in the user's language.
QString versionText(const char *program);
}
