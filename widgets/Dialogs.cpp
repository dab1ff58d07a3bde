// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"
#include "Progress.h"
#include "engine/EngineError.h"
#include "engine/ErrorText.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QTimer>
#include <QLoggingCategory>

namespace {
UserMessages *g_responder = nullptr;
QQueue<QString> g_files;
QQueue<std::function<int(QDialog &)>> g_dialogs;
QStringList g_shownDialogs;
QStringList g_askedFiles;
QPointer<QWidget> g_cover;

std::unique_ptr<Progress> g_busy; // Dialogs::busy's window

// The start's cover (the splash) hidden for the life of the object and shown again after, painted.
// Whatever asks the user something takes down the busy window first: one window at a time.
class CoverAside {
public:
    CoverAside() : m_cover(g_cover)
    {
        g_busy.reset();
        if (m_cover && m_cover->isVisible())
            m_cover->hide();
        else
            m_cover = nullptr;
    }
    ~CoverAside()
    {
        if (m_cover && m_cover == g_cover) {
            m_cover->show();
            m_cover->repaint();
        }
    }
    CoverAside(const CoverAside &) = delete;
    CoverAside &operator=(const CoverAside &) = delete;

private:
    QPointer<QWidget> m_cover;
};

QWidget *activeParent() { return Dialogs::dialogParent(); }

// Shown above its parent and given the keyboard: a box left behind the main window would block
// every click and key there while nobody can see it.
void raiseOnShow(QDialog &dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &dialog, [d = &dialog] {
        d->raise();
        d->activateWindow();
    });
}

// Japanese captions for the standard buttons: the program ships no Qt translations.
void labelButtons(QMessageBox &box)
{
    const std::pair<QMessageBox::StandardButton, const char *> labels[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "キャンセル"}, {QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}};
    for (const auto &[b, text] : labels)
        if (QAbstractButton *btn = box.button(b))
            btn->setText(QString::fromUtf8(text));
}
} // namespace

Dialogs &Dialogs::instance()
{
    static Dialogs d;
    return d;
}

QString Dialogs::applicationTitle()
{
    // A display name set by the program, else "モブリー１" (the application name is the window class).
    const QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() || t == QCoreApplication::applicationName() ? QStringLiteral("モブリー１") : t;
}

int Dialogs::box(int icon, const QString &title, const QString &text, int buttons)
{
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons), activeParent());
    labelButtons(box);
    // Messages carry Windows line breaks; a "\r" would show as a glyph.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    raiseOnShow(box);
    return box.exec();
}

void Dialogs::plain(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->plain(text);
    box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
}

void Dialogs::information(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->information(text);
    box(QMessageBox::Information, QStringLiteral("情報"), text, QMessageBox::Ok);
}

void Dialogs::warning(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->warning(text);
    box(QMessageBox::Warning, QStringLiteral("警告"), text, QMessageBox::Ok);
}

void Dialogs::error(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->error(text);
    box(QMessageBox::Critical, QStringLiteral("エラー"), text, QMessageBox::Ok);
}

bool Dialogs::confirm(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->confirm(text);
    return box(QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool Dialogs::confirmOkCancel(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->confirm(text);
    return box(QMessageBox::Question, QStringLiteral("確認"), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool Dialogs::askInformation(const QString &text)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->confirm(text);
    return box(QMessageBox::Information, QStringLiteral("情報"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Dialogs::busy(const QString &what)
{
    if (g_busy)
        g_busy->setText(what);
    else {
        g_busy = progress(what);
        g_busy->setObjectName(QStringLiteral("BusyProgress")); // painted now, before the work blocks
    }
}

void Dialogs::busyEnd() { g_busy.reset(); }

std::optional<QString> Dialogs::password(const QString &table)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->password(table);
    return passwordPrompt({});
}

std::optional<QString> Dialogs::passwordAgain(const QString &table, const QString &note)
{
    const CoverAside aside;
    if (g_responder)
        return g_responder->passwordAgain(table, note);
    return passwordPrompt(note);
}

std::optional<QString> Dialogs::passwordPrompt(const QString &note)
{
    // The prompt says what the password opens; which table asked is no business of the household's.
    QInputDialog dlg(activeParent());
    dlg.setObjectName(QStringLiteral("PasswordPrompt"));
    dlg.setWindowTitle(QStringLiteral("Enter password"));
    dlg.setLabelText(note.isEmpty() ? Dialogs::PasswordPromptText : note + QLatin1Char('\n') + Dialogs::PasswordPromptText);
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("キャンセル"));
    raiseOnShow(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString Dialogs::openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    const CoverAside aside;
    if (g_responder) {
        g_askedFiles << caption;
        return g_files.isEmpty() ? QString() : g_files.dequeue();
    }
    return QFileDialog::getOpenFileName(parent ? parent : activeParent(), caption, folder, filter);
}

QString Dialogs::saveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter, bool askOverwrite)
{
    const CoverAside aside;
    if (g_responder) {
        g_askedFiles << caption;
        return g_files.isEmpty() ? QString() : g_files.dequeue();
    }
    return QFileDialog::getSaveFileName(parent ? parent : activeParent(), caption, path, filter, nullptr,
                                        askOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

QString Dialogs::existingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    const CoverAside aside;
    if (g_responder) {
        g_askedFiles << caption;
        return g_files.isEmpty() ? QString() : g_files.dequeue();
    }
    return QFileDialog::getExistingDirectory(parent ? parent : activeParent(), caption, folder);
}

int Dialogs::exec(QDialog &dialog)
{
    const QString name = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName();
    g_shownDialogs << name;
    const CoverAside aside;
    if (!g_responder) {
        if (!dialog.parentWidget())
            if (QWidget *p = dialogParent(); p && p != &dialog)
                dialog.setParent(p, dialog.windowFlags() | Qt::Dialog);
        raiseOnShow(dialog);
        return dialog.exec();
    }
    if (g_dialogs.isEmpty()) {
        dialog.reject();
        return QDialog::Rejected;
    }
    // The answer fills the controls and decides; accept()/reject() run the dialog's own handlers.
    const int r = g_dialogs.dequeue()(dialog);
    if (r == QDialog::Accepted)
        dialog.setResult(QDialog::Accepted);
    else
        dialog.setResult(r);
    return r;
}

void Dialogs::setStartCover(QWidget *cover) { g_cover = cover; }
QWidget *Dialogs::startCover() { return g_cover; }

void Dialogs::setResponder(UserMessages *responder) { g_responder = responder; }
UserMessages *Dialogs::responder() { return g_responder; }
void Dialogs::answerNextFile(const QString &path) { g_files.enqueue(path); }
void Dialogs::answerNextDialog(std::function<int(QDialog &)> answer) { g_dialogs.enqueue(std::move(answer)); }
QStringList Dialogs::shownDialogs() { return g_shownDialogs; }
QStringList Dialogs::askedFiles() { return g_askedFiles; }

void Dialogs::resetResponder()
{
    g_responder = nullptr;
    g_files.clear();
    g_dialogs.clear();
    g_shownDialogs.clear();
    g_askedFiles.clear();
    clearProgressTexts();
}

QWidget *Dialogs::dialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow(); w && w != g_cover && w->windowType() != Qt::SplashScreen)
        return w;
    // Nothing active (the program lost the focus, or a box just closed): the main window, so that
    // the box still belongs to it and comes up over it.
    QWidget *best = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || qobject_cast<QDialog *>(w) || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::SplashScreen || w == g_cover)
            continue;
        if (!best || w->inherits("QMainWindow"))
            best = w;
    }
    return best;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void reportException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EngineError &err) {
        if (err.message().isEmpty())
            return;
        // The box says it in the user's words; the engine's full text, with its table and field
        // names, goes to the log.
        Dialogs::instance().error(ErrorText::shown(err));
    } catch (...) {
        // A rule's own refusal: it has shown its message already.
    }
}
