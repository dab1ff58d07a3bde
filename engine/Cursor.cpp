// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cursor.h"
#include <optional>
#include "Dates.h"
#include <utility>

namespace {
// Not one of the defined fields: column() gives it the code -2, and its value is held in Row::id
// instead of the row's value list.
const QString kRecordID = QStringLiteral("RecordID");

// Gives -1, 0 or 1 in the order SQLite sorts in: null, then numbers, then texts. Two nulls are
// equal, so locate() can search for null and lessThan() goes on to the next field.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool aText = a.typeId() == QMetaType::QString, bText = b.typeId() == QMetaType::QString;
    if (aText && bText)
        return a.toString().compare(b.toString());
    if (aText != bText)
        return aText ? 1 : -1; // numbers sort before texts, as in SQLite
    // One floating side makes both compare as double. Two integers stay qint64, which is exact
    // even beyond 2^53, where a double would round.
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const qint64 x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// An amount as stored (raw units), or in yen when it comes as a floating value.
Money moneyOf(const QVariant &v)
{
    // A null converts to 0 here, so empty amounts add nothing in sumMoney() and asMoney() gives
    // zero for them.
    return v.typeId() == QMetaType::Double ? Money::fromRaw(qRound64(v.toDouble() * Money::Scale)) : Money::fromRaw(v.toLongLong());
}

// Tries the formats in turn and takes the first that fits the whole trimmed text. An invalid QDate
// means that none did; toStorage() turns that into an error or, for blank text, into null.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    static const char *formats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy/M/d", "yy/MM/dd", "yy/M/d", "yyyyMMdd"};
    for (const char *f : formats) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx: "26/5/10" first becomes 1926, lies before 1950
            // and is moved to 2026, while "75/5/10" stays 1975.
            if (QLatin1String(f).startsWith(QLatin1String("yy/")))
                d = d.addYears(d.year() < 1950 ? 100 : 0); // two-digit years: 1950-2049
            return d;
        }
    }
    return {};
}
} // namespace

const char *cursorStateName(Cursor::State s)
{
    switch (s) {
    case Cursor::State::Inactive: return "Inactive";
    case Cursor::State::Browse: return "Browse";
    case Cursor::State::Edit: return "Edit";
    case Cursor::State::Insert: return "Insert";
    }
    // Reached just by a value outside the enum. As the switch has no default label, a compiler can
    // warn when a new state lacks its case.
    return "";
}

// Reads no rows: it settles the definition, the schema and the default order, then registers with
// the database. The cursor keeps a reference to the database and uses it again in the destructor,
// so the database must outlive it.
Cursor::Cursor(Database &db, const QString &table, bool memory)
    : m_db(db), m_memory(memory || !db.isRegistered(table)) // a name only MEMORY knows is a work table
{
    m_def = m_memory ? &db.memoryTableDef(table) : &db.tableDef(table);
    m_schema = db.schemaOf(m_def->name, memory);
    setIndexName(QString());
    m_db.registerCursor(this);
}

// Unlinks in both directions. A detail left with the old pointer would use a destroyed master the
// next time ensureLoaded() or load() ran; with a null master it loads by its own filter alone.
Cursor::~Cursor()
{
    m_db.unregisterCursor(this);
    if (m_master)
        m_master->m_details.removeAll(this);
    for (Cursor *d : std::as_const(m_details))
        d->m_master = nullptr;
}

// An empty name means the primary index or, in a table without one, RecordID. Rows already read
// keep their places until the next load().
void Cursor::setIndexName(const QString &name)
{
    // lessThan() notices a changed order just by the number of columns, so the cached numbers must
    // be dropped whenever m_order changes; a new order of the same length would otherwise sort by
    // the old columns.
    m_orderCols.clear();
    if (name.isEmpty()) {
        const IndexDef *p = m_def->primaryIndex();
        m_order = p ? p->fields : QStringList{kRecordID};
        return;
    }
    const IndexDef *ix = m_def->index(name);
    if (!ix)
        throw EngineError(QStringLiteral("テーブル %1 にインデックス %2 がありません。").arg(m_def->name, name));
    m_order = ix->fields;
}

// Checks each name before it takes the list, so an unknown field throws and leaves the former
// order in force.
void Cursor::setIndexFields(const QStringList &fields)
{
    m_orderCols.clear();
    for (const QString &f : fields)
        if (f.compare(kRecordID, Qt::CaseInsensitive) != 0 && m_def->fieldIndex(f) < 0)
            throw EngineError(QStringLiteral("テーブル %1 にフィールド %2 がありません。").arg(m_def->name, f));
    m_order = fields;
}

// Takes effect at the next load(), and there only while m_filtered is set. The condition goes into
// the statement as text, so values belong in `params`; names like __link0 are taken by the master
// link.
void Cursor::setFilterSql(const QString &condition, const Params &params)
{
    m_filterSql = condition;
    m_filterParams = params;
}

// The two lists pair up by position: the first detail field must equal the first master field, and
// so on. A null master ends the link. Nothing is read again here; the next load() applies the
// link.
void Cursor::setMaster(Cursor *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    if (master)
        master->m_details.append(this);
}

// Extra fields are numbered after the table's own, in the order added. Add them before the rows
// are read: rows already held have no slot for a new one.
void Cursor::addCalcField(const QString &name, FieldType type)
{
    Extra e;
    e.name = name;
    e.type = type;
    m_extras.append(e);
}

void Cursor::addLookupField(const QString &name, const QString &keyField, const QString &lookupTable,
                            const QString &lookupKey, const QString &resultField, const QString &lookupCondition)
{
    Extra e;
    e.name = name;
    e.lookup = true;
    e.keyField = keyField;
    e.lookupTable = lookupTable;
    e.lookupKey = lookupKey;
    e.resultField = resultField;
    e.lookupCondition = lookupCondition;
    // The type comes from the result field, so that asString() and displayText() format a
    // looked-up amount or date like one of the table's own. An unknown result field counts as
    // text.
    const TableDef &ld = m_db.tableDef(lookupTable);
    const FieldDef *rf = ld.field(resultField);
    e.type = rf ? rf->type : FieldType::VarChar;
    m_extras.append(e);
}

// Gives 0 to nf-1 for the table's fields, nf and up for the extra ones, and -2 for RecordID. With
// 5 fields and 2 extras, the second extra is 6. An unknown name throws, so callers need no check
// for "not found", but they must treat -2 before using the result as an index.
int Cursor::column(const QString &field) const
{
    // Names are nearly always spelt as defined: exact matches first (a grid asks for each cell it
    // paints and a footer for each row it sums), then regardless of case.
    const int nf = int(m_def->fields.size());
    for (int i = 0; i < nf; ++i)
        if (m_def->fields[i].name == field)
            return i;
    for (int j = 0; j < m_extras.size(); ++j)
        if (m_extras[j].name == field)
            return nf + j;
    if (field.compare(kRecordID, Qt::CaseInsensitive) == 0)
        return -2;
    const int i = m_def->fieldIndex(field);
    if (i >= 0)
        return i;
    for (int j = 0; j < m_extras.size(); ++j)
        if (m_extras[j].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(m_def->fields.size()) + j;
    throw EngineError(QStringLiteral("テーブル %1 にフィールド %2 がありません。").arg(m_def->name, field));
}

// Leaves the answer to column(), so that it accepts just the names value() accepts, RecordID and
// other letter case included.
bool Cursor::hasField(const QString &name) const
{
    try {
        column(name);
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

// RecordID has no definition to take a type from and counts as Integer.
FieldType Cursor::fieldType(const QString &name) const
{
    const int c = column(name);
    if (c == -2)
        return FieldType::Integer;
    return c < m_def->fields.size() ? m_def->fields[c].type : m_extras[c - int(m_def->fields.size())].type;
}

// Const because plain readers such as value() call it: reading the rows of a lazy cursor late is
// meant to be invisible to them. Longer chains resolve upwards, as load() asks the master for its
// current row and so comes here again one level up.
void Cursor::ensureLoaded() const
{
    // A detail shows the rows of its master's current row, so an unread lazy master reads first.
    if (m_master && !m_master->m_loaded && m_master->isOpen())
        m_master->loadNow();
    if (!m_loaded && m_state != State::Inactive)
        const_cast<Cursor *>(this)->loadNow();
}

void Cursor::loadNow()
{
    // Set before the read, because the predicate and the calculation event run inside load(), and
    // a call of theirs that reached ensureLoaded() would start the load again. It is taken back on
    // failure, so that the next use tries once more.
    m_loaded = true;
    try {
        load();
    } catch (...) {
        m_loaded = false;
        throw;
    }
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    // last() on an unread lazy cursor left just this wish. The exchange clears it, so that it
    // holds for one read.
    if (std::exchange(m_lastWhenRead, false) && !m_rows.isEmpty()) {
        m_pos = int(m_rows.size()) - 1;
        m_bof = false;
        m_eof = true;
    }
    if (m_lazy)
        refreshDetails(); // details of a lazy master waited for its first row
}

// While m_ctxRow is set, it stands in for the current row. That is how value() serves the
// predicate, calculation events, rowValue() and keyText() without moving the cursor. The pointer
// holds just until m_rows changes; null means that there is no row.
const Cursor::Row *Cursor::currentRow() const
{
    if (!m_ctxRow)
        ensureLoaded();
    if (m_ctxRow)
        return m_ctxRow;
    if (m_pos < 0 || m_pos >= m_rows.size())
        return nullptr;
    return &m_rows[m_pos];
}

// Reads a field of another row without moving, posting or firing scroll events, by making that row
// the context for one value() call. The former context is put back even on an exception, so calls
// may nest. A row out of range gives an invalid value.
QVariant Cursor::rowValue(int row, const QString &field) const
{
    ensureLoaded();
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row *saved = m_ctxRow;
    const_cast<Cursor *>(this)->m_ctxRow = &m_rows[row];
    QVariant v;
    try {
        v = value(field);
    } catch (...) {
        const_cast<Cursor *>(this)->m_ctxRow = saved;
        throw;
    }
    const_cast<Cursor *>(this)->m_ctxRow = saved;
    return v;
}

QVariant Cursor::value(const QString &field) const
{
    const int c = column(field);
    const Row *r = currentRow();
    if (!r)
        return {};
    // A new row has id 0 until post() has written it, and reads as null until then.
    if (c == -2)
        return r->id ? QVariant(r->id) : QVariant();
    const int nf = int(m_def->fields.size());
    if (c >= nf) {
        const Extra &e = m_extras[c - nf];
        if (e.lookup) {
            // Lookup results are not kept in the row: the key is read now and sought in the map
            // filled at the last read. So a changed key shows its new result at once, without a
            // query, and a key field may itself be a lookup.
            const QVariant key = value(e.keyField);
            return key.isNull() ? QVariant() : e.map.value(key.toString());
        }
    }
    return r->vals.value(c);
}

// Adds up the rows the cursor holds, so the filter and master link count. The position is not
// moved and no events fire.
Money Cursor::sumMoney(const QString &field) const
{
    ensureLoaded();
    const int c = column(field);
    const int nf = int(m_def->fields.size());
    Money total;
    // Lookup values and RecordID are not in the value list and must go through rowValue() row by
    // row. Other fields are read straight from the list, with the name resolved once.
    if (c < 0 || (c >= nf && m_extras[c - nf].lookup)) {
        for (int i = 0; i < m_rows.size(); ++i)
            total += moneyOf(rowValue(i, field));
        return total;
    }
    for (const Row &r : m_rows)
        if (c < r.vals.size())
            total += moneyOf(r.vals[c]);
    return total;
}

Money Cursor::asMoney(const QString &field) const { return moneyOf(value(field)); }

QDate Cursor::asDate(const QString &field) const { return Dates::fromSql(value(field).toString()); }

// Formats amounts, but leaves dates in their stored form; displayText() is the one that shows them
// as yyyy/MM/dd. Null gives an empty string.
QString Cursor::asString(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return {};
    switch (fieldType(field)) {
    case FieldType::Money: return asMoney(field).format();
    default: return v.toString();
    }
}

QString Cursor::displayText(const QString &field) const
{
    QString text;
    const QVariant v = value(field);
    if (!v.isNull()) {
        switch (fieldType(field)) {
        case FieldType::Money: text = asMoney(field).format(); break;
        case FieldType::Date: text = asDate(field).toString(QStringLiteral("yyyy/MM/dd")); break;
        default: text = v.toString(); break;
        }
    }
    // The handler runs last and may replace the default text. It is called for null values too,
    // with an empty text, so it can show something for an empty field. Handlers are sought by the
    // lower-case name.
    auto it = m_getText.find(field.toLower());
    if (it != m_getText.end() && it->second)
        it->second(const_cast<Cursor &>(*this), text);
    return text;
}

// Turns what callers hand in into the form kept in rows and tables: amounts as raw integers,
// booleans as 1 or 0, dates as SQL text. Null stays null for each type. A value that doesn't fit
// throws, and since the result is returned, the row is untouched by then.
QVariant Cursor::toStorage(int col, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const FieldType t = col >= m_def->fields.size() ? m_extras[col - int(m_def->fields.size())].type : m_def->fields[col].type;
    const QString name = col >= m_def->fields.size() ? m_extras[col - int(m_def->fields.size())].name : m_def->fields[col].name;
    // Builds two texts: one with table, field and value, and a plain one for the user that names
    // the field by its caption, or by its name when it has none.
    auto bad = [&]() -> EngineError {
        const FieldDef *fd = col < m_def->fields.size() ? &m_def->fields[col] : nullptr;
        const QString label = fd && !fd->caption.isEmpty() ? fd->caption : name;
        QString plain;
        switch (t) {
        case FieldType::Date: plain = QStringLiteral("「%1」には日付を 2026/05/10 のように入力してください。").arg(label); break;
        case FieldType::SmallInt: plain = QStringLiteral("「%1」には -32768 から 32767 までの数字を入力してください。").arg(label); break;
        case FieldType::Money:
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::Float: plain = QStringLiteral("「%1」には数字を入力してください。").arg(label); break;
        default: plain = QStringLiteral("「%1」に入力した値は使えません。").arg(label); break;
        }
        return EngineError(QStringLiteral("テーブル %1 のフィールド %2 に値 '%3' は使えません。").arg(m_def->name, name, v.toString()), plain);
    };
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        // Text must be a whole number once trimmed: " 12 " gives 12, while "12a" and an empty text
        // are refused. Blank input is turned into null earlier, in setText().
        const qlonglong n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw bad();
        if (t == FieldType::SmallInt && (n < -32768 || n > 32767))
            throw bad();
        // Held as 64-bit values, but limited to the 32-bit range: 2147483647 passes, 2147483648 is
        // refused.
        if (t != FieldType::SmallInt && (n < INT32_MIN || n > INT32_MAX))
            throw bad();
        return QVariant(n);
    }
    case FieldType::Boolean: return QVariant(qlonglong(v.toBool() ? 1 : 0));
    case FieldType::Money: {
        if (v.typeId() == qMetaTypeId<Money>())
            return QVariant(qlonglong(v.value<Money>().raw()));
        // Floating values are in yen and go to the nearest raw unit; a bare cast would cut off
        // amounts that a double holds slightly too low.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant(qlonglong(qRound64(v.toDouble() * Money::Scale)));
        if (v.typeId() == QMetaType::QString) {
            Money m;
            // Blank text means no amount, which is null and not zero.
            if (v.toString().trimmed().isEmpty())
                return {};
            if (!Money::parse(v.toString(), &m))
                throw bad();
            return QVariant(qlonglong(m.raw()));
        }
        bool ok = false;
        const qlonglong y = v.toLongLong(&ok);
        if (!ok)
            throw bad();
        qlonglong raw = 0;
        // True when the product does not fit into 64 bits. Such an amount is refused instead of
        // being stored wrapped round.
        if (__builtin_mul_overflow(y, qlonglong(Money::Scale), &raw))
            throw bad();
        return QVariant(raw); // plain integers are whole yen
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw bad();
        return QVariant(d);
    }
    case FieldType::Date: {
        QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : parseDate(v.toString());
        if (!d.isValid()) {
            // Blank text clears the date; other text that fits no format is an error.
            if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
                return {};
            throw bad();
        }
        return QVariant(Dates::toSql(d));
    }
    case FieldType::VarChar: {
        QString s = v.toString();
        const FieldDef *fd = col < m_def->fields.size() ? &m_def->fields[col] : nullptr;
        if (fd && fd->size > 0 && s.size() > fd->size)
            s.truncate(fd->size); // texts are cut to the field's size
        // Empty text is stored as null, so a required text field left blank is caught by
        // checkRequired(), and filters must test for IS NULL rather than for ''.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    return v;
}

void Cursor::notify(CursorObserver::Change c, int row)
{
    // While the controls are disabled, changes are not queued one by one: the flag alone is kept,
    // and enableControls() sends a single Reset for all of them.
    if (m_disabled > 0) {
        m_pendingReset = true;
        return;
    }
    // Loops over a copy, because an observer may add or remove observers while it is being told.
    const QList<CursorObserver *> obs = m_observers;
    for (CursorObserver *o : obs)
        o->cursorChanged(this, c, row);
}

// Calls nest: after two disables, the second enable is the one that reports. A call without a
// matching disable does nothing.
void Cursor::enableControls()
{
    if (m_disabled > 0 && --m_disabled == 0) {
        if (m_pendingReset) {
            // Cleared before the notice, so that a change made by an observer during it can set
            // the flag anew.
            m_pendingReset = false;
            notify(CursorObserver::Change::Reset);
        }
        if (m_detailsStale)
            refreshDetails();
    }
}

// Adding the same observer twice has no effect, so it is told once per change and one removal is
// enough.
void Cursor::addObserver(CursorObserver *o)
{
    if (!m_observers.contains(o))
        m_observers.append(o);
}

void Cursor::removeObserver(CursorObserver *o) { m_observers.removeAll(o); }

// Does nothing when the state is unchanged. append(), post() and cancel() set m_state themselves,
// because they must send a row notice before the state notice.
void Cursor::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    notify(CursorObserver::Change::StateChanged, m_pos);
    if (onStateChange)
        onStateChange(*this);
}

// One text for a row's key values, which refreshDetails() compares with the key of a detail's last
// load.
QString Cursor::keyText(const Row &r, const QStringList &fields) const
{
    QStringList parts;
    const Row *saved = m_ctxRow;
    const_cast<Cursor *>(this)->m_ctxRow = &r;
    for (const QString &f : fields) {
        const QVariant v = value(f);
        // A null gets a text of its own, so that it differs from an empty string.
        parts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    const_cast<Cursor *>(this)->m_ctxRow = saved;
    // The control character keeps the parts apart: "a" + "bc" and "ab" + "c" would be the same
    // text if simply joined.
    return parts.join(QLatin1Char('\x1f'));
}

// Reads each lookup table once into a map by key text, instead of querying per row. The maps are
// filled anew with each read from the database, and just then.
void Cursor::loadLookups()
{
    for (Extra &e : m_extras) {
        if (!e.lookup)
            continue;
        e.map.clear();
        const QString schema = m_db.schemaOf(e.lookupTable, e.lookupInMemory);
        const TableDef &ld = m_db.tableDef(e.lookupTable);
        QString sql = QStringLiteral("SELECT %1, %2 FROM %3.%4").arg(quoteIdent(e.lookupKey), quoteIdent(e.resultField), quoteIdent(schema), quoteIdent(ld.name));
        if (!e.lookupCondition.isEmpty())
            sql += QStringLiteral(" WHERE ") + e.lookupCondition;
        // Highest key order first so that, among equal keys, the lowest RecordID wins.
        sql += QStringLiteral(" ORDER BY \"RecordID\" DESC");
        if (!e.lookupInMemory)
            m_db.attach(ld.name);
        const QueryResult r = m_db.select(sql);
        // A later insert replaces an earlier one: if rows 7 and 3 share a key, 7 comes first and 3
        // takes its place.
        for (int i = 0; i < r.size(); ++i)
            e.map.insert(r.value(i, 0).toString(), r.value(i, 1));
    }
}

// Builds the query from filter, master link and order, then takes the rows from the cheapest
// source that is still good: those held or kept at close(), the spare, or the database. It sets no
// position; loadNow() and refresh() do that afterwards.
void Cursor::load()
{
    QStringList cols{QStringLiteral("\"RecordID\"")};
    for (const FieldDef &f : m_def->fields)
        cols << quoteIdent(f.name);
    // Empty columns for the calculated and lookup fields: each result row then becomes a row of
    // the cursor as it is, without another allocation.
    for (int i = 0; i < m_extras.size(); ++i)
        cols << QStringLiteral("NULL");
    QStringList where;
    Params params = m_filterParams;
    // The parentheses keep an OR inside the condition from reaching past the AND that joins the
    // master link.
    if (m_filtered && !m_filterSql.trimmed().isEmpty())
        where << QStringLiteral("(") + m_filterSql + QStringLiteral(")");
    m_lastLinkKey.clear();
    if (m_master) {
        const Row *mr = m_master->isOpen() ? m_master->currentRow() : nullptr;
        if (!mr) {
            where << QStringLiteral("0");
            // The same text refreshDetails() uses for a master without a row, so a detail already
            // emptied is not read again.
            m_lastLinkKey = QStringLiteral("<none>");
        } else {
            m_lastLinkKey = m_master->keyText(*mr, m_masterFields);
            for (int i = 0; i < m_detailFields.size(); ++i) {
                // Read at the master's real position.
                const QVariant mv = m_master->rowValue(m_master->m_pos, m_masterFields.value(i));
                const QString pn = QStringLiteral("__link%1").arg(i);
                // In SQL "= NULL" is true for no row, so a null link value needs IS NULL to find
                // the detail rows without one.
                if (mv.isNull()) {
                    where << quoteIdent(m_detailFields[i]) + QStringLiteral(" IS NULL");
                } else {
                    where << quoteIdent(m_detailFields[i]) + QStringLiteral(" = :") + pn;
                    params.insert(pn, mv);
                }
            }
        }
    }
    QStringList order;
    for (const QString &f : m_order)
        order << quoteIdent(f);
    // RecordID as the last key puts rows with equal index values in a fixed order, the same one
    // lessThan() uses to place a posted row.
    if (m_order.isEmpty() || m_order.last().compare(kRecordID, Qt::CaseInsensitive) != 0)
        order << QStringLiteral("\"RecordID\"");
    QString sql = QStringLiteral("SELECT %1 FROM %2.%3").arg(cols.join(QStringLiteral(", ")), quoteIdent(m_schema), quoteIdent(m_def->name));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (reusableRead(sql, params)) {
        // After close() the rows wait in m_closedRows and are moved back. On a refresh of an open
        // cursor they are still in m_rows, and nothing needs moving.
        if (m_closedRowsValid)
            m_rows = std::move(m_closedRows);
        m_closedRows.clear();
        m_closedRowsValid = false;
        m_rowsHeld = true;
        // Calculated again even though the rows are unchanged: the handler may use data that the
        // check for writes does not cover.
        if (onCalcFields)
            for (int i = 0; i < m_rows.size(); ++i)
                calcRow(i);
        return;
    }
    // The rows of the last read become the spare, and the spare, when it is this query's and
    // still as read, the rows.
    std::optional<SpareRead> last = takeHeldRead();
    // Serves two queries that alternate. Reading A, then B, then A again: B's read makes A the
    // spare, and the third read takes A's rows from it and makes B the spare.
    if (m_spare && !m_predicate && m_spare->sql == sql && m_spare->params == params && unwrittenSince(m_spare->mark)) {
        m_rows = std::move(m_spare->rows);
        m_readSql = sql;
        m_readParams = params;
        // The mark of the original read, not a new one, so that any write since then still makes
        // these rows stale.
        m_readMark = m_spare->mark;
        m_rowsHeld = true;
        m_spare = std::move(last);
        if (onCalcFields)
            for (int i = 0; i < m_rows.size(); ++i)
                calcRow(i);
        return;
    }
    m_spare = std::move(last);
    // Cleared before the database is asked: should the read fail, the old rows must not pass for
    // the result of this query.
    m_rowsHeld = false;
    m_readSql.clear();
    if (!m_memory)
        m_db.attach(m_def->name);
    // Writes of other connections before this read are not taken for writes after it.
    if (const std::optional<QStringList> schemas = readSchemas())
        m_db.noteOtherWriters(*schemas);
    // Taken before the select, so that a write during the read or the lookups counts as later and
    // causes one more read, rather than being missed.
    const quint64 mark = m_db.writeMark();
    QueryResult r = m_db.select(sql, params);
    // Must come before the rows are gone through, as the predicate and the calculation event may
    // read lookup fields.
    loadLookups();

    m_rows.clear();
    m_rows.reserve(r.size());
    for (QVector<QVariant> &src : r.rows) {
        Row row;
        row.id = src[0].toLongLong();
        row.vals = std::move(src);
        // Without the leading RecordID, the index of a value equals the number column() gives for
        // its field.
        row.vals.removeFirst();
        if (m_filtered && m_predicate) {
            // The row is not in m_rows yet; as the context row it is what value() reads while the
            // predicate decides. Calculated fields are still null at this point.
            m_ctxRow = &row;
            bool keep = false;
            try {
                keep = m_predicate(*this);
            } catch (...) {
                m_ctxRow = nullptr;
                throw;
            }
            m_ctxRow = nullptr;
            if (!keep)
                continue;
        }
        m_rows.append(std::move(row));
    }
    if (onCalcFields)
        for (int i = 0; i < m_rows.size(); ++i)
            calcRow(i);
    m_readSql = sql;
    m_readParams = params;
    m_readMark = mark;
    m_rowsHeld = true;
}

// True when the rows at hand are what the same query would give now: same text and parameters, and
// no write to the schemas it reads. A predicate rules this out, since the query text says nothing
// of what it tests.
bool Cursor::reusableRead(const QString &sql, const Params &params) const
{
    if (m_readSql.isEmpty() || sql != m_readSql || params != m_readParams || m_predicate)
        return false;
    // Rows held are those read only while no edit changed them in memory.
    if (!m_closedRowsValid && (!m_rowsHeld || isEditing()))
        return false;
    return unwrittenSince(m_readMark);
}

// Hands over the rows of the last read for use as the spare, or nothing if they were edited or
// passed through a predicate. Closed rows are forgotten in either case, so call it once per load.
std::optional<Cursor::SpareRead> Cursor::takeHeldRead()
{
    std::optional<SpareRead> held;
    if (!m_readSql.isEmpty() && !m_predicate && (m_closedRowsValid || (m_rowsHeld && !isEditing())))
        held = SpareRead{m_readSql, m_readParams, m_readMark, m_closedRowsValid ? std::move(m_closedRows) : m_rows}; // shared, not copied
    m_closedRows.clear();
    m_closedRowsValid = false;
    return held;
}

std::optional<QStringList> Cursor::readSchemas() const
{
    // What else a condition reads is not known here.
    static const QString kSelect = QStringLiteral("select");
    // A plain text search: a field name that contains "select" also stops the reuse. That costs
    // one more read and gives no wrong rows.
    if (m_filterSql.contains(kSelect, Qt::CaseInsensitive))
        return std::nullopt;
    // The master's schema needs no place here: its key values are among the parameters, and those
    // are compared separately.
    QStringList schemas{m_schema};
    for (const Extra &e : m_extras)
        if (e.lookup) {
            if (e.lookupCondition.contains(kSelect, Qt::CaseInsensitive))
                return std::nullopt;
            schemas << m_db.schemaOf(e.lookupTable, e.lookupInMemory);
        }
    return schemas;
}

// Unknown schemas count as written, so in doubt the rows are read again.
bool Cursor::unwrittenSince(quint64 mark) const
{
    const std::optional<QStringList> schemas = readSchemas();
    return schemas && m_db.unwrittenSince(mark, *schemas);
}

// Runs the calculation event with the given row as context. While the depth is above zero,
// setValue() on an extra field writes straight into that row; the depth also keeps the event from
// starting itself again. Both are restored on an exception.
void Cursor::calcRow(int row)
{
    if (!onCalcFields || row < 0 || row >= m_rows.size() || m_calcDepth > 0)
        return;
    ++m_calcDepth;
    const Row *saved = m_ctxRow;
    m_ctxRow = &m_rows[row];
    try {
        onCalcFields(*this);
    } catch (...) {
        m_ctxRow = saved;
        --m_calcDepth;
        throw;
    }
    m_ctxRow = saved;
    --m_calcDepth;
}

void Cursor::open()
{
    if (isOpen())
        return;
    // Set before the rows are read, because ensureLoaded() reads nothing for an inactive cursor. A
    // failed read sets it back, so the cursor stays closed.
    m_state = State::Browse;
    m_rows.clear();
    m_rowsHeld = false;
    m_lastWhenRead = false;
    // A lazy cursor opens unread; its first use loads the rows through ensureLoaded().
    m_loaded = !m_lazy;
    m_pos = -1;
    m_bof = m_eof = true;
    if (!m_lazy) {
        try {
            loadNow();
        } catch (...) {
            m_state = State::Inactive;
            m_rows.clear();
            throw;
        }
    }
    m_modified = false;
    notify(CursorObserver::Change::Reset);
    if (afterOpen)
        afterOpen(*this);
    refreshDetails();
}

// An edit under way is dropped, not posted; beforeClose still sees it and may post it.
void Cursor::close()
{
    if (!isOpen())
        return;
    if (beforeClose)
        beforeClose(*this);
    // Rows read and not changed in memory since are kept for a reopening on the same query (an
    // unread lazy cursor keeps those it held before).
    if (m_loaded) {
        m_closedRowsValid = m_rowsHeld && !isEditing() && !m_readSql.isEmpty();
        m_closedRows = m_closedRowsValid ? std::move(m_rows) : QVector<Row>();
    }
    m_rows.clear();
    m_rowsHeld = false;
    m_pos = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    m_loaded = true;
    m_lastWhenRead = false;
    m_modified = false;
    notify(CursorObserver::Change::Reset);
    // The link key isn't compared here: each open detail runs its query again, finds the master
    // closed and ends up without rows.
    for (Cursor *d : std::as_const(m_details))
        if (d->isOpen())
            d->refresh();
}

// Reads the rows again and returns to the same record, wherever it now stands. An edit under way
// is posted first, since load() would replace its row; if that fails, the exception leaves the
// rows as they are.
void Cursor::refresh()
{
    if (!isOpen() || !m_loaded)
        return; // an unread lazy cursor reads current rows when first used
    checkBrowseMode();
    const qint64 id = bookmark();
    const int oldPos = m_pos;
    load();
    int pos = -1;
    for (int i = 0; id && i < m_rows.size(); ++i)
        if (m_rows[i].id == id) {
            pos = i;
            break;
        }
    if (pos < 0)
        pos = m_rows.isEmpty() ? -1 : qBound(0, oldPos, int(m_rows.size()) - 1);
    m_pos = pos;
    m_bof = m_pos <= 0;
    m_eof = m_rows.isEmpty();
    notify(CursorObserver::Change::Reset);
    refreshDetails();
}

// Takes over values already written to the table, keyed by RecordID, so that a bulk change needs
// no new read.
void Cursor::takeStoredValues(const QString &field, const QHash<qint64, QVariant> &byId)
{
    if (!isOpen() || !m_loaded || byId.isEmpty())
        return; // an unread lazy cursor reads the stored values when first used
    const int c = column(field);
    // The field may decide which rows belong here or in what order, and then patching is not
    // enough. The filter is searched as text, so a longer name that contains this one also leads
    // to a full refresh, which is merely slower.
    const bool shapesRows = m_predicate || m_master || m_filterSql.contains(field, Qt::CaseInsensitive)
        || m_order.contains(field, Qt::CaseInsensitive);
    if (c < 0 || c >= int(m_def->fields.size()) || shapesRows || isEditing()) {
        refresh();
        return;
    }
    bool changed = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        auto it = byId.constFind(m_rows[i].id);
        if (it == byId.constEnd())
            continue;
        m_rows[i].vals[c] = toStorage(c, *it);
        calcRow(i);
        changed = true;
    }
    if (changed)
        notify(CursorObserver::Change::Reset);
}

// Leaves an edit without posting it and without the cancel events. Browse is set before refresh(),
// which would otherwise post the row through checkBrowseMode().
void Cursor::reloadKeepingPosition()
{
    if (!isOpen())
        return;
    if (isEditing()) {
        if (m_state == State::Insert && m_pos >= 0 && m_pos < m_rows.size())
            m_rows.removeAt(m_pos);
        m_state = State::Browse;
        m_modified = false;
    }
    refresh();
}

// Reads again just those open details whose key differs from the one they last loaded with, so a
// move between master rows with equal keys costs no query. A detail being edited is posted by its
// refresh().
void Cursor::refreshDetails()
{
    if (m_details.isEmpty())
        return;
    if (m_disabled > 0) {
        m_detailsStale = true; // details follow once the controls are enabled again
        return;
    }
    if (!m_loaded)
        return; // an unread lazy master tells its details when it reads its rows
    m_detailsStale = false;
    const Row *r = isOpen() ? currentRow() : nullptr;
    // A copy, as handlers run by a refresh may link or unlink details.
    const QList<Cursor *> details = m_details;
    for (Cursor *d : details) {
        if (!d->isOpen())
            continue;
        const QString key = r ? keyText(*r, d->m_masterFields) : QStringLiteral("<none>");
        if (key != d->m_lastLinkKey)
            d->refresh();
    }
}

// The common way for moves to another row: an edit is posted, the index is brought into range, and
// events and details follow. With 4 rows, index 10 becomes 3. An empty cursor stays as it is,
// without events.
void Cursor::scrollTo(int pos, bool fireEvents)
{
    ensureLoaded();
    checkBrowseMode();
    if (m_rows.isEmpty())
        return;
    pos = qBound(0, pos, int(m_rows.size()) - 1);
    if (fireEvents && beforeScroll)
        beforeScroll(*this);
    m_pos = pos;
    // Both flags are cleared here, so first() and last() must set theirs after the call.
    m_bof = m_eof = false;
    notify(CursorObserver::Change::CurrentChanged, m_pos);
    if (fireEvents && afterScroll)
        afterScroll(*this);
    refreshDetails();
}

void Cursor::first()
{
    scrollTo(0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void Cursor::last()
{
    // An unread lazy cursor stands on its last row once it reads: a cursor whose page is hidden is
    // re-filtered without reading rows nobody looks at. With scroll events the move is made now.
    if (isOpen() && !m_loaded && !beforeScroll && !afterScroll && !isEditing()) {
        m_lastWhenRead = true;
        return;
    }
    ensureLoaded(); // the row count of a lazy cursor is known once it has read its rows
    scrollTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

// Reaching the last row leaves m_eof false; one more call sets it. A loop that stops on m_eof thus
// still visits the last row.
void Cursor::next()
{
    ensureLoaded();
    // Posted before m_pos is looked at: post() may move the row to another place in the order, and
    // "next" must count from there.
    checkBrowseMode();
    if (m_pos + 1 < m_rows.size()) {
        scrollTo(m_pos + 1);
    } else {
        m_eof = true;
    }
}

void Cursor::prior()
{
    ensureLoaded();
    // As in next(), the post comes first because it can change m_pos.
    checkBrowseMode();
    if (m_pos > 0) {
        scrollTo(m_pos - 1);
    } else {
        m_bof = true;
    }
}

void Cursor::moveTo(int row)
{
    ensureLoaded();
    // The row already current causes no scroll events. During an edit the call goes on, so that
    // choosing the same row posts it.
    if (row == m_pos && !isEditing())
        return;
    scrollTo(row);
}

// Searches the held rows from the top and moves to the first match; when none matches, the
// position stays. It first posts an edit under way.
bool Cursor::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive)
{
    ensureLoaded();
    checkBrowseMode();
    QList<int> cols;
    QVariantList want;
    for (int i = 0; i < fields.size(); ++i) {
        const int c = column(fields[i]);
        cols << c;
        // Wanted values are brought into stored form, so a date given as "2026/5/10" matches its
        // stored text. Extra fields and RecordID are compared as given. A missing value counts as
        // null and matches null fields.
        want << (c >= 0 && c < m_def->fields.size() ? toStorage(c, values.value(i)) : values.value(i));
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int i = 0; i < cols.size() && match; ++i) {
            const QVariant have = cols[i] == -2 ? QVariant(m_rows[r].id) : rowValue(r, fields[i]);
            if (caseInsensitive && have.typeId() == QMetaType::QString && want[i].typeId() == QMetaType::QString)
                match = have.toString().compare(want[i].toString(), Qt::CaseInsensitive) == 0;
            else
                match = compareValues(have, want[i]) == 0;
        }
        if (match) {
            scrollTo(r);
            return true;
        }
    }
    return false;
}

// The RecordID, not an index, so it stays good when rows are sorted or read again. 0 stands for no
// row or a new row not yet posted, and gotoBookmark() finds nothing for it.
Cursor::Bookmark Cursor::bookmark() const
{
    ensureLoaded();
    const Row *r = (m_pos >= 0 && m_pos < m_rows.size()) ? &m_rows[m_pos] : nullptr;
    return r ? r->id : 0;
}

bool Cursor::gotoBookmark(Bookmark b)
{
    ensureLoaded();
    checkBrowseMode();
    for (int i = 0; b && i < m_rows.size(); ++i)
        if (m_rows[i].id == b) {
            scrollTo(i);
            return true;
        }
    return false;
}

// Adds an empty row at the end, in memory alone; post() writes it and moves it to its sorted
// place, and cancel() removes it. A row being edited is posted first.
void Cursor::append()
{
    if (!isOpen())
        throw m_db.notOpenError(m_def->name);
    ensureLoaded();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert(*this);
    Row row;
    row.vals.resize(int(m_def->fields.size() + m_extras.size()));
    m_rows.append(row);
    m_pos = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    m_original = Row();
    m_modified = false;
    // Set before the notices, so that observers already see an insert when they hear of the new
    // row.
    m_state = State::Insert;
    notify(CursorObserver::Change::RowInserted, m_pos);
    notify(CursorObserver::Change::StateChanged, m_pos);
    if (onStateChange)
        onStateChange(*this);
    // Link fields are filled before onNewRecord, so its handler can read or change them. Without
    // them the new row would not belong to the master's current row.
    if (m_master && m_master->currentRow())
        for (int i = 0; i < m_detailFields.size(); ++i)
            setValue(m_detailFields[i], m_master->rowValue(m_master->m_pos, m_masterFields.value(i)));
    if (onNewRecord)
        onNewRecord(*this);
    calcRow(m_pos);
    if (afterInsert)
        afterInsert(*this);
}

void Cursor::insert()
{
    // Rows take their place by index order when posted, so an insert is an append.
    append();
}

void Cursor::edit()
{
    if (!isOpen())
        throw m_db.notOpenError(m_def->name);
    if (isEditing())
        return;
    ensureLoaded();
    // There is no row to edit, so the change goes into a new one.
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    // An exception from this handler stops the edit while the cursor is still in Browse.
    if (beforeEdit)
        beforeEdit(*this);
    // The copy that cancel() puts back.
    m_original = m_rows[m_pos];
    m_modified = false;
    setState(State::Edit);
    if (afterEdit)
        afterEdit(*this);
}

// Reports the first required field without a value. AutoInc fields are passed over, because the
// engine fills them when the row is inserted.
void Cursor::checkRequired(const Row &r) const
{
    for (int i = 0; i < m_def->fields.size(); ++i) {
        const FieldDef &f = m_def->fields[i];
        if (f.required && f.type != FieldType::AutoInc && r.vals.value(i).isNull()) {
            const QString label = f.caption.isEmpty() ? f.name : QStringLiteral("%1 (%2)").arg(f.caption, f.name);
            throw EngineError(QStringLiteral("フィールド %1 に値を入力してください (テーブル %2)。").arg(label, m_def->name),
                              QStringLiteral("「%1」を入力してください。").arg(f.caption.isEmpty() ? f.name : f.caption));
        }
    }
}

// Does not return: it throws either the error as it came or, for a duplicate key, one that names
// the fields and values in conflict.
void Cursor::rethrowWrite(const EngineError &e, const Row &r) const
{
    if (!e.message().contains(QStringLiteral("キーが重複")))
        throw e;
    // Name the index fields and the values that collided.
    QStringList parts;
    const QString msg = e.message();
    // SQLite ends such a message with "failed: T.A, T.B". The text after those 8 characters is
    // split at the commas and cut to the part after the last dot, which gives A and B.
    const int at = msg.indexOf(QStringLiteral("failed: "));
    QStringList fields;
    if (at >= 0)
        for (const QString &qf : msg.mid(at + 8).split(QStringLiteral(", ")))
            fields << qf.section(QLatin1Char('.'), -1).trimmed();
    const Row *saved = m_ctxRow;
    // Makes displayText() show the values of the rejected row.
    const_cast<Cursor *>(this)->m_ctxRow = &r;
    for (const QString &f : fields)
        parts << QStringLiteral("%1 = %2").arg(f, hasField(f) ? displayText(f) : QString());
    const_cast<Cursor *>(this)->m_ctxRow = saved;
    throw EngineError(QStringLiteral("キーが重複しています (テーブル %1、キー %2)。").arg(m_def->name, parts.join(QStringLiteral(", "))));
}

// Binary search, so the rows must already be in order. Equal rows are passed, which puts r after
// them. A `skip` of 0 or more leaves that row out of the search; -1 searches all of them.
int Cursor::sortedPosition(const Row &r, int skip) const
{
    // First position whose row sorts after r.
    int lo = 0, hi = int(m_rows.size());
    // Maps a position in the list without the skipped row to the real index: with skip 2,
    // positions 1, 2 and 3 are rows 1, 3 and 4.
    auto at = [&](int i) { return i >= skip && skip >= 0 ? i + 1 : i; };
    if (skip >= 0)
        --hi;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessThan(r, m_rows[at(mid)]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool Cursor::lessThan(const Row &a, const Row &b) const
{
    // Column numbers are resolved once per order, not per comparison; setIndexName() and
    // setIndexFields() empty the list to have them resolved anew.
    if (m_orderCols.size() != m_order.size()) {
        m_orderCols.clear();
        for (const QString &f : m_order)
            m_orderCols << column(f);
    }
    for (const int c : m_orderCols) {
        const int cmp = c == -2 ? compareValues(QVariant(a.id), QVariant(b.id)) : compareValues(a.vals.value(c), b.vals.value(c));
        if (cmp != 0)
            return cmp < 0;
    }
    // The same tie-break as the RecordID at the end of load()'s ORDER BY, so a posted row lands
    // where a new read would put it.
    return a.id < b.id;
}

// Checks the row, writes it, then moves it to its sorted place. If a check or the write throws,
// the state is still Edit or Insert and the row is kept, so the input can be corrected and posted
// again.
void Cursor::post()
{
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    if (!isEditing())
        return; // the event finished the edit itself
    Row &row = m_rows[m_pos];
    checkRequired(row);
    const int nf = int(m_def->fields.size());
    const QString target = quoteIdent(m_schema) + QLatin1Char('.') + quoteIdent(m_def->name);
    const bool inserting = m_state == State::Insert;
    try {
        QVector<QVariant> values;
        values.reserve(nf + 1);
        if (inserting) {
            // One statement text per set of filled fields, kept by the cursor and by the database.
            quint64 filled = 0;
            // Null fields are left out of the INSERT, so that the table's own defaults and
            // automatic numbers apply.
            for (int i = 0; i < nf; ++i)
                if (!row.vals[i].isNull()) {
                    // One bit per filled field names the statement: fields 0 and 2 give 1 + 4 = 5.
                    filled |= quint64(1) << (i % 64);
                    values << row.vals[i];
                }
            // Beyond 64 fields the bits would repeat, so those tables share one slot and build the
            // text anew each time.
            QString &sql = m_insertSql[nf <= 64 ? filled : ~quint64(0)];
            if (sql.isEmpty() || nf > 64) {
                QStringList cols, marks;
                for (int i = 0; i < nf; ++i)
                    if (!row.vals[i].isNull()) {
                        cols << quoteIdent(m_def->fields[i].name);
                        marks << QStringLiteral("?");
                    }
                // An INSERT with an empty column list is not valid SQL, so a row without values
                // needs this form.
                sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            }
            m_db.execBound(sql, values);
            row.id = m_db.lastInsertRowId();
        } else {
            if (m_updateSql.isEmpty()) {
                QStringList sets;
                for (int i = 0; i < nf; ++i)
                    sets << quoteIdent(m_def->fields[i].name) + QStringLiteral(" = ?");
                m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE \"RecordID\" = ?").arg(target, sets.join(QStringLiteral(", ")));
            }
            // The values must follow the order of the marks: all fields as defined, then RecordID.
            for (int i = 0; i < nf; ++i)
                values << row.vals[i];
            values << row.id;
            m_db.execBound(m_updateSql, values);
            // SQLite counts a matched row even when no value differs, so 0 means that no row has
            // this id any more.
            if (m_db.changes() == 0)
                throw EngineError(QStringLiteral("テーブル %1 の行が見つかりません。ほかの操作で削除された可能性があります。").arg(m_def->name));
        }
    } catch (const EngineError &e) {
        rethrowWrite(e, row);
    }
    // The engine fills in only the AUTOINC fields of a new row: read those back.
    if (inserting) {
        // The list of AutoInc columns and its query are worked out at the first insert and kept
        // for later ones.
        if (!std::exchange(m_readBackMade, true)) {
            QStringList cols;
            for (int i = 0; i < nf; ++i)
                if (m_def->fields[i].type == FieldType::AutoInc) {
                    cols << quoteIdent(m_def->fields[i].name);
                    m_readBackCols << i;
                }
            if (!cols.isEmpty())
                m_readBackSql = QStringLiteral("SELECT %1 FROM %2 WHERE \"RecordID\" = ?").arg(cols.join(QStringLiteral(", ")), target);
        }
        if (!m_readBackCols.isEmpty()) {
            QueryResult back = m_db.selectBound(m_readBackSql, {QVariant(row.id)});
            if (!back.isEmpty())
                for (int k = 0; k < m_readBackCols.size(); ++k)
                    row.vals[m_readBackCols[k]] = std::move(back.rows[0][k]);
        }
    }
    // Taken out first, so that the search runs over the remaining rows, which are in order; hence
    // no row to skip. `row` refers into m_rows and must not be used from here on.
    Row posted = std::move(row);
    m_rows.removeAt(m_pos);
    const int newPos = sortedPosition(posted, -1);
    m_rows.insert(newPos, std::move(posted));
    const bool moved = newPos != m_pos;
    m_pos = newPos;
    m_modified = false;
    m_state = State::Browse;
    calcRow(m_pos);
    // A moved row changes the index of others, so observers get a Reset; otherwise just this row
    // has changed.
    notify(moved ? CursorObserver::Change::Reset : CursorObserver::Change::RowChanged, m_pos);
    notify(CursorObserver::Change::StateChanged, m_pos);
    if (onStateChange)
        onStateChange(*this);
    if (afterPost)
        afterPost(*this);
    refreshDetails();
}

void Cursor::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool inserted = m_state == State::Insert;
    // Kept for the notice, as observers need the index the removed row had, not the new position.
    const int row = m_pos;
    if (inserted) {
        m_rows.removeAt(m_pos);
        m_pos = m_rows.isEmpty() ? -1 : qMin(m_pos, int(m_rows.size()) - 1);
    } else {
        m_rows[m_pos] = m_original;
    }
    m_modified = false;
    // Browse before the observers hear of it, so that none of them tries to post the dropped row.
    m_state = State::Browse;
    notify(inserted ? CursorObserver::Change::RowRemoved : CursorObserver::Change::RowChanged, row);
    notify(CursorObserver::Change::StateChanged, m_pos);
    if (onStateChange)
        onStateChange(*this);
    if (afterCancel)
        afterCancel(*this);
    refreshDetails();
}

void Cursor::deleteRecord()
{
    ensureLoaded();
    // A row not yet posted exists in memory alone, so dropping it is all there is to do.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_rows.isEmpty() || m_pos < 0)
        throw EngineError(QStringLiteral("テーブル %1 に削除する行がありません。").arg(m_def->name));
    std::optional<Transaction> tx;
    // Covers both delete events as well, so what their handlers write through this database is
    // undone together with the row if one of them throws.
    if (m_deleteInTransaction)
        tx.emplace(m_db); // a failure rolls back and the cursors read the row again
    if (beforeDelete)
        beforeDelete(*this);
    const qint64 id = m_rows[m_pos].id;
    m_db.exec(QStringLiteral("DELETE FROM %1.%2 WHERE \"RecordID\" = :rid").arg(quoteIdent(m_schema), quoteIdent(m_def->name)), {{QStringLiteral("rid"), id}});
    m_rows.removeAt(m_pos);
    // Told with the index the row had, before m_pos is adjusted. The following row has then moved
    // up to that index; after deleting the last row the position steps back, down to -1 when none
    // is left.
    notify(CursorObserver::Change::RowRemoved, m_pos);
    if (m_pos >= m_rows.size())
        m_pos = int(m_rows.size()) - 1;
    m_eof = m_rows.isEmpty();
    if (afterDelete)
        afterDelete(*this);
    if (tx)
        tx->commit();
    notify(CursorObserver::Change::CurrentChanged, m_pos);
    refreshDetails();
}

// Called ahead of anything that moves or replaces rows. When the post fails, its exception also
// stops the move, so the edit is not lost.
void Cursor::checkBrowseMode()
{
    if (isEditing())
        post();
}

void Cursor::setValue(const QString &field, const QVariant &v)
{
    const int c = column(field);
    if (c == -2)
        throw EngineError(QStringLiteral("RecordID は変更できません (テーブル %1)。").arg(m_def->name));
    const int nf = int(m_def->fields.size());
    // A calculation event writes its result straight into the row being calculated: no edit
    // begins, nothing is marked modified and no observer is told.
    if (m_calcDepth > 0 && c >= nf && m_ctxRow) {
        const_cast<Row *>(m_ctxRow)->vals[c] = toStorage(c, v);
        return;
    }
    if (c >= nf && m_extras[c - nf].lookup)
        throw EngineError(QStringLiteral("参照フィールド %1 は変更できません。").arg(field));
    // Assigning to a row starts the edit by itself; on an empty cursor, edit() appends a row.
    if (m_state == State::Browse)
        edit();
    if (!isEditing())
        throw m_db.notOpenError(m_def->name);
    const QVariant stored = toStorage(c, v);
    Row &row = m_rows[m_pos];
    // An equal value changes nothing and fires nothing. This also ends the chain when a field's
    // change handler sets the same value again.
    if (compareValues(row.vals[c], stored) == 0 && row.vals[c].isNull() == stored.isNull())
        return;
    row.vals[c] = stored;
    m_modified = true;
    // Before the notice, so that observers read calculated fields that already fit the new value.
    calcRow(m_pos);
    notify(CursorObserver::Change::RowChanged, m_pos);
    auto it = m_fieldChange.find(m_def->fields.value(c).name.toLower());
    if (c < nf && it != m_fieldChange.end() && it->second)
        it->second(*this);
}

// A handler for the field takes over completely: the text is stored just as far as the handler
// does so.
void Cursor::setText(const QString &field, const QString &text)
{
    auto it = m_setText.find(field.toLower());
    if (it != m_setText.end() && it->second) {
        QString t = text;
        it->second(*this, t);
        return;
    }
    // Blank text becomes null here, so clearing a number empties the field instead of failing in
    // toStorage().
    setValue(field, text.trimmed().isEmpty() ? QVariant() : QVariant(text));
}
