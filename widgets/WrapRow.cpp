// SPDX-License-Identifier: GPL-3.0-or-later
#include "WrapRow.h"
#include <QHBoxLayout>
#include <QWidget>

// Lays out items from left to right and starts a new line where the next one would not fit. place
// does the walk both for heightForWidth, which only measures, and for setGeometry, which also
// moves the items, so the height asked for matches the lines drawn. The layout owns its items
// until takeAt hands one over.
WrapRow::WrapRow(QWidget *parent, int hSpacing, int vSpacing) : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapRow::~WrapRow()
{
    // Deletes the layout items, not the widgets they hold.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapRow::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *WrapRow::takeAt(int index) { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }

QSize WrapRow::minimumSize() const
{
    // As narrow as the widest item: the rest goes onto further lines.
    QSize s;
    for (const QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapRow::sizeHint() const
{
    // Everything on one line.
    int w = 0, h = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between items: widths 100 and 80 with spacing 12 give 192.
        w += (w ? m_hSpacing : 0) + item->sizeHint().width();
        h = qMax(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void WrapRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int WrapRow::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The first item of a line never wraps, however wide, so no line is left empty. right() is
        // the last pixel inside, hence the + 1: in a width of 192 the items above still share a
        // line, in 191 the second one wraps.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + m_hSpacing;
        lineHeight = qMax(lineHeight, s.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

QWidget *wrapGroup(QWidget *parent, const QList<QWidget *> &controls, int spacing)
{
    auto *group = new QWidget(parent);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Adding a control to the row makes group its parent.
    for (QWidget *w : controls)
        row->addWidget(w);
    return group;
}
