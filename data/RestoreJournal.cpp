// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/RestoreJournal.h"
#include "engine/Database.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// Keeps a folder swap recoverable by recording the two folder names in a small text file next to
// the data folder. Every path is derived from placeOf(), so journal, working copy and data folder
// share one parent and can be moved by plain renames. recover() reads the journal back and decides
// from which folders exist whether to finish or call rollBack(). Failed moves and failed journal
// writes throw EngineError.
struct Place {
    QString parent, name, folder;
};

Place placeOf(const QString &dataFolder)
{
    // Cleaning drops a trailing slash: "/home/a/Data/" gives parent "/home/a" and name "Data";
    // without it the file name would be empty.
    const QString folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QFileInfo fi(folder);
    return {fi.absolutePath(), fi.fileName(), folder};
}

QString native(const QString &p) { return QDir::toNativeSeparators(p); }

void renameFolder(const QString &from, const QString &to)
{
    if (!QDir().rename(from, to))
        throw EngineError(QStringLiteral("フォルダ %1 を %2 に移せません。").arg(native(from), native(to)));
}

// Only a name this code hands out is ever removed.
bool isStagingName(const Place &p, const QString &name)
{
    // Six letters or digits must follow, so for a folder "Data" the name ".Data-restore-Ab12Cd"
    // matches and ".Data-restore.journal" does not.
    static const QString suffix = QStringLiteral("-restore-[A-Za-z0-9]{6}");
    const QRegularExpression re(QStringLiteral("^\\.") + QRegularExpression::escape(p.name) + suffix + QStringLiteral("$"));
    return re.match(name).hasMatch();
}

void removeStaging(const Place &p, const QString &name)
{
    // The name may come from the journal's text, and the removal below is recursive, so it has to
    // match the pattern first.
    if (name.isEmpty() || !isStagingName(p, name))
        return;
    QDir(QDir(p.parent).filePath(name)).removeRecursively();
}
} // namespace

namespace RestoreJournal {

QString path(const QString &dataFolder)
{
    const Place p = placeOf(dataFolder);
    return QDir(p.parent).filePath(QStringLiteral(".%1-restore.journal").arg(p.name));
}

QString stagingTemplate(const QString &dataFolder)
{
    const Place p = placeOf(dataFolder);
    return QDir(p.parent).filePath(QStringLiteral(".%1-restore-XXXXXX").arg(p.name));
}

void write(const QString &dataFolder, const Entry &entry)
{
    const QString target = path(dataFolder), tmp = target + QStringLiteral(".tmp");
    // NewOnly refuses an existing file, so a leftover from an earlier attempt has to go first.
    QFile::remove(tmp);
    QFile f(tmp);
    const QByteArray text = QStringLiteral("staging=%1\naside=%2\n").arg(entry.staging, entry.aside).toUtf8();
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write(text) == text.size() && f.flush();
#ifdef Q_OS_UNIX
    // The contents must reach the disk before the rename, or a crash could leave a journal under
    // its final name with nothing in it.
    ok = ok && ::fsync(f.handle()) == 0;
#endif
    f.close();
    // QFile::rename does not overwrite, so a journal already in place makes this fail and stays as
    // it was.
    if (!ok || !QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        throw EngineError(QStringLiteral("ファイル %1 に書き込めません。").arg(native(target)));
    }
    Database::syncFolder(placeOf(dataFolder).parent);
}

void remove(const QString &dataFolder)
{
    const QString target = path(dataFolder);
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw EngineError(QStringLiteral("ファイル %1 を削除できません。").arg(native(target)));
    Database::syncFolder(placeOf(dataFolder).parent);
}

void rollBack(const QString &dataFolder, const Entry &entry)
{
    const Place p = placeOf(dataFolder);
    const QDir parent(p.parent);
    const QString staging = parent.filePath(entry.staging), aside = parent.filePath(entry.aside);
    // An empty name would resolve to the parent folder itself, which is a directory, so it is
    // ruled out first. When the aside folder is absent the original was never moved, and no rename
    // is needed.
    if (!entry.aside.isEmpty() && QFileInfo(aside).isDir()) {
        // The original was moved aside; whatever holds the folder's name now is the restored copy.
        if (QFileInfo::exists(p.folder) && !QFileInfo::exists(staging))
            renameFolder(p.folder, staging);
        if (!QFileInfo::exists(p.folder))
            renameFolder(aside, p.folder);
        Database::syncFolder(p.parent);
    }
    // Checked before the journal is removed, so that a failure leaves it for another try.
    if (!QFileInfo(p.folder).isDir())
        throw EngineError(QStringLiteral("フォルダ %1 を元に戻せません。").arg(native(p.folder)));
    remove(dataFolder);
    removeStaging(p, entry.staging);
}

Recovery recover(const QString &dataFolder)
{
    const Place p = placeOf(dataFolder);
    const QDir parent(p.parent);
    const QString journal = path(dataFolder);
    Recovery result = Recovery::None;
    QFile::remove(journal + QStringLiteral(".tmp")); // never written in full: the restore had not begun
    if (QFileInfo::exists(journal)) {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("ファイル %1 を読めません。").arg(native(journal)));
        Entry e;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Only the first "=" separates key and value; a folder name containing "=" survives
            // whole.
            const QString key = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("staging"))
                e.staging = value;
            else if (key == QLatin1String("aside"))
                e.aside = value;
        }
        f.close();
        // The copy loses its hidden name only by taking the data folder's name. A crash just
        // before that leaves the staging folder present and the data folder missing, which leads
        // to the rollback.
        if (QFileInfo(p.folder).isDir() && !QFileInfo::exists(parent.filePath(e.staging))) {
            // The checked copy already holds the data folder's name.
            remove(dataFolder);
            result = Recovery::Finished;
        } else {
            rollBack(dataFolder, e);
            result = Recovery::RolledBack;
        }
    }
    // Working copies of restores killed while the backup was being copied or checked.
    for (const QString &name : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        removeStaging(p, name);
    return result;
}
} // namespace RestoreJournal
