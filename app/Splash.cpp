// SPDX-License-Identifier: GPL-3.0-or-later
#include "Splash.h"
#include "ProgramIcon.h"
#include "MobulyBuild.h"
#include "widgets/Dialogs.h"
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

// Builds the start window from a picture and a version label, both owned by the window as its
// children. The path constructor decodes on the calling thread; readPicture() does so on another,
// and the image from its future goes to the image constructor. Both ways end there, where a null
// image is replaced by drawPicture().
TFormSplash::TFormSplash(const QString &picturePath, QWidget *parent) : TFormSplash(QImage(picturePath), parent) {}

std::future<QImage> TFormSplash::readPicture(const QString &picturePath)
{
    // The lambda holds its own copy of the path, since the task can run on after the caller's
    // string is gone.
    return std::async(std::launch::async, [picturePath] { return QImage(picturePath); });
}

TFormSplash::TFormSplash(const QImage &picture, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(new QLabel(this)),
      m_version(new QLabel(this))
{
    QPixmap pm = QPixmap::fromImage(picture);
    if (pm.isNull())
        pm = drawPicture();
    // The window takes the picture's size, the picture sits at its top left corner.
    m_picture->setPixmap(pm);
    m_picture->setGeometry(0, 0, pm.width(), pm.height());
    resize(pm.size());
    m_version->setText(QStringLiteral("Version %1").arg(QStringLiteral(MOBULY_VERSION)));
    m_version->setStyleSheet(QStringLiteral("color: #5a4a2a; background: transparent;"));
    // The label must have its final size first, as the next line places it by its width and height
    // from the bottom right corner.
    m_version->adjustSize();
    m_version->move(pm.width() - m_version->width() - 16, pm.height() - m_version->height() - 12);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    // It stays on top: a box asked before the main window (the password prompt) would be under it.
    Dialogs::setStartCover(this);
}

QPixmap TFormSplash::drawPicture()
{
    QPixmap pm(480, 280);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 280);
    sky.setColorAt(0, QColor(0xFF, 0xF6, 0xE0));
    sky.setColorAt(1, QColor(0xFD, 0xE3, 0xB0));
    // A new pixmap's pixels are undefined, so this fill has to cover all of it before anything
    // else is drawn.
    p.fillRect(pm.rect(), sky);
    // A purse with a coin and a notebook: the household's books.
    ProgramIcon::drawPurse(p);
    p.setPen(QPen(QColor(0x3A, 0x5F, 0x8F), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(230, 70, 190, 150));
    // Six rules from y = 100 to y = 200, inside the page that spans 70 to 220.
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(245, 100 + i * 20), QPointF(405, 100 + i * 20));
    p.setBrush(QColor(0x3A, 0x5F, 0x8F));
    p.drawRect(QRectF(230, 70, 190, 18));
    QFont title(QStringLiteral("IPAPGothic"), 34, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0x6B, 0x3E, 0x12));
    p.drawText(QRectF(0, 10, 480, 60), Qt::AlignCenter, QStringLiteral("モブリー"));
    QFont sub(QStringLiteral("IPAPGothic"), 12);
    p.setFont(sub);
    p.setPen(QColor(0x6B, 0x3E, 0x12));
    p.drawText(QRectF(20, 238, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("家計簿"));
    p.setPen(QPen(QColor(0x8A, 0x5A, 0x2B), 2));
    p.setBrush(Qt::NoBrush);
    // Inset because the 2 wide pen straddles the edge: at x = 1 it covers 0 to 2 and is not
    // clipped.
    p.drawRect(pm.rect().adjusted(1, 1, -2, -2));
    return pm;
}
