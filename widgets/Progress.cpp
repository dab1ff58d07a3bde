// SPDX-License-Identifier: GPL-3.0-or-later
#include "Progress.h"
#include "Dialogs.h"
#include <QApplication>
#include <QProgressDialog>

namespace {
QStringList g_texts;
}

Progress::Progress(const QString &what, int steps, QWidget *parent, QWidget *cover) : m_text(what), m_steps(qMax(0, steps))
{
    g_texts << what;
    if (cover && cover->isVisible()) {
        m_cover = cover;
        cover->hide();
    }
    auto *dlg = new QProgressDialog(parent ? parent : Dialogs::dialogParent());
    dlg->setWindowTitle(Dialogs::applicationTitle());
    dlg->setCancelButton(nullptr);
    dlg->setMinimumDuration(0);
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dlg->setMinimumWidth(360);
    dlg->setRange(0, m_steps);
    dlg->setValue(0);
    dlg->setLabelText(what);
    // In front without taking the keyboard: the focus is where the user left it when the work ends.
    dlg->setAttribute(Qt::WA_ShowWithoutActivating);
    m_dialog = dlg;
    m_wasActive = QApplication::activeWindow();
    dlg->show();
    dlg->raise();
    // Painted with the first of setObjectName, setTitle, setText, step, ... (events run then): the
    // caller names the window first, so that what runs meanwhile finds it by its name.
}

Progress::~Progress()
{
    const bool hadKeyboard = m_dialog && m_dialog->isActiveWindow();
    delete m_dialog.data();
    // The keyboard goes back where it was (a platform may have given it to the window).
    if (m_wasActive && (hadKeyboard || !QApplication::activeWindow()))
        m_wasActive->activateWindow();
    if (m_cover) {
        m_cover->show();
        m_cover->repaint();
    }
}

QProgressDialog *Progress::window() const { return m_dialog; }

void Progress::paint(bool withInput)
{
    if (!m_dialog)
        return;
    m_dialog->repaint();
    // The program's windows repaint too; keys and clicks wait, but for the cancel button's.
    QCoreApplication::processEvents(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void Progress::setText(const QString &what)
{
    if (what.isEmpty() || what == m_text)
        return;
    m_text = what;
    g_texts << what;
    if (m_dialog)
        m_dialog->setLabelText(what);
    paint(m_cancellable);
}

void Progress::setSteps(int steps)
{
    m_steps = qMax(0, steps);
    if (m_dialog)
        m_dialog->setRange(0, m_steps);
    paint(m_cancellable);
}

void Progress::step(const QString &what)
{
    ++m_done;
    if (m_dialog && m_steps > 0)
        m_dialog->setValue(qMin(m_done, m_steps));
    if (!what.isEmpty() && what != m_text) {
        setText(what);
        return;
    }
    paint(m_cancellable);
}

void Progress::setFraction(qint64 done, qint64 total)
{
    if (m_dialog) {
        if (m_dialog->maximum() != 1000)
            m_dialog->setRange(0, 1000);
        m_dialog->setValue(total > 0 ? int(qBound(qint64(0), done * 1000 / total, qint64(1000))) : 0);
    }
    paint(m_cancellable);
}

void Progress::allowCancel()
{
    m_cancellable = true;
    if (m_dialog) {
        m_dialog->setCancelButtonText(QStringLiteral("キャンセル"));
        m_dialog->activateWindow(); // the cancel button answers the keyboard
    }
    paint(true);
}

bool Progress::cancelled() const { return m_dialog && m_dialog->wasCanceled(); }

std::function<bool(qint64, qint64)> Progress::fractionCallback()
{
    return [this](qint64 done, qint64 total) {
        setFraction(done, total);
        return !cancelled();
    };
}

void Progress::setTitle(const QString &title)
{
    if (m_dialog)
        m_dialog->setWindowTitle(title);
    paint(m_cancellable);
}

void Progress::setObjectName(const QString &name)
{
    if (m_dialog)
        m_dialog->setObjectName(name);
    paint(m_cancellable);
}

std::unique_ptr<Progress> Dialogs::progress(const QString &what, int steps, QWidget *parent)
{
    return std::unique_ptr<Progress>(new Progress(what, steps, parent, startCover()));
}

QStringList Dialogs::progressTexts() { return g_texts; }

void clearProgressTexts() { g_texts.clear(); }
