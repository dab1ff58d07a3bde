// SPDX-License-Identifier: GPL-3.0-or-later
#include "Database.h"
#include "Cursor.h"
#include "Dates.h"
#include "ErrorText.h"
#include "FolderCheck.h"
#include <sqlcipher/sqlite3.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QString errText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

QString fileUri(const QString &path)
{
    const QByteArray enc = QUrl::toPercentEncoding(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()), "/");
    return QStringLiteral("file:") + QString::fromLatin1(enc) + QStringLiteral("?mode=rw");
}

void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(st, i, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray b = Dates::toSql(v.toDate()).toUtf8();
        if (b.isEmpty())
            sqlite3_bind_null(st, i);
        else
            sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    if (v.typeId() == qMetaTypeId<Money>()) {
        sqlite3_bind_int64(st, i, v.value<Money>().raw());
        return;
    }
    const QByteArray b = v.toString().toUtf8();
    sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
}

QVariant columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default: return QVariant();
    }
}

// Table named by a "no such table" error, or empty.
QString missingTable(const QString &err)
{
    // "unknown database X": a statement qualified with a table's schema before it was attached.
    static const QString unknownDb = QStringLiteral("unknown database ");
    const int db = err.indexOf(unknownDb);
    if (db >= 0)
        return err.mid(db + unknownDb.size()).trimmed().remove(QLatin1Char('"'));
    // "no such index: X.ix": DROP INDEX names the schema that is not attached yet.
    static const QString noIndex = QStringLiteral("no such index: ");
    const int ix = err.indexOf(noIndex);
    if (ix >= 0) {
        const QString name = err.mid(ix + noIndex.size()).trimmed();
        return name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), 0, 0) : QString();
    }
    static const QString prefix = QStringLiteral("no such table: ");
    const int at = err.indexOf(prefix);
    if (at < 0)
        return {};
    QString name = err.mid(at + prefix.size()).trimmed();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool fileIsPlain(const QString &path) { return FolderCheck::isPlainSqlite(path); }
} // namespace

int QueryResult::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QDate QueryResult::toDate(int row, const QString &name) const { return Dates::fromSql(value(row, name).toString()); }

Database::Database()
{
    qRegisterMetaType<Money>();
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
}

void Database::registerTable(const TableDef &def) { m_defs.try_emplace(def.name.toLower(), def); }

void Database::registerTables(const QList<TableDef> &defs)
{
    for (const TableDef &d : defs)
        registerTable(d);
}

const TableDef &Database::tableDef(const QString &name) const
{
    auto it = m_defs.find(name.toLower());
    if (it == m_defs.end())
        throw EngineError(QStringLiteral("テーブル %1 は定義されていません。").arg(name));
    return it->second;
}

const TableDef &Database::memoryTableDef(const QString &name) const
{
    auto it = m_memoryDefs.find(name.toLower());
    if (it == m_memoryDefs.end())
        throw EngineError(QStringLiteral("MEMORY のテーブル %1 は作成されていません。").arg(name));
    return it->second;
}

bool Database::isRegistered(const QString &name) const
{
    return m_defs.count(name.toLower()) > 0;
}

void Database::requireOpen() const
{
    if (!m_db)
        throw EngineError(QStringLiteral("データベースに接続されていません。"));
}

void Database::open(const QString &folder)
{
    const QFileInfo fi(folder);
    // Reconnecting to the same folder keeps the connection, its files and the MEMORY tables.
    if (m_db && fi.isDir() && fi.absoluteFilePath() == m_folder && m_depth == 0) {
        m_failedTable.clear();
        attachAvailable();
        return;
    }
    close();
    if (!fi.isDir())
        throw EngineError(QStringLiteral("データフォルダ %1 が見つかりません。").arg(QDir::toNativeSeparators(folder)));
    m_folder = fi.absoluteFilePath();
    checkFolderBeforeOpen();
    finishKeyChange();
    const QByteArray mainPath = QDir(m_folder).filePath(QLatin1String(MainFileName)).toUtf8();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(mainPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? errText(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        const QString why = FolderCheck::whyNotUsable(QString::fromUtf8(mainPath));
        throw EngineError(QStringLiteral("データフォルダ %1 に接続できません: %2").arg(QDir::toNativeSeparators(m_folder), msg),
                          ErrorText::readOnlyFolder(m_folder, why.isEmpty() ? msg : why));
    }
    m_db = db;
    markAllWritten();
    sqlite3_update_hook(m_db, &Database::rowWritten, this);
    sqlite3_busy_timeout(m_db, 2000);
    try {
        checkSessionFile();
        checkOwnLeftovers();
        exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        exec(QStringLiteral("ATTACH DATABASE ':memory:' AS \"MEMORY\""));
        // A new connection starts with empty work tables.
        for (const auto &[key, def] : m_memoryDefs)
            makeMemoryTable(def);
        attachAvailable();
    } catch (...) {
        close();
        throw;
    }
}

// Every table file of the folder not attached yet: plain ones at once, encrypted ones when a
// password this session knows opens them (otherwise the first use asks). A damaged file is noted
// and says so when it is used.
void Database::attachAvailable()
{
    for (const QString &name : tableNames()) {
        const QString path = tableFile(name);
        if (m_attached.contains(name) || !QFileInfo(path).isFile() || !fileIsPlain(path))
            continue;
        try {
            if (!attachFile(name, path, QString()))
                throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています。").arg(name), ErrorText::damagedTable(name, path));
        } catch (const EngineError &) {
            if (m_failedTable.isEmpty())
                m_failedTable = name;
        }
    }
    for (const QString &pw : std::as_const(m_passwords))
        attachLocked(pw);
    settleJournals();
}

// The session file holds nothing of the household's: when it is damaged, say that it can go.
void Database::checkSessionFile()
{
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    const QString path = QDir(m_folder).filePath(QLatin1String(MainFileName));
    const QString msg = QStringLiteral("セッションファイル %1 を開けません: %2").arg(QDir::toNativeSeparators(path), errText(m_db));
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        throw EngineError(msg, ErrorText::damagedSessionFile(path));
    throw EngineError(msg, ErrorText::statementFailed(rc, QString(), false));
}

// Journals and super-journals are a crash's leftovers only in the folder whose program wrote them.
// The session file remembers the folder it was last opened in (its device and inode); in another
// folder (a copy, or a folder moved to another disk) they are evidence of a copy taken while a
// commit was under way, and nothing of it may be rolled back, finished or deleted.
void Database::checkOwnLeftovers()
{
    const QString here = FolderCheck::identity(m_folder);
    if (here.isEmpty())
        return;
    runOnce(QStringLiteral("CREATE TABLE IF NOT EXISTS main.FolderIdentity (Id TEXT)"), {}, nullptr);
    QueryResult r;
    runOnce(QStringLiteral("SELECT Id FROM main.FolderIdentity"), {}, &r);
    const QString stored = r.isEmpty() ? QString() : r.toString(0, QStringLiteral("Id"));
    if (stored == here)
        return;
    const QStringList leftovers = FolderCheck::journals(m_folder) + FolderCheck::superJournals(m_folder, QLatin1String(MainFileName));
    if (!stored.isEmpty() && !leftovers.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 に別のフォルダで書き込まれたジャーナルがあります: %2")
                              .arg(QDir::toNativeSeparators(m_folder), leftovers.join(QStringLiteral(", "))),
                          ErrorText::foreignJournals(m_folder));
    runOnce(QStringLiteral("DELETE FROM main.FolderIdentity"), {}, nullptr);
    runOnce(QStringLiteral("INSERT INTO main.FolderIdentity (Id) VALUES ('%1')").arg(here), {}, nullptr);
}

void Database::openAllTables()
{
    requireOpen();
    for (const QString &t : tableNames())
        if (tableFileExists(t))
            attach(t);
}

QStringList Database::tableNames() const
{
    QStringList out;
    for (const auto &[key, def] : m_defs)
        out << def.name;
    out.sort();
    return out;
}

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
    if (const QString key = tableKey(table, password); !key.isEmpty() && attachFile(table, path, key))
        return true;
    if (!convertLegacy(password))
        return false;
    // The conversion opened every table it rewrote.
    return m_attached.contains(table) || attachFile(table, path, tableKey(table, password));
}

void Database::checkFolderBeforeOpen()
{
    const QString native = QDir::toNativeSeparators(m_folder);
    // The write probe of a start killed in the middle of it is the program's own leftover.
    FolderCheck::removeProbeLeftovers(m_folder);
    // A folder that cannot be written is refused here rather than failing every later write.
    const QString why = FolderCheck::whyNotWritable(m_folder);
    if (!why.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 に書き込めません: %2").arg(native, why), ErrorText::readOnlyFolder(m_folder, why));
    for (const auto &[key, def] : m_defs) {
        const QString path = tableFile(def.name);
        if (!QFileInfo::exists(path))
            continue;
        const QString bad = FolderCheck::whyNotUsable(path);
        if (!bad.isEmpty())
            throw EngineError(QStringLiteral("テーブル %1 のファイル %2 を開けません: %3").arg(def.name, QDir::toNativeSeparators(path), bad),
                              ErrorText::unusableFile(def.name, path, bad));
    }
    // Never let SQLite judge a commit of another folder by what it finds (or does not) there.
    const QStringList foreign = FolderCheck::foreignJournals(m_folder);
    if (!foreign.isEmpty())
        throw EngineError(QStringLiteral("データフォルダ %1 のジャーナルが別のフォルダのスーパージャーナルを指しています: %2")
                              .arg(native, foreign.join(QStringLiteral(", "))),
                          ErrorText::foreignJournals(m_folder));
}

void Database::settleJournals()
{
    // Attaching a table read it, which rolled back a hot journal. A journal whose header never
    // reached the disk is not hot (the file was never written under it) and stays until the
    // file's next commit: make that now. A table still locked keeps its journal, and the
    // super-journal it names, until its password is known.
    for (const QString &journal : FolderCheck::journals(m_folder)) {
        const QFileInfo fi(journal.chopped(int(qstrlen("-journal"))));
        if (fi.suffix() != QLatin1String("dat") || !m_defs.count(fi.completeBaseName().toLower()))
            continue;
        const QString name = tableDef(fi.completeBaseName()).name;
        if (!m_attached.contains(name) || !QFileInfo::exists(journal))
            continue;
        try {
            QueryResult v;
            runOnce(QStringLiteral("PRAGMA %1.user_version").arg(quoteIdent(name)), {}, &v);
            runOnce(QStringLiteral("PRAGMA %1.user_version = %2").arg(quoteIdent(name)).arg(v.value(0, 0).toLongLong()), {}, nullptr);
        } catch (const EngineError &) {
            // a damaged file says so when it is used
        }
    }
    for (const QString &super : FolderCheck::orphanSuperJournals(m_folder, QLatin1String(MainFileName)))
        QFile::remove(super);
}

EngineError Database::notOpenError(const QString &table) const
{
    const QString msg = QStringLiteral("テーブル %1 が開かれていません。").arg(table);
    return m_failedTable.isEmpty() ? EngineError(msg) : EngineError(msg, ErrorText::tableFailedEarlier(table, m_failedTable));
}

void Database::close()
{
    if (!m_db)
        return;
    if (m_depth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    clearStatementCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    markAllWritten();
    m_lastHookSchema = nullptr;
    m_attached.clear();
    m_keys.clear();
    m_failedTable.clear();
    m_salt.clear();
}

QString Database::tableFile(const QString &table) const
{
    return QDir(m_folder).filePath(table + QStringLiteral(".dat"));
}

bool Database::tableFileExists(const QString &table) const { return QFileInfo(tableFile(table)).isFile(); }

QString Database::schemaOf(const QString &table, bool memory) const
{
    return memory ? QString::fromLatin1(MemorySchema) : tableDef(table).name;
}

bool Database::tryAttach(const QString &table, const QString &path, const QString &key)
{
    auto step = [this](const QString &sql, const QByteArray &a1 = {}, const QByteArray &a2 = {}, bool bind = false) {
        sqlite3_stmt *st = nullptr;
        const QByteArray s = sql.toUtf8();
        int rc = sqlite3_prepare_v2(m_db, s.constData(), s.size(), &st, nullptr);
        if (rc == SQLITE_OK && bind) {
            sqlite3_bind_text(st, 1, a1.constData(), a1.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, a2.constData(), a2.size(), SQLITE_TRANSIENT);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        return rc;
    };
    const QString q = quoteIdent(table);
    int rc = step(QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(q), fileUri(path).toUtf8(), key.toUtf8(), true);
    if (rc == SQLITE_NOTADB)
        return false;
    auto failure = [&](int code, const QString &err) {
        const QString msg = QStringLiteral("テーブル %1 を開けません: %2").arg(table, err);
        if ((code & 0xff) == SQLITE_CORRUPT)
            return EngineError(msg, ErrorText::damagedTable(table, path));
        const QString why = FolderCheck::whyNotUsable(path);
        if (!why.isEmpty())
            return EngineError(msg, ErrorText::unusableFile(table, path, why));
        return EngineError(msg, ErrorText::statementFailed(code, table, false));
    };
    if (rc != SQLITE_DONE)
        throw failure(rc, errText(m_db));
    // A wrong key or a foreign file may only show on the first read.
    rc = step(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(q));
    if (rc == SQLITE_ROW)
        return true;
    const QString err = errText(m_db);
    step(QStringLiteral("DETACH DATABASE %1").arg(q));
    if (rc == SQLITE_NOTADB)
        return false;
    throw failure(rc, err);
}

void Database::attach(const QString &table)
{
    requireOpen();
    const TableDef &def = tableDef(table);
    const QString name = def.name;
    if (m_attached.contains(name))
        return;
    if (m_depth > 0)
        throw notOpenError(name);
    const QString path = tableFile(name);
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("テーブル %1 のファイル %2 が見つかりません。").arg(name, QDir::toNativeSeparators(path)));
    try {
        if (fileIsPlain(path)) {
            if (!attachFile(name, path, QString()))
                throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています。").arg(name), ErrorText::damagedTable(name, path));
        } else if (!(m_keys.contains(name) && attachFile(name, path, m_keys.value(name)))) {
            unlock(name);
        }
    } catch (const EngineError &) {
        if (m_failedTable.isEmpty())
            m_failedTable = name;
        throw;
    }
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
        const std::optional<QString> pw = m_prompt(name);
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

// Whether the password opens an encrypted table of the folder other than `except` (one attached
// with its key, or one whose file it opens).
bool Database::opensOtherTable(const QString &except, const QString &password)
{
    if (password.isEmpty())
        return false;
    for (const QString &t : nonPlainTables(except)) {
        if (!tableDef(t).encryptable)
            continue;
        if (m_attached.contains(t) ? (!m_keys.value(t).isEmpty() && m_keys.value(t) == tableKey(t, password)) : opensWith(t, password))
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

// Attaches the file with this key ("" for a plain file, else a raw key); false when the key does
// not open it.
bool Database::attachFile(const QString &name, const QString &path, const QString &key)
{
    if (!tryAttach(name, path, key))
        return false;
    m_attached.append(name);
    m_keys.insert(name, key);
    markWritten(name);
    try {
        // A file cut short reads as whole until a missing page is needed: judge it by its size.
        QueryResult size, count;
        runOnce(QStringLiteral("PRAGMA %1.page_size").arg(quoteIdent(name)), {}, &size);
        runOnce(QStringLiteral("PRAGMA %1.page_count").arg(quoteIdent(name)), {}, &count);
        const qint64 pageSize = size.value(0, 0).toLongLong(), pageCount = count.value(0, 0).toLongLong();
        const qint64 bytes = QFileInfo(path).size();
        if (pageSize <= 0 || bytes % pageSize != 0 || pageCount * pageSize > bytes)
            throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています (%2 バイト、ページ %3 × %4)。").arg(name).arg(bytes).arg(pageSize).arg(pageCount),
                              ErrorText::damagedTable(name, path));
        verifyColumns(name);
    } catch (...) {
        detach(name);
        throw;
    }
    return true;
}

void Database::verifyColumns(const QString &table)
{
    QueryResult r;
    runOnce(QStringLiteral("PRAGMA %1.table_info(%1)").arg(quoteIdent(table)), {}, &r);
    if (r.isEmpty())
        throw EngineError(QStringLiteral("テーブル %1 のファイルにテーブル %1 がありません。").arg(table));
    const TableDef &def = tableDef(table);
    QStringList have;
    for (int i = 0; i < r.size(); ++i)
        have << r.toString(i, QStringLiteral("name"));
    for (const FieldDef &f : def.fields)
        if (!have.contains(f.name, Qt::CaseInsensitive))
            throw EngineError(QStringLiteral("テーブル %1 にフィールド %2 がありません。").arg(table, f.name));
}

void Database::detach(const QString &table)
{
    if (!m_attached.contains(table))
        return;
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中はテーブル %1 を閉じられません。").arg(table));
    // Kept statements may name the file; none may hold it while it goes.
    clearStatementCache();
    runOnce(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(table)), {}, nullptr);
    clearStatementCache();
    m_attached.removeAll(table);
    // The file may be replaced before it comes back (a restore, a password change).
    markWritten(table);
    m_lastHookSchema = nullptr;
}

void Database::detachAll()
{
    const QStringList all = m_attached;
    for (const QString &t : all)
        detach(t);
}

void Database::createTable(const TableDef &def)
{
    requireOpen();
    registerTable(def);
    const QString path = tableFile(def.name);
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("テーブル %1 のファイルは既にあります。").arg(def.name));
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中はテーブルを作成できません。"));
    // Plain ATTACH (not mode=rw) is the one place a file may come into being.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()), "/")) + QStringLiteral("?mode=rwc");
    runOnce(QStringLiteral("ATTACH DATABASE :file AS %1 KEY ''").arg(quoteIdent(def.name)), {{QStringLiteral("file"), uri}}, nullptr);
    m_attached.append(def.name);
    m_keys.insert(def.name, QString());
    begin();
    try {
        exec(def.createTableSql(def.name));
        for (const QString &s : def.createSupportSql(def.name))
            exec(s);
        for (const QString &s : def.createIndexSql(def.name))
            exec(s);
        exec(QStringLiteral("PRAGMA %1.user_version = 1").arg(quoteIdent(def.name)));
        commit();
    } catch (...) {
        rollback();
        detach(def.name);
        QFile::remove(path);
        throw;
    }
}

QString Database::memoryPhysicalName(const QString &name) const
{
    // A work table named like a table of the folder is stored under another name, so that an
    // unqualified name in SQL always means the folder's table.
    return m_defs.count(name.toLower()) ? QStringLiteral("__mem_") + name : name;
}

QString Database::rewriteMemoryNames(const QString &sql) const
{
    QString out = sql;
    for (const auto &[key, def] : m_memoryDefs) {
        const QString physical = memoryPhysicalName(def.name);
        if (physical == def.name)
            continue;
        static const QString pattern = QStringLiteral("\"?MEMORY\"?\\s*\\.\\s*\"?%1\"?(?![A-Za-z0-9_])");
        const QRegularExpression re(pattern.arg(QRegularExpression::escape(def.name)), QRegularExpression::CaseInsensitiveOption);
        out.replace(re, QStringLiteral("\"MEMORY\".") + quoteIdent(physical));
    }
    return out;
}

bool Database::memoryTableExists(const QString &logicalName) const
{
    requireOpen();
    const QString name = memoryPhysicalName(logicalName);
    sqlite3_stmt *st = nullptr;
    const char *sql = "SELECT 1 FROM \"MEMORY\".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

bool Database::createMemoryTable(const TableDef &def)
{
    requireOpen();
    m_memoryDefs.try_emplace(def.name.toLower(), def);
    if (memoryTableExists(def.name))
        return false;
    makeMemoryTable(m_memoryDefs.at(def.name.toLower()));
    return true;
}

void Database::makeMemoryTable(const TableDef &logical)
{
    TableDef def = logical;
    def.name = memoryPhysicalName(logical.name);
    const QString schema = QString::fromLatin1(MemorySchema);
    exec(def.createTableSql(schema));
    for (const QString &s : def.createSupportSql(schema))
        exec(s);
    for (const QString &s : def.createIndexSql(schema))
        exec(s);
}

void Database::exec(const QString &sql, const Params &params) { run(sql, params, nullptr); }

QueryResult Database::select(const QString &sql, const Params &params)
{
    QueryResult r;
    run(sql, params, &r);
    return r;
}

void Database::execBound(const QString &sql, const QVector<QVariant> &values) { run(sql, {}, nullptr, &values); }

QueryResult Database::selectBound(const QString &sql, const QVector<QVariant> &values)
{
    QueryResult r;
    run(sql, {}, &r, &values);
    return r;
}

void Database::run(const QString &sqlText, const Params &params, QueryResult *out, const QVector<QVariant> *bound)
{
    requireOpen();
    const QString sql = sqlText.contains(QLatin1String("MEMORY"), Qt::CaseInsensitive) ? rewriteMemoryNames(sqlText) : sqlText;
    // A table whose file came after the open, or whose password is asked on first use, is
    // attached when a statement turns out to need it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        try {
            runOnce(sql, params, out, bound);
            return;
        } catch (const EngineError &e) {
            const QString t = missingTable(e.message());
            if (t.isEmpty() || !m_defs.count(t.toLower()) || m_attached.contains(tableDef(t).name))
                throw;
            attach(t);
        }
    }
    throw EngineError(QStringLiteral("SQL を実行できません: %1").arg(sql));
}

void Database::clearStatementCache()
{
    for (sqlite3_stmt *st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
}

namespace {
// Gives a statement back however a run ends: a kept one reset and unbound (so it holds no read
// lock and no values of its last use), any other finalized.
struct StatementUse {
    sqlite3_stmt *st = nullptr;
    bool kept = false;
    ~StatementUse()
    {
        if (!st)
            return;
        if (kept) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    }
};

bool onlySeparatorsLeft(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ';'))
        ++p;
    return p == end;
}
} // namespace

sqlite3_stmt *Database::cachedStatement(const QByteArray &sql) const
{
    return m_statements.value(sql);
}

void Database::keepStatement(const QByteArray &sql, sqlite3_stmt *st)
{
    if (m_statements.size() >= MaxCachedStatements)
        clearStatementCache();
    m_statements.insert(sql, st);
}

void Database::runOnce(const QString &sql, const Params &params, QueryResult *out, const QVector<QVariant> *bound)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        StatementUse use;
        const bool whole = tail == utf8.constData();
        if (whole && (use.st = cachedStatement(utf8))) {
            use.kept = true;
            tail = end;
        } else {
            int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &use.st, &tail);
            if (rc != SQLITE_OK)
                throw statementError(QString::fromUtf8(tail), nullptr, rc, errText(m_db));
            if (!use.st)
                continue; // whitespace or comment
            // Only a text of one statement is kept, so a hit always runs the whole text.
            if (whole && onlySeparatorsLeft(tail, end)) {
                keepStatement(utf8, use.st);
                use.kept = true;
            }
        }
        sqlite3_stmt *st = use.st;
        const int n = sqlite3_bind_parameter_count(st);
        if (bound) {
            if (n != bound->size())
                throw statementError(sql, st, SQLITE_MISUSE, QStringLiteral("パラメータの数が合いません (%1 / %2)。").arg(bound->size()).arg(n));
            for (int i = 1; i <= n; ++i)
                bindValue(st, i, bound->at(i - 1));
        } else {
            for (int i = 1; i <= n; ++i) {
                const char *pn = sqlite3_bind_parameter_name(st, i);
                if (!pn)
                    throw statementError(sql, st, SQLITE_MISUSE, QStringLiteral("名前のないパラメータがあります。"));
                const QString key = QString::fromUtf8(pn + 1);
                auto it = params.constFind(key);
                if (it == params.constEnd())
                    throw statementError(sql, st, SQLITE_MISUSE, QStringLiteral("パラメータ %1 に値がありません。").arg(key));
                bindValue(st, i, *it);
            }
        }
        if (out) {
            out->columns.clear();
            out->rows.clear();
            const int cols = sqlite3_column_count(st);
            for (int c = 0; c < cols; ++c)
                out->columns << QString::fromUtf8(sqlite3_column_name(st, c));
        }
        const int hookedBefore = m_hookedRows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!out)
                continue;
            const int cols = sqlite3_column_count(st);
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = columnValue(st, c);
            out->rows.append(std::move(row));
        }
        if (!sqlite3_stmt_readonly(st))
            noteStatementWrites(st, hookedBefore, rc != SQLITE_DONE);
        if (rc != SQLITE_DONE) {
            const int ext = sqlite3_extended_errcode(m_db);
            const QString msg = errText(m_db);
            if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                throw EngineError(QStringLiteral("キーが重複しています: %1").arg(msg));
            throw statementError(QString::fromUtf8(sqlite3_sql(st)), st, ext, msg);
        }
    }
}

void Database::rowWritten(void *self, int, const char *schema, const char *, long long)
{
    auto *db = static_cast<Database *>(self);
    ++db->m_hookedRows;
    const quint64 mark = ++db->m_mark;
    // SQLite passes the same name for the same attached file: a recalculation writing thousands of
    // rows looks its slot up once.
    if (schema != db->m_lastHookSchema || !db->m_lastHookSlot) {
        std::string key(schema);
        for (char &ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        db->m_lastHookSlot = &db->m_writtenAt[key];
        db->m_lastHookSchema = schema;
    }
    *db->m_lastHookSlot = mark;
}

void Database::markWritten(const QString &schema)
{
    m_writtenAt[schema.toLower().toStdString()] = ++m_mark;
}

namespace {
bool startsWithWord(const char *sql, const char *word)
{
    while (*sql == ' ' || *sql == '\n' || *sql == '\r' || *sql == '\t')
        ++sql;
    const size_t n = std::strlen(word);
    return qstrnicmp(sql, word, uint(n)) == 0 && !std::isalnum(static_cast<unsigned char>(sql[n])) && sql[n] != '_';
}
} // namespace

void Database::noteStatementWrites(sqlite3_stmt *st, int hookedBefore, bool failed)
{
    const char *sql = sqlite3_sql(st);
    if (!sql)
        return markAllWritten();
    // Files come and go through attach() and detach(), which mark them themselves.
    if (startsWithWord(sql, "ATTACH") || startsWithWord(sql, "DETACH"))
        return;
    const bool rowStatement = startsWithWord(sql, "INSERT") || startsWithWord(sql, "UPDATE") || startsWithWord(sql, "DELETE")
        || startsWithWord(sql, "REPLACE");
    // A whole-table DELETE (SQLite's truncation) and rows replaced on a conflict are not reported
    // row by row; neither are schema changes.
    if (failed || !rowStatement || (m_hookedRows == hookedBefore && sqlite3_changes(m_db) > 0))
        markAllWritten();
}

bool Database::unwrittenSince(quint64 mark, const QStringList &schemas) const
{
    if (m_allWrittenAt > mark)
        return false;
    for (const QString &s : schemas) {
        const auto it = m_writtenAt.find(s.toLower().toStdString());
        if (it != m_writtenAt.end() && it->second > mark)
            return false;
    }
    return true;
}

EngineError Database::statementError(const QString &sql, sqlite3_stmt *st, int code, const QString &raw)
{
    const QString message = QStringLiteral("SQL エラー: %1").arg(raw);
    try {
        static const QRegularExpression writeVerb(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const bool writing = st ? !sqlite3_stmt_readonly(st) : writeVerb.match(sql).hasMatch();
        // The tables of the folder that the statement names.
        QStringList named;
        for (const auto &[key, def] : m_defs) {
            const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])\"?%1\"?(?![A-Za-z0-9_])").arg(QRegularExpression::escape(def.name)),
                                          QRegularExpression::CaseInsensitiveOption);
            if (word.match(sql).hasMatch())
                named << def.name;
        }
        named.sort();
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
            // Name the file that is damaged, not every table of the statement.
            for (const QString &t : std::as_const(named)) {
                if (!m_attached.contains(t))
                    continue;
                const QByteArray check = QStringLiteral("PRAGMA %1.quick_check(1)").arg(quoteIdent(t)).toUtf8();
                sqlite3_stmt *q = nullptr;
                bool fine = false;
                if (sqlite3_prepare_v2(m_db, check.constData(), check.size(), &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
                    fine = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))) == QLatin1String("ok");
                sqlite3_finalize(q);
                if (!fine)
                    return EngineError(message + QStringLiteral(" (テーブル %1)").arg(t), ErrorText::damagedTable(t, tableFile(t)));
            }
        }
        return EngineError(message, ErrorText::statementFailed(code, named.join(QStringLiteral("、")), writing));
    } catch (...) {
        return EngineError(message, ErrorText::statementFailed(code, QString(), false));
    }
}

qint64 Database::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
int Database::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

qint64 Database::lastAutoInc(const QString &table, const QString &field, bool memory)
{
    const QString schema = schemaOf(table, memory);
    if (!memory)
        attach(table);
    const TableDef &def = memory ? memoryTableDef(table) : tableDef(table);
    const QString seq = memory ? memoryPhysicalName(def.name) + QStringLiteral("_Sequence") : def.sequenceTableName();
    const QueryResult r = select(QStringLiteral("SELECT \"Last\" FROM %1.%2 WHERE \"Name\" = :f").arg(quoteIdent(schema), quoteIdent(seq)),
                                 {{QStringLiteral("f"), def.field(field) ? def.field(field)->name : field}});
    return r.isEmpty() ? 0 : r.value(0, 0).toLongLong();
}

void Database::begin()
{
    requireOpen();
    if (m_depth == 0) {
        runOnce(QStringLiteral("BEGIN"), {}, nullptr);
        m_failedInner = false;
    } else {
        runOnce(QStringLiteral("SAVEPOINT s%1").arg(m_depth), {}, nullptr);
    }
    ++m_depth;
}

void Database::commit()
{
    requireOpen();
    if (m_depth == 0)
        throw EngineError(QStringLiteral("トランザクションが開始されていません。"));
    if (m_depth == 1) {
        if (sqlite3_get_autocommit(m_db)) {
            m_depth = 0;
            throw EngineError(QStringLiteral("トランザクションは既に取り消されています。"));
        }
        runOnce(QStringLiteral("COMMIT"), {}, nullptr);
    } else {
        runOnce(QStringLiteral("RELEASE s%1").arg(m_depth - 1), {}, nullptr);
    }
    --m_depth;
}

void Database::rollback()
{
    requireOpen();
    if (m_depth == 0)
        return;
    markAllWritten();
    if (m_depth == 1) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
        // What the cursors hold may include rows that are now gone.
        const QSet<Cursor *> cursors = m_cursors;
        for (Cursor *c : cursors)
            if (m_cursors.contains(c) && c->isOpen())
                c->reloadKeepingPosition();
    } else {
        const QString sp = QStringLiteral("s%1").arg(m_depth - 1);
        if (!sqlite3_get_autocommit(m_db)) {
            runOnce(QStringLiteral("ROLLBACK TO ") + sp, {}, nullptr);
            runOnce(QStringLiteral("RELEASE ") + sp, {}, nullptr);
        }
        --m_depth;
    }
}

bool Database::isEncrypted(const QString &table) const
{
    const QString path = tableFile(tableDef(table).name);
    if (!QFileInfo(path).isFile())
        throw EngineError(QStringLiteral("テーブル %1 のファイル %2 が見つかりません。").arg(table, QDir::toNativeSeparators(path)));
    return !fileIsPlain(path);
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

void Database::encryptTable(const QString &table, const QString &password)
{
    if (password.isEmpty())
        throw EngineError(QStringLiteral("パスワードが空です。"));
    setTablesPassword({table}, password);
}

void Database::decryptTable(const QString &table) { setTablesPassword({table}, QString()); }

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
        const QByteArray k = tableKey(name, password).toUtf8();
        sqlite3_key(h, k.constData(), k.size());
        ok = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close_v2(h);
    return ok;
}

void Database::checkFolder(const QString &folder) const
{
    Database copy;
    for (const auto &[key, def] : m_defs)
        copy.registerTable(def);
    copy.addPasswordsOf(*this);
    copy.open(folder);
    for (const auto &[key, def] : m_defs) {
        if (!copy.tableFileExists(def.name))
            continue;
        try {
            copy.checkTable(def.name);
        } catch (const EngineError &e) {
            if (e.message().contains(def.name))
                throw;
            throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています: %2").arg(def.name, e.message()));
        }
    }
    copy.close();
}

void Database::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

void Database::addPasswordsOf(const Database &session)
{
    for (const QString &pw : session.m_passwords)
        addPassword(pw);
    for (auto it = session.m_masters.cbegin(); it != session.m_masters.cend(); ++it)
        m_masters.insert(it.key(), it.value());
}

// The salt the folder's password is stretched with: 16 random bytes kept in "MobuKey.salt", made
// with the first password and kept from then on. Not secret; nothing else is written.
QByteArray Database::folderSalt()
{
    if (!m_salt.isEmpty())
        return m_salt;
    const QString path = QDir(m_folder).filePath(QLatin1String(KeyFileName));
    QFile f(path);
    if (!f.exists())
        return {};
    const QStringList lines = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')) : QStringList();
    // "mobuly-key 1" / "kdf pbkdf2-hmac-sha512 256000" / "salt <32 hex digits>"
    const QByteArray salt = QByteArray::fromHex(lines.value(2).section(QLatin1Char(' '), 1).toLatin1());
    if (lines.value(0).trimmed() != QLatin1String("mobuly-key 1")
        || lines.value(1).trimmed() != QStringLiteral("kdf pbkdf2-hmac-sha512 %1").arg(KdfIterations) || salt.size() != 16)
        throw EngineError(QStringLiteral("ファイル %1 が壊れています。").arg(QDir::toNativeSeparators(path)),
                          ErrorText::damagedTable(QLatin1String(KeyFileName), path));
    m_salt = salt;
    return m_salt;
}

QByteArray Database::masterKey(const QByteArray &salt, const QString &password)
{
    const QByteArray pw = password.toUtf8();
    const QByteArray id = salt + '\n' + pw;
    if (const auto it = m_masters.constFind(id); it != m_masters.cend())
        return *it;
    QByteArray key(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          KdfIterations, EVP_sha512(), int(key.size()), reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw EngineError(QStringLiteral("パスワードから鍵を作れませんでした。"));
    m_masters.insert(id, key);
    return key;
}

// The raw key of one table file: HMAC-SHA256 of the table's name under the master key, handed to
// SQLCipher as x'…' so that it derives nothing more. Empty when the folder has no salt yet.
QString Database::tableKey(const QString &table, const QString &password)
{
    const QByteArray salt = folderSalt();
    return salt.isEmpty() ? QString() : tableKeyFor(table, password, salt);
}

QString Database::tableKeyFor(const QString &table, const QString &password, const QByteArray &salt)
{
    const QByteArray master = masterKey(salt, password);
    const QByteArray label = QByteArrayLiteral("mobuly table key\n") + table.toLower().toUtf8();
    unsigned char out[32];
    unsigned int len = sizeof out;
    if (!HMAC(EVP_sha256(), master.constData(), int(master.size()), reinterpret_cast<const unsigned char *>(label.constData()), size_t(label.size()), out, &len))
        throw EngineError(QStringLiteral("パスワードから鍵を作れませんでした。"));
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), int(len)).toHex().toUpper()));
}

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
    QByteArray salt = folderSalt();
    if (salt.isEmpty()) {
        salt.resize(16);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
            throw EngineError(QStringLiteral("乱数を作れませんでした。"));
    }
    switchKeys(items, password, salt, {});
    m_converted = true;
    return true;
}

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
    QByteArray salt = folderSalt();
    if (salt.isEmpty() && !password.isEmpty()) {
        salt.resize(16);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1)
            throw EngineError(QStringLiteral("乱数を作れませんでした。"));
    }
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
    const bool newKeyFile = !password.isEmpty() && folderSalt().isEmpty();
    QStringList toKeys;
    for (const KeySwitch &it : items)
        toKeys << (password.isEmpty() ? QString() : tableKeyFor(it.name, password, salt));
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
            writeFile(keyFile + QStringLiteral(".new"), QStringLiteral("mobuly-key 1\nkdf pbkdf2-hmac-sha512 %1\nsalt %2\n")
                                                           .arg(KdfIterations)
                                                           .arg(QString::fromLatin1(salt.toHex()))
                                                           .toLatin1());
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
        m_salt = salt;
    }
    if (password.isEmpty()) {
        // No password left on any table: the folder has none, and its salt goes with it.
        if (nonPlainTables().isEmpty()) {
            QFile::remove(keyFile);
            m_salt.clear();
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
    if (!from.legacyPassword.isEmpty()) {
        // What earlier builds wrote: SQLCipher 3's settings, the password stretched per file.
        const QByteArray k = from.legacyPassword.toUtf8();
        sqlite3_key(src, k.constData(), int(k.size()));
        sqlite3_exec(src, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        sqlite3_exec(src, QByteArray("PRAGMA kdf_iter = ") + QByteArray::number(LegacyKdfIterations), nullptr, nullptr, nullptr);
    } else if (!from.fromKey.isEmpty()) {
        const QByteArray k = from.fromKey.toUtf8();
        sqlite3_key(src, k.constData(), int(k.size()));
    }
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
    const QByteArray tmpUri = (QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::fromNativeSeparators(QFileInfo(tmp).absoluteFilePath()), "/")) + QStringLiteral("?mode=rwc")).toUtf8();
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

QStringList Database::indexNames(const QString &table)
{
    const QString name = tableDef(table).name;
    attach(name);
    const QueryResult r = select(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = :t AND sql IS NOT NULL ORDER BY name")
                                     .arg(quoteIdent(name)),
                                 {{QStringLiteral("t"), name}});
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, 0).toString();
    return out;
}

bool Database::hasIndexes(const QString &table) { return !indexNames(table).isEmpty(); }

void Database::deleteAllIndexes(const QString &table)
{
    const QString name = tableDef(table).name;
    for (const QString &ix : indexNames(name))
        exec(QStringLiteral("DROP INDEX %1.%2").arg(quoteIdent(name), quoteIdent(ix)));
}

void Database::deletePrimaryIndex(const QString &table)
{
    const TableDef &def = tableDef(table);
    attach(def.name);
    exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(quoteIdent(def.name), quoteIdent(def.name + QStringLiteral("_Primary"))));
}

void Database::addIndex(const QString &table, const IndexDef &index)
{
    const TableDef &def = tableDef(table);
    attach(def.name);
    exec(def.createIndexSql(def.name, index));
}

void Database::checkTable(const QString &table)
{
    const QString name = tableDef(table).name;
    attach(name);
    const QueryResult r = select(QStringLiteral("PRAGMA %1.integrity_check").arg(quoteIdent(name)));
    if (r.isEmpty() || r.value(0, 0).toString() != QLatin1String("ok")) {
        QStringList problems;
        for (int i = 0; i < r.size() && i < 5; ++i)
            problems << r.value(i, 0).toString();
        throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています: %2").arg(name, problems.join(QStringLiteral("; "))));
    }
    select(QStringLiteral("SELECT count(*) FROM %1.%1").arg(quoteIdent(name)));
}
