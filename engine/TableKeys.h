// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys of a folder's encrypted tables, the one place to read for how they are made. A password
// is stretched once per folder (PBKDF2-HMAC-SHA512 with the folder's salt from "MobuKey.salt") into
// a master key; each table file gets its own raw key, HMAC-SHA256 of its name under the master key,
// handed to SQLCipher as x'…' so that it derives nothing more. The salt is not secret; no password
// and no key is ever written anywhere.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <future>

struct sqlite3;

class TableKeys {
public:
    TableKeys() = default;
    // Waits for a stretching still under way: no thread outlives the keys it makes.
    ~TableKeys();
    TableKeys(const TableKeys &) = delete;
    TableKeys &operator=(const TableKeys &) = delete;

    static constexpr int KdfIterations = 256000; // PBKDF2-HMAC-SHA512 of the password, once per folder
    static constexpr const char *KeyFileName = "MobuKey.salt";

    // The folder whose salt file keys its tables; forgets the salt read before (not the master keys
    // stretched, which are kept by salt).
    void setFolder(const QString &folder);
    // The folder's salt, read once; empty when the folder has no salt file yet. Throws when the file
    // is damaged.
    QByteArray salt();
    // The salt the folder has from now on (a password change wrote or removed its file).
    void setSalt(const QByteArray &salt) { m_salt = salt; }
    // 16 random bytes for a folder's first password.
    static QByteArray newSalt();
    // The text of the salt file for a salt.
    static QByteArray saltFileText(const QByteArray &salt);

    // The raw key of a table under a password and the folder's salt ("" when the folder has no salt).
    QString tableKey(const QString &table, const QString &password);
    // The raw key of a table under a password and a given salt.
    QString tableKeyFor(const QString &table, const QString &password, const QByteArray &salt);
    // The raw key of `table` under the master key that gives `other` the key `otherKey`: a table
    // the folder lacks is keyed like the others without the password. "" when none of the master
    // keys stretched in this session does.
    QString keyLike(const QString &table, const QString &other, const QString &otherKey);
    // Takes the master keys another session stretched, to read a copy of its folder.
    void addMastersOf(const TableKeys &other);
    // Starts stretching a password with the folder's salt on another thread and returns at once;
    // the first key asked of it waits for the stretch to end. Nothing is started for an empty
    // password, when the folder has no salt (or a damaged one: the key asked later says so), or when
    // the password was stretched before. A stretch of another password under way is waited for first.
    void stretchAhead(const QString &password);

    // Gives an SQLCipher handle a raw key ("" leaves it plain).
    static void key(sqlite3 *handle, const QString &rawKey);

private:
    QByteArray masterKey(const QByteArray &salt, const QString &password);
    static QByteArray masterId(const QByteArray &salt, const QByteArray &password);
    static QByteArray stretch(const QByteArray &salt, const QByteArray &password);
    // The stretch under way, waited for and kept with the others.
    void settle() const;
    static QString keyUnder(const QByteArray &master, const QString &table);

    QString m_folder;
    QByteArray m_salt; // of the folder, once read
    // Stretched master keys by salt and a digest of the password: stretching is what takes time,
    // so a password is stretched once a session per folder.
    mutable QHash<QByteArray, QByteArray> m_masters;
    // The one stretch running on another thread (stretchAhead), by the id it is kept under.
    mutable QByteArray m_aheadId;
    mutable std::future<QByteArray> m_ahead;
};
