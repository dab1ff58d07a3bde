// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoBackup.h"
#include "data/FolderSettings.h"
#include "engine/Database.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString KeyEnabled = QStringLiteral("AutoBackup/Enabled");
const QString KeyFolder = QStringLiteral("AutoBackup/Folder");
const QString KeyKeep = QStringLiteral("AutoBackup/Keep");

QString folderName(const QString &dataFolder) { return QFileInfo(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())).fileName(); }
}

AutoBackup::Setting AutoBackup::read(const QString &dataFolder)
{
    Setting s;
    s.enabled = FolderSettings::value(dataFolder, KeyEnabled, false).toBool();
    s.folder = FolderSettings::value(dataFolder, KeyFolder).toString();
    s.keep = qBound(1, FolderSettings::value(dataFolder, KeyKeep, DefaultKeep).toInt(), MaxKeep);
    return s;
}

void AutoBackup::write(const QString &dataFolder, const Setting &setting)
{
    FolderSettings::setValues(dataFolder, {{KeyEnabled, setting.enabled}, {KeyFolder, setting.folder}, {KeyKeep, qBound(1, setting.keep, MaxKeep)}});
}

QByteArray AutoBackup::fingerprint(const QString &dataFolder)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QDir d(dataFolder);
    const QString session = QString::fromLatin1(Database::MainFileName);
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString n = fi.fileName();
        // The connection's own file and the journals come and go without any data being written; the
        // shop-category pairs are rebuilt from the shop list whenever the program starts.
        if (n.startsWith(session) || n.endsWith(QLatin1String("-journal")) || n.endsWith(QLatin1String("-wal"))
            || n.endsWith(QLatin1String("-shm")) || n == QLatin1String("OmiseListSelect.dat"))
            continue;
        h.addData(QStringLiteral("%1|%2|%3\n").arg(n).arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch()).toUtf8());
    }
    return h.result();
}

QString AutoBackup::copyName(const QString &dataFolder, const QString &dest, const QDateTime &at)
{
    const QString base = folderName(dataFolder) + at.toString(QStringLiteral("_yyyyMMdd_HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(QDir(dest).filePath(name)); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    return name;
}

QStringList AutoBackup::copies(const QString &dataFolder, const QString &dest)
{
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(folderName(dataFolder))
                                + QStringLiteral("_\\d{8}_\\d{6}(_\\d+)?$"));
    QStringList out;
    const QDir d(dest);
    for (const QFileInfo &fi : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (fi.isSymLink() || !re.match(fi.fileName()).hasMatch())
            continue;
        if (!QFileInfo(QDir(fi.filePath()).filePath(QStringLiteral("NyuuryokuData.dat"))).isFile())
            continue;
        out << fi.fileName();
    }
    // By time, then by the number of a copy named beside another in the same second.
    auto key = [&re](const QString &n) {
        const QRegularExpressionMatch m = re.match(n);
        return std::pair(n.left(m.capturedStart(1) < 0 ? n.size() : m.capturedStart(1)), m.captured(1).mid(1).toInt());
    };
    std::sort(out.begin(), out.end(), [&key](const QString &a, const QString &b) { return key(a) < key(b); });
    return out;
}

QStringList AutoBackup::prune(const QString &dataFolder, const QString &dest, int keep, const QString &keepAlways)
{
    QStringList all = copies(dataFolder, dest);
    QStringList removed;
    keep = qMax(1, keep);
    all.removeAll(keepAlways);
    // The copy just made counts as one of those kept.
    const int room = keepAlways.isEmpty() ? keep : keep - 1;
    while (all.size() > room) {
        const QString oldest = all.takeFirst();
        if (QDir(QDir(dest).filePath(oldest)).removeRecursively())
            removed << oldest;
    }
    return removed;
}

BackupCopy::Result AutoBackup::run(const QString &dataFolder, const Setting &setting, const Database &session, const QDateTime &now,
                                   const BackupCopy::Progress &progress)
{
    m_target.clear();
    m_error.clear();
    m_removed.clear();
    const QString dest = setting.folder.trimmed();
    if (const QString refusal = BackupCopy::refusal(dataFolder, dest); !refusal.isEmpty()) {
        m_error = refusal;
        return BackupCopy::Result::Failed;
    }
    BackupCopy copy;
    const BackupCopy::Result r = copy.run(dataFolder, dest, session, progress, copyName(dataFolder, dest, now));
    if (r != BackupCopy::Result::Done) {
        m_error = copy.error();
        return r;
    }
    m_target = copy.target();
    m_removed = prune(dataFolder, dest, setting.keep, QFileInfo(m_target).fileName());
    return r;
}

QString AutoBackup::newestCopyHint(const QString &dataFolder)
{
    const Setting s = read(dataFolder);
    if (s.folder.isEmpty())
        return {};
    const QStringList found = copies(dataFolder, s.folder);
    if (found.isEmpty())
        return {};
    return QStringLiteral("\r\n最新の自動バックアップ：%1").arg(QDir::toNativeSeparators(QDir(s.folder).filePath(found.last())));
}
