// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The version dialog of the rebuild program.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// The program's picture: a table file being re-indexed.
QPixmap programIcon(int size);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QPushButton *OKButton;
};
