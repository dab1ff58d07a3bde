// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where Mobuly finds the files it ships (the name lists, the help pages, the splash picture) and the
// user's own copies of the name lists.
//
// The shipped files lie beside the program in a build tree and on Windows; an installed package keeps
// them in its data folder (<prefix>/share/mobuly beside <prefix>/bin), which the user cannot write.
// A name list the user wants to change is copied into the user's configuration folder
// (~/.config/mobuly, or $XDG_CONFIG_HOME/mobuly); a copy there is read instead of the shipped one.
#include <QString>

namespace ProgramFiles {
// The folder of the shipped files for a program in binFolder (default: this program's folder).
QString shippedFolder(const QString &binFolder = {});
// The folder of the program's icon files in the hicolor layout (<n>x<n>/apps/mobuly.png): the
// package's icon theme folder when installed, build/icons in a build tree.
QString iconFolder(const QString &binFolder = {});
// The user's configuration folder of Mobuly (it need not exist).
QString userFolder();
// The name list file to read: the user's copy when there is one, otherwise the shipped file.
QString nameListPath(const QString &file, const QString &shippedFolder, const QString &userFolder);
} // namespace ProgramFiles
