// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Restoring the data folder from a backup. The backup is first copied beside the data folder and
// checked there as a backup is checked (every table present, opening with the session's passwords,
// passing the integrity check); only then are the folders swapped by renames under a journal
// (data/RestoreJournal), keeping the current folder as a safety copy named with date and time.
#include "BackupCopy.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace RestoreTexts {
inline const QString NoFolder = QStringLiteral("復元するバックアップのフォルダが指定されていません。\r\n正しいフォルダを指定してください。");
inline const QString Missing = QStringLiteral("復元するバックアップのフォルダが見つかりません。\r\n正しいフォルダを指定してください。");
inline const QString SameFolder = QStringLiteral("復元するバックアップのフォルダとデータのフォルダが同じです。\r\n違うフォルダを指定してください。");
inline const QString InsideData = QStringLiteral("復元するバックアップのフォルダがデータのフォルダの中にあります。\r\n違うフォルダを指定してください。");
inline const QString DataInside = QStringLiteral("データのフォルダが復元するバックアップのフォルダの中にあります。\r\n違うフォルダを指定してください。");
inline const QString Refused = QStringLiteral("このバックアップは復元できません。");
inline const QString NotBackup = QStringLiteral("このフォルダにはバックアップのデータがありません。\r\n見つからないファイル：%1");
inline const QString Done = QStringLiteral("データの復元が完了しました。\r\n元のデータはフォルダ %1 に残しました。");
inline const QString Failed = QStringLiteral("データの復元ができませんでした。\r\n元のデータに戻しました。");
inline const QString FailedNotBack = QStringLiteral("データの復元ができませんでした。\r\n元のデータは次の起動のときに戻します。");
}

class Database;

class BackupRestore {
public:
    using Result = BackupCopy::Result;
    struct Contents {
        QDateTime made;         // the newest change of the backup's table files
        QList<int> fiscalYears;
        qint64 entries = 0;     // rows of the cash and bank ledgers
    };

    BackupRestore() = default;
    ~BackupRestore() { discard(); } // a prepared copy that is not restored goes
    BackupRestore(const BackupRestore &) = delete;
    BackupRestore &operator=(const BackupRestore &) = delete;

    // The refusal text for the folder field before anything is read, or "".
    static QString refusal(const QString &backup, const QString &dataFolder);
    // The question naming the folder, its date and what it holds.
    QString question(const QString &backup) const;
    // One line each for the page: date, fiscal years, entries.
    QString summary() const;

    // Copies the backup beside the data folder and checks the copy; the data folder is not touched.
    // Failed: error() says why the backup cannot be restored.
    Result prepare(const QString &backup, const QString &dataFolder, const Database &session, const BackupCopy::Progress &progress = {});
    const Contents &contents() const { return m_contents; }
    QString safetyFolder() const;  // where the current data will be kept

    // Closes the session's connection, moves the data folder aside, puts the checked copy in its
    // place and opens the session on it. On any failure the original folder is put back (rolledBack())
    // and the session opened on it again.
    Result commit(Database &session);
    void discard(); // drops a prepared copy
    QString error() const { return m_error; }
    bool rolledBack() const { return m_rolledBack; }

    // Fault injection for tests: called before each step ("journal", "aside", "restored", "opened",
    // "done"); it may throw or end the process.
    void setStepHook(std::function<void(const QString &)> hook) { m_hook = std::move(hook); }

private:
    void readContents(const QString &folder, const Database &session);

    QString m_dataFolder, m_staging, m_aside, m_error;
    Contents m_contents;
    bool m_rolledBack = false;
    std::function<void(const QString &)> m_hook;
};
