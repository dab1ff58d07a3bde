// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Thrown by a rule after it has shown the user why it refuses an operation (a post, for example).
// The message is already on screen, so whoever catches it shows nothing more; a refused post
// leaves the row in edit.
#include <QString>
#include <exception>

class RuleRefusal : public std::exception {
public:
    explicit RuleRefusal(QString shown = {}) : m_shown(std::move(shown)) {}
    const QString &shownMessage() const { return m_shown; }
    const char *what() const noexcept override { return "refused by a rule"; }

private:
    QString m_shown;
};
