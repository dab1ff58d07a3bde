#pragma once
// One program at a time per data folder. Two programs on one folder would each take the other's
// live journals for a crash's leftovers (removing a super-journal another writer is about to
// name, finishing or undoing a restore another program is making). The lock is dropped by the
// system when its holder ends, however it ends. It lives in the user's runtime folder, keyed by
// the folder's absolute path: the data folder keeps only its own files, and a folder that is
// under another name for a moment (a restore swapping it) stays covered.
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

    // The folder's identity: its absolute path with the parent's links resolved.
    static QString key(const QString &folder);

private:
    int m_fd = -1;
    QString m_key, m_path;
};
