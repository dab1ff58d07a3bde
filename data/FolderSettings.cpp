// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/FolderSettings.h"
#include "engine/EngineError.h"
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace {
QString settingsPath(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(FolderSettings::FileName));
}
}

QVariant FolderSettings::value(const QString &folder, const QString &key, const QVariant &defaultValue)
{
    const QSettings s(settingsPath(folder), QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void FolderSettings::setValue(const QString &folder, const QString &key, const QVariant &value)
{
    setValues(folder, {{key, value}});
}

void FolderSettings::setValues(const QString &folder, const QVariantMap &values)
{
    // QSettings writes through a temporary file and a rename, so a crash leaves the old file whole.
    QSettings s(settingsPath(folder), QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EngineError(QStringLiteral("設定ファイル %1 に書き込めませんでした。").arg(settingsPath(folder)));
}

void FolderSettings::removeDeadLock(const QString &folder)
{
    const QString lock = settingsPath(folder) + QLatin1String(".lock");
    if (!QFileInfo::exists(lock))
        return;
    // QLockFile takes over a lock whose process is gone; unlocking removes the file. A live
    // writer's lock is left alone.
    QLockFile l(lock);
    if (l.tryLock(0))
        l.unlock();
}
