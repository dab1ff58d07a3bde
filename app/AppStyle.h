#pragma once
// The look shared by the program and its GUI tests: Fusion style and the Japanese UI font.
class QApplication;

namespace AppStyle {
inline constexpr const char *UiFontFamily = "IPAPGothic";
// Sets the style and the font IPAPGothic (size 10) for every widget.
void apply(QApplication &app);
}
