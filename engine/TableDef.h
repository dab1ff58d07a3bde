// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Structure of a table: its fields in order and its named indexes.
#include <QString>
#include <QStringList>
#include <QList>

enum class FieldType { Integer, SmallInt, VarChar, Money, Float, Date, Boolean, AutoInc };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;          // VARCHAR length in characters
    bool required = false; // NOT NULL
    QString caption;
};

struct IndexDef {
    QString name;          // empty: the table's primary index
    QStringList fields;    // may include the hidden "RecordID"
    bool unique = false;   // the primary index is always unique
    bool isPrimary() const { return name.isEmpty(); }
};

struct TableDef {
    QString name;
    QString caption;
    QList<FieldDef> fields;
    QList<IndexDef> indexes; // primary first when there is one
    // A password may encrypt this table's file; any other file that is not plain SQLite is damaged.
    bool encryptable = false;

    int fieldIndex(const QString &field) const;
    const FieldDef *field(const QString &name) const;
    const IndexDef *primaryIndex() const;
    const IndexDef *index(const QString &name) const;
    // Name under which an index is stored in the table file.
    QString storedIndexName(const IndexDef &ix) const;
    QString createTableSql(const QString &schema) const;
    QStringList createIndexSql(const QString &schema) const;
    QString createIndexSql(const QString &schema, const IndexDef &ix) const;
    QStringList createSupportSql(const QString &schema) const; // sequences of AUTOINC fields
    QString sequenceTableName() const { return name + QStringLiteral("_Sequence"); }
};

QString quoteIdent(const QString &name);
QString fieldTypeName(FieldType t);
