// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderCheck.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FolderCheck {

namespace {
// Examines a data folder and its files directly, without opening a database. superJournalOf()
// decodes the tail of a rollback journal, and foreignJournals() and orphanSuperJournals() draw on
// it to tell which journals belong elsewhere and which super-journals no journal names. The write
// probe and the file check answer with an empty string for success or else with a reason in plain
// words. No state is kept between calls, but the probe briefly creates a file, and
// removeProbeLeftovers() deletes those that earlier runs left behind.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Plain words for an errno, as a household user reads them; "access" is the right that was missing.
QString reasonOf(int err, const QString &access = QStringLiteral("書き込み"))
{
    switch (err) {
    case EACCES:
    case EPERM: return QStringLiteral("%1の許可がありません").arg(access);
    case EROFS: return QStringLiteral("読み取り専用の媒体です");
    case ENOSPC: return QStringLiteral("ディスクに空きがありません");
    case ENOENT: return QStringLiteral("ファイルが見つかりません");
    case EISDIR: return QStringLiteral("ファイルではなくフォルダです");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

bool sameFolder(const QString &a, const QString &b)
{
    // canonicalFilePath() resolves links and is empty for a path that does not exist. Without the
    // isEmpty() test two missing folders would count as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}
} // namespace

// Reads backwards from the end: in a journal of 1000 bytes with a name of 40, the tail starts at
// 984 and the name at 944. Anything that does not fit, from an unreadable file to a wrong
// checksum, gives an empty string, which callers take as "names no super-journal".
QString superJournalOf(const QString &journalPath)
{
    // A journal that names a super-journal ends with: name, its length (4 bytes), the sum of its
    // bytes (4 bytes) and the journal magic (8 bytes).
    static const char magic[8] = {char(0xd9), char(0xd5), char(0x05), char(0xf9), char(0x20), char(0xa1), char(0x63), char(0xd7)};
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    if (size < 16 + 1)
        return {};
    f.seek(size - 16);
    const QByteArray tail = f.read(16);
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, magic, 8) != 0)
        return {};
    const quint32 len = be32(tail.constData());
    // The length comes from the file and is checked before use: it bounds the read to 4096 bytes
    // and keeps the seek below from going before the start of the file.
    if (len == 0 || len > 4096 || qint64(len) > size - 16)
        return {};
    f.seek(size - 16 - len);
    const QByteArray name = f.read(len);
    quint32 sum = 0;
    for (char c : name)
        sum += quint32(static_cast<unsigned char>(c)); // the checksum is of signed bytes in SQLite; compare both
    // The sums differ only for bytes above 0x7f: 0xe3 adds 227 unsigned but -29 signed, wrapped to
    // 32 bits. A plain ASCII path gives the same sum both ways.
    quint32 sumSigned = 0;
    for (char c : name)
        sumSigned += quint32(int(static_cast<signed char>(c)));
    const quint32 stored = be32(tail.constData() + 4);
    if (sum != stored && sumSigned != stored)
        return {};
    const int nul = name.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? name : name.left(nul));
}

QStringList journals(const QString &folder)
{
    const QDir dir(folder);
    QStringList out;
    for (const QString &n : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden))
        out << dir.absoluteFilePath(n);
    return out;
}

// SQLite ignores a journal whose super-journal is gone, taking the commit as finished. In a copied
// folder the stored path still points to the old place, so half-written pages could pass for good
// data. The entries are texts of the form "journal -> super-journal", not paths to open.
QStringList foreignJournals(const QString &folder)
{
    QStringList out;
    for (const QString &j : journals(folder)) {
        const QString super = superJournalOf(j);
        if (!super.isEmpty() && !sameFolder(QFileInfo(super).absolutePath(), folder))
            out << QDir::toNativeSeparators(j) + QStringLiteral(" -> ") + QDir::toNativeSeparators(super);
    }
    return out;
}

QStringList orphanSuperJournals(const QString &folder, const QString &mainFile)
{
    const QDir dir(folder);
    QSet<QString> named;
    for (const QString &j : journals(folder)) {
        const QString super = superJournalOf(j);
        // Only the file name is compared, not the folder. A super-journal named by a journal that
        // came from another folder therefore still counts as in use and is not listed as an
        // orphan.
        if (!super.isEmpty())
            named.insert(QFileInfo(super).fileName());
    }
    QStringList out;
    for (const QString &n : dir.entryList({mainFile + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        if (!named.contains(n))
            out << dir.absoluteFilePath(n);
    return out;
}

// Lists them whether or not a journal names one; a named one still decides whether its commit
// counts, so for leftovers use orphanSuperJournals().
QStringList superJournals(const QString &folder, const QString &mainFile)
{
    const QDir dir(folder);
    QStringList out;
    for (const QString &n : dir.entryList({mainFile + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden))
        out << dir.absoluteFilePath(n);
    return out;
}

// Device and inode number, so two paths that lead to one folder through a link give the same text.
// Empty means unknown (stat failed, or not Unix); two empty results do not show that the folders
// are the same.
QString identity(const QString &folder)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
#else
    Q_UNUSED(folder);
    return {};
#endif
}

QString diskFull() { return reasonOf(ENOSPC); }

namespace {
const QString ProbePrefix = QStringLiteral(".mobuly-write-test");
}

// A probe file stays behind when its process ends between creating and unlinking it. The process
// id is read back from the name: ".mobuly-write-test-4711" gives 4711. Signal 0 sends nothing and
// only asks whether that process exists; EPERM means that it does, under another user.
int removeProbeLeftovers(const QString &folder)
{
    int removed = 0;
#ifdef Q_OS_UNIX
    const QDir dir(folder);
    for (const QString &name : dir.entryList({ProbePrefix + QStringLiteral("-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool ok = false;
        const qint64 pid = name.mid(ProbePrefix.size() + 1).toLongLong(&ok);
        // kill() takes zero and negative numbers as process groups, so they must not reach it.
        if (!ok || pid <= 0)
            continue; // not a name the probe gives
        // A live process may be probing right now; this one is not (its pid came back to a new
        // process, and its probe would not even be made while the leftover is there).
        if (pid != ::getpid() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        removed += QFile::remove(dir.filePath(name)) ? 1 : 0;
    }
#else
    Q_UNUSED(folder);
#endif
    return removed;
}

QString whyNotWritable(const QString &folder)
{
#ifdef Q_OS_UNIX
    // A real file, not access(): that ignores read-only mounts for some and answers for the real user.
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("%1-%2").arg(ProbePrefix).arg(::getpid())));
    // O_EXCL refuses a file that is already there, so a leftover bearing this process's own id
    // makes the probe fail until removeProbeLeftovers() has run.
    const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0)
        return reasonOf(errno);
    // On a full disk creating an empty file can still succeed; ENOSPC may show only once a byte is
    // written.
    const bool wrote = ::write(fd, "x", 1) == 1;
    // Saved at once, since close() and unlink() may overwrite errno.
    const int werr = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return wrote ? QString() : reasonOf(werr);
#else
    QFile f(QDir(folder).filePath(ProbePrefix));
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    f.close();
    f.remove();
    return {};
#endif
}

QString whyNotUsable(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Reading is tried alone first, so that the reason can say which right is missing; a file that
    // fails only the second open is reported as still readable.
    const int rfd = ::open(name.constData(), O_RDONLY);
    if (rfd < 0)
        return reasonOf(errno, QStringLiteral("読み取り"));
    ::close(rfd);
    const int fd = ::open(name.constData(), O_RDWR);
    if (fd < 0)
        return reasonOf(errno) + QStringLiteral("。読み取りはできます");
    ::close(fd);
    return {};
#else
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return f.errorString();
    return {};
#endif
}

bool isPlainSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true; // the open reports why it cannot be read
    const QByteArray head = f.read(16);
    // An empty file counts as plain because SQLite opens it as an empty database. The explicit 16
    // keeps the closing NUL, which is part of the header.
    return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16);
}

// A test of size alone, which can rule encryption out but not prove it. SQLite's page sizes are
// all multiples of 512, so 4096 bytes pass while 4100, a cut-off file, do not; a missing file has
// size 0 and fails too.
bool couldBeEncrypted(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    return size >= 1024 && size % 512 == 0;
}

} // namespace FolderCheck
