// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupCopy.h"
#include "data/FolderSettings.h"
#include "engine/ErrorText.h"
#include "engine/Database.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
constexpr qint64 ChunkSize = 1 << 20;

const QDir::Filters Everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
}

QString BackupCopy::canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

QString BackupCopy::refusal(const QString &source, const QString &dest)
{
    const QString s = source.trimmed(), d = dest.trimmed();
    if (s.isEmpty() || d.isEmpty())
        return BackupTexts::NoFolder;
    // Compared as typed: a destination differing only in letter case is another folder.
    if (s == d)
        return BackupTexts::SameFolder;
    const QString cs = canonical(s), cd = canonical(d);
    if (cs == cd)
        return BackupTexts::SameFolder;
    // Copying a folder into itself would never end.
    if (cd.startsWith(cs + QLatin1Char('/')))
        return BackupTexts::DestInsideSource;
    if (!QFileInfo(d).isDir())
        return BackupTexts::DestMissing;
    return {};
}

QString BackupCopy::targetFolder(const QString &source, const QString &dest)
{
    const QString name = QFileInfo(canonical(source.trimmed())).fileName();
    const QDir d(dest.trimmed());
    QString candidate = name;
    for (int n = 1; QFileInfo::exists(d.filePath(candidate)); ++n)
        candidate = n == 1 ? name + QStringLiteral(" - コピー") : name + QStringLiteral(" - コピー (%1)").arg(n);
    return d.filePath(candidate);
}

BackupCopy::Result BackupCopy::copyFolder(const QString &from, const QString &to, const Progress &progress)
{
    m_error.clear();
    m_done = m_total = 0;
    if (!QFileInfo(from).isDir()) {
        m_error = QStringLiteral("フォルダ %1 が見つかりません。").arg(QDir::toNativeSeparators(from));
        return Result::Failed;
    }
    QDirIterator sizes(from, Everything, QDirIterator::Subdirectories);
    while (sizes.hasNext()) {
        sizes.next();
        if (sizes.fileInfo().isFile())
            m_total += sizes.fileInfo().size();
    }
    if (!copyTree(from, to, progress))
        return m_error.isEmpty() ? Result::Cancelled : Result::Failed;
    if (progress && !progress(m_total, m_total))
        return Result::Cancelled;
    return Result::Done;
}

BackupCopy::Result BackupCopy::run(const QString &source, const QString &dest, const Database &session, const Progress &progress,
                                   const QString &name)
{
    m_target.clear();
    m_error.clear();
    const QString from = source.trimmed(), into = dest.trimmed();
    if (!QFileInfo(from).isDir()) {
        m_error = QStringLiteral("フォルダ %1 が見つかりません。").arg(QDir::toNativeSeparators(from));
        return Result::Failed;
    }
    // A hidden working folder beside the final one: removed with all it holds unless the copy
    // is complete and verified.
    QTemporaryDir work(QDir(into).filePath(QStringLiteral(".%1-backup-XXXXXX").arg(QFileInfo(canonical(from)).fileName())));
    if (!work.isValid()) {
        m_error = QStringLiteral("フォルダ %1 に書き込めません。").arg(QDir::toNativeSeparators(into));
        return Result::Failed;
    }
    try {
        if (const Result r = copyFolder(from, work.path(), progress); r != Result::Done)
            return r;
        session.checkFolder(work.path());
    } catch (const EngineError &e) {
        m_error = ErrorText::shown(e);
        return Result::Failed;
    }
    const QString target = name.isEmpty() ? targetFolder(from, into) : QDir(into).filePath(name);
    if (QFileInfo::exists(target)) {
        m_error = QStringLiteral("フォルダ %1 は既にあります。").arg(QDir::toNativeSeparators(target));
        return Result::Failed;
    }
    if (!QDir().rename(work.path(), target)) {
        m_error = QStringLiteral("フォルダ %1 を作成できません。").arg(QDir::toNativeSeparators(target));
        return Result::Failed;
    }
    work.setAutoRemove(false);
    m_target = target;
    return Result::Done;
}

bool BackupCopy::copyTree(const QString &from, const QString &to, const Progress &progress)
{
    const QDir src(from), dst(to);
    const QFileInfoList entries = src.entryInfoList(Everything, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString target = dst.filePath(fi.fileName());
        if (fi.isSymLink())
            continue; // links are not the household's data
        if (fi.isDir()) {
            if (!dst.mkdir(fi.fileName())) {
                m_error = QStringLiteral("フォルダ %1 を作成できません。").arg(QDir::toNativeSeparators(target));
                return false;
            }
            if (!copyTree(fi.filePath(), target, progress))
                return false;
            continue;
        }
        QFile in(fi.filePath()), out(target);
        if (!in.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("ファイル %1 を読めません。").arg(QDir::toNativeSeparators(fi.filePath()));
            return false;
        }
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("ファイル %1 を作成できません。").arg(QDir::toNativeSeparators(target));
            return false;
        }
        for (;;) {
            if (progress && !progress(m_done, m_total))
                return false;
            const QByteArray chunk = in.read(ChunkSize);
            if (chunk.isEmpty())
                break;
            if (out.write(chunk) != chunk.size()) {
                m_error = QStringLiteral("ファイル %1 に書き込めません: %2").arg(QDir::toNativeSeparators(target), out.errorString());
                return false;
            }
            m_done += chunk.size();
        }
        if (in.error() != QFile::NoError || !out.flush()) {
            m_error = QStringLiteral("ファイル %1 をコピーできません。").arg(QDir::toNativeSeparators(fi.filePath()));
            return false;
        }
    }
    return true;
}

namespace {
const QString KeyDest = QStringLiteral("Backup/DestFolder");
}

QString BackupCopy::rememberedDest(const QString &dataFolder) { return FolderSettings::value(dataFolder, KeyDest).toString(); }

void BackupCopy::rememberDest(const QString &dataFolder, const QString &dest)
{
    if (!dataFolder.isEmpty() && rememberedDest(dataFolder) != dest)
        FolderSettings::setValue(dataFolder, KeyDest, dest);
}
