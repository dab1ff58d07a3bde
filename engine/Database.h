// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data folder: one SQLCipher file "<Table>.dat" per table, every one attached to one connection
// while the folder is open (its main database is a small file of its own), plus the in-memory
// schema MEMORY. Encrypted tables are keyed from one password (TableKeys).
//
// One face for the rest of the program; behind it, one room a job (docs/architecture.md):
//   DatabaseTables.cpp        table files: registration, attach/detach, column checks, files made,
//                             MEMORY's work tables, index upkeep
//   DatabaseFolder.cpp        folder state: checks before opening, session file, journals, leftovers
//   DatabaseStatements.cpp    statements: run, kept prepared, errors, what each one wrote
//   DatabaseTransactions.cpp  transactions and savepoints
//   DatabaseUnlock.cpp        locked tables: known passwords and the prompt
//   DatabasePasswords.cpp     a password put on, changed or taken off, all or nothing
//   LegacyFolder.cpp          folders encrypted by earlier builds, converted once
//   TableKeys.cpp             the keys: stretching, the salt file, each table's key
#include "EngineError.h"
#include "Money.h"
#include "TableDef.h"
#include "TableKeys.h"
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;
class Cursor;

Q_DECLARE_METATYPE(Money)

using Params = QVariantMap; // named parameters: key "pKouzaCode" binds ":pKouzaCode"

// The fully read result of a SELECT; no statement stays open after it returns.
class QueryResult {
public:
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    int column(const QString &name) const;
    QVariant value(int row, int col) const { return rows.value(row).value(col); }
    QVariant value(int row, const QString &name) const { return value(row, column(name)); }
    bool isNull(int row, const QString &name) const { return value(row, name).isNull(); }
    qint64 toInt(int row, const QString &name) const { return value(row, name).toLongLong(); }
    Money toMoney(int row, const QString &name) const { return Money::fromRaw(value(row, name).toLongLong()); }
    QString toString(int row, const QString &name) const { return value(row, name).toString(); }
    QDate toDate(int row, const QString &name) const;
};

class Database {
public:
    // Asked for the password of an encrypted table; nullopt when the user cancels.
    using PasswordPrompt = std::function<std::optional<QString>(const QString &table)>;

    static constexpr const char *MainFileName = "MobuSession.db";
    static constexpr const char *MemorySchema = "MEMORY";
    static constexpr int KdfIterations = TableKeys::KdfIterations;
    static constexpr int LegacyKdfIterations = 256000; // what earlier builds gave SQLCipher 3 per file
    static constexpr const char *KeyFileName = TableKeys::KeyFileName;
    static constexpr int PromptAttempts = 3; // wrong passwords given before an open fails

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void registerTable(const TableDef &def);          // persistent table kept as "<name>.dat"
    void registerTables(const QList<TableDef> &defs);
    const TableDef &tableDef(const QString &name) const;       // a table of the folder
    const TableDef &memoryTableDef(const QString &name) const; // a table of MEMORY
    bool isRegistered(const QString &name) const;

    void open(const QString &folder);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString folder() const { return m_folder; }
    QString tableFile(const QString &table) const;
    bool tableFileExists(const QString &table) const;

    // Creates the table file with its indexes (the data-folder creator and tests only).
    void createTable(const TableDef &def);
    // Makes the files of the tables the folder lacks (a folder of an earlier version), keyed as
    // keyedLike's file is: under the folder's password when that one is encrypted, from the key
    // that opened it (the password itself is not needed). Each is made whole in the work folder
    // ".adding" beside the tables, then renamed into place and attached: a kill leaves each file
    // missing or whole. Throws when keyedLike is encrypted and was not opened in this session.
    void createMissingTables(const QStringList &tables, const QString &keyedLike);
    // Creates a table in MEMORY unless it exists; returns true when it was created.
    bool createMemoryTable(const TableDef &def);
    bool memoryTableExists(const QString &name) const;

    // open() attaches every table file it can; attach() is for a table whose file came later or
    // whose password is not known yet (it asks, and the password opens every table it fits). Throws
    // when the file is missing, damaged or locked, and inside a transaction.
    void attach(const QString &table);
    // Attaches every table file of the folder that is not yet (asking for the password when one is
    // needed); throws the first that cannot be used, named. The start checks the folder with it.
    void openAllTables();
    void detachAll();
    QString schemaOf(const QString &table, bool memory = false) const; // "MEMORY" or the table's own name

    // SQL with named parameters (tables of MEMORY always qualified as MEMORY.<name>). Tables of the folder are attached as they are first used.
    void exec(const QString &sql, const Params &params = {});
    QueryResult select(const QString &sql, const Params &params = {});
    // SQL whose parameters are "?" marks, bound in order: a cursor writing row after row builds no
    // map of names for each.
    void execBound(const QString &sql, const QVector<QVariant> &values);
    QueryResult selectBound(const QString &sql, const QVector<QVariant> &values);
    qint64 lastInsertRowId() const;
    int changes() const;
    // Last AUTOINC value handed out for a field (0 when none yet).
    qint64 lastAutoInc(const QString &table, const QString &field, bool memory = false);

    // Transactions over every table of the folder; nested levels become savepoints.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Encryption of whole table files.
    bool isEncrypted(const QString &table) const;
    void encryptTable(const QString &table, const QString &password);
    void decryptTable(const QString &table);
    // Puts the tables under one password (empty: none), all or nothing. Every table is first written
    // into a new file beside its own; a marker file naming them then commits the switch, and the
    // new files replace the old ones. open() finishes a switch whose marker it finds and drops the
    // new files of one that never got its marker, so a crash at any moment leaves every table under
    // the old password or every table under the new one. The password is never written anywhere.
    // progress(done, total) is called as the files are written.
    using Progress = std::function<void(int done, int total)>;
    void setTablesPassword(const QStringList &tables, const QString &password, const Progress &progress = {});
    // True once after open() converted tables written by an earlier build (SQLCipher 3) to today's format.
    bool takeConversionNotice() { return std::exchange(m_converted, false); }
    // True when the table's file opens with this password ("" for a plain file).
    bool opensWith(const QString &table, const QString &password);
    // Opens a copy of a data folder with this session's passwords and checks every table file in it.
    void checkFolder(const QString &folder) const;
    // Gives this connection the passwords (and the keys stretched from them) another session knows,
    // to read a copy of its folder.
    void addPasswordsOf(const Database &session);
    // Makes a rename or a new file in the folder survive a power cut.
    static void syncFolder(const QString &folder);
    // Fault injection for tests: called before each step of a password change ("export 3", "marker",
    // "rename 2", "done"); it may throw or end the process.
    void setKeyChangeHook(std::function<void(const QString &step)> hook) { m_keyChangeHook = std::move(hook); }
    static constexpr const char *KeyChangeMarker = "MobuKeyChange.pending";
    void addPassword(const QString &password);
    void forgetPasswords();
    void setPasswordPrompt(PasswordPrompt prompt) { m_prompt = std::move(prompt); }
    // Asks for the password of a locked table now, before the table is needed, and stretches the
    // answer into the key on another thread while the caller goes on with work that needs no key.
    // The next unlock takes the answer as the prompt's first and waits for the key; what follows
    // (a wrong password asked again, three wrong ones, a cancel, a damaged file) is as if the prompt
    // had been asked there. Asks nothing when no prompt would be asked: the table is open or plain,
    // a password this session knows is tried first, or its file could not have been encrypted.
    void promptAhead(const QString &table);
    // Starts stretching a password just given into the folder's key on another thread; whatever
    // first needs that key waits for it (the prompt's caller goes on meanwhile: its busy window).
    void stretchAhead(const QString &password) { m_keyring.stretchAhead(password); }
    // Wrong passwords given so far to the prompt now asking (PromptAttempts after an open that failed
    // on them; 0 once one opened the table).
    int wrongPasswords() const { return m_wrongPasswords; }

    // Index maintenance of the rebuild tool.
    bool hasIndexes(const QString &table);
    void deleteAllIndexes(const QString &table);
    void deletePrimaryIndex(const QString &table);
    void addIndex(const QString &table, const IndexDef &index);
    // Opens the table and verifies its file; throws when it is damaged.
    void checkTable(const QString &table);
    QStringList indexNames(const QString &table);

    // Write marks: a counter that moves on every row written. A cursor that read at mark M holds
    // what a new read would give as long as none of the schemas it read was written, rolled back
    // or detached after M (statements whose written rows the engine cannot name count for all).
    // Writes by other connections to a file (another process, a second connection of this one)
    // count too: they move the file's data_version, which unwrittenSince compares with what
    // noteOtherWriters saw last; a reader calls noteOtherWriters on its schemas before it reads.
    quint64 writeMark() const { return m_mark; }
    bool unwrittenSince(quint64 mark, const QStringList &schemas);
    void noteOtherWriters(const QStringList &schemas);
    // One user action (a page button, a choice) as one moment: within it each file is asked once
    // whether another connection wrote it, as a read transaction would see the book; what another
    // program writes meanwhile is seen by the next action. Moments nest.
    class Moment {
    public:
        explicit Moment(Database &db) : m_db(db) { ++m_db.m_moments; }
        ~Moment()
        {
            if (--m_db.m_moments == 0)
                m_db.m_askedInMoment.clear();
        }
        Moment(const Moment &) = delete;
        Moment &operator=(const Moment &) = delete;

    private:
        Database &m_db;
    };

    // Cursors register themselves so a rollback can refresh what they show.
    void registerCursor(Cursor *c) { m_cursors.insert(c); }
    void unregisterCursor(Cursor *c) { m_cursors.remove(c); }

    sqlite3 *handle() const { return m_db; }

    // The first table whose file could not be opened in this connection ("" when none failed).
    QString failedTable() const { return m_failedTable; }
    // The error of an operation on a cursor that is not open; names the table that failed earlier.
    EngineError notOpenError(const QString &table) const;

private:
    // The face (Database.cpp)
    void requireOpen() const;

    // Table files (DatabaseTables.cpp)
    QStringList tableNames() const;
    void attachAvailable();
    bool tryAttach(const QString &table, const QString &path, const QString &key);
    bool attachFile(const QString &name, const QString &path, const QString &key);
    void verifyColumns(const QString &table);
    void detach(const QString &table);
    void makeTableFile(const TableDef &def, const QString &path, const QString &key);
    void makeMemoryTable(const TableDef &def);
    QString memoryPhysicalName(const QString &name) const;
    QString rewriteMemoryNames(const QString &sql) const;

    // Folder state (DatabaseFolder.cpp)
    void checkFolderBeforeOpen();
    void checkSessionFile();
    void checkOwnLeftovers();
    void settleJournals();

    // Statements (DatabaseStatements.cpp)
    void run(const QString &sql, const Params &params, QueryResult *out, const QVector<QVariant> *bound = nullptr);
    void runOnce(const QString &sql, const Params &params, QueryResult *out, const QVector<QVariant> *bound = nullptr);
    EngineError statementError(const QString &sql, sqlite3_stmt *st, int code, const QString &raw);
    void clearStatementCache();
    sqlite3_stmt *cachedStatement(const QByteArray &sql) const;
    void keepStatement(const QByteArray &sql, sqlite3_stmt *st);
    static constexpr int MaxCachedStatements = 256;
    static void rowWritten(void *self, int op, const char *schema, const char *table, long long rowid);
    void markWritten(const QString &schema);
    void markAllWritten() { m_allWrittenAt = ++m_mark; }
    void noteStatementWrites(sqlite3_stmt *st, int hookedBefore, bool failed);

    // Locked tables (DatabaseUnlock.cpp)
    bool attachKeyed(const QString &table, const QString &password);
    void attachLocked(const QString &password);
    QStringList nonPlainTables(const QString &except = {}) const;
    QStringList lockedTables() const;
    void unlock(const QString &table);
    bool opensOtherTable(const QString &except, const QString &password);
    bool mayBeEncrypted(const TableDef &def, const QString &path) const;

    // Password changes (DatabasePasswords.cpp)
    struct KeySwitch {
        QString name, path;
        QString fromKey;        // raw key of today's file ("" for a plain one)
        QString legacyPassword; // set for a file of an earlier build, keyed by the password itself
    };
    void switchKeys(const QList<KeySwitch> &items, const QString &password, const QByteArray &newSalt, const Progress &progress);
    sqlite3 *openSource(const KeySwitch &from);
    void exportFile(const KeySwitch &from, const QString &toKey, const QString &tmp);
    void finishKeyChange();

    // Folders of earlier builds (LegacyFolder.cpp)
    bool convertLegacy(const QString &password);
    static void keyLegacy(sqlite3 *handle, const QString &password);

    sqlite3 *m_db = nullptr;
    QString m_folder;
    // Table files: by lower-case name; node-based so that cursors may keep pointers to definitions.
    std::unordered_map<QString, TableDef> m_defs;
    std::unordered_map<QString, TableDef> m_memoryDefs; // outlive the connection; remade on open
    QStringList m_attached;
    QString m_failedTable;
    // Statements: prepared statements by their SQL text, kept reset between uses: a row written a
    // thousand times is compiled once. Only texts of one statement are kept; closing the connection
    // finalizes them.
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    QSet<Cursor *> m_cursors;
    quint64 m_mark = 1, m_allWrittenAt = 1;
    std::unordered_map<std::string, quint64> m_writtenAt; // lower-case schema -> mark of its last write
    std::unordered_map<std::string, qint64> m_dataVersions; // lower-case schema -> data_version seen last
    int m_moments = 0;
    std::unordered_set<std::string> m_askedInMoment;
    const char *m_lastHookSchema = nullptr; // the schema name SQLite passed last, and its slot
    quint64 *m_lastHookSlot = nullptr;
    int m_hookedRows = 0;
    // Transactions
    int m_depth = 0;
    bool m_failedInner = false;
    // Keys and locked tables
    TableKeys m_keyring;
    QHash<QString, QString> m_keys; // table -> raw key it was opened with ("" for plain)
    QStringList m_passwords;
    PasswordPrompt m_prompt;
    std::optional<std::optional<QString>> m_answerAhead; // promptAhead's answer, until an unlock takes it
    int m_wrongPasswords = 0;
    std::function<void(const QString &)> m_keyChangeHook;
    bool m_converted = false;
};

// Runs a block of writes as one unit: commits on commit(), rolls back when destroyed without it.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction() { if (!m_done) { try { m_db.rollback(); } catch (...) {} } }
    void commit() { m_db.commit(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};
