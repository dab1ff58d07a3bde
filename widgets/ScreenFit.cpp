// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenFit.h"
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace {
QMargins frameMargins(QWidget *w)
{
    if (w->windowHandle() && w->isVisible()) {
        const QMargins m = w->windowHandle()->frameMargins();
        if (!m.isNull())
            return m;
    }
    // Not shown yet: a title bar and a thin border as the style draws them.
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    const int border = 4;
    return QMargins(border, title + border, border, border);
}

// Places the window again once it is shown and the real frame is known.
class ReplaceOnShow : public QObject {
public:
    ReplaceOnShow(QWidget *w, const QRect &frame) : QObject(w), m_frame(frame), m_placed(w->geometry()) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            QPointer<QWidget> w = static_cast<QWidget *>(o);
            const QRect frame = m_frame;
            auto placed = std::make_shared<QRect>(m_placed);
            // The window manager reports the frame a little after the window maps. A window moved or
            // sized since (by the program or the user) keeps where it was put.
            for (int ms : {0, 200})
                QTimer::singleShot(ms, w, [w, frame, placed] {
                    if (!w || !w->windowHandle() || w->windowHandle()->frameMargins().isNull() || w->isMaximized() || w->geometry() != *placed)
                        return;
                    w->setGeometry(frame.marginsRemoved(w->windowHandle()->frameMargins()));
                    *placed = w->geometry();
                });
            o->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QRect m_frame;
    QRect m_placed;
};
} // namespace

QRect centredFrame(const QRect &workArea, const QSize &maxSize)
{
    const int w = qMin(workArea.width(), maxSize.width());
    const int h = qMin(workArea.height(), maxSize.height());
    return QRect(workArea.left() + (workArea.width() - w) / 2, workArea.top() + (workArea.height() - h) / 2, w, h);
}

QRect frameInside(const QRect &frame, const QRect &workArea, const QSize &minFrame)
{
    QRect r = frame;
    r.setWidth(qMax(qMin(r.width(), workArea.width()), minFrame.width()));
    r.setHeight(qMax(qMin(r.height(), workArea.height()), minFrame.height()));
    // The title bar first: the top left corner stays on the work area even when the window cannot fit.
    r.moveRight(qMin(r.right(), workArea.right()));
    r.moveBottom(qMin(r.bottom(), workArea.bottom()));
    r.moveLeft(qMax(r.left(), workArea.left()));
    r.moveTop(qMax(r.top(), workArea.top()));
    return r;
}

void setFrameGeometry(QWidget *window, const QRect &frame)
{
    window->setGeometry(frame.marginsRemoved(frameMargins(window)));
    if (!window->isVisible())
        new ReplaceOnShow(window, frame);
}

void keepOnScreen(QWidget *window)
{
    QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QMargins m = frameMargins(window);
    const QRect frame = window->geometry().marginsAdded(m);
    const QRect fitted = frameInside(frame, s->availableGeometry(), window->minimumSize().grownBy(m));
    if (fitted != frame)
        setFrameGeometry(window, fitted);
}
