// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An SQL text with named parameters whose result is read in full when opened.
#include "Database.h"

// Ties one SQL text and its named parameters to a Database, which must outlive it, and keeps the
// rows of the last open(). A new text drops those rows but not the parameters; clearParams() does
// that. Parameters set after open() take effect at the next run.
class Query {
public:
    explicit Query(Database &db) : m_db(db) {}
    void setSql(const QString &sql) { close(); m_sql = sql; }
    const QString &sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &v) { m_params.insert(name, v); }
    void clearParams() { m_params.clear(); }
    void open() { m_result = m_db.select(m_sql, m_params); m_open = true; }
    void close() { m_result = QueryResult(); m_open = false; }
    void execSql() { m_db.exec(m_sql, m_params); }
    bool isOpen() const { return m_open; }
    const QueryResult &result() const { return m_result; }
    int recordCount() const { return m_result.size(); }

private:
    Database &m_db;
    QString m_sql;
    Params m_params;
    QueryResult m_result;
    bool m_open = false;
};
