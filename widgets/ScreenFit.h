// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window sizes that fit the screen: a rule's rectangle is the whole window, title bar and frame
// included, so the client area is placed inside it; and a window never reaches beyond the work area.
//
//     setFrameGeometry(this, centredFrame(screen()->availableGeometry(), {1280, 1024}));
//     keepOnScreen(graphWindow);             // after its size is known, before it is shown
#include <QMargins>
#include <QRect>

class QWidget;

// At most maxSize and at most the work area, centred in the work area.
QRect centredFrame(const QRect &workArea, const QSize &maxSize);
// A frame moved into the work area and, where it is still too large, shrunk, but never below
// minFrame (the window's minimum size with its frame).
QRect frameInside(const QRect &frame, const QRect &workArea, const QSize &minFrame);
// Puts a top-level window's frame on the rectangle. Before the window is shown the frame is
// estimated from the style; once the window system reports the real one, the window is placed again.
void setFrameGeometry(QWidget *window, const QRect &frame);
// Keeps the window's frame inside the work area of its screen.
void keepOnScreen(QWidget *window);
