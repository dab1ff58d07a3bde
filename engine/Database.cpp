// SPDX-License-Identifier: GPL-3.0-or-later
// The face of the engine: opening and closing a data folder. The rooms behind it: Database.h.
#include "Database.h"
#include "DatabaseShared.h"
#include "Dates.h"
#include "ErrorText.h"
#include "FolderCheck.h"

using namespace DatabaseShared;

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
    m_keyring.setFolder(m_folder);
    checkFolderBeforeOpen();
    finishKeyChange();
    const QByteArray mainPath = QDir(m_folder).filePath(QLatin1String(MainFileName)).toUtf8();
    sqlite3 *db = nullptr;
    // The connection is used by one thread at a time (the program's own), so it goes without the
    // mutex SQLite would otherwise take and release around every step and every column read.
    const int rc = sqlite3_open_v2(mainPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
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
    m_answerAhead.reset();
    m_keyring.setFolder(m_folder); // the salt is read again on the next open
}

EngineError Database::notOpenError(const QString &table) const
{
    const QString msg = QStringLiteral("テーブル %1 が開かれていません。").arg(table);
    return m_failedTable.isEmpty() ? EngineError(msg) : EngineError(msg, ErrorText::tableFailedEarlier(table, m_failedTable));
}
