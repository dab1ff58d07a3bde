// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace ProgramIcon {

// Draws the purse in the splash picture's coordinates and makes the window icon from it. image()
// maps PurseBox onto a pixel square, and icon() falls back to that for a size without an icon
// file. The outline factor widens the pens only, not the shapes, and the painter's state is
// restored for the caller.
void drawPurse(QPainter &p, double outline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x2B), 3 * outline));
    p.setBrush(QColor(0xF2, 0xA1, 0x4B));
    QPainterPath purse;
    purse.addRoundedRect(QRectF(40, 110, 150, 110), 28, 28);
    p.drawPath(purse);
    p.setBrush(QColor(0xE0, 0x85, 0x2E));
    p.drawRoundedRect(QRectF(60, 92, 110, 34), 14, 14);
    p.setBrush(QColor(0xFF, 0xD7, 0x3A));
    p.drawEllipse(QPointF(175, 205), 30, 30);
    p.setPen(QPen(QColor(0xA8, 0x7B, 0x00), 2 * outline));
    QFont coin(QStringLiteral("IPAPGothic"), 20, QFont::Bold);
    p.setFont(coin);
    p.drawText(QRectF(145, 175, 60, 60), Qt::AlignCenter, QStringLiteral("¥"));
    p.restore();
}

QImage image(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The purse's box scaled to fill the square, centred along its shorter side.
    const double left = PurseBox[0], top = PurseBox[1], w = PurseBox[2], h = PurseBox[3];
    const double scale = size / std::max(w, h);
    // The last transform acts first on a point: the box's corner goes to the origin, is scaled,
    // then centred. For size 64 the scale is 64/174, about 0.37, so the box is about 55.5 high and
    // starts about 4.2 down.
    p.translate((size - w * scale) / 2, (size - h * scale) / 2);
    p.scale(scale, scale);
    p.translate(-left, -top);
    // Outlines at least one pixel wide, so that the small sizes keep their edges.
    drawPurse(p, std::max(1.0, 1 / (3 * scale)));
    p.end();
    return img;
}

QString iconFile(const QString &iconFolder, int size)
{
    return QDir(iconFolder).filePath(QStringLiteral("%1x%1/apps/mobuly.png").arg(size));
}

QIcon icon(const QString &iconFolder)
{
    QIcon i;
    for (int size : WindowSizes) {
        // Each size is decided on its own, so files and drawings may mix in one icon.
        const QString file = iconFolder.isEmpty() ? QString() : iconFile(iconFolder, size);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            i.addFile(file, QSize(size, size));
        else
            i.addPixmap(QPixmap::fromImage(image(size)));
    }
    return i;
}

} // namespace ProgramIcon
