// SPDX-License-Identifier: GPL-3.0-or-later
// Folder state: what the folder must be before its tables are trusted (writable, every file
// usable, no journals of another folder's commit), the session file and the folder's identity in
// it, the journals left by a crash, copies of the folder checked whole.
#include "Database.h"
#include "DatabaseShared.h"
#include "ErrorText.h"
#include "FolderCheck.h"
#include <QFile>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace DatabaseShared;

void Database::checkFolderBeforeOpen()
{
    const QString native = QDir::toNativeSeparators(m_folder);
    // The write probe of a start killed in the middle of it is the program's own leftover.
    FolderCheck::removeProbeLeftovers(m_folder);
    // A folder that cannot be written is refused here rather than failing every later write.
    const QString why = FolderCheck::whyNotWritable(m_folder);
    if (!why.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 に書き込めません: %2").arg(native, why), ErrorText::readOnlyFolder(m_folder, why));
    for (const auto &[key, def] : m_defs) {
        const QString path = tableFile(def.name);
        if (!QFileInfo::exists(path))
            continue;
        const QString bad = FolderCheck::whyNotUsable(path);
        if (!bad.isEmpty())
            throw EngineError(QStringLiteral("テーブル %1 のファイル %2 を開けません: %3").arg(def.name, QDir::toNativeSeparators(path), bad),
                              ErrorText::unusableFile(def.name, path, bad));
    }
    // Never let SQLite judge a commit of another folder by what it finds (or does not) there.
    const QStringList foreign = FolderCheck::foreignJournals(m_folder);
    if (!foreign.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 のジャーナルが別のフォルダのスーパージャーナルを指しています: %2")
                              .arg(native, foreign.join(QStringLiteral(", "))),
                          ErrorText::foreignJournals(m_folder));
}

// The session file holds nothing of the household's: when it is damaged, say that it can go.
void Database::checkSessionFile()
{
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    const QString path = QDir(m_folder).filePath(QLatin1String(MainFileName));
    const QString msg = QStringLiteral("セッションファイル %1 を開けません: %2").arg(QDir::toNativeSeparators(path), errText(m_db));
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        throw EngineError(msg, ErrorText::damagedSessionFile(path));
    throw EngineError(msg, ErrorText::statementFailed(rc, QString(), false));
}

// Journals and super-journals are a crash's leftovers only in the folder whose program wrote them.
// The session file remembers the folder it was last opened in (its device and inode); in another
// folder (a copy, or a folder moved to another disk) they are evidence of a copy taken while a
// commit was under way, and nothing of it may be rolled back, finished or deleted.
void Database::checkOwnLeftovers()
{
    const QString here = FolderCheck::identity(m_folder);
    if (here.isEmpty())
        return;
    runOnce(QStringLiteral("CREATE TABLE IF NOT EXISTS main.FolderIdentity (Id TEXT)"), {}, nullptr);
    QueryResult r;
    runOnce(QStringLiteral("SELECT Id FROM main.FolderIdentity"), {}, &r);
    const QString stored = r.isEmpty() ? QString() : r.toString(0, QStringLiteral("Id"));
    if (stored == here)
        return;
    const QStringList leftovers = FolderCheck::journals(m_folder) + FolderCheck::superJournals(m_folder, QLatin1String(MainFileName));
    if (!stored.isEmpty() && !leftovers.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 に別のフォルダで書き込まれたジャーナルがあります: %2")
                              .arg(QDir::toNativeSeparators(m_folder), leftovers.join(QStringLiteral(", "))),
                          ErrorText::foreignJournals(m_folder));
    runOnce(QStringLiteral("DELETE FROM main.FolderIdentity"), {}, nullptr);
    runOnce(QStringLiteral("INSERT INTO main.FolderIdentity (Id) VALUES ('%1')").arg(here), {}, nullptr);
}

void Database::settleJournals()
{
    // Attaching a table read it, which rolled back a hot journal. A journal whose header never
    // reached the disk is not hot (the file was never written under it) and stays until the
    // file's next commit: make that now. A table still locked keeps its journal, and the
    // super-journal it names, until its password is known.
    for (const QString &journal : FolderCheck::journals(m_folder)) {
        const QFileInfo fi(journal.chopped(int(qstrlen("-journal"))));
        if (fi.suffix() != QLatin1String("dat") || !m_defs.count(fi.completeBaseName().toLower()))
            continue;
        const QString name = tableDef(fi.completeBaseName()).name;
        if (!m_attached.contains(name) || !QFileInfo::exists(journal))
            continue;
        try {
            QueryResult v;
            runOnce(QStringLiteral("PRAGMA %1.user_version").arg(quoteIdent(name)), {}, &v);
            runOnce(QStringLiteral("PRAGMA %1.user_version = %2").arg(quoteIdent(name)).arg(v.value(0, 0).toLongLong()), {}, nullptr);
        } catch (const EngineError &) {
            // a damaged file says so when it is used
        }
    }
    for (const QString &super : FolderCheck::orphanSuperJournals(m_folder, QLatin1String(MainFileName)))
        QFile::remove(super);
}

void Database::checkFolder(const QString &folder) const
{
    Database copy;
    for (const auto &[key, def] : m_defs)
        copy.registerTable(def);
    copy.addPasswordsOf(*this);
    copy.open(folder);
    for (const auto &[key, def] : m_defs) {
        if (!copy.tableFileExists(def.name))
            continue;
        try {
            copy.checkTable(def.name);
        } catch (const EngineError &e) {
            if (e.message().contains(def.name))
                throw;
            throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています: %2").arg(def.name, e.message()));
        }
    }
    copy.close();
}

void Database::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}
