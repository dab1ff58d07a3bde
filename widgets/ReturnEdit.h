// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editors that move the focus with Enter, as the entry forms expect.
//
//     auto *e = new TReturnEdit(this);      // Enter: next control, Shift+Enter: previous
//     e->setReturnNext(false);              // Enter handled normally (Shift+Up/Down still move)
//     e->setCarretEnd(true);                // caret to the end whenever the editor gets the focus
//     applyImeMode(e, ImeMode::Japanese);   // or ImeMode::Closed for codes and amounts
//
// Keys: Shift+Enter / Enter move only while ReturnNext is on; Shift+Up / Shift+Down always move.
#include <QLineEdit>
#include <QRadioButton>

// How a control sets the input method: Japanese input on, closed (codes, amounts), or left alone.
enum class ImeMode { Default, Japanese, Closed };
void applyImeMode(QWidget *w, ImeMode mode);

// The shared key handling; returns true when the key was consumed.
bool returnNextKey(QWidget *w, QKeyEvent *e, bool returnNext);

class TReturnEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool ReturnNext READ returnNext WRITE setReturnNext)
    Q_PROPERTY(bool CarretEnd READ carretEnd WRITE setCarretEnd)
public:
    explicit TReturnEdit(QWidget *parent = nullptr);
    bool returnNext() const { return m_returnNext; }
    void setReturnNext(bool on) { m_returnNext = on; }
    bool carretEnd() const { return m_carretEnd; }
    void setCarretEnd(bool on) { m_carretEnd = on; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    bool m_returnNext = true;
    bool m_carretEnd = false;
};

class TReturnRadioButton : public QRadioButton {
    Q_OBJECT
    Q_PROPERTY(bool ReturnNext READ returnNext WRITE setReturnNext)
public:
    explicit TReturnRadioButton(const QString &text = {}, QWidget *parent = nullptr);
    bool returnNext() const { return m_returnNext; }
    void setReturnNext(bool on) { m_returnNext = on; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_returnNext = true;
};
