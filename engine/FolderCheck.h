// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Facts about a data folder's files that the engine checks before it trusts them: journals left
// by a crashed writer and the super-journals of multi-file commits, whether the folder can be
// written, why a file cannot be read, whether a file can be an encrypted table at all.
#include <QString>
#include <QStringList>

namespace FolderCheck {

// The super-journal a rollback journal names (an absolute path), or "" when it names none.
QString superJournalOf(const QString &journalPath);

// Rollback journals in the folder ("<file>-journal"), as absolute paths.
QStringList journals(const QString &folder);

// Journals that name a super-journal outside this folder: the folder was copied or moved while a
// multi-file commit was under way. SQLite would look for the super-journal at the old place and,
// not finding it, take a half-written commit for a finished one; finding it, it would even delete
// the original's. Returns "journal -> super-journal" pairs.
QStringList foreignJournals(const QString &folder);

// Super-journals of the main file (mainFile + "-mj…") that no journal in the folder names. They
// are left when a writer dies before its journals point to them; nothing else removes them.
QStringList orphanSuperJournals(const QString &folder, const QString &mainFile);

// Super-journals of the main file (mainFile + "-mj…"), as absolute paths.
QStringList superJournals(const QString &folder, const QString &mainFile);

// The folder's identity on this machine (device and inode of the directory), "" where unknown.
QString identity(const QString &folder);

// The reason whyNotWritable() gives for a full disk.
QString diskFull();

// Why nothing can be written into the folder ("" when a new file can be made and removed there).
// The probe is ".mobuly-write-test-<pid>".
QString whyNotWritable(const QString &folder);
// Removes the probes of whyNotWritable() left by processes killed in the middle of it (their
// process is gone, or its pid is this process's); returns how many were removed.
int removeProbeLeftovers(const QString &folder);
// Why the file cannot be opened for reading and writing ("" when it can).
QString whyNotUsable(const QString &path);

// Whether a file that is not plain SQLite can be an SQLCipher file: whole pages and not empty.
bool couldBeEncrypted(const QString &path);
bool isPlainSqlite(const QString &path);

} // namespace FolderCheck
