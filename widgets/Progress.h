// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window for long work: what is being done and how far it is. Made through the Dialogs facade,
// which records its texts for tests (Dialogs::progressTexts()); it never waits for an answer, so a
// test is never held up by it.
//
//     auto progress = Dialogs::instance().progress(QStringLiteral("パスワードを設定しています..."));
//     progress->step(QStringLiteral("NyuuryokuData"));   // painted now, before the work blocks
//     ...
//     // the window goes with the object, however the block ends
//
// The window comes up at once, in front of every other window (the splash steps aside), modal so
// that nothing else is clicked meanwhile. Each call repaints it and lets the program's windows
// repaint; keys and clicks wait, except on its cancel button when it has one (allowCancel). With no
// steps given the bar shows work under way without an end.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QProgressDialog;
class QWidget;

class Progress {
public:
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void setText(const QString &what);   // what is being done now
    void step(const QString &what = {}); // one step further, and what comes next when given
    void setSteps(int steps);            // the number of steps, once it is known
    // Part of a whole (bytes copied of all): the bar in thousandths.
    void setFraction(qint64 done, qint64 total);
    // A cancel button ("キャンセル"); cancelled() tells whether it was pressed. The work looks at it
    // between its steps.
    void allowCancel();
    bool cancelled() const;
    // The copy callbacks of the backup: part done of the whole, false once cancelled.
    std::function<bool(qint64, qint64)> fractionCallback();

    // The window is painted (and events run) first with one of these calls or those above:
    void setTitle(const QString &title);       // the window's caption (the program's name otherwise)
    void setObjectName(const QString &name);   // the window's name, for tests
    int done() const { return m_done; }
    QString text() const { return m_text; }
    QProgressDialog *window() const;

private:
    friend class Dialogs;
    Progress(const QString &what, int steps, QWidget *parent, QWidget *cover);
    void paint(bool withInput = false);

    QString m_text;
    int m_steps = 0;
    int m_done = 0;
    bool m_cancellable = false;
    QPointer<QProgressDialog> m_dialog;
    QPointer<QWidget> m_cover; // hidden while the window is up
    QPointer<QWidget> m_wasActive; // the window with the keyboard before
};

// Forgets the texts recorded (Dialogs::resetResponder).
void clearProgressTexts();
