// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The automatic backup on exit: when anything in the data folder was written, a checked copy goes
// into the chosen folder as a sub-folder named "<data folder>_yyyyMMdd_HHmmss"; the oldest such
// copies beyond the number kept are removed. The setting lives in the folder's settings file.
#include "BackupCopy.h"
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace AutoBackupTexts {
inline const QString Failed = QStringLiteral("終了時の自動バックアップができませんでした。");
}

class AutoBackup {
public:
    static constexpr int DefaultKeep = 5;
    static constexpr int MaxKeep = 99;

    struct Setting {
        bool enabled = false;
        QString folder;
        int keep = DefaultKeep;
    };
    static Setting read(const QString &dataFolder);
    // Throws EngineError when the settings file cannot be written.
    static void write(const QString &dataFolder, const Setting &setting);

    // Names, sizes and change times of the folder's own files: differs once anything was written.
    static QByteArray fingerprint(const QString &dataFolder);

    // "<name>_yyyyMMdd_HHmmss", with "_2", "_3", ... when that exists in dest.
    static QString copyName(const QString &dataFolder, const QString &dest, const QDateTime &at);
    // The copies of this data folder made by the automatic backup, oldest first. A folder only counts
    // when its name has that form and it holds the entries table.
    static QStringList copies(const QString &dataFolder, const QString &dest);
    // Removes the oldest copies beyond keep; never `keepAlways`. Returns the names removed.
    // "\r\n最新の自動バックアップ：<folder>" naming the newest copy of this data folder, "" when none.
    static QString newestCopyHint(const QString &dataFolder);
    static QStringList prune(const QString &dataFolder, const QString &dest, int keep, const QString &keepAlways);

    // The copy and the pruning; failures leave no copy behind.
    BackupCopy::Result run(const QString &dataFolder, const Setting &setting, const Database &session, const QDateTime &now,
                           const BackupCopy::Progress &progress = {});
    QString target() const { return m_target; }
    QString error() const { return m_error; }
    QStringList removed() const { return m_removed; }

private:
    QString m_target, m_error;
    QStringList m_removed;
};
