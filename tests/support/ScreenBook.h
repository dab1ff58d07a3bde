// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program on a sample book, for the programs that draw its pages into PNG files
// (docs/screenshots) to look at them as a user would. Run such a program by hand:
//     QT_QPA_PLATFORM=offscreen credit_screens OUTPUT_FOLDER
//
//     ScreenBook book(argc, argv);
//     if (!book.start(sample))
//         return 1;
//     book.form->ButtonBankClick();
//     book.save(book.form.get(), "bank-ledger.png");
#include "MainWindowFixture.h"
#include <QApplication>
#include <functional>

class Database;
class QPixmap;
class QWidget;

class ScreenBook : public MainWindowFixture {
public:
    // The application styled as the program's; the first argument names the output folder
    // (default: the current folder).
    ScreenBook(int &argc, char **argv);
    ~ScreenBook();

    // A fresh book, given its sample rows by fill, and the program started on it with its window
    // of the given size shown. False when the program refuses the book.
    bool start(const std::function<void(Database &)> &fill, QSize size = QSize(1280, 800));

    // Draws w, once the events waiting have run, into name in the output folder; prints its path.
    void save(QWidget *w, const QString &name);
    void save(const QPixmap &picture, const QString &name);

    // While quiet, every question is answered Yes and no box is shown; else the boxes are real.
    void quiet(bool on = true);

    using MainWindowFixture::form;
    using MainWindowFixture::mobu;
    using MainWindowFixture::shuukei;
    using MainWindowFixture::zei;

private:
    QApplication m_app;
    QString m_out;
};
