// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program at a time per data folder. Two programs on one folder would each take the other's
// live journals for a crash's leftovers (removing a super-journal another writer is about to
// name, finishing or undoing a restore another program is making). The locks are dropped by the
// system when their holder ends, however it ends. Two are taken: one on the folder itself (so that
// every path to it — a link, a bind mount — every user and every runtime folder meet the same
// lock) and one in the user's runtime folder keyed by the folder's absolute path (so that a folder
// under another name for a moment, a restore swapping it, stays covered).
#include <QString>

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { unlock(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock of the folder, giving up one held on another folder. False when another holder
    // (another program, or another lock in this one) has it; nothing is held then. Where no lock can
    // be made at all (no runtime folder), the folder is let through unguarded.
    bool lock(const QString &folder);
    void unlock();
    bool holds(const QString &folder) const { return m_fd >= 0 && m_key == key(folder); }
    // Takes the lock of the folder's own directory again after the folder under the held name was
    // replaced (a restore). False when another holder has the new one.
    bool relock(const QString &folder);

    // The folder's identity: its absolute path with the parent's links resolved.
    static QString key(const QString &folder);

private:
    bool lockDirectory(const QString &folder);
    int m_fd = -1;
    int m_dirFd = -1;
    QString m_key, m_path;
};
