// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floor the window is held against: a bare Qt Widgets table of Japanese texts in the program's
// style and font, nothing of the program's own. bare_window starts it as a program; bench_all paints
// tables of it the size of a page's grid.
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QStringList>
#include <QStyleFactory>
#include <QTableWidget>

namespace bare {
// The program's font (AppStyle::UiFontFamily; bench_all checks that they agree).
inline constexpr const char *FontFamily = "IPAPGothic";

inline void applyStyle(QApplication &app)
{
    if (QStyle *s = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(s);
    QFont f(QString::fromLatin1(FontFamily), 10);
    f.setStyleHint(QFont::SansSerif);
    app.setFont(f);
}

// Texts such as a ledger shows: dates, names of shops and categories, amounts.
inline QString cellText(int row, int column)
{
    static const QStringList words{QStringLiteral("スーパーまるやす"), QStringLiteral("食料品"), QStringLiteral("日用品・雑貨"),
                                   QStringLiteral("交通費（電車）"), QStringLiteral("ガソリン代"), QStringLiteral("外食・喫茶"),
                                   QStringLiteral("電気料金"), QStringLiteral("携帯電話")};
    switch (column % 4) {
    case 0:
        return QStringLiteral("2026/%1/%2").arg(1 + row % 12, 2, 10, QLatin1Char('0')).arg(1 + row % 28, 2, 10, QLatin1Char('0'));
    case 3:
        return QString::number(1000 + (row * 37 + column * 11) % 90000);
    default:
        return words.at((row + column) % words.size());
    }
}

inline void fill(QTableWidget &t, int rows, int columns)
{
    t.clear();
    t.setRowCount(rows);
    t.setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        t.setHorizontalHeaderItem(c, new QTableWidgetItem(cellText(0, c + 1)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            t.setItem(r, c, new QTableWidgetItem(cellText(r, c)));
}
} // namespace bare
