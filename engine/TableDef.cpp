// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableDef.h"

// Looks up fields and indexes of a table definition and generates the SQL that creates the table
// in an attached schema. The statements build on each other: createTableSql() first, then the
// indexes and the support statements, which refer to the table. Names pass through quoteIdent(),
// which doubles inner quotes, so a"b becomes "a""b". Lookups ignore case, as SQLite does for ASCII
// identifiers.
QString quoteIdent(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::VarChar: return QStringLiteral("VARCHAR");
    case FieldType::Money: return QStringLiteral("MONEY");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::AutoInc: return QStringLiteral("AUTOINC");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new type is not handled above.
    return {};
}

int TableDef::fieldIndex(const QString &f) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(f, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer leads into fields, so it is good only until that list changes or the TableDef goes.
// The same holds for the index lookups below.
const FieldDef *TableDef::field(const QString &n) const
{
    const int i = fieldIndex(n);
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &ix : indexes)
        if (ix.isPrimary())
            return &ix;
    return nullptr;
}

// Accepts the defined name or the stored one: for a table T, both "" and "T_Primary" find the
// primary index.
const IndexDef *TableDef::index(const QString &n) const
{
    for (const IndexDef &ix : indexes)
        if (ix.name.compare(n, Qt::CaseInsensitive) == 0 || storedIndexName(ix).compare(n, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

QString TableDef::storedIndexName(const IndexDef &ix) const
{
    return ix.isPrimary() ? name + QStringLiteral("_Primary") : ix.name;
}

// Money, Boolean, AutoInc and both integer types share INTEGER; a REAL column could not hold every
// 64-bit amount exactly.
static QString sqlType(FieldType t)
{
    switch (t) {
    case FieldType::Float: return QStringLiteral("REAL");
    case FieldType::VarChar:
    case FieldType::Date: return QStringLiteral("TEXT");
    default: return QStringLiteral("INTEGER");
    }
}

QString TableDef::createTableSql(const QString &schema) const
{
    QStringList cols;
    // AUTOINCREMENT keeps SQLite from reusing the RecordID of a deleted row. The AUTOINC triggers
    // find the new row by this column.
    cols << QStringLiteral("\"RecordID\" INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const FieldDef &f : fields) {
        QString c = quoteIdent(f.name) + QLatin1Char(' ') + sqlType(f.type);
        // AUTOINC values are filled in by a trigger right after the insert.
        if (f.required && f.type != FieldType::AutoInc)
            c += QStringLiteral(" NOT NULL");
        cols << c;
    }
    // All names go into one arg() call, so a "%1" inside a name is not taken for a placeholder.
    return QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(quoteIdent(schema), quoteIdent(name), cols.join(QStringLiteral(", ")));
}

QString TableDef::createIndexSql(const QString &schema, const IndexDef &ix) const
{
    QStringList cols;
    for (const QString &f : ix.fields)
        cols << quoteIdent(f);
    // SQLite takes the schema on the index name; the table after ON must stand bare and is looked
    // up in that same schema.
    return QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
        .arg(ix.isPrimary() || ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(schema),
             quoteIdent(storedIndexName(ix)), quoteIdent(name), cols.join(QStringLiteral(", ")));
}

QStringList TableDef::createIndexSql(const QString &schema) const
{
    QStringList out;
    for (const IndexDef &ix : indexes)
        out << createIndexSql(schema, ix);
    return out;
}

// Gives nothing for a table without AUTOINC fields. Otherwise the order matters: the sequence
// table, then for each field its row and its two triggers, which update that row.
QStringList TableDef::createSupportSql(const QString &schema) const
{
    QStringList out;
    bool any = false;
    for (const FieldDef &f : fields)
        any = any || f.type == FieldType::AutoInc;
    if (!any)
        return out;
    const QString s = quoteIdent(schema);
    const QString t = quoteIdent(name);
    out << QStringLiteral("CREATE TABLE %1.@SEQ@ (\"Name\" TEXT PRIMARY KEY, \"Last\" INTEGER NOT NULL)").arg(s);
    for (const FieldDef &f : fields) {
        if (f.type != FieldType::AutoInc)
            continue;
        const QString fq = quoteIdent(f.name);
        const QString lit = QLatin1Char('\'') + f.name + QLatin1Char('\'');
        // Starting at 0 makes the first value handed out 1, since the trigger adds before it
        // reads.
        out << QStringLiteral("INSERT INTO %1.@SEQ@ VALUES (%2, 0)").arg(s, lit);
        // Hand out the next value when none was given; an explicit value moves the sequence past it.
        out << QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL BEGIN "
                              "UPDATE @SEQ@ SET \"Last\" = \"Last\" + 1 WHERE \"Name\" = %5; "
                              "UPDATE %3 SET %4 = (SELECT \"Last\" FROM @SEQ@ WHERE \"Name\" = %5) WHERE \"RecordID\" = NEW.\"RecordID\"; END")
                   .arg(s, quoteIdent(name + QStringLiteral("_AutoInc_") + f.name), t, fq, lit);
        // With Last at 5, an explicit 9 moves it to 9 and the next automatic value is 10; an
        // explicit 3 leaves it at 5. The trigger bodies name tables without a schema because
        // SQLite refuses qualified names in their UPDATE statements.
        out << QStringLiteral("CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NOT NULL BEGIN "
                              "UPDATE @SEQ@ SET \"Last\" = max(\"Last\", NEW.%4) WHERE \"Name\" = %5; END")
                   .arg(s, quoteIdent(name + QStringLiteral("_AutoIncSet_") + f.name), t, fq, lit);
    }
    // Each table has a sequence table of its own (MEMORY holds several tables).
    for (QString &stmt : out)
        stmt.replace(QStringLiteral("@SEQ@"), quoteIdent(sequenceTableName()));
    return out;
}
