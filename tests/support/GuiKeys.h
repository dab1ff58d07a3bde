#pragma once
// Keys for GUI tests, sent where the user's keyboard would send them: to the widget with the focus.
#include <QApplication>
#include <QKeySequence>
#include <QtTest>

namespace GuiKeys {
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
}
