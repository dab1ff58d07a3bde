// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain words of the engine's failures: what failed (which table, which file, which action)
// and what the user can do. The engine's own text stays in EngineError::message() for the log.
#include "EngineError.h"
#include <QLoggingCategory>
#include <QString>

// The engine's full texts (SQLite's own words, table and field names) go here, never to a box.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace ErrorText {

// The text a message box shows for the error; the engine's full text goes to the log.
QString shown(const EngineError &e);

// What mends a damaged table file: its copy in a backup (%1: the file's name).
inline const QString RestoreFromBackup =
    QStringLiteral("Mobuly を終了したまま、バックアップのフォルダにある %1 をこのデータフォルダにコピーして置き換えてから、もう一度起動してください。");
// A table's file holds damaged pages or is no database at all.
QString damagedTable(const QString &table, const QString &file);
// The session file (MobuSession.db) cannot be read; it holds nothing of the household's.
QString damagedSessionFile(const QString &file);
// The file is there but cannot be opened (reason: plain words, e.g. "アクセス権がありません").
QString unusableFile(const QString &table, const QString &file, const QString &reason);
// Nothing can be written into the data folder.
QString readOnlyFolder(const QString &folder, const QString &reason);
// Another program (Mobuly or Reindexer) has the data folder open.
QString folderInUse(const QString &folder);
// Journals of a commit that was under way in another folder (the folder was copied or moved).
QString foreignJournals(const QString &folder);
// A table that could not be opened earlier in this run, named when another operation needs it.
QString tableFailedEarlier(const QString &table, const QString &failedTable);
// A statement failed: SQLite's result code, the table concerned (may be empty), reading or writing.
QString statementFailed(int sqliteCode, const QString &table, bool writing);

} // namespace ErrorText
