// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look shared by the program and its GUI tests: Fusion style, the Japanese UI font and Qt's own
// texts in Japanese.
class QApplication;

namespace AppStyle {
inline constexpr const char *UiFontFamily = "IPAPGothic";
// Sets the style and the font IPAPGothic (size 10) for every widget and loads Qt's Japanese.
void apply(QApplication &app);
}
