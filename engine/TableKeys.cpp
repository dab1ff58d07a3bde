// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableKeys.h"
#include "EngineError.h"
#include "ErrorText.h"
#include <sqlcipher/sqlite3.h>
// The low-level SHA-512 calls (deprecated by OpenSSL 3 for the EVP ones) run the key stretching
// without the EVP interface's cost on each of its rounds.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstring>
#include <system_error>
#include <utility>

// Derives the keys of a folder's encrypted tables from a password in two steps. A slow stretch of
// password and salt gives a master key, kept in m_masters; a quick HMAC of the table name under it
// gives each table's own key, so one stretch serves all tables. stretchAhead() can run the slow
// step on another thread, and settle() brings its result into m_masters. Changing the folder
// forgets the salt but keeps the masters, whose ids contain the salt they were made with.
void TableKeys::setFolder(const QString &folder)
{
    m_folder = folder;
    m_salt.clear();
}

// "mobuly-key 1" / "kdf pbkdf2-hmac-sha512 256000" / "salt <32 hex digits>"
QByteArray TableKeys::salt()
{
    if (!m_salt.isEmpty())
        return m_salt;
    const QString path = QDir(m_folder).filePath(QLatin1String(KeyFileName));
    QFile f(path);
    // An empty salt means the folder has no key file. It is not cached, so a file written later is
    // found by the next call.
    if (!f.exists())
        return {};
    // A file that cannot be opened gives no lines, and value() then returns empty strings, so it
    // ends in the same error as a malformed one.
    const QStringList lines = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')) : QStringList();
    const QByteArray salt = QByteArray::fromHex(lines.value(2).section(QLatin1Char(' '), 1).toLatin1());
    if (lines.value(0).trimmed() != QLatin1String("mobuly-key 1")
        || lines.value(1).trimmed() != QStringLiteral("kdf pbkdf2-hmac-sha512 %1").arg(KdfIterations) || salt.size() != 16)
        throw EngineError(QStringLiteral("ファイル %1 が壊れています。").arg(QDir::toNativeSeparators(path)),
                          ErrorText::damagedTable(QLatin1String(KeyFileName), path));
    m_salt = salt;
    return m_salt;
}

QByteArray TableKeys::newSalt()
{
    QByteArray salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
        throw EngineError(QStringLiteral("乱数を作れませんでした。"));
    return salt;
}

// Must stay in step with salt(), which checks the first two lines word for word and takes the hex
// after the first space of the third.
QByteArray TableKeys::saltFileText(const QByteArray &salt)
{
    return QStringLiteral("mobuly-key 1\nkdf pbkdf2-hmac-sha512 %1\nsalt %2\n").arg(KdfIterations).arg(QString::fromLatin1(salt.toHex())).toLatin1();
}

TableKeys::~TableKeys()
{
    if (m_ahead.valid())
        m_ahead.wait();
}

// The salt comes first so that keyLike() can pick a folder's masters by prefix. The password
// enters only as a hash, which keeps its text out of the map.
QByteArray TableKeys::masterId(const QByteArray &salt, const QByteArray &password)
{
    return salt + '\n' + QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA512 of one output block (the key is 32 bytes). The HMAC's inner and outer states
// after the padded password are made once and copied for each round, which is then two SHA-512
// blocks and nothing more: the key PKCS5_PBKDF2_HMAC makes, in two thirds of its time (OpenSSL's
// own goes through its general MAC interface on every round).
QByteArray TableKeys::stretch(const QByteArray &salt, const QByteArray &password)
{
    // HMAC wants a key of exactly one 128-byte block: a shorter password is padded with zeros, a
    // longer one is replaced by its 64-byte digest and then padded.
    unsigned char k[SHA512_CBLOCK] = {};
    if (password.size() > SHA512_CBLOCK)
        SHA512(reinterpret_cast<const unsigned char *>(password.constData()), size_t(password.size()), k);
    else
        std::memcpy(k, password.constData(), size_t(password.size()));
    unsigned char pad[SHA512_CBLOCK];
    SHA512_CTX inner, outer, c;
    for (int i = 0; i < SHA512_CBLOCK; ++i)
        pad[i] = k[i] ^ 0x36;
    SHA512_Init(&inner);
    SHA512_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA512_CBLOCK; ++i)
        pad[i] = k[i] ^ 0x5c;
    SHA512_Init(&outer);
    SHA512_Update(&outer, pad, sizeof pad);

    // U1 = HMAC(salt || INT(1)), then Ui = HMAC(Ui-1); the key is their XOR.
    unsigned char u[SHA512_DIGEST_LENGTH], t[SHA512_DIGEST_LENGTH];
    const unsigned char firstBlock[4] = {0, 0, 0, 1};
    c = inner;
    SHA512_Update(&c, salt.constData(), size_t(salt.size()));
    SHA512_Update(&c, firstBlock, sizeof firstBlock);
    SHA512_Final(u, &c);
    c = outer;
    SHA512_Update(&c, u, sizeof u);
    SHA512_Final(u, &c);
    std::memcpy(t, u, sizeof t);
    // Starts at 1 because U1 is already in t, which makes KdfIterations rounds in all.
    for (int round = 1; round < KdfIterations; ++round) {
        c = inner;
        SHA512_Update(&c, u, sizeof u);
        SHA512_Final(u, &c);
        c = outer;
        SHA512_Update(&c, u, sizeof u);
        SHA512_Final(u, &c);
        for (size_t i = 0; i < sizeof t; ++i)
            t[i] ^= u[i];
    }
    const QByteArray key(reinterpret_cast<const char *>(t), 32);
    // OPENSSL_cleanse is used since a plain memset of buffers about to go out of scope may be
    // optimized away.
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&c, sizeof c);
    return key;
}

void TableKeys::stretchAhead(const QString &password)
{
    QByteArray s;
    try {
        s = salt();
    } catch (const EngineError &) {
        // A damaged key file is passed over here; the error comes up again when tableKey() reads
        // the salt.
        return;
    }
    const QByteArray pw = password.toUtf8();
    const QByteArray id = masterId(s, pw);
    if (s.isEmpty() || pw.isEmpty() || m_masters.contains(id) || (m_ahead.valid() && m_aheadId == id))
        return;
    // There is room for one stretch in flight, so one for another password is waited for first and
    // its key kept. This call can therefore block.
    settle();
    try {
        // The lambda holds copies and no this, so the worker never touches m_masters; only
        // settle() stores the result, on the caller's thread.
        m_ahead = std::async(std::launch::async, [s, pw] { return stretch(s, pw); });
        m_aheadId = id;
    } catch (const std::system_error &) {
        // No thread to be had: the key is stretched when it is asked.
    }
}

// Blocks until the running stretch is done. get() leaves the future invalid, so a second call does
// nothing.
void TableKeys::settle() const
{
    if (!m_ahead.valid())
        return;
    m_masters.insert(std::exchange(m_aheadId, {}), m_ahead.get());
}

QByteArray TableKeys::masterKey(const QByteArray &salt, const QString &password)
{
    const QByteArray pw = password.toUtf8();
    const QByteArray id = masterId(salt, pw);
    // Only a stretch for this very salt and password is waited for; one for another password runs
    // on while this key is made here.
    if (m_ahead.valid() && m_aheadId == id)
        settle();
    if (const auto it = m_masters.constFind(id); it != m_masters.cend())
        return *it;
    const QByteArray key = stretch(salt, pw);
    m_masters.insert(id, key);
    return key;
}

// The table name is lowercased, so "Accounts" and "accounts" get the same key. The result, x'...'
// around 64 hex digits, is SQLCipher's raw key form, which it uses without stretching a
// passphrase.
QString TableKeys::keyUnder(const QByteArray &master, const QString &table)
{
    const QByteArray label = QByteArrayLiteral("mobuly table key\n") + table.toLower().toUtf8();
    unsigned char out[32];
    unsigned int len = sizeof out;
    if (!HMAC(EVP_sha256(), master.constData(), int(master.size()), reinterpret_cast<const unsigned char *>(label.constData()), size_t(label.size()), out, &len))
        throw EngineError(QStringLiteral("パスワードから鍵を作れませんでした。"));
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), int(len)).toHex().toUpper()));
}

QString TableKeys::tableKey(const QString &table, const QString &password)
{
    const QByteArray s = salt();
    return s.isEmpty() ? QString() : tableKeyFor(table, password, s);
}

QString TableKeys::tableKeyFor(const QString &table, const QString &password, const QByteArray &salt)
{
    return keyUnder(masterKey(salt, password), table);
}

// Finds a table's key without the password: the master that reproduces otherKey for the other
// table also yields this one's. Only masters under the current salt are tried, and the result is
// empty when none fits.
QString TableKeys::keyLike(const QString &table, const QString &other, const QString &otherKey)
{
    const QByteArray s = salt();
    if (s.isEmpty() || otherKey.isEmpty())
        return {};
    settle();
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it)
        if (it.key().startsWith(s + '\n') && keyUnder(it.value(), other) == otherKey)
            return keyUnder(it.value(), table);
    return {};
}

// Masters from another folder can be merged without clashing, as the salt is part of each id.
void TableKeys::addMastersOf(const TableKeys &other)
{
    other.settle();
    for (auto it = other.m_masters.cbegin(); it != other.m_masters.cend(); ++it)
        m_masters.insert(it.key(), it.value());
}

// Has to run before the first read through the handle. An empty key, as tableKey() returns without
// a key file, leaves the handle unkeyed for plain SQLite.
void TableKeys::key(sqlite3 *handle, const QString &rawKey)
{
    if (rawKey.isEmpty())
        return;
    const QByteArray k = rawKey.toUtf8();
    sqlite3_key(handle, k.constData(), int(k.size()));
}
