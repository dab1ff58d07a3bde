// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionDBNavi.h"
#include <utility>
#include "CursorGrid.h"
#include "Dialogs.h"
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Draws a row of record buttons and turns their clicks into calls on a bound Cursor. A click runs
// through clickButton, which commits open grid cells, asks beforeAction, calls the cursor and then
// emits clicked. The cursor reports back through cursorChanged, and updateEnabled works out from
// its state which buttons can be pressed. Captions, glyphs and display options are held by the
// navigator and read by the buttons when they measure and paint, so a setter that affects size
// ends in relayout. The arrays are indexed by the Button enum, so this table must keep the enum's
// order.
const char *const kDefaultCaptions[] = {"先頭", "前", "次", "最終", "挿入", "削除", "編集", "保存", "取消", "更新"};

// The 16 pixel size is assumed again in NaviButton's sizeHint and paintEvent, so it has to change
// in all three places together.
QPixmap drawGlyph(int b)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 120);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(ink);
    // x is the left edge of a triangle 6 wide, whichever way it points: tri(true, 6) has its tip
    // at 6 and its back at 12, clear of the bar drawn at 4.
    auto tri = [&](bool left, int x) {
        QPolygonF t;
        if (left)
            t << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
        else
            t << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
        p.drawPolygon(t);
    };
    switch (b) {
    case TCaptionDBNavi::First: p.drawLine(QPointF(4, 3), QPointF(4, 13)); tri(true, 6); break;
    case TCaptionDBNavi::Prior: tri(true, 5); break;
    case TCaptionDBNavi::Next: tri(false, 5); break;
    case TCaptionDBNavi::Last: tri(false, 4); p.drawLine(QPointF(12, 3), QPointF(12, 13)); break;
    case TCaptionDBNavi::Insert:
        p.setPen(QPen(ink, 2.2));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case TCaptionDBNavi::Delete:
        p.setPen(QPen(ink, 2.2));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case TCaptionDBNavi::Edit: {
        QPolygonF pen;
        pen << QPointF(3, 13) << QPointF(4, 10) << QPointF(11, 3) << QPointF(13, 5) << QPointF(6, 12);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(pen);
        break;
    }
    case TCaptionDBNavi::Post:
        p.setPen(QPen(QColor(20, 120, 40), 2.2));
        p.drawPolyline(QPolygonF() << QPointF(3, 8) << QPointF(7, 12) << QPointF(13, 4));
        break;
    case TCaptionDBNavi::Cancel:
        p.setPen(QPen(QColor(170, 30, 30), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TCaptionDBNavi::Refresh: {
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree, counter-clockwise: the arc starts at 30 degrees
        // and sweeps 280, leaving a gap of 80 on the right below the arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF() << QPointF(10, 1) << QPointF(14, 4) << QPointF(10, 6));
        break;
    }
    }
    return pm;
}
} // namespace

// One button: glyph and caption, the caption turning to the hot colour under the mouse.
class NaviButton : public QAbstractButton {
public:
    NaviButton(TCaptionDBNavi *navi, TCaptionDBNavi::Button b) : QAbstractButton(navi), m_navi(navi), m_b(b)
    {
        // Without tracking, Qt reports moves only while a mouse button is held, and mouseMovedOver
        // would stay silent on plain hovering.
        setMouseTracking(true);
        // Tab reaches the button but a click does not take the focus, so a cell being typed in
        // keeps it until clickButton commits the cell.
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

    // Adds up the same parts that paintEvent places, so the two must change together. A caption 24
    // by 14 above a glyph gives a width of 24 + 12 = 36 and a height of 14 + 16 + 2 + 6 = 38;
    // beside the glyph it gives 54 by 24.
    QSize sizeHint() const override
    {
        const QFontMetrics fm = fontMetrics();
        const QString text = m_navi->m_showCaptions ? m_navi->m_captions[m_b] : QString();
        const int tw = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
        const int th = text.isEmpty() ? 0 : fm.height();
        const int gw = m_navi->m_showGlyphs ? 16 : 0;
        const bool vertical = m_navi->m_position == TCaptionDBNavi::CaptionPosition::Top
            || m_navi->m_position == TCaptionDBNavi::CaptionPosition::Bottom;
        const int gap = tw && gw ? 2 : 0;
        if (vertical)
            return {qMax(tw, gw) + 12, th + gw + gap + 6};
        return {tw + gw + gap + 12, qMax(th, gw) + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool hot = underMouse() && isEnabled();
        // A one pixel outline is drawn on the far side of the rectangle's edge, so one pixel less
        // keeps the right and bottom lines inside the button.
        QRect r = rect().adjusted(0, 0, -1, -1);
        if (isDown())
            p.fillRect(r, palette().color(QPalette::Mid));
        else if (hot)
            p.fillRect(r, palette().color(QPalette::Light));
        p.setPen(palette().color(QPalette::Mid));
        switch (m_navi->m_border) {
        case TCaptionDBNavi::Border::None: break;
        case TCaptionDBNavi::Border::Frame: p.drawRect(r); break;
        case TCaptionDBNavi::Border::TopBottom: p.drawLine(r.topLeft(), r.topRight()); p.drawLine(r.bottomLeft(), r.bottomRight()); break;
        case TCaptionDBNavi::Border::LeftRight: p.drawLine(r.topLeft(), r.bottomLeft()); p.drawLine(r.topRight(), r.bottomRight()); break;
        }
        const QString text = m_navi->m_showCaptions ? m_navi->m_captions[m_b] : QString();
        const QPixmap glyph = m_navi->m_showGlyphs ? m_navi->m_glyphs[m_b] : QPixmap();
        const QFontMetrics fm = fontMetrics();
        const QSize ts(text.isEmpty() ? 0 : fm.horizontalAdvance(text), text.isEmpty() ? 0 : fm.height());
        const QSize gs = glyph.isNull() ? QSize() : QSize(16, 16);
        const int gap = ts.width() && gs.width() ? 2 : 0;
        QRect tr, gr;
        const QPoint c = rect().center();
        switch (m_navi->m_position) {
        case TCaptionDBNavi::CaptionPosition::Top:
        case TCaptionDBNavi::CaptionPosition::Bottom: {
            // Caption and glyph are centred as one block. With a caption 14 high, the glyph 16 and
            // the gap 2, the block is 32 high and starts 16 above the centre; on top, the caption
            // takes the first 14 and the glyph begins 16 below the start.
            const int h = ts.height() + gs.height() + gap;
            const int y0 = c.y() - h / 2;
            const bool top = m_navi->m_position == TCaptionDBNavi::CaptionPosition::Top;
            tr = QRect(c.x() - ts.width() / 2, top ? y0 : y0 + gs.height() + gap, ts.width(), ts.height());
            gr = QRect(c.x() - gs.width() / 2, top ? y0 + ts.height() + gap : y0, gs.width(), gs.height());
            break;
        }
        case TCaptionDBNavi::CaptionPosition::Left:
        case TCaptionDBNavi::CaptionPosition::Right: {
            const int w = ts.width() + gs.width() + gap;
            const int x0 = c.x() - w / 2;
            const bool left = m_navi->m_position == TCaptionDBNavi::CaptionPosition::Left;
            tr = QRect(left ? x0 : x0 + gs.width() + gap, c.y() - ts.height() / 2, ts.width(), ts.height());
            gr = QRect(left ? x0 + ts.width() + gap : x0, c.y() - gs.height() / 2, gs.width(), gs.height());
            break;
        }
        }
        if (!glyph.isNull()) {
            if (isEnabled())
                p.drawPixmap(gr, glyph);
            else {
                p.setOpacity(0.35);
                p.drawPixmap(gr, glyph);
                // Full opacity has to return here, or the caption drawn next would be faded as
                // well as greyed.
                p.setOpacity(1.0);
            }
        }
        if (!text.isEmpty()) {
            p.setPen(!isEnabled() ? palette().color(QPalette::Disabled, QPalette::ButtonText)
                                  : hot ? m_navi->m_hotColor : palette().color(QPalette::ButtonText));
            p.drawText(tr, Qt::AlignCenter, text);
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        emit m_navi->mouseMovedOver(m_b);
        QAbstractButton::mouseMoveEvent(e);
    }
    // The hot colours depend on underMouse, so entering and leaving each need a repaint.
    void enterEvent(QEnterEvent *e) override { update(); QAbstractButton::enterEvent(e); }
    void leaveEvent(QEvent *e) override { update(); QAbstractButton::leaveEvent(e); }

private:
    TCaptionDBNavi *m_navi;
    TCaptionDBNavi::Button m_b;
};

TCaptionDBNavi::TCaptionDBNavi(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // All the buttons exist from the start and unwanted ones are merely hidden, so indexing by
    // Button is valid at any time.
    for (int i = 0; i < ButtonCount; ++i) {
        m_captions[i] = QString::fromUtf8(kDefaultCaptions[i]);
        m_glyphs[i] = drawGlyph(i);
        auto *b = new NaviButton(this, Button(i));
        m_buttons[i] = b;
        lay->addWidget(b);
        connect(b, &QAbstractButton::clicked, this, [this, i] { clickButton(Button(i)); });
    }
    // The stretch takes the spare width, which keeps the fixed-size buttons together on the left.
    lay->addStretch(0);
    updateEnabled();
}

// The cursor is not owned and may outlive this widget, so it must stop notifying an observer that
// is going away.
TCaptionDBNavi::~TCaptionDBNavi()
{
    if (m_cursor)
        m_cursor->removeObserver(this);
}

TCaptionDBNavi *TCaptionDBNavi::make(QWidget *parent, const QString &name, Cursor *cursor, const QList<Button> &buttons)
{
    auto *navi = new TCaptionDBNavi(parent);
    navi->setObjectName(name);
    navi->setVisibleButtons(buttons);
    navi->setRowCaptions();
    navi->bind(cursor);
    return navi;
}

// The old cursor is left before the new one is joined, so the navigator observes at most one. Null
// detaches it and disables every button.
void TCaptionDBNavi::bind(Cursor *cursor)
{
    if (m_cursor)
        m_cursor->removeObserver(this);
    m_cursor = cursor;
    if (m_cursor)
        m_cursor->addObserver(this);
    updateEnabled();
}

// The common size comes from the visible buttons only, so a change of visibility needs a new
// layout.
void TCaptionDBNavi::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(Button(i)));
    relayout();
}

// A shorter list changes only the leading captions, and entries beyond the last button are
// ignored.
void TCaptionDBNavi::setCaptions(const QStringList &captions)
{
    for (int i = 0; i < ButtonCount && i < captions.size(); ++i)
        m_captions[i] = captions[i];
    relayout();
}

void TCaptionDBNavi::setCaption(Button b, const QString &caption)
{
    m_captions[b] = caption;
    relayout();
}

// Edit and Refresh are not in the list and keep whatever caption they have.
void TCaptionDBNavi::setRowCaptions()
{
    const std::pair<Button, const char *> captions[] = {{First, "先頭"}, {Prior, "前行"},  {Next, "次行"},  {Last, "最終"},
                                                        {Insert, "追加"}, {Delete, "削除"}, {Post, "保存"}, {Cancel, "取消"}};
    for (const auto &[b, text] : captions)
        m_captions[b] = QString::fromUtf8(text);
    relayout();
}

QString TCaptionDBNavi::caption(Button b) const { return m_captions[b]; }

void TCaptionDBNavi::setCaptionPosition(CaptionPosition p)
{
    m_position = p;
    relayout();
}

// The border is painted inside each button and takes no room, so repainting is enough here.
void TCaptionDBNavi::setBorder(Border b)
{
    m_border = b;
    update();
    for (auto *btn : m_buttons)
        btn->update();
}

void TCaptionDBNavi::setShowCaptions(bool on)
{
    m_showCaptions = on;
    relayout();
}

void TCaptionDBNavi::setShowGlyphs(bool on)
{
    m_showGlyphs = on;
    relayout();
}

// paintEvent scales a pixmap of another size into the 16 by 16 space. A null pixmap draws nothing,
// though sizeHint still reserves its room while glyphs are shown.
void TCaptionDBNavi::setGlyph(Button b, const QPixmap &glyph)
{
    m_glyphs[b] = glyph;
    relayout();
}

void TCaptionDBNavi::relayout()
{
    // All visible buttons share one size, as the navigator lays them out evenly.
    QSize s;
    // isHidden is asked rather than isVisible, because before the navigator itself appears
    // isVisible is false for every button. Hints of 36 by 38 and 50 by 38 make all the buttons 50
    // by 38.
    for (auto *b : m_buttons)
        if (!b->isHidden())
            s = s.expandedTo(b->sizeHint());
    // A default QSize is invalid and stays so when no button was counted; the fallback size
    // applies then.
    for (auto *b : m_buttons)
        b->setFixedSize(s.isValid() ? s : QSize(40, 30));
    updateGeometry();
    update();
}

void TCaptionDBNavi::paintEvent(QPaintEvent *e)
{
    if (!m_background.isNull()) {
        QPainter p(this);
        p.drawTiledPixmap(rect(), m_background);
    }
    QWidget::paintEvent(e);
}

void TCaptionDBNavi::updateEnabled()
{
    Cursor *c = m_cursor;
    const bool open = c && c->isOpen();
    // A closed cursor counts as empty and is not asked for anything further.
    const bool empty = !open || c->isEmpty();
    const bool editing = open && c->isEditing();
    // Rows count from 0: with 3 rows, First and Prior are off at row 0, and Next and Last are off
    // at row 2. Asking for position and count may make the cursor read its rows, which is why
    // cursorChanged avoids coming here while hidden.
    const int pos = open ? c->recNo() : -1;
    const int n = open ? c->recordCount() : 0;
    m_buttons[First]->setEnabled(open && !empty && pos > 0);
    m_buttons[Prior]->setEnabled(open && !empty && pos > 0);
    m_buttons[Next]->setEnabled(open && !empty && pos < n - 1);
    m_buttons[Last]->setEnabled(open && !empty && pos < n - 1);
    m_buttons[Insert]->setEnabled(open);
    m_buttons[Delete]->setEnabled(open && !empty);
    m_buttons[Edit]->setEnabled(open && !empty && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
}

void TCaptionDBNavi::cursorChanged(Cursor *cursor, Change, int)
{
    if (cursor != m_cursor)
        return;
    // Hidden, the buttons would only make a re-filtered cursor read its rows.
    if (m_hidden && cursor->isOpen() && !cursor->isLoaded()) {
        // The missed update is only noted; showEvent makes up for it.
        m_stale = true;
        return;
    }
    updateEnabled();
}

void TCaptionDBNavi::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // A spontaneous event comes from the window system, as on minimising, and does not count as
    // hiding the page.
    if (!e->spontaneous())
        m_hidden = true;
}

void TCaptionDBNavi::showEvent(QShowEvent *e)
{
    // Cleared first, so that a cursor change reported during the update below is handled at once
    // and not put off again.
    m_hidden = false;
    // The exchange reads and clears the mark in one step, so one missed stretch leads to one
    // update.
    if (std::exchange(m_stale, false))
        updateEnabled();
    QWidget::showEvent(e);
}

void TCaptionDBNavi::clickButton(Button b)
{
    Cursor *c = m_cursor;
    if (!c || !c->isOpen())
        return;
    // The typed cell must reach the row before beforeAction judges it and before the action moves,
    // posts or cancels the row.
    CursorGridView::commitEditors(c);
    if (beforeAction && !beforeAction(b))
        return;
    try {
        switch (b) {
        case First: c->first(); break;
        case Prior: c->prior(); break;
        case Next: c->next(); break;
        case Last: c->last(); break;
        case Insert: c->insert(); break;
        case Delete:
            if (c->isEmpty() && !c->isEditing())
                return;
            // Answering Cancel leaves by return, so clicked is not emitted for a deletion that did
            // not happen.
            if (!Dialogs::instance().confirmOkCancel(QStringLiteral("レコードを削除しますか？")))
                return;
            c->deleteRecord();
            break;
        case Edit: c->edit(); break;
        case Post: c->post(); break;
        case Cancel: c->cancel(); break;
        case Refresh: c->refresh(); break;
        }
    } catch (...) {
        // A failure ends here: the message is shown, the buttons are set from the state the cursor
        // is left in, and clicked is not emitted.
        reportException(std::current_exception());
        updateEnabled();
        return;
    }
    updateEnabled();
    // A cell can be opened only now, when the insert has succeeded and the cursor stands on its
    // new row.
    if (b == Insert)
        CursorGridView::editNewRow(c);
    emit clicked(b);
}
