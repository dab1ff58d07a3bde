// SPDX-License-Identifier: GPL-3.0-or-later
// A password put on, changed or taken off the tables, all or nothing: every table is written into
// a new file under its new key, a marker file commits the switch, the new files replace the old
// ones; open() finishes a switch whose marker it finds.
#include "Database.h"
#include "DatabaseShared.h"
#include <QFile>
#include <filesystem>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace DatabaseShared;

namespace {
void removeJournals(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}


void replaceFile(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()), ec);
    if (ec)
        throw EngineError(QStringLiteral("ファイル %1 を置き換えられません: %2").arg(QDir::toNativeSeparators(to), QString::fromStdString(ec.message())));
}
} // namespace

void Database::encryptTable(const QString &table, const QString &password)
{
    if (password.isEmpty())
        throw EngineError(QStringLiteral("パスワードが空です。"));
    setTablesPassword({table}, password);
}

void Database::decryptTable(const QString &table) { setTablesPassword({table}, QString()); }

void Database::setTablesPassword(const QStringList &tables, const QString &password, const Progress &progress)
{
    requireOpen();
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中は暗号化を変更できません。"));
    // The current keys first (this may ask for them), so a cancelled prompt changes nothing.
    QList<KeySwitch> items;
    for (const QString &t : tables) {
        const QString name = tableDef(t).name;
        QString from;
        if (isEncrypted(name)) {
            attach(name);
            from = m_keys.value(name);
        }
        if (from.isEmpty() && password.isEmpty())
            continue; // already plain
        items.append({name, tableFile(name), from, QString()});
    }
    QByteArray salt = m_keyring.salt();
    if (salt.isEmpty() && !password.isEmpty())
        salt = TableKeys::newSalt();
    switchKeys(items, password, salt, progress);
}

// Rewrites the files under the keys of a password ("" for none), all or nothing: every table into a
// new file beside its own, then a marker file naming them commits the switch, then the new files
// replace the old ones. open() finishes a switch whose marker it finds and drops the new files of
// one that never got its marker. The folder's salt file, when this makes it, goes the same way.
void Database::switchKeys(const QList<KeySwitch> &items, const QString &password, const QByteArray &salt, const Progress &progress)
{
    auto step = [this](const QString &name) {
        if (m_keyChangeHook)
            m_keyChangeHook(name);
    };
    const QDir dir(m_folder);
    const QString marker = dir.filePath(QLatin1String(KeyChangeMarker));
    const QString keyFile = dir.filePath(QLatin1String(KeyFileName));
    const bool newKeyFile = !password.isEmpty() && m_keyring.salt().isEmpty();
    QStringList toKeys;
    for (const KeySwitch &it : items)
        toKeys << (password.isEmpty() ? QString() : m_keyring.tableKeyFor(it.name, password, salt));
    for (const KeySwitch &it : items) {
        detach(it.name);
        m_keys.remove(it.name);
    }
    auto writeFile = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EngineError(QStringLiteral("ファイル %1 を作成できません。").arg(QDir::toNativeSeparators(path)));
        if (f.write(text) != text.size() || !f.flush())
            throw EngineError(QStringLiteral("ファイル %1 に書き込めません。").arg(QDir::toNativeSeparators(path)));
#ifdef Q_OS_UNIX
        ::fsync(f.handle());
#endif
    };
    try {
        // 1. Every table into a new file beside the old one; the old files stay as they are.
        if (newKeyFile)
            writeFile(keyFile + QStringLiteral(".new"), TableKeys::saltFileText(salt));
        for (int i = 0; i < items.size(); ++i) {
            step(QStringLiteral("export %1").arg(i + 1));
            exportFile(items[i], toKeys[i], items[i].path + QStringLiteral(".new"));
            if (progress)
                progress(i + 1, int(items.size()));
        }
        // 2. The marker commits the switch: from here on the start completes it.
        step(QStringLiteral("marker"));
        QByteArray names;
        for (const KeySwitch &it : items)
            names += it.name.toUtf8() + '\n';
        if (newKeyFile)
            names += QByteArray(KeyFileName) + '\n';
        writeFile(marker + QStringLiteral(".tmp"), names);
        replaceFile(marker + QStringLiteral(".tmp"), marker);
        syncFolder(m_folder);
    } catch (...) {
        for (const KeySwitch &it : items) {
            QFile::remove(it.path + QStringLiteral(".new"));
            QFile::remove(it.path + QStringLiteral(".new-journal"));
        }
        QFile::remove(marker + QStringLiteral(".tmp"));
        QFile::remove(keyFile + QStringLiteral(".new"));
        // The old files stand: open them again as they were.
        for (const KeySwitch &it : items) {
            try {
                if (it.legacyPassword.isEmpty())
                    attachFile(it.name, it.path, it.fromKey);
            } catch (const EngineError &) {
            }
        }
        throw;
    }
    // 3. The switch; an old journal beside a table would hold its former pages in the clear.
    for (int i = 0; i < items.size(); ++i) {
        step(QStringLiteral("rename %1").arg(i + 1));
        replaceFile(items[i].path + QStringLiteral(".new"), items[i].path);
        removeJournals(items[i].path);
    }
    if (newKeyFile) {
        replaceFile(keyFile + QStringLiteral(".new"), keyFile);
        m_keyring.setSalt(salt);
    }
    if (password.isEmpty()) {
        // No password left on any table: the folder has none, and its salt goes with it.
        if (nonPlainTables().isEmpty()) {
            QFile::remove(keyFile);
            m_keyring.setSalt({});
        }
    }
    syncFolder(m_folder);
    step(QStringLiteral("done"));
    QFile::remove(marker);
    syncFolder(m_folder);
    if (!password.isEmpty())
        addPassword(password);
    for (int i = 0; i < items.size(); ++i) {
        try {
            if (!attachFile(items[i].name, items[i].path, toKeys[i]))
                throw EngineError(QStringLiteral("テーブル %1 を開けません。").arg(items[i].name));
        } catch (const EngineError &) {
            if (m_failedTable.isEmpty())
                m_failedTable = items[i].name;
        }
    }
}

void Database::finishKeyChange()
{
    const QDir dir(m_folder);
    const QString marker = dir.filePath(QLatin1String(KeyChangeMarker));
    const QString keyFile = dir.filePath(QLatin1String(KeyFileName));
    if (QFileInfo::exists(marker)) {
        // Every new file was complete when the marker was written: finish the switch.
        QFile f(marker);
        if (!f.open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("ファイル %1 を読めません。").arg(QDir::toNativeSeparators(marker)));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.close();
        for (const QString &line : lines) {
            const QString t = line.trimmed();
            if (t == QLatin1String(KeyFileName)) {
                if (QFileInfo::exists(keyFile + QStringLiteral(".new")))
                    replaceFile(keyFile + QStringLiteral(".new"), keyFile);
                continue;
            }
            if (!m_defs.count(t.toLower()))
                continue;
            const QString path = tableFile(tableDef(t).name);
            if (QFileInfo::exists(path + QStringLiteral(".new")))
                replaceFile(path + QStringLiteral(".new"), path);
            removeJournals(path);
        }
        syncFolder(m_folder);
        QFile::remove(marker);
        syncFolder(m_folder);
    }
    // New files of a change that never got its marker: the old files stand.
    QFile::remove(marker + QStringLiteral(".tmp"));
    QFile::remove(keyFile + QStringLiteral(".new"));
    const QStringList leftovers = dir.entryList({QStringLiteral("*.dat.new"), QStringLiteral("*.dat.new-journal")}, QDir::Files);
    for (const QString &f : leftovers)
        QFile::remove(dir.filePath(f));
}

// A separate connection on a table file with the key it has now; null when it cannot be opened.
sqlite3 *Database::openSource(const KeySwitch &from)
{
    sqlite3 *src = nullptr;
    const QByteArray uri = fileUri(from.path).toUtf8();
    // mode=rw in the address keeps the source from being created; the CREATE flag allows the
    // new file an export attaches.
    if (sqlite3_open_v2(uri.constData(), &src, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(src);
        return nullptr;
    }
    if (!from.legacyPassword.isEmpty())
        keyLegacy(src, from.legacyPassword);
    else
        TableKeys::key(src, from.fromKey);
    return src;
}

void Database::exportFile(const KeySwitch &from, const QString &toKey, const QString &tmp)
{
    QFile::remove(tmp);
    sqlite3 *src = openSource(from);
    auto fail = [&](const QString &what) {
        const QString msg = src ? errText(src) : QString();
        if (src)
            sqlite3_close_v2(src);
        QFile::remove(tmp);
        throw EngineError(QStringLiteral("テーブル %1 の%2に失敗しました: %3").arg(from.name, what, msg));
    };
    if (!src)
        fail(QStringLiteral("オープン"));
    // The first read also rolls back a hot journal left by a crashed writer.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(src, "PRAGMA main.user_version", -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_finalize(st);
        fail(QStringLiteral("読み込み"));
    }
    const int userVersion = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const QByteArray tmpUri = fileUri(tmp, "rwc").toUtf8();
    if (sqlite3_prepare_v2(src, "ATTACH DATABASE ?1 AS \"target\" KEY ?2", -1, &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("変換"));
    const QByteArray tk = toKey.toUtf8();
    sqlite3_bind_text(st, 1, tmpUri.constData(), int(tmpUri.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tk.constData(), int(tk.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("変換"));
    const QByteArray script = QStringLiteral("SELECT sqlcipher_export('target'); PRAGMA target.user_version = %1; DETACH DATABASE \"target\";").arg(userVersion).toUtf8();
    if (sqlite3_exec(src, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("変換"));
    sqlite3_close_v2(src);
}
