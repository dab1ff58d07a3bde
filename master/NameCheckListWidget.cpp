// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameCheckListWidget.h"

// Shows a list of names with a check mark each and hands back the marked ones in list order. The
// list items are the only store for names and marks, so replacing the names with setNames also
// discards the marks.
NameCheckListWidget::NameCheckListWidget(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSpacing(2);
    // A click anywhere on the row toggles its mark, as a check list does.
    connect(this, &QListWidget::itemActivated, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void NameCheckListWidget::setNames(const QStringList &names)
{
    // Deletes the old items; the new ones belong to the widget through their parent argument.
    clear();
    for (const QString &n : names) {
        auto *item = new QListWidgetItem(n, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QStringList NameCheckListWidget::names() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

QStringList NameCheckListWidget::checkedNames() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            out << item(i)->text();
    return out;
}

void NameCheckListWidget::setChecked(int row, bool on)
{
    // item() returns null for a row outside the list, so such a row is ignored.
    if (QListWidgetItem *it = item(row))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
