// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderLock.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString FolderLock::key(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? info.absoluteFilePath() : QDir(parent).filePath(info.fileName());
}

#ifdef Q_OS_UNIX
namespace {
// An exclusive flock on an open descriptor without waiting; false when another holder has it.
bool flockNow(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool sameFile(int fd, const QString &path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}
} // namespace
#endif

// The directory itself: the same inode whatever path, mount or user reaches it.
bool FolderLock::lockDirectory(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true; // not there (yet): nothing of it can be in use
    if (!flockNow(fd)) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return false;
        return true;
    }
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_dirFd = fd;
#else
    Q_UNUSED(folder);
#endif
    return true;
}

bool FolderLock::relock(const QString &folder)
{
#ifdef Q_OS_UNIX
    if (m_fd < 0 || m_key != key(folder))
        return lock(folder);
    if (m_dirFd >= 0 && sameFile(m_dirFd, folder))
        return true;
    return lockDirectory(folder);
#else
    return lock(folder);
#endif
}

bool FolderLock::lock(const QString &folder)
{
    const QString k = key(folder);
    if (m_fd >= 0 && m_key == k)
        return true;
    unlock();
    if (!lockDirectory(folder))
        return false;
#ifdef Q_OS_UNIX
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return true;
    const QByteArray hash = QCryptographicHash::hash(k.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    const QString path = QDir(dir).filePath(QStringLiteral("mobuly-folder-%1.lock").arg(QString::fromLatin1(hash)));
    const QByteArray file = QFile::encodeName(path);
    // The file goes when its holder lets go, so a lock won may be on a file already removed by the
    // holder before: it counts only while the name still leads to it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Close-on-exec: a program started from here (a PDF viewer) must not keep the folder locked.
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        if (!flockNow(fd)) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            if (held)
                unlock();
            return !held;
        }
        if (sameFile(fd, path)) {
            m_fd = fd;
            m_key = k;
            m_path = path;
            return true;
        }
        ::close(fd);
    }
    return true;
#else
    m_key = k;
#endif
    return true;
}

void FolderLock::unlock()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        // Removed while still held: whoever waits on it finds the name gone and makes a new one.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_fd);
    }
    if (m_dirFd >= 0)
        ::close(m_dirFd);
    m_dirFd = -1;
#endif
    m_fd = -1;
    m_key.clear();
    m_path.clear();
}
