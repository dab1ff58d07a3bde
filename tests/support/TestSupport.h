// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixtures shared by the test programs.
#include "data/UserMessages.h"
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

class Database;
class QProcess;

// Kills a running child at once. Does nothing when it has already ended: its id is 0 then, and a
// signal to 0 would reach every process of our own group (the test runner with it).
// Returns whether the signal was sent.
bool killChild(QProcess &p);

// The rows a query returns, each as its values joined by single spaces (empty for NULL).
QStringList queryRows(Database &db, const QString &sql);

// A fresh data folder made by the same creator the user runs.
class TempDataFolder {
public:
    explicit TempDataFolder(bool create = true);
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Records every message shown and answers questions from queues (default: Yes, no password).
class RecordingMessages : public UserMessages {
public:
    struct Shown {
        QString kind; // "plain", "information", "warning", "error", "confirm", "password"
        QString text;
    };
    QList<Shown> shown;
    QList<bool> confirmAnswers;
    QList<std::optional<QString>> passwordAnswers;

    void plain(const QString &t) override { shown.append({QStringLiteral("plain"), t}); }
    void information(const QString &t) override { shown.append({QStringLiteral("information"), t}); }
    void warning(const QString &t) override { shown.append({QStringLiteral("warning"), t}); }
    void error(const QString &t) override { shown.append({QStringLiteral("error"), t}); }
    bool confirm(const QString &t) override
    {
        shown.append({QStringLiteral("confirm"), t});
        return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
    }
    std::optional<QString> password(const QString &table) override
    {
        shown.append({QStringLiteral("password"), table});
        passwordNotes.append(QString());
        return passwordAnswers.isEmpty() ? std::nullopt : passwordAnswers.takeFirst();
    }
    // What each prompt said above its own text ("" for none), in the order of the prompts.
    QStringList passwordNotes;
    std::optional<QString> passwordAgain(const QString &table, const QString &note) override
    {
        std::optional<QString> answer = password(table);
        passwordNotes.last() = note;
        return answer;
    }
    QStringList texts(const QString &kind = {}) const;
    bool has(const QString &kind, const QString &text) const;
    void clear()
    {
        shown.clear();
        passwordNotes.clear();
    }
};
