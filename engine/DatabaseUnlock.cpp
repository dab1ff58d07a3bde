// SPDX-License-Identifier: GPL-3.0-or-later
// Locked tables: an encrypted file is attached with the key of a password this session knows, or
// of one the prompt is given (three times at most); a file that the folder's password does not
// open while it opens the others is damaged, not locked. The keys themselves: TableKeys.
#include "Database.h"
#include "DatabaseShared.h"
#include "ErrorText.h"
#include "FolderCheck.h"

using namespace DatabaseShared;

// Tables whose file is there and is no plain SQLite (other than `except`'s).
QStringList Database::nonPlainTables(const QString &except) const
{
    QStringList out;
    for (const QString &t : tableNames()) {
        const QString path = tableFile(t);
        if (t != except && QFileInfo(path).isFile() && !fileIsPlain(path))
            out << t;
    }
    return out;
}

QStringList Database::lockedTables() const
{
    QStringList out;
    for (const QString &t : nonPlainTables())
        if (!m_attached.contains(t))
            out << t;
    return out;
}

// Attaches every locked table this password opens; the others stay locked.
void Database::attachLocked(const QString &password)
{
    for (const QString &t : lockedTables()) {
        try {
            attachKeyed(t, password);
        } catch (const EngineError &) {
            if (m_failedTable.isEmpty())
                m_failedTable = t;
        }
    }
}

// Opens an encrypted table with the key of this password; a table of an earlier build that the
// password opens is first converted, with every other such table, to today's format.
bool Database::attachKeyed(const QString &table, const QString &password)
{
    const QString path = tableFile(table);
    if (password.isEmpty())
        return false;
    const QString key = m_keyring.tableKey(table, password);
    if (!key.isEmpty() && attachFile(table, path, key))
        return true;
    // The password opens the folder's other tables under today's keys: this file is damaged, not
    // one of an earlier build, and trying that build's keying would stretch the password again.
    if (!key.isEmpty() && opensOtherTable(table, password))
        return false;
    if (!convertLegacy(password))
        return false;
    // The conversion opened every table it rewrote.
    return m_attached.contains(table) || attachFile(table, path, m_keyring.tableKey(table, password));
}

// A locked table: the passwords this session knows, then the prompt (three times at most). The
// password that opens it opens every other locked table it fits.
void Database::unlock(const QString &name)
{
    const QString path = tableFile(name);
    const QString damaged = QStringLiteral("テーブル %1 のファイルが壊れています。").arg(name);
    for (const QString &pw : QStringList(m_passwords)) {
        if (attachKeyed(name, pw)) {
            attachLocked(pw);
            settleJournals();
            return;
        }
    }
    // Asking for a password only makes sense for a file that a password can have made.
    if (!mayBeEncrypted(tableDef(name), path))
        throw EngineError(damaged + QStringLiteral(" (SQLite の形式ではなく、暗号化されたファイルでもありません)"), ErrorText::damagedTable(name, path));
    // One password keys every table of the folder: a file that the password opening the others does
    // not open is damaged, and asking again would only call the right password wrong.
    const auto damagedUnderPassword = [&] {
        return EngineError(damaged + QStringLiteral(" (フォルダのパスワードでほかのテーブルは開けます)"), ErrorText::damagedTable(name, path));
    };
    m_wrongPasswords = 0;
    for (const QString &pw : std::as_const(m_passwords))
        if (opensOtherTable(name, pw))
            throw damagedUnderPassword();
    for (int asked = 0;; ++asked) {
        m_wrongPasswords = asked;
        if (!m_prompt)
            throw EngineError(QStringLiteral("テーブル %1 はパスワードで保護されています。").arg(name));
        if (asked == PromptAttempts)
            throw EngineError(QStringLiteral("テーブル %1 のパスワードが違います。").arg(name));
        const std::optional<QString> pw = asked == 0 && m_answerAhead ? *std::exchange(m_answerAhead, std::nullopt) : m_prompt(name);
        if (!pw)
            throw EngineError(QStringLiteral("テーブル %1 のパスワードが入力されませんでした。").arg(name));
        if (attachKeyed(name, *pw)) {
            m_wrongPasswords = 0;
            addPassword(*pw);
            attachLocked(*pw);
            settleJournals();
            return;
        }
        if (opensOtherTable(name, *pw)) {
            m_wrongPasswords = 0;
            addPassword(*pw);
            attachLocked(*pw);
            settleJournals();
            throw damagedUnderPassword();
        }
    }
}

void Database::promptAhead(const QString &table)
{
    requireOpen();
    const TableDef &def = tableDef(table);
    const QString path = tableFile(def.name);
    // The conditions under which unlock() comes to its prompt at once.
    if (!m_prompt || m_answerAhead || m_attached.contains(def.name) || m_keys.contains(def.name) || !m_passwords.isEmpty()
        || !QFileInfo(path).isFile() || fileIsPlain(path) || !mayBeEncrypted(def, path))
        return;
    m_wrongPasswords = 0;
    m_answerAhead = m_prompt(def.name);
    if (*m_answerAhead)
        m_keyring.stretchAhead(**m_answerAhead);
}

// Whether the password opens an encrypted table of the folder other than `except` (one attached
// with its key, or one whose file it opens).
bool Database::opensOtherTable(const QString &except, const QString &password)
{
    if (password.isEmpty())
        return false;
    for (const QString &t : nonPlainTables(except)) {
        if (!tableDef(t).encryptable)
            continue;
        if (m_attached.contains(t) ? (!m_keys.value(t).isEmpty() && m_keys.value(t) == m_keyring.tableKey(t, password)) : opensWith(t, password))
            return true;
    }
    return false;
}

// A password encrypts every table it protects or none: a file that is no plain SQLite while the
// folder has no password (no salt file, every other such table plain) is damaged, not locked.
bool Database::mayBeEncrypted(const TableDef &def, const QString &path) const
{
    if (!def.encryptable || !FolderCheck::couldBeEncrypted(path))
        return false;
    if (QFileInfo::exists(QDir(m_folder).filePath(QLatin1String(KeyFileName))))
        return true;
    for (const QString &other : nonPlainTables(def.name))
        if (tableDef(other).encryptable)
            return true;
    return false;
}

bool Database::isEncrypted(const QString &table) const
{
    const QString path = tableFile(tableDef(table).name);
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("テーブル %1 のファイル %2 が見つかりません。").arg(table, QDir::toNativeSeparators(path)));
    return !fileIsPlain(path);
}

bool Database::opensWith(const QString &table, const QString &password)
{
    const QString name = tableDef(table).name;
    const QString path = tableFile(name);
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("テーブル %1 のファイル %2 が見つかりません。").arg(table, QDir::toNativeSeparators(path)));
    if (fileIsPlain(path))
        return password.isEmpty();
    if (password.isEmpty())
        return false;
    sqlite3 *h = nullptr;
    const QByteArray uri = fileUri(path).toUtf8();
    bool ok = false;
    if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        TableKeys::key(h, m_keyring.tableKey(name, password));
        ok = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(h);
    return ok;
}

void Database::addPassword(const QString &password)
{
    if (!m_passwords.contains(password))
        m_passwords.append(password);
}

void Database::forgetPasswords()
{
    m_passwords.clear();
}

void Database::addPasswordsOf(const Database &session)
{
    for (const QString &pw : session.m_passwords)
        addPassword(pw);
    m_keyring.addMastersOf(session.m_keyring);
}
