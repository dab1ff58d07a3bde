// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's picture: the purse with its coin from the splash picture, drawn for the window
// icon and for the icon files of the desktop menu.
#include <QIcon>
#include <QImage>

class QPainter;

namespace ProgramIcon {
// The purse and the coin in the splash picture's own coordinates (they lie within PurseBox), the
// outlines outline times as wide as in the picture.
void drawPurse(QPainter &p, double outline = 1);
inline constexpr double PurseBox[4] = {36, 88, 174, 151}; // left, top, width, height

// The purse centred on a transparent square of size x size pixels.
QImage image(int size);
// The sizes a desktop menu looks for (the icon files).
inline constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The window icon's sizes: those a window manager draws in title bars and task lists. Every window
// sends each size to the display when it is made, and the large ones (128, 256) cost most to draw
// and to send; a desktop's launcher and switcher take the large ones from the icon files.
inline constexpr int WindowSizes[] = {16, 22, 24, 32, 48, 64};
// The window icon: each size from its icon file under iconFolder (<n>x<n>/apps/mobuly.png, the files
// make_icons draws; read when a window asks for it), drawn here when the file is missing. Drawing
// costs more than the whole window's first paint: a font engine for every size.
QIcon icon(const QString &iconFolder = {});
// The path of a size's icon file under iconFolder.
QString iconFile(const QString &iconFolder, int size);
} // namespace ProgramIcon
