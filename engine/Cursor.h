// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cursor: the rows of one table admitted by its filter, in the order of an index, with a
// current row, edit states and row events. Grids and rules work through cursors.
#include "Database.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <map>
#include <optional>

class Cursor;

class CursorObserver {
public:
    enum class Change { Reset, RowChanged, RowInserted, RowRemoved, CurrentChanged, StateChanged };
    virtual ~CursorObserver() = default;
    virtual void cursorChanged(Cursor *cursor, Change change, int row) = 0;
};

class Cursor {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = std::function<void(Cursor &)>;
    using Predicate = std::function<bool(Cursor &)>;
    using TextEvent = std::function<void(Cursor &, QString &text)>;
    using Bookmark = qint64; // the row's RecordID

    // memory: a work table of the in-memory schema MEMORY rather than a table of the folder
    // of the same name; names that only MEMORY knows are found there anyway.
    Cursor(Database &db, const QString &table, bool memory = false);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    Database &database() const { return m_db; }
    const TableDef &def() const { return *m_def; }
    QString tableName() const { return m_def->name; }
    bool isMemory() const { return m_memory; }

    // --- set-up (takes effect on the next open) ---
    void setIndexName(const QString &name);        // "" = primary index
    void setIndexFields(const QStringList &fields); // leading fields of an order
    QStringList orderFields() const { return m_order; }
    void setFilterSql(const QString &condition, const Params &params = {});
    void setFilterPredicate(Predicate p) { m_predicate = std::move(p); }
    void setFiltered(bool on) { m_filtered = on; }
    // A lazy cursor reads its rows when they are first needed rather than when it is opened.
    void setLazy(bool on) { m_lazy = on; }
    bool filtered() const { return m_filtered; }
    // False while a lazy cursor has rows still to read (asking for any row reads them).
    bool isLoaded() const { return m_loaded; }
    void setMaster(Cursor *master, const QStringList &masterFields, const QStringList &detailFields);
    // Extra fields: a calculated field is filled by onCalcFields; a lookup field shows
    // resultField of the row of lookupTable whose lookupKey equals this row's keyField.
    void addCalcField(const QString &name, FieldType type);
    void addLookupField(const QString &name, const QString &keyField, const QString &lookupTable,
                        const QString &lookupKey, const QString &resultField, const QString &lookupCondition = {});

    // --- open and navigation ---
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    void refresh();              // re-reads rows and filters, keeps the current row when it is still there
    void reloadKeepingPosition(); // after a rollback: drops unposted edits and re-reads
    // Values of one field the caller has just written to the table itself, by RecordID: the rows
    // read take them without reading the table again (re-reads when the field orders or filters).
    void takeStoredValues(const QString &field, const QHash<qint64, QVariant> &byId);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { ensureLoaded(); return m_eof || m_rows.isEmpty(); }
    bool bof() const { ensureLoaded(); return m_bof || m_rows.isEmpty(); }
    bool isEmpty() const { ensureLoaded(); return m_rows.isEmpty(); }
    int recordCount() const { ensureLoaded(); return int(m_rows.size()); }
    int recNo() const { ensureLoaded(); return m_pos; } // 0-based, -1 when empty
    void moveTo(int row);
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = false);
    bool locate(const QString &field, const QVariant &value) { return locate(QStringList{field}, QVariantList{value}); }
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b);

    // --- editing ---
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // A delete runs with its before- and after-delete events in one transaction: what the events
    // write beside the row (rows derived from it, balances) is committed with the delete or not at all.
    void setDeleteInTransaction(bool on) { m_deleteInTransaction = on; }
    void checkBrowseMode(); // posts a pending edit
    bool isModified() const { return m_modified; }

    // --- fields of the current row ---
    bool hasField(const QString &name) const;
    FieldType fieldType(const QString &name) const;
    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    qint64 asInt(const QString &field) const { return value(field).toLongLong(); }
    Money asMoney(const QString &field) const;
    QDate asDate(const QString &field) const;
    QString asString(const QString &field) const;
    bool asBool(const QString &field) const { return value(field).toLongLong() != 0; }
    double asFloat(const QString &field) const { return value(field).toDouble(); }
    QString displayText(const QString &field) const; // after the field's get-text event
    // Values in their natural types (int, Money, QDate, QString, bool, double); an empty QVariant clears.
    // Setting a field in browse state starts an edit.
    void setValue(const QString &field, const QVariant &v);
    void setInt(const QString &f, qint64 v) { setValue(f, QVariant(qlonglong(v))); }
    void setMoney(const QString &f, Money v) { setValue(f, QVariant::fromValue(v)); }
    void setDate(const QString &f, const QDate &v) { setValue(f, v.isValid() ? QVariant(v) : QVariant()); }
    void setString(const QString &f, const QString &v) { setValue(f, v.isEmpty() ? QVariant() : QVariant(v)); }
    void setBool(const QString &f, bool v) { setValue(f, QVariant(v)); }
    void clearField(const QString &f) { setValue(f, QVariant()); }
    void setText(const QString &field, const QString &text); // through the set-text event, else parsed
    // Value of a field in any row, for grids.
    QVariant rowValue(int row, const QString &field) const;
    // The sum of an amount field over every row, each row's value read as asMoney reads it: a
    // grid's footer adds up a year of rows on each change without asking for them one by one.
    Money sumMoney(const QString &field) const;
    qint64 rowId(int row) const { ensureLoaded(); return m_rows.value(row).id; }

    // --- events ---
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event afterOpen, beforeClose;
    Event onCalcFields;
    Event onStateChange;
    void setOnFieldChange(const QString &field, Event e) { m_fieldChange[field.toLower()] = std::move(e); }
    void setOnGetText(const QString &field, TextEvent e) { m_getText[field.toLower()] = std::move(e); }
    void setOnSetText(const QString &field, TextEvent e) { m_setText[field.toLower()] = std::move(e); }

    // --- bound controls (while disabled, observers and detail cursors are not told of moves) ---
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }
    void addObserver(CursorObserver *o);
    void removeObserver(CursorObserver *o);

private:
    struct Row {
        qint64 id = 0; // RecordID, 0 for an unposted row
        QVector<QVariant> vals;
    };
    struct Extra {
        QString name;
        FieldType type;
        bool lookup = false;
        QString keyField, lookupTable, lookupKey, resultField, lookupCondition;
        bool lookupInMemory = false;
        QHash<QString, QVariant> map; // key text -> result
    };

    int column(const QString &field) const; // index into Row::vals or throws
    void ensureLoaded() const;
    void loadNow();
    const Row *currentRow() const;
    QVariant toStorage(int col, const QVariant &v) const;
    void notify(CursorObserver::Change c, int row = -1);
    void setState(State s);
    void load();
    void loadLookups();
    void calcRow(int row);
    bool lessThan(const Row &a, const Row &b) const;
    int sortedPosition(const Row &r, int skip) const;
    void scrollTo(int pos, bool fireEvents = true);
    void refreshDetails();
    void checkRequired(const Row &r) const;
    QString keyText(const Row &r, const QStringList &fields) const;
    [[noreturn]] void rethrowWrite(const EngineError &e, const Row &r) const;

    Database &m_db;
    const TableDef *m_def;
    QString m_schema;
    bool m_memory = false;
    QStringList m_order;
    QString m_filterSql;
    Params m_filterParams;
    Predicate m_predicate;
    bool m_filtered = true;
    bool m_lazy = false;
    bool m_deleteInTransaction = false;
    bool m_loaded = true;
    bool m_lastWhenRead = false; // last() asked before the rows were read
    Cursor *m_master = nullptr;
    QStringList m_masterFields, m_detailFields;
    QList<Cursor *> m_details;
    QString m_lastLinkKey;
    QList<Extra> m_extras;

    QVector<Row> m_rows;
    int m_pos = -1;
    bool m_bof = true, m_eof = true;
    State m_state = State::Inactive;
    Row m_original; // copy of the row before an edit
    bool m_modified = false;
    const Row *m_ctxRow = nullptr; // row seen by filter and calc callbacks
    int m_calcDepth = 0;

    std::map<QString, Event> m_fieldChange;
    std::map<QString, TextEvent> m_getText, m_setText;
    int m_disabled = 0;
    bool m_pendingReset = false;
    bool m_detailsStale = false;
    QList<CursorObserver *> m_observers;
    QString m_readBackSql; // the AUTOINC fields of a new row read back, made on the first insert
    QVector<int> m_readBackCols;
    bool m_readBackMade = false; // tables without AUTOINC fields have no read-back statement
    QHash<quint64, QString> m_insertSql; // by the filled fields of the row
    QString m_updateSql;
    mutable QVector<int> m_orderCols; // the order's fields as columns, made on the first comparison

    // The query of the last read and the write mark before it. Reading the same query again while
    // nothing it reads was written since gives the same rows, so refresh() and a reopen take the
    // rows held (kept in m_closedRows while the cursor is closed) instead of reading them.
    bool reusableRead(const QString &sql, const Params &params) const;
    bool unwrittenSince(quint64 mark) const; // nothing the cursor reads was written after mark
    std::optional<QStringList> readSchemas() const; // the files it reads; none when not known
    QString m_readSql;
    Params m_readParams;
    quint64 m_readMark = 0;
    bool m_rowsHeld = false; // m_rows are the rows of that read, unchanged in memory but for edits
    QVector<Row> m_closedRows;
    bool m_closedRowsValid = false;
    // The rows of the read before, kept when a read of another query replaced them: a cursor that
    // goes back and forth between two filters (the ledger behind the other ledger's page, which
    // follows that page's account until its own page shows it again; two fiscal years) takes them
    // back on the same terms as the rows of its last read.
    struct SpareRead {
        QString sql;
        Params params;
        quint64 mark = 0;
        QVector<Row> rows;
    };
    std::optional<SpareRead> m_spare;
    std::optional<SpareRead> takeHeldRead(); // the rows of the last read, when still as read
};

const char *cursorStateName(Cursor::State s);

// Suspends a cursor's bound controls for a scope and resumes them however the scope ends.
class ControlsSuspended {
public:
    explicit ControlsSuspended(Cursor &c) : m_c(c) { m_c.disableControls(); }
    ~ControlsSuspended() { m_c.enableControls(); }
    ControlsSuspended(const ControlsSuspended &) = delete;
    ControlsSuspended &operator=(const ControlsSuspended &) = delete;

private:
    Cursor &m_c;
};
