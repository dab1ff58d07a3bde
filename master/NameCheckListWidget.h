// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A check list of the names of a name list, each item unchecked when loaded.
#include <QListWidget>

class NameCheckListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit NameCheckListWidget(QWidget *parent = nullptr);
    void setNames(const QStringList &names);
    QStringList names() const;
    // The checked names in list order.
    QStringList checkedNames() const;
    void setChecked(int row, bool on);
};
