// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error kind of the table engine: a message text that says what failed, naming tables and
// fields for the log, and where the user caused it (a bad value, a missing field) a plain text that
// names the field by its caption and says what to do.
#include <QString>
#include <QByteArray>
#include <exception>

class EngineError : public std::exception {
public:
    explicit EngineError(QString message, QString userText = {})
        : m_message(std::move(message)), m_userText(std::move(userText)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    // The text a message box shows: the plain text when there is one, otherwise the message.
    const QString &userText() const { return m_userText.isEmpty() ? m_message : m_userText; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_userText;
    QByteArray m_utf8;
};
