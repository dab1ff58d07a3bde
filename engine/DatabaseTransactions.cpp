// SPDX-License-Identifier: GPL-3.0-or-later
// Transactions over every table of the folder; nested levels become savepoints, and a rollback
// refreshes what the cursors show.
#include "Cursor.h"
#include "Database.h"
#include <sqlcipher/sqlite3.h>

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
