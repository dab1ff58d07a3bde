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

bool FolderLock::lock(const QString &folder)
{
    const QString k = key(folder);
    if (m_fd >= 0 && m_key == k)
        return true;
    unlock();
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
        int rc;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(file.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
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
#endif
    m_fd = -1;
    m_key.clear();
    m_path.clear();
}
