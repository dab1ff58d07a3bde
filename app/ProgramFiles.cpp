// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFiles.h"
#include "MobulyBuild.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFiles {

// Picks paths by testing the disk at each call: an existing installed folder or user copy wins,
// otherwise a fallback path is returned without a check that it exists. An empty binFolder means
// the application's own folder, which needs the application object to exist.
QString shippedFolder(const QString &binFolder)
{
    const QDir bin(binFolder.isEmpty() ? QCoreApplication::applicationDirPath() : binFolder);
    const QString installed = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(MOBULY_DATA_FROM_BIN)));
    return QFileInfo(installed).isDir() ? installed : bin.absolutePath();
}

QString iconFolder(const QString &binFolder)
{
    const QDir bin(binFolder.isEmpty() ? QCoreApplication::applicationDirPath() : binFolder);
    const QString installed = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(MOBULY_DATA_FROM_BIN "/../icons/hicolor")));
    return QFileInfo(installed).isDir() ? installed : QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../icons")));
}

QString userFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("mobuly"));
}

QString nameListPath(const QString &file, const QString &shippedFolder, const QString &userFolder)
{
    // file must be a relative name: QDir::filePath returns an absolute one unchanged, and both
    // folders would then be ignored.
    const QString own = QDir(userFolder).filePath(file);
    return QFileInfo(own).isFile() ? own : QDir(shippedFolder).filePath(file);
}

} // namespace ProgramFiles
