// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys for GUI tests, sent where the user's keyboard would send them: to the widget with the focus.
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QtTest>

namespace GuiKeys {
// A window the test types into is shown and made the window the keyboard types into, as exec() does.
inline bool shownActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    if (QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w); // the offscreen platform reports the activation late
    QCoreApplication::processEvents();
    return QApplication::activeWindow() == w;
}

// Types text, one key per character; with no focus widget, into the fallback.
inline void typeText(const QString &text, QWidget *fallback = nullptr)
{
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        const QString t(ch);
        const Qt::Key key = ch.unicode() < 128 ? Qt::Key(QKeySequence(t)[0].key()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, target, key, t, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, key, t, Qt::NoModifier);
    }
}

// One key, then the queued calls it starts (a cell editor commits on Enter through one).
inline void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
    QCoreApplication::processEvents();
}

// Chooses an item of a closed combo box as the keyboard does: focus, then Down or Up until it is there.
inline void chooseByKeys(QComboBox *box, const QString &text)
{
    box->setFocus();
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    if (box->currentIndex() < 0)
        key(Qt::Key_Down);
    while (box->currentIndex() < target)
        key(Qt::Key_Down);
    while (box->currentIndex() > target)
        key(Qt::Key_Up);
    QCOMPARE(box->currentText(), text);
}

// A ledger row typed as a user does: Insert in the grid, the date, the category by its first letter
// ("食"), Enter through the columns up to the amount, the amount.
inline void typeEntryRow(QWidget *grid, const QString &date, const QString &amount)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    typeText(date);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    typeText(QStringLiteral("食"));
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    typeText(amount);
    key(Qt::Key_Return);
}
}
