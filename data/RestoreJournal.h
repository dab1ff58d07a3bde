// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of a restore from a backup. A restore swaps whole folders beside the data folder:
//   1. the checked copy of the backup waits as a hidden folder beside the data folder ("staging"),
//   2. the journal naming both folders is written beside the data folder,
//   3. the data folder is renamed aside (the safety copy), 4. the copy takes the data folder's name,
//   5. the journal is removed.
// Each step is one rename, so a crash leaves a complete folder under one of the names, and the
// journal tells the next start which: once the copy holds the data folder's name the restore is
// finished, before that it is rolled back.
#include <QString>

namespace RestoreJournal {

struct Entry {
    QString staging; // folder names beside the data folder
    QString aside;
};

enum class Recovery { None, Finished, RolledBack };
inline const QString FinishedText = QStringLiteral("前回のデータの復元は途中で止まっていました。\r\n復元を最後まで行ないました。");
inline const QString RolledBackText = QStringLiteral("前回のデータの復元は途中で止まっていました。\r\n元のデータに戻しました。");

QString path(const QString &dataFolder);
// Hidden name template of a restore's working copy ("XXXXXX" is filled in by QTemporaryDir).
QString stagingTemplate(const QString &dataFolder);

// Durable: written under a temporary name, synced and renamed.
void write(const QString &dataFolder, const Entry &entry);
void remove(const QString &dataFolder);

// Puts the original data folder back in its place and drops the working copy; the journal goes
// before the copy, so a crash in between cannot be taken for a finished restore.
void rollBack(const QString &dataFolder, const Entry &entry);

// Run before a data folder is opened: finishes or rolls back a restore cut short, and removes the
// working copies of restores that never reached their journal. Throws EngineError when a folder
// cannot be moved back (the journal then stays for the next try).
Recovery recover(const QString &dataFolder);
}
