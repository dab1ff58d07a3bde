// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the rooms of Database (Database*.cpp) share: SQLite's last error as text and the address a
// table file is attached by. Not for use outside the engine.
#include "FolderCheck.h"
#include <sqlcipher/sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace DatabaseShared {

inline QString errText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// "file:<path>?mode=rw": the file must be there; "rwc" lets an ATTACH make it.
inline QString fileUri(const QString &path, const char *mode = "rw")
{
    const QByteArray enc = QUrl::toPercentEncoding(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()), "/");
    return QStringLiteral("file:") + QString::fromLatin1(enc) + QStringLiteral("?mode=") + QLatin1String(mode);
}

inline bool fileIsPlain(const QString &path) { return FolderCheck::isPlainSqlite(path); }

// sql with every reference to the work table `name` of the MEMORY schema (MEMORY.name, "MEMORY"."name",
// MEMORY . name, in any case) replaced by `replacement`; a longer name that begins with `name` is
// left as it is. Read character by character: it runs on every statement that names MEMORY.
QString replaceMemoryName(const QString &sql, const QString &name, const QString &replacement);

} // namespace DatabaseShared
