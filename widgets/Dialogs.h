// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box, question, file or folder chooser, the password prompt and the program's own
// modal dialogs go through this one facade, so tests can answer them and see what was shown.
//
// Usage in pages and dialogs (widgets):
//     Dialogs &d = Dialogs::instance();
//     d.warning(QStringLiteral("締め日が必要です。"));
//     if (d.confirm(QStringLiteral("残高を計算しますか？"))) ...          // Yes/No
//     if (d.confirmOkCancel(QStringLiteral("レコードを削除しますか？"))) ... // OK/Cancel
//     const QString f = d.openFileName(this, caption, folder, filter);     // "" when cancelled
//     TFormInputCurrency dlg(this); ...; if (d.exec(dlg) == QDialog::Accepted) ...
// Rules without widgets keep using TDtmMobu::messages(); the program hands Dialogs::instance() to
// TDtmMobu, so both paths show the same boxes.
//
// Usage in GUI tests (no nested event loops):
//     RecordingMessages rec;                   // tests/support
//     Dialogs::setResponder(&rec);             // messages are recorded and answered by rec
//     Dialogs::answerNextFile(path);           // the next chooser returns path
//     Dialogs::answerNextDialog([](QDialog &d) { ...fill controls...; return int(QDialog::Accepted); });
//     ... drive the widgets ...
//     QVERIFY(rec.has("warning", "締め日が必要です。"));
//     Dialogs::resetResponder();               // in cleanup()
// A dialog exec'd in responder mode without a queued answer is rejected; its objectName (or class
// name) is recorded in Dialogs::shownDialogs() either way.
#include "data/UserMessages.h"
#include <QGuiApplication>
#include <QStringList>
#include <functional>
#include <exception>
#include <memory>
#include <type_traits>

class QDialog;
class QWidget;
class Progress;

class Dialogs final : public UserMessages {
public:
    static Dialogs &instance();

    // UserMessages: boxes with one OK button, Yes/No question, the password prompt "Enter password".
    void plain(const QString &text) override;
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> password(const QString &table) override;
    std::optional<QString> passwordAgain(const QString &table, const QString &note) override;
    // A progress window with the text (made on the first call, its text changed on the next), taken
    // down by busyEnd() or by the next box, prompt, chooser or dialog: one window at a time.
    void busy(const QString &what) override;
    void busyEnd() override;

    // A question with OK and Cancel (the navigator's delete); recorded and answered as a confirm.
    bool confirmOkCancel(const QString &text);
    // An information box with Yes and No; recorded and answered as a confirm.
    bool askInformation(const QString &text);

    // Choosers; an empty string means the user cancelled.
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder = {}, const QString &filter = {});
    // askOverwrite false: the caller asks its own question before replacing a file.
    QString saveFileName(QWidget *parent, const QString &caption, const QString &path = {}, const QString &filter = {},
                         bool askOverwrite = true);
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder = {});

    // Shows one of the program's own dialogs modally and returns its result code.
    int exec(QDialog &dialog);

    // Long work (password, backup, restore, summaries of many years): a window says what is being
    // done and how far it is, painted at every step, for the life of the object (widgets/Progress.h).
    // It never waits for an answer, so a test is not held up; its texts are recorded.
    // parent: the window it belongs to; the window in front otherwise.
    std::unique_ptr<Progress> progress(const QString &what, int steps = 0, QWidget *parent = nullptr);
    static QStringList progressTexts(); // every text shown since resetResponder()

    // --- test responder ---
    static void setResponder(UserMessages *responder);
    static UserMessages *responder();
    static void answerNextFile(const QString &path);
    static void answerNextDialog(std::function<int(QDialog &)> answer);
    static QStringList shownDialogs();
    static QStringList askedFiles(); // captions of the choosers shown
    static void resetResponder();

    // The window a box or dialog belongs to: the active modal dialog, the active window, or else the
    // visible main window (never nothing while a window is shown).
    static QWidget *dialogParent();

    // A window shown before the main window that stays on top (the splash): it steps aside while a
    // box, prompt, chooser or dialog is shown, so that the user sees what is asked, and comes back
    // after. Never a box's parent. nullptr: none.
    static void setStartCover(QWidget *cover);
    static QWidget *startCover();

    // What the password prompt says: what the password opens.
    static inline const QString PasswordPromptText = QStringLiteral("家計簿のパスワードを入力してください。");

    // Caption of plain boxes (the application title).
    static QString applicationTitle();

    // Runs a handler and shows what it threw (reportException); a failed handler gives an empty result.
    template <typename F> static auto guarded(F &&f) -> decltype(f());

private:
    Dialogs() = default;
    int box(int icon, const QString &title, const QString &text, int buttons);
    std::optional<QString> passwordPrompt(const QString &note);
};

// Shows the hourglass for the life of the object, however the block ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Shows what an operation threw, by the convention of the grids and navigators: an EngineError's text
// in an error box; any other exception is a refusal whose message the rule has shown itself.
void reportException(std::exception_ptr e);

template <typename F> auto Dialogs::guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        reportException(std::current_exception());
        if constexpr (!std::is_void_v<decltype(f())>)
            return decltype(f())();
    }
}
