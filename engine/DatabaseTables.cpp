// SPDX-License-Identifier: GPL-3.0-or-later
// Table files: the tables registered, their files attached and detached (each checked for its
// size and columns), files made, the work tables of MEMORY, and the index upkeep of the rebuild tool.
#include "Database.h"
#include "DatabaseShared.h"
#include "ErrorText.h"
#include <QFile>

using namespace DatabaseShared;

// The first definition of a name stays: registering it again, in any case, changes nothing, so a
// reference handed out by tableDef keeps its content.
void Database::registerTable(const TableDef &def) { m_defs.try_emplace(def.name.toLower(), def); }

void Database::registerTables(const QList<TableDef> &defs)
{
    for (const TableDef &d : defs)
        registerTable(d);
}

// Found in any case, but the definition's own spelling names the file, the schema and the entries
// of m_attached and m_keys. Those lists compare exactly, so other methods go through
// tableDef(x).name before they look there.
const TableDef &Database::tableDef(const QString &name) const
{
    auto it = m_defs.find(name.toLower());
    if (it == m_defs.end())
        throw EngineError(QStringLiteral("テーブル %1 は定義されていません。").arg(name));
    return it->second;
}

// Asked by the logical name the caller uses, not by the physical one the table may be stored
// under.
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

QStringList Database::tableNames() const
{
    QStringList out;
    for (const auto &[key, def] : m_defs)
        out << def.name;
    out.sort();
    return out;
}

// Uses the name as given, so pass the definition's spelling where the file system tells upper from
// lower case.
QString Database::tableFile(const QString &table) const
{
    return QDir(m_folder).filePath(table + QStringLiteral(".dat"));
}

bool Database::tableFileExists(const QString &table) const { return QFileInfo(tableFile(table)).isFile(); }

// Each table file is attached under its table's name, so a table Orders is reached as
// "Orders"."Orders". Work tables share the one MEMORY schema.
QString Database::schemaOf(const QString &table, bool memory) const
{
    return memory ? QString::fromLatin1(MemorySchema) : tableDef(table).name;
}

// Every table file of the folder not attached yet: plain ones at once, encrypted ones when a
// password this session knows opens them (otherwise the first use asks). A damaged file is noted
// and says so when it is used.
void Database::attachAvailable()
{
    for (const QString &name : tableNames()) {
        const QString path = tableFile(name);
        // Encrypted files are left for the passwords tried after this loop.
        if (m_attached.contains(name) || !QFileInfo(path).isFile() || !fileIsPlain(path))
            continue;
        try {
            if (!attachFile(name, path, QString()))
                throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています。").arg(name), ErrorText::damagedTable(name, path));
        } catch (const EngineError &) {
            // The error goes no further, so one bad file does not keep the others from being
            // attached. Only the first failure is remembered.
            if (m_failedTable.isEmpty())
                m_failedTable = name;
        }
    }
    for (const QString &pw : std::as_const(m_passwords))
        attachLocked(pw);
    settleJournals();
}

// Unlike attachAvailable, the first file that can't be opened ends this with its error. Once it
// has returned, a transaction can use the tables that have a file, as none is left to attach.
void Database::openAllTables()
{
    requireOpen();
    for (const QString &t : tableNames())
        if (tableFileExists(t))
            attach(t);
}

// Does nothing when the table is already attached, even inside a transaction. Otherwise the file
// must exist, and either opens as a plain file, opens with the key remembered from an earlier
// attach, or is handed to unlock().
void Database::attach(const QString &table)
{
    requireOpen();
    const TableDef &def = tableDef(table);
    const QString name = def.name;
    if (m_attached.contains(name))
        return;
    // Comes after the test above, so only a table that still has to be opened is refused while a
    // transaction runs.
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

// True when the file is attached and readable, false when the key does not open it; other failures
// throw. Whenever it does not return true, the file is not left attached.
bool Database::tryAttach(const QString &table, const QString &path, const QString &key)
{
    // Runs one statement for a single step and returns SQLite's code as it is, because the code
    // below has to tell a wrong key from other failures. Nothing goes into the statement cache.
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
    // Address and key are bound as values, so quotes in a path need no escaping. The schema name
    // can't be a parameter and is quoted instead.
    int rc = step(QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(q), fileUri(path).toUtf8(), key.toUtf8(), true);
    if (rc == SQLITE_NOTADB)
        return false;
    // Takes the most exact reason it can find: damage reported by SQLite, then what FolderCheck
    // finds wrong with the file, then the bare result code. The error text is passed in because
    // later SQL would replace it.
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
    // Read before the DETACH, which sets SQLite's last error anew.
    const QString err = errText(m_db);
    step(QStringLiteral("DETACH DATABASE %1").arg(q));
    if (rc == SQLITE_NOTADB)
        return false;
    throw failure(rc, err);
}

// Attaches the file with this key ("" for a plain file, else a raw key); false when the key does
// not open it.
bool Database::attachFile(const QString &name, const QString &path, const QString &key)
{
    if (!tryAttach(name, path, key))
        return false;
    // Entered before the checks, because detach() in the catch block below acts only on names in
    // m_attached. The key is kept beyond a detach, so attach() can open the file again without
    // asking.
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
        // The file must be whole pages and hold at least as many as SQLite counts. With pages of
        // 4096 bytes and a count of 10, 36864 bytes are too few for the 40960 needed, and 41000
        // leave a rest of 40. A longer file of whole pages, such as 45056, passes.
        if (pageSize <= 0 || bytes % pageSize != 0 || pageCount * pageSize > bytes)
            throw EngineError(QStringLiteral("テーブル %1 のファイルが壊れています (%2 バイト、ページ %3 × %4)。").arg(name).arg(bytes).arg(pageSize).arg(pageCount),
                              ErrorText::damagedTable(name, path));
        verifyColumns(name);
    } catch (...) {
        // A file that fails a check must not stay attached, or later statements would use it
        // without the checks.
        detach(name);
        throw;
    }
    return true;
}

// The file must hold the table with at least the defined fields, compared by name in any case.
// Additional columns are accepted, and column types are not looked at.
void Database::verifyColumns(const QString &table)
{
    QueryResult r;
    runOnce(QStringLiteral("PRAGMA %1.table_info(%1)").arg(quoteIdent(table)), {}, &r);
    // SQLite answers table_info for an unknown table with no rows and not with an error.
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

// Expects the spelling of the definition. A table that is not attached is passed over, so calling
// it twice does no harm.
void Database::detach(const QString &table)
{
    if (!m_attached.contains(table))
        return;
    // SQLite can't detach a file while a transaction is open.
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中はテーブル %1 を閉じられません。").arg(table));
    // Kept statements may name the file; none may hold it while it goes.
    clearStatementCache();
    runOnce(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(table)), {}, nullptr);
    // runOnce has just put the DETACH statement itself into the cache, so it is emptied once more.
    clearStatementCache();
    m_attached.removeAll(table);
    // The file may be replaced before it comes back (a restore, a password change).
    markWritten(table);
    // rowWritten knows a schema by the address of its name. SQLite frees that name with the file
    // and may use the address for another one, whose rows would then be marked under the old
    // schema.
    m_lastHookSchema = nullptr;
}

void Database::detachAll()
{
    // A copy, since detach() takes entries out of m_attached while the loop runs.
    const QStringList all = m_attached;
    for (const QString &t : all)
        detach(t);
}

// Makes a plain, unencrypted file in the folder. An existing file is refused first, because the
// ATTACH with mode=rwc would open it instead of making a new one.
void Database::createTable(const TableDef &def)
{
    requireOpen();
    registerTable(def);
    const QString path = tableFile(def.name);
    if (QFileInfo::exists(path))
        throw EngineError(QStringLiteral("テーブル %1 のファイルは既にあります。").arg(def.name));
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中はテーブルを作成できません。"));
    makeTableFile(def, path, QString());
}

// Makes the file at path (attached as the table, under a raw key or plain) with the table, its
// support tables and indexes; nothing of it is left when that fails.
void Database::makeTableFile(const TableDef &def, const QString &path, const QString &key)
{
    // An ATTACH of mode=rwc is the one place a file may come into being.
    runOnce(QStringLiteral("ATTACH DATABASE :file AS %1 KEY :key").arg(quoteIdent(def.name)),
            {{QStringLiteral("file"), fileUri(path, "rwc")}, {QStringLiteral("key"), key}}, nullptr);
    // Entered before anything can throw, so that the clean-up finds the table attached.
    m_attached.append(def.name);
    m_keys.insert(def.name, key);
    // One transaction around the whole definition, so the file holds the table, its support tables
    // and its indexes together or none of them.
    begin();
    try {
        exec(def.createTableSql(def.name));
        for (const QString &s : def.createSupportSql(def.name))
            exec(s);
        for (const QString &s : def.createIndexSql(def.name))
            exec(s);
        exec(QStringLiteral("PRAGMA %1.user_version = 1").arg(quoteIdent(def.name)));
        // Inside the try, so a commit that fails is cleaned up like any other step.
        commit();
    } catch (...) {
        // The order matters: detach() refuses while the transaction is open, and the file is
        // removed only when SQLite has let go of it.
        rollback();
        detach(def.name);
        QFile::remove(path);
        throw;
    }
}

// Makes the tables that have no file yet, all with keys like that of keyedLike. They are built in
// a work folder and renamed into place once the last one is complete, so a failure while building
// leaves the folder's tables as they were.
void Database::createMissingTables(const QStringList &tables, const QString &keyedLike)
{
    requireOpen();
    QStringList missing;
    for (const QString &t : tables)
        if (!tableFileExists(t))
            missing << tableDef(t).name;
    const QDir folder(m_folder);
    const QString work = folder.filePath(QStringLiteral(".adding"));
    // Nothing is missing, so whatever lies in the work folder is a leftover.
    if (missing.isEmpty()) {
        if (QFileInfo::exists(work)) // left by a start killed after its renames
            QDir(work).removeRecursively();
        return;
    }
    if (m_depth > 0)
        throw EngineError(QStringLiteral("トランザクション中はテーブルを作成できません。"));
    // Keyed like keyedLike: from the master key that opened it, when it is encrypted.
    QStringList keys;
    const QString like = tableDef(keyedLike).name;
    const bool encrypted = isEncrypted(like);
    // Attaching it puts its key into m_keys, from which the new keys are made.
    if (encrypted)
        attach(like);
    for (const QString &t : std::as_const(missing)) {
        // The keys are collected before a file is made, so an unknown password ends this with
        // nothing created.
        keys << (encrypted ? m_keyring.keyLike(t, like, m_keys.value(like)) : QString());
        if (encrypted && keys.last().isEmpty())
            throw EngineError(QStringLiteral("パスワードが分からないため、テーブル %1 を作成できません。").arg(missing.join(QStringLiteral("、"))));
    }
    // Half-made files of an earlier run would be opened by mode=rwc, and CREATE TABLE would then
    // fail on a table that exists.
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        throw EngineError(QStringLiteral("フォルダ %1 を作成できません。").arg(QDir::toNativeSeparators(work)));
    for (int i = 0; i < missing.size(); ++i) {
        makeTableFile(tableDef(missing[i]), QDir(work).filePath(missing[i] + QStringLiteral(".dat")), keys[i]);
        // Closed so that the file can be renamed; it is attached again from its final place below.
        detach(missing[i]);
    }
    // If this stops halfway, the files already moved are complete. The next call finds only the
    // others missing and makes those.
    for (const QString &name : std::as_const(missing)) {
        const QString file = name + QStringLiteral(".dat");
        if (!QFile::rename(QDir(work).filePath(file), folder.filePath(file)))
            throw EngineError(QStringLiteral("ファイル %1 を作成できません。").arg(QDir::toNativeSeparators(folder.filePath(file))));
    }
    syncFolder(m_folder);
    QDir(work).removeRecursively();
    // The keys are still in m_keys from makeTableFile, so attach() can try them before it turns to
    // unlock().
    for (const QString &name : std::as_const(missing))
        attach(name);
}

// With a registered table Orders, the work table Orders is stored as __mem_Orders; a name not
// registered stays as it is. The answer depends on m_defs at the time of the call, so register the
// folder's tables before making work tables, or an existing one would be looked for under a new
// name.
QString Database::memoryPhysicalName(const QString &name) const
{
    // A work table named like a table of the folder is stored under another name, so that an
    // unqualified name in SQL always means the folder's table.
    return m_defs.count(name.toLower()) ? QStringLiteral("__mem_") + name : name;
}

// Only work tables stored under another name need a change. Each pass works on the result of the
// one before. A finished "MEMORY"."__mem_Orders" is not matched again for Orders, as the name
// after the dot begins differently.
QString Database::rewriteMemoryNames(const QString &sql) const
{
    QString out = sql;
    for (const auto &[key, def] : m_memoryDefs) {
        const QString physical = memoryPhysicalName(def.name);
        if (physical != def.name)
            out = DatabaseShared::replaceMemoryName(out, def.name, QStringLiteral("\"MEMORY\".") + quoteIdent(physical));
    }
    return out;
}

// Searches for MEMORY, then tests what follows for a dot and the name. In "DELETE FROM
// MEMORY.Orders" the match is at 12, the dot at 18 and the name from 19 to 25, so the text up to
// 12 is copied and the replacement added.
QString DatabaseShared::replaceMemoryName(const QString &sql, const QString &name, const QString &replacement)
{
    const auto identChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
    };
    const qsizetype n = sql.size();
    const auto skipSpace = [&](qsizetype i) {
        while (i < n && sql.at(i).isSpace())
            ++i;
        return i;
    };
    const auto skipQuote = [&](qsizetype i) { return i < n && sql.at(i) == QLatin1Char('"') ? i + 1 : i; };
    QString out;
    // Everything in sql before this position is already in out, either copied or replaced.
    qsizetype copied = 0;
    for (qsizetype at = sql.indexOf(QLatin1String("MEMORY"), 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(QLatin1String("MEMORY"), at + 1, Qt::CaseInsensitive)) {
        // An opening quote before MEMORY belongs to the reference.
        const qsizetype begin = at > copied && sql.at(at - 1) == QLatin1Char('"') ? at - 1 : at;
        // Six is the length of MEMORY. Its closing quote and spaces may stand before the dot, and
        // spaces and an opening quote after it.
        qsizetype i = skipSpace(skipQuote(at + 6));
        if (i >= n || sql.at(i) != QLatin1Char('.'))
            continue;
        i = skipQuote(skipSpace(i + 1));
        if (QStringView(sql).mid(i, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        i += name.size();
        // With the name Orders, MEMORY.OrdersOld stops here and stays in the text as it was.
        if (i < n && identChar(sql.at(i)))
            continue; // a longer name
        // A closing quote belongs to it unless a name character follows the quote.
        if (i < n && sql.at(i) == QLatin1Char('"') && !(i + 1 < n && identChar(sql.at(i + 1))))
            ++i;
        out += QStringView(sql).mid(copied, begin - copied);
        out += replacement;
        copied = i;
        // The loop searches on from at + 1, which is then the first character after the reference.
        at = i - 1;
    }
    // Nothing was replaced, as a replacement always moves this past the reference. The text is
    // returned without building a new one.
    if (copied == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

// Asks the schema and not m_memoryDefs, which may hold a definition whose table has not been made.
// The name is turned into the physical one and compared in any case, as SQLite does with table
// names.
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

// Returns true when the table was made and false when it was already there, with its rows
// untouched. The first definition of a name stays, so a later one with other fields is not used.
bool Database::createMemoryTable(const TableDef &def)
{
    requireOpen();
    m_memoryDefs.try_emplace(def.name.toLower(), def);
    if (memoryTableExists(def.name))
        return false;
    makeMemoryTable(m_memoryDefs.at(def.name.toLower()));
    return true;
}

// Works on a copy that carries the physical name, so the SQL made from it for the table, its
// support tables and its indexes uses that name, while m_memoryDefs keeps the logical one.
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

// The indexes SQLite makes itself for UNIQUE and PRIMARY KEY constraints have no SQL and can't be
// dropped, so they are left out. This lets deleteAllIndexes drop each name it gets.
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
    // The list is complete before the first DROP, so no query on sqlite_master is open while the
    // schema changes.
    for (const QString &ix : indexNames(name))
        exec(QStringLiteral("DROP INDEX %1.%2").arg(quoteIdent(name), quoteIdent(ix)));
}

void Database::deletePrimaryIndex(const QString &table)
{
    const TableDef &def = tableDef(table);
    attach(def.name);
    // IF EXISTS makes a second call harmless, for instance after deleteAllIndexes has already
    // dropped it.
    exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(quoteIdent(def.name), quoteIdent(def.name + QStringLiteral("_Primary"))));
}

void Database::addIndex(const QString &table, const IndexDef &index)
{
    const TableDef &def = tableDef(table);
    attach(def.name);
    exec(def.createIndexSql(def.name, index));
}

// Returns quietly when the file is sound and throws otherwise. integrity_check gives the single
// row "ok" for a sound file, else a row for each problem, of which the message shows at most five.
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
    // The result is not needed. The count makes SQLite read through the table's entries, and an
    // error on the way is thrown by run().
    select(QStringLiteral("SELECT count(*) FROM %1.%1").arg(quoteIdent(name)));
}
