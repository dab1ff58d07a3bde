// SPDX-License-Identifier: GPL-3.0-or-later
// Folders encrypted by earlier builds (SQLCipher 3, each file keyed by the password itself): the
// first password that opens them has every such table rewritten under today's keys. The day no
// such folder is left, this file goes, with the call in attachKeyed and the legacy branch of
// openSource.
#include "Database.h"
#include "TableKeys.h"
#include <sqlcipher/sqlite3.h>

// Tables written by an earlier build (SQLCipher 3, keyed by the password itself) that this password
// opens are rewritten in today's format, all or nothing as a password change is. False when the
// password opens none of them.
bool Database::convertLegacy(const QString &password)
{
    QList<KeySwitch> items;
    for (const QString &t : lockedTables())
        if (mayBeEncrypted(tableDef(t), tableFile(t)))
            items.append({t, tableFile(t), QString(), password});
    if (items.isEmpty())
        return false;
    // Probe the first on its own: a wrong password should cost one stretching, not one per table.
    sqlite3 *probe = openSource(items.first());
    const bool opens = probe && sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(probe);
    if (!opens)
        return false;
    QByteArray salt = m_keyring.salt();
    if (salt.isEmpty())
        salt = TableKeys::newSalt();
    switchKeys(items, password, salt, {});
    m_converted = true;
    return true;
}

// What earlier builds wrote: SQLCipher 3's settings, the password stretched per file.
void Database::keyLegacy(sqlite3 *handle, const QString &password)
{
    const QByteArray k = password.toUtf8();
    sqlite3_key(handle, k.constData(), int(k.size()));
    sqlite3_exec(handle, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, QByteArray("PRAGMA kdf_iter = ") + QByteArray::number(LegacyKdfIterations), nullptr, nullptr, nullptr);
}
