// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"
#include "MobulyBuild.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtMath>
#include <QVBoxLayout>

// Paints the rebuild program's picture and builds the version dialog that shows it. programIcon
// draws in a space of 64 by 64 units scaled to the size asked for, so one set of coordinates
// serves the dialog's label and the tool button of the main window. The TAboutBox constructor
// creates its widgets as children of the dialog, nests them in layouts and connects the OK button
// to accept(), which ends a modal exec().
QPixmap programIcon(int size)
{
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor is a double on purpose: size 48 gives a scale of 0.75, where integer division
    // would give 0.
    p.scale(size / 64.0, size / 64.0);
    // A table file as a stack of discs.
    const QColor body(0x2f, 0x6f, 0xb5), top(0x7f, 0xb2, 0xe5), edge(0x1d, 0x44, 0x70);
    p.setPen(QPen(edge, 2));
    p.setBrush(body);
    QPainterPath cyl;
    cyl.moveTo(6, 14);
    cyl.lineTo(6, 48);
    // Angles run anticlockwise from three o'clock: the arc starts at 180 degrees, the point (6,
    // 48) just reached, and sweeps through the bottom to (46, 48).
    cyl.arcTo(6, 40, 40, 16, 180, 180);
    cyl.lineTo(46, 14);
    cyl.closeSubpath();
    p.drawPath(cyl);
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, unlike arcTo above; this is the front half of the
    // rim between two discs.
    p.drawArc(QRectF(6, 25, 40, 16), 180 * 16, 180 * 16);
    // Painted after the body, so the ellipse hides the body's straight closing edge at y = 14.
    p.setBrush(top);
    p.drawEllipse(QRectF(6, 6, 40, 16));
    // A circular arrow: the indexes are rebuilt.
    const QColor arrow(0xf0, 0xa0, 0x20);
    p.setPen(QPen(QColor(0x80, 0x50, 0x00), 1));
    p.setBrush(arrow);
    p.drawEllipse(QRectF(34, 34, 28, 28));
    // The arc turns anticlockwise from the top right; the head sits on its end, pointing onwards.
    const QPointF c(48, 48);
    const double r = 7, start = 70, span = 250;
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), int(start * 16), int(span * 16));
    // 70 + 250 = 320 degrees puts the end near (53.4, 52.5); the sine is subtracted because y
    // grows downwards on the screen.
    const double a = qDegreesToRadians(start + span);
    const QPointF end(c.x() + r * qCos(a), c.y() - r * qSin(a));
    const QPointF dir(-qSin(a), -qCos(a));   // onwards along the arc, screen coordinates
    const QPointF out(qCos(a), -qSin(a));    // away from the centre
    QPolygonF head;
    // The tip lies 4.5 units ahead of the end and the base is 8.4 units wide, so the head stands
    // out from the 3.5 unit stroke.
    head << end + 4.5 * dir << end + 4.2 * out << end - 4.2 * out;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(head);
    return pm;
}

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setPixmap(programIcon(48));
    ProgramIcon->setAlignment(Qt::AlignTop);

    ProductName = new QLabel(QStringLiteral("モブリー\nインデックスの再作成"), this);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    ProductName->setFont(bold);

    // The two literals are joined by the compiler, so MOBULY_VERSION has to be a string literal.
    Version = new QLabel(QStringLiteral("Version " MOBULY_VERSION), this);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addSpacing(8);
    texts->addWidget(Version);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    // Equal stretches on both sides keep the button centred.
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
