// SPDX-License-Identifier: GPL-3.0-or-later
// Statements: SQL run with its parameters bound, prepared statements kept for the next run, a
// table attached when a statement turns out to need it, the errors told in plain words, and what
// each statement wrote (the write marks cursors ask).
#include "Database.h"
#include "DatabaseShared.h"
#include "Dates.h"
#include "ErrorText.h"
#include <QRegularExpression>
#include <cctype>
#include <cstring>

using namespace DatabaseShared;

namespace {
// Binds one value to parameter i, which SQLite counts from 1. What the variant holds decides the
// column type: whole numbers and booleans go in as integers, a date as its SQL text, Money as its
// raw integer, and what is left as UTF-8 text.
void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    // Checked before the type, so a typed but null variant (a null QString, say) is stored as NULL
    // and not as an empty text.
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
        // A date that gives no SQL text is stored as NULL. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, which it must, because b is gone when this function returns and the statement is
        // stepped later.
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
    // Money's type id comes from Qt's registration of the type, so it is compared here and not in
    // the switch. Without this branch it would fall through to the text binding below.
    if (v.typeId() == qMetaTypeId<Money>()) {
        sqlite3_bind_int64(st, i, v.value<Money>().raw());
        return;
    }
    const QByteArray b = v.toString().toUtf8();
    sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// Goes by the type SQLite stored, not by the declared column. What bindValue turned into an
// integer or a text comes back as such: Money as its raw qlonglong, a date as a string, a boolean
// as 0 or 1. The caller converts them back.
QVariant columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
    case SQLITE_BLOB:
        // The byte count is passed along so that a zero byte inside the blob does not end it.
        // QByteArray takes a copy, since SQLite's pointer holds only until the next step, reset or
        // finalize.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default: return QVariant();
    }
}

// Table named by a "no such table" error, or empty.
QString missingTable(const QString &err)
{
    // "unknown database X": a statement qualified with a table's schema before it was attached.
    static const QString unknownDb = QStringLiteral("unknown database ");
    // Searched for inside the text and not at its start, because statementError puts its own words
    // in front of SQLite's message.
    const int db = err.indexOf(unknownDb);
    if (db >= 0)
        return err.mid(db + unknownDb.size()).trimmed().remove(QLatin1Char('"'));
    // "no such index: X.ix": DROP INDEX names the schema that is not attached yet.
    static const QString noIndex = QStringLiteral("no such index: ");
    const int ix = err.indexOf(noIndex);
    if (ix >= 0) {
        const QString name = err.mid(ix + noIndex.size()).trimmed();
        // "no such index: Orders.ix" gives Orders. An index named without a schema does not tell
        // which file is needed, so the answer is empty and run() passes the error on.
        return name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), 0, 0) : QString();
    }
    static const QString prefix = QStringLiteral("no such table: ");
    const int at = err.indexOf(prefix);
    if (at < 0)
        return {};
    QString name = err.mid(at + prefix.size()).trimmed();
    const int dot = name.indexOf(QLatin1Char('.'));
    // Both forms end at the table: "no such table: Orders.Orders" and "no such table: Orders" give
    // Orders. The part before the dot is the schema, and a table's schema has the table's name.
    return dot < 0 ? name : name.left(dot);
}

} // namespace

void Database::exec(const QString &sql, const Params &params) { run(sql, params, nullptr); }

// When the text holds several statements, the result is that of the last one, as runOnce clears
// columns and rows before each.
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

// The way in for exec, select and their Bound forms. A failed statement is tried again only when
// its error names a registered table that is not attached yet. SQLite reports one such name at a
// time, so a statement on three unattached tables fails three times and succeeds on the fourth
// attempt.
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
            // An error about a table that is already attached is a real one, and trying again
            // would only repeat it. Names that are not registered are passed on for the same
            // reason.
            const QString t = missingTable(e.message());
            if (t.isEmpty() || !m_defs.count(t.toLower()) || m_attached.contains(tableDef(t).name))
                throw;
            // Inside a transaction attach() throws instead, so a transaction can use just the
            // tables attached before it began.
            attach(t);
        }
    }
    // Reached only when each of the twenty attempts ended in an attach. Nineteen attaches followed
    // by a success still return normally.
    throw EngineError(QStringLiteral("SQL を実行できません: %1").arg(sql));
}

// Finalizes what the cache owns. No pointer taken from cachedStatement may be used after this, so
// it must not run while a kept statement is being stepped.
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
        // Still null when the prepare failed or the text held nothing but whitespace or a comment.
        if (!st)
            return;
        // m_statements goes on owning a kept statement, so finalizing it here would leave a dead
        // pointer in the cache. The errors thrown by runOnce have read their message and SQL text
        // before this runs, so the reset cannot change them.
        if (kept) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    }
};

// Tells whether the text ended with its first statement. "SELECT 1; " passes, "SELECT 1; -- note"
// does not. A false answer costs only the place in the cache, as the statement still runs.
bool onlySeparatorsLeft(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ';'))
        ++p;
    return p == end;
}
} // namespace

// Null when this exact text is not kept. The key is the whole UTF-8 text, so a difference in
// spacing or case is another entry.
sqlite3_stmt *Database::cachedStatement(const QByteArray &sql) const
{
    return m_statements.value(sql);
}

// Ownership of st passes to the cache. The caller must have looked the text up first: inserting
// over an existing entry would lose the old statement without finalizing it.
void Database::keepStatement(const QByteArray &sql, sqlite3_stmt *st)
{
    // A full cache is emptied as a whole, and before the insert, so that the new statement is not
    // finalized with the others.
    if (m_statements.size() >= MaxCachedStatements)
        clearStatementCache();
    m_statements.insert(sql, st);
}

// Runs the statements of a text one after another: take from the cache or prepare, bind, step to
// the end, note the writes. The first error stops it, and the statements before it are not undone
// here. Attaching and checking files call it directly, which leaves out the retry in run().
void Database::runOnce(const QString &sql, const Params &params, QueryResult *out, const QVector<QVariant> *bound)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    while (tail < end) {
        StatementUse use;
        // True only in the first round, when tail has not moved. It decides both whether the cache
        // is asked and whether the statement may be kept.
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
            // Each statement of the text gets the whole list from its first value on, so the count
            // has to fit each one. Two parameters and three values throw before anything of that
            // statement is bound.
            if (n != bound->size())
                throw statementError(sql, st, SQLITE_MISUSE, QStringLiteral("パラメータの数が合いません (%1 / %2)。").arg(bound->size()).arg(n));
            for (int i = 1; i <= n; ++i)
                bindValue(st, i, bound->at(i - 1));
        } else {
            for (int i = 1; i <= n; ++i) {
                // A bare "?" has no name and can't be looked up in params, so it belongs to the
                // Bound forms.
                const char *pn = sqlite3_bind_parameter_name(st, i);
                if (!pn)
                    throw statementError(sql, st, SQLITE_MISUSE, QStringLiteral("名前のないパラメータがあります。"));
                // SQLite returns the name with its mark, so ":f" is looked up as "f". Entries of
                // params that a statement does not use are ignored, which lets several statements
                // share one set.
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
        // rowWritten raises m_hookedRows during the steps below. The difference shows afterwards
        // whether SQLite reported the rows that changed.
        const int hookedBefore = m_hookedRows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Rows nobody asked for are still stepped through, since the statement is finished
            // only at SQLITE_DONE.
            if (!out)
                continue;
            const int cols = sqlite3_column_count(st);
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = columnValue(st, c);
            out->rows.append(std::move(row));
        }
        // Done before the error is thrown, so that a statement that failed partway also leaves its
        // mark.
        if (!sqlite3_stmt_readonly(st))
            noteStatementWrites(st, hookedBefore, rc != SQLITE_DONE);
        if (rc != SQLITE_DONE) {
            // The extended code tells a duplicate key from the other constraints, such as NOT
            // NULL, which share one primary code.
            const int ext = sqlite3_extended_errcode(m_db);
            const QString msg = errText(m_db);
            if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                throw EngineError(QStringLiteral("キーが重複しています: %1").arg(msg));
            // Takes the SQL from the statement itself, so the error is judged by the one that
            // failed and not by the whole text.
            throw statementError(QString::fromUtf8(sqlite3_sql(st)), st, ext, msg);
        }
    }
}

// SQLite's update hook, called for each changed row while the statement is still being stepped. It
// must not run SQL on the connection, so it only counts and stamps the schema with the next mark.
void Database::rowWritten(void *self, int, const char *schema, const char *, long long)
{
    auto *db = static_cast<Database *>(self);
    ++db->m_hookedRows;
    const quint64 mark = ++db->m_mark;
    // SQLite passes the same name for the same attached file: a recalculation writing thousands of
    // rows looks its slot up once.
    if (schema != db->m_lastHookSchema || !db->m_lastHookSlot) {
        // Lower-cased so that it meets the entry markWritten uses for the same schema. The slot is
        // kept as a pointer into m_writtenAt, so entries of that map must not be erased while it
        // is in use.
        std::string key(schema);
        for (char &ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        db->m_lastHookSlot = &db->m_writtenAt[key];
        db->m_lastHookSchema = schema;
    }
    *db->m_lastHookSlot = mark;
}

// For changes the row hook does not see, such as a file attached or detached. Marks only rise, so
// whatever was read before this call is older than the new one.
void Database::markWritten(const QString &schema)
{
    m_writtenAt[schema.toLower().toStdString()] = ++m_mark;
}

namespace {
// The word must end there: INSERT is not found in "INSERTED" or "INSERT_x". A leading comment is
// not skipped, so such a statement is taken for none of the words, and noteStatementWrites then
// marks everything.
bool startsWithWord(const char *sql, const char *word)
{
    while (*sql == ' ' || *sql == '\n' || *sql == '\r' || *sql == '\t')
        ++sql;
    const size_t n = std::strlen(word);
    return qstrnicmp(sql, word, uint(n)) == 0 && !std::isalnum(static_cast<unsigned char>(sql[n])) && sql[n] != '_';
}
} // namespace

// Decides whether the hook's marks are enough. An UPDATE that hit three rows was marked row by
// row, and one that hit none changed nothing. A DELETE that reports no row but has a change count
// above zero marks everything. In doubt too much is marked, which costs a cursor a new read, while
// too little would leave it with old rows.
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

// True when nothing was written to these schemas after the mark was taken. With mark 7, a last
// write at 7 still counts as unwritten and one at 8 does not.
bool Database::unwrittenSince(quint64 mark, const QStringList &schemas)
{
    const auto clean = [&] {
        if (m_allWrittenAt > mark)
            return false;
        for (const QString &s : schemas) {
            const auto it = m_writtenAt.find(s.toLower().toStdString());
            if (it != m_writtenAt.end() && it->second > mark)
                return false;
        }
        return true;
    };
    // Our own marks are compared first, as that needs no SQL. Only when they show nothing are the
    // files asked, and the second look then sees what noteOtherWriters marked.
    if (!clean())
        return false;
    noteOtherWriters(schemas);
    return clean();
}

void Database::noteOtherWriters(const QStringList &schemas)
{
    if (!m_db)
        return;
    for (const QString &s : schemas) {
        if (s.compare(QLatin1String("MEMORY"), Qt::CaseInsensitive) == 0)
            continue; // no other connection reaches it
        const std::string key = s.toLower().toStdString();
        // While m_moments is above zero a schema is asked once, and later calls rely on the mark
        // that first answer left.
        if (m_moments > 0 && !m_askedInMoment.insert(key).second)
            continue;
        // data_version changes when another connection commits to the file and not through our own
        // writes, which the hook and noteStatementWrites cover.
        const QByteArray sql = QByteArrayLiteral("PRAGMA ") + quoteIdent(s).toUtf8() + QByteArrayLiteral(".data_version");
        sqlite3_stmt *st = cachedStatement(sql);
        if (!st) {
            if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
                sqlite3_finalize(st);
                m_dataVersions.erase(key);
                m_writtenAt[key] = ++m_mark; // not attached (any more): nothing read from it stands
                continue;
            }
            keepStatement(sql, st);
        }
        // A step that fails gives -1, which counts as written below, so an unreadable file is
        // never reported as unchanged.
        const qint64 version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        // Without the reset the kept statement would hold its read lock on the file.
        sqlite3_reset(st);
        // A file seen for the first time, or one another connection wrote since, counts as written.
        const auto [it, first] = m_dataVersions.try_emplace(key, version);
        if (first || it->second != version || version < 0) {
            it->second = version;
            m_writtenAt[key] = ++m_mark;
        }
    }
}

// Builds the error and leaves the throwing to the caller. Code and raw text are passed in because
// the check below runs SQL of its own, which replaces SQLite's last error.
EngineError Database::statementError(const QString &sql, sqlite3_stmt *st, int code, const QString &raw)
{
    const QString message = QStringLiteral("SQL エラー: %1").arg(raw);
    try {
        static const QRegularExpression writeVerb(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|REPLACE|CREATE|DROP|ALTER)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // When the prepare failed there is no statement to ask, so the first word of the text
        // decides.
        const bool writing = st ? !sqlite3_stmt_readonly(st) : writeVerb.match(sql).hasMatch();
        // The tables of the folder that the statement names.
        QStringList named;
        for (const auto &[key, def] : m_defs) {
            // The name must stand alone: Order is not found in OrderItems or Order_Primary.
            const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_])\"?%1\"?(?![A-Za-z0-9_])").arg(QRegularExpression::escape(def.name)),
                                          QRegularExpression::CaseInsensitiveOption);
            if (word.match(sql).hasMatch())
                named << def.name;
        }
        named.sort();
        // The low byte is the primary code: the extended code 267 & 0xff is 11, SQLITE_CORRUPT.
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
            // Name the file that is damaged, not every table of the statement.
            for (const QString &t : std::as_const(named)) {
                if (!m_attached.contains(t))
                    continue;
                const QByteArray check = QStringLiteral("PRAGMA %1.quick_check(1)").arg(quoteIdent(t)).toUtf8();
                sqlite3_stmt *q = nullptr;
                // Stays false when the check can't be prepared or gives no row, so a file that
                // can't even be checked counts as the damaged one.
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
        // If the fuller explanation can't be built, the SQL error itself must still reach the
        // caller, so a simpler one takes its place.
        return EngineError(message, ErrorText::statementFailed(code, QString(), false));
    }
}

qint64 Database::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

// SQLite keeps this count until the next INSERT, UPDATE or DELETE, so a SELECT in between does not
// reset it.
int Database::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

// Reads the last number from the table's sequence table, which for a work table is found under its
// physical name. The result is 0 when the field has no row there.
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
