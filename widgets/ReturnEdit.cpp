// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReturnEdit.h"
#include <QKeyEvent>
#include <QTimer>

// Sets up the input method of a control and moves the focus by keyboard for line editors and radio
// buttons. Both widgets offer each key press to returnNextKey first, which picks the direction and
// lets moveFocus find the target. A key it declines goes on to the Qt base class, so ordinary
// typing still works.
void applyImeMode(QWidget *w, ImeMode mode)
{
    switch (mode) {
    case ImeMode::Default:
        break;
    case ImeMode::Japanese:
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        // Clears the hints that Closed sets, so a control can be switched back.
        w->setInputMethodHints(w->inputMethodHints() & ~(Qt::ImhLatinOnly | Qt::ImhPreferLatin));
        break;
    case ImeMode::Closed:
        // Without input-method events the IME stays off for this control.
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        w->setInputMethodHints(w->inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhPreferLatin);
        break;
    }
}

namespace {
// Moves the focus along the window's tab chain, as Tab and Shift+Tab would.
void moveFocus(QWidget *from, bool next)
{
    QWidget *w = from->window();
    QWidget *target = from;
    // The chain is a ring. The walk ends without moving when it is back at the start, and the
    // guard bounds it should it never get there.
    for (int guard = 0; guard < 1000; ++guard) {
        target = next ? target->nextInFocusChain() : target->previousInFocusChain();
        if (!target || target == from)
            return;
        if (target->window() == w && target->isVisibleTo(w) && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)
            && !target->focusProxy())
            break;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
} // namespace

bool returnNextKey(QWidget *w, QKeyEvent *e, bool returnNext)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When off, Enter reaches the base class with or without Shift.
        if (!returnNext)
            return false;
        moveFocus(w, !shift);
        return true;
    case Qt::Key_Up:
        if (!shift)
            return false;
        moveFocus(w, false);
        return true;
    case Qt::Key_Down:
        if (!shift)
            return false;
        moveFocus(w, true);
        return true;
    default:
        return false;
    }
}

TReturnEdit::TReturnEdit(QWidget *parent) : QLineEdit(parent) {}

void TReturnEdit::keyPressEvent(QKeyEvent *e)
{
    if (returnNextKey(this, e, m_returnNext)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TReturnEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Moving to the end also drops the selection that QLineEdit makes when it is entered with Tab.
    if (m_carretEnd) {
        // A mouse click places the caret after focusInEvent; move it once that is done.
        end(false);
        // The focus may have moved on before the timer fires, hence the check; with this as
        // context, the call is dropped if the editor is deleted first.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                end(false);
        });
    }
}

TReturnRadioButton::TReturnRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent) {}

void TReturnRadioButton::keyPressEvent(QKeyEvent *e)
{
    if (returnNextKey(this, e, m_returnNext)) {
        e->accept();
        return;
    }
    QRadioButton::keyPressEvent(e);
}
