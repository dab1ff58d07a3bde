// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A row of control groups that wraps onto a further line when the page is too narrow for it, so
// that a page's top bar stays whole (captions never overlap) at the smallest window.
//
//     auto *top = new WrapRow;                          // instead of a QHBoxLayout
//     top->addWidget(groupOfChoosers);                  // each item is kept whole on one line
//     top->addWidget(navigatorAndButtons);
//     outer->addLayout(top);
//
// Items keep their size hints; the first line is as high as its tallest item.
#include <QLayout>
#include <QList>

class WrapRow : public QLayout {
public:
    explicit WrapRow(QWidget *parent = nullptr, int hSpacing = 12, int vSpacing = 4);
    ~WrapRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_hSpacing, m_vSpacing;
};

// A group of controls laid out side by side, kept whole on one line of a WrapRow.
QWidget *wrapGroup(QWidget *parent, const QList<QWidget *> &controls, int spacing = 6);
