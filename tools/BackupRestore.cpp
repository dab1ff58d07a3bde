// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupRestore.h"
#include "AutoBackup.h"
#include "data/RestoreJournal.h"
#include "data/Tables.h"
#include "engine/Database.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
QString native(const QString &p) { return QDir::toNativeSeparators(p); }
} // namespace

// Checks go from the simplest to those that need resolved paths. prepare() calls this again, so it
// holds for callers that skipped it.
QString BackupRestore::refusal(const QString &backup, const QString &dataFolder)
{
    const QString b = backup.trimmed();
    if (b.isEmpty())
        return RestoreTexts::NoFolder;
    if (!QFileInfo(b).isDir())
        return RestoreTexts::Missing;
    // Compared in canonical form, as a link or ".." can give one folder two spellings.
    const QString cb = BackupCopy::canonical(b), cd = BackupCopy::canonical(dataFolder);
    if (cb == cd)
        return RestoreTexts::SameFolder;
    // The slash limits the match to whole folder names: with data in "C:/data", "C:/data/old" is
    // inside but "C:/data2" is not.
    if (cb.startsWith(cd + QLatin1Char('/')))
        return RestoreTexts::InsideData;
    // The copy is made beside the data folder: it would land inside what it copies.
    if (cd.startsWith(cb + QLatin1Char('/')))
        return RestoreTexts::DataInside;
    return {};
}

QString BackupRestore::summary() const
{
    QStringList years;
    for (int y : m_contents.fiscalYears)
        years << QString::number(y);
    // Years 2023 and 2024 appear as "2023、2024". The first arg() fills %1 and %2 together, and the
    // second then fills %3.
    return QStringLiteral("日時：%1\r\n会計年度：%2\r\n入力データ：%3件")
        .arg(m_contents.made.toString(QStringLiteral("yyyy/MM/dd HH:mm")),
             years.isEmpty() ? QStringLiteral("なし") : years.join(QStringLiteral("、")))
        .arg(m_contents.entries);
}

QString BackupRestore::question(const QString &backup) const
{
    // All three texts go into one arg() call, so a "%1" or "%2" within a folder name is not taken
    // for a place marker.
    return QStringLiteral("次のバックアップからデータを復元します。\r\nフォルダ：%1\r\n%2\r\n今のデータはフォルダ %3 に残します。\r\n実行してよろしいですか？")
        .arg(native(QDir::cleanPath(backup.trimmed())), summary(), native(safetyFolder()));
}

QString BackupRestore::safetyFolder() const
{
    // Empty until prepare() has chosen the name; the folder lies beside the data folder.
    return m_aside.isEmpty() ? QString() : QDir(QFileInfo(m_dataFolder).absolutePath()).filePath(m_aside);
}

BackupRestore::Result BackupRestore::prepare(const QString &backup, const QString &dataFolder, const Database &session,
                                             const BackupCopy::Progress &progress)
{
    // A copy left from an earlier prepare() is deleted first, so one object holds at most one.
    discard();
    m_error.clear();
    m_contents = {};
    m_rolledBack = false;
    // cleanPath() drops a trailing slash; with it, fileName() would be empty and the names built
    // from it wrong.
    m_dataFolder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QString from = backup.trimmed();
    if (const QString r = refusal(from, m_dataFolder); !r.isEmpty()) {
        m_error = r;
        return Result::Failed;
    }
    // Collected over all tables, so the message names every missing file at once.
    QStringList missing;
    for (const TableDef &t : Tables::all()) {
        const QFileInfo fi(QDir(from).filePath(t.name + QStringLiteral(".dat")));
        if (!fi.isFile()) {
            if (!Tables::added().contains(t.name)) // a backup of an earlier version lacks them
                missing << fi.fileName();
        }
        else if (fi.lastModified() > m_contents.made)
            m_contents.made = fi.lastModified();
    }
    if (!missing.isEmpty()) {
        m_error = RestoreTexts::NotBackup.arg(missing.join(QStringLiteral("、")));
        return Result::Failed;
    }
    QTemporaryDir staging(RestoreJournal::stagingTemplate(m_dataFolder));
    if (!staging.isValid()) {
        m_error = QStringLiteral("フォルダ %1 に書き込めません。").arg(native(QFileInfo(m_dataFolder).absolutePath()));
        return Result::Failed;
    }
    // The folder must outlive this method for commit(). From here m_staging stands for it and
    // discard() deletes it.
    staging.setAutoRemove(false);
    m_staging = staging.path();
    BackupCopy copy;
    // A cancelled copy is returned as Cancelled, which the page tells apart from a failure.
    if (const Result r = copy.copyFolder(from, m_staging, progress); r != Result::Done) {
        m_error = copy.error();
        discard();
        return r;
    }
    try {
        // The copy is what gets restored, so the copy is what is checked.
        session.checkFolder(m_staging);
        readContents(m_staging, session);
        // Where the automatic backup goes is this computer's arrangement, not the household's data.
        AutoBackup::write(m_staging, AutoBackup::read(m_dataFolder));
    } catch (const EngineError &e) {
        m_error = e.message();
        discard();
        return Result::Failed;
    }
    const QString base = QFileInfo(m_dataFolder).fileName() + QStringLiteral("_復元前_")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QDir parent(QFileInfo(m_dataFolder).absolutePath());
    m_aside = base;
    // If the name is taken, "_2" is added, then "_3" and so on, as the rename in commit() needs a
    // free name.
    for (int n = 2; QFileInfo::exists(parent.filePath(m_aside)); ++n)
        m_aside = base + QStringLiteral("_%1").arg(n);
    return Result::Done;
}

// Opens the copy through a Database of its own, so the session stays on the current data. Expects
// m_contents to be reset, as entries are added up.
void BackupRestore::readContents(const QString &folder, const Database &session)
{
    Database copy;
    copy.registerTables(Tables::all());
    copy.addPasswordsOf(session);
    copy.open(folder);
    const QueryResult years = copy.select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    for (int i = 0; i < years.size(); ++i)
        m_contents.fiscalYears << int(years.toInt(i, QStringLiteral("KaikeiNendo")));
    // 120 rows in one table and 80 in the other give 200 entries.
    for (const char *t : {"NyuuryokuData", "NyuuryokuDataBank"})
        m_contents.entries += copy.select(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(t))).toInt(0, QStringLiteral("n"));
    // Closed so that no file of the copy is open when its folder is renamed or deleted.
    copy.close();
}

// Journal, two renames, trial opening, journal removed: an exception at any of these steps leads
// to the rollback in the catch block.
BackupRestore::Result BackupRestore::commit(Database &session)
{
    m_error.clear();
    m_rolledBack = false;
    // Stops a commit without a successful prepare(), and a second commit after the first.
    if (m_staging.isEmpty()) {
        m_error = QStringLiteral("復元するデータがありません。");
        return Result::Failed;
    }
    const QDir parent(QFileInfo(m_dataFolder).absolutePath());
    // Holds bare folder names, not paths; both lie in the data folder's parent.
    const RestoreJournal::Entry entry{QFileInfo(m_staging).fileName(), m_aside};
    auto step = [this](const QString &name) {
        if (m_hook)
            m_hook(name);
    };
    // No file of the folder may stay open while it is renamed.
    session.close();
    try {
        step(QStringLiteral("journal"));
        // Written before the first rename, so a process that ends between the renames leaves a
        // record of both names.
        RestoreJournal::write(m_dataFolder, entry);
        step(QStringLiteral("aside"));
        if (!QDir().rename(m_dataFolder, parent.filePath(m_aside)))
            throw EngineError(QStringLiteral("フォルダ %1 を移せません。").arg(native(m_dataFolder)));
        step(QStringLiteral("restored"));
        // The data folder's own name is free now, because the folder was moved aside just before.
        if (!QDir().rename(m_staging, m_dataFolder))
            throw EngineError(QStringLiteral("フォルダ %1 を作成できません。").arg(native(m_dataFolder)));
        Database::syncFolder(parent.path());
        step(QStringLiteral("opened"));
        // What the start needs first: the folder connects and the entries table opens.
        session.open(m_dataFolder);
        session.attach(QStringLiteral("NyuuryokuData"));
        step(QStringLiteral("done"));
        // Last, after the new folder has opened; until then the way back is still recorded.
        RestoreJournal::remove(m_dataFolder);
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
        // The session may already be open on the restored folder, which would hinder renaming it
        // back.
        session.close();
        try {
            RestoreJournal::rollBack(m_dataFolder, entry);
            // Reached only when rollBack() did not throw; the page picks its closing message by
            // this.
            m_rolledBack = true;
        } catch (const EngineError &back) {
            m_error += QStringLiteral("\r\n") + back.message();
        }
        // Only the path is forgotten, so the destructor's discard() deletes nothing.
        m_staging.clear();
        try {
            session.open(m_dataFolder);
        } catch (const EngineError &) {
            // The start sequence says why the data cannot be reached.
        }
        return Result::Failed;
    }
    // The copy is now the data folder, and its old path no longer exists.
    m_staging.clear();
    return Result::Done;
}

void BackupRestore::discard()
{
    // The test is vital: QDir of an empty path means the current directory, which would be
    // deleted.
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
    m_staging.clear();
}
