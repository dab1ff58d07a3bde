// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the rules need of the message boxes; the program shows dialogs, tests record and answer.
#include <QString>
#include <optional>

class UserMessages {
public:
    virtual ~UserMessages() = default;
    virtual void plain(const QString &text) = 0;       // plain message box, OK
    virtual void information(const QString &text) = 0; // information box, OK
    virtual void warning(const QString &text) = 0;     // warning box, OK
    virtual void error(const QString &text) = 0;       // error box, OK
    virtual bool confirm(const QString &text) = 0;     // Yes/No; true for Yes
    virtual std::optional<QString> password(const QString &table) = 0; // "Enter password"
    // The prompt again after a wrong password: `note` ("パスワードが違います。") above its own text.
    virtual std::optional<QString> passwordAgain(const QString &table, const QString &note)
    {
        (void)note;
        return password(table);
    }
    // Long work that asks nothing meanwhile (opening the book after its password): what is being
    // done, shown until busyEnd() or the next box or prompt. Nothing by default.
    virtual void busy(const QString &what) { (void)what; }
    virtual void busyEnd() {}
};
