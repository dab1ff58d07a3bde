// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the parts of the statement import share (included by import/ only): where each kind of
// statement's rows are kept, the book's fiscal years, the cursors read again after rows were written
// with SQL, and the list of imports the writing adds to.
#include "ImportRules.h"
#include "engine/Dates.h"
#include <optional>

namespace ImportTables {
inline const QString kHizuke = QStringLiteral("Hizuke");
inline const QString kHimokuCode = QStringLiteral("HimokuCode");
inline const QString kKouzaCode = QStringLiteral("KouzaCode");
inline const QString kKubun = QStringLiteral("Kubun");
inline const QString kUtiwake = QStringLiteral("Utiwake");
inline const QString kBikou = QStringLiteral("Bikou");
inline const QString kTenmei = QStringLiteral("Tenmei");

// Where a row's description is kept and how long it may be.
struct Target {
    QString table, dateField, minusField, plusField, descField;
};
Target targetFields(ImportTarget t);
QString cut(const QString &s, int size);
int fieldSize(TDtmMobu &dm, const QString &table, const QString &field);

// The book's fiscal years, by date.
struct FiscalYears {
    struct Y {
        int nendo;
        QDate from, to;
    };
    QList<Y> years;
    explicit FiscalYears(TDtmMobu &dm)
    {
        const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi, NendoShuuryoubi FROM NendoList"));
        for (int i = 0; i < r.size(); ++i)
            years.append({int(r.toInt(i, QStringLiteral("KaikeiNendo"))), Dates::fromSql(r.toString(i, QStringLiteral("NendoKaisibi"))),
                          Dates::fromSql(r.toString(i, QStringLiteral("NendoShuuryoubi")))});
    }
    const Y *yearOf(const QDate &d) const
    {
        for (const Y &y : years)
            if (d >= y.from && d <= y.to)
                return &y;
        return nullptr;
    }
    std::optional<int> of(const QDate &d) const
    {
        const Y *y = yearOf(d);
        return y ? std::optional<int>(y->nendo) : std::nullopt;
    }
};

// Cursors on tables written with SQL read them again.
void refreshCursorsOn(TDtmMobu &dm, const QStringList &tables);

// Lists an import of rows rows from the preview's file under a new number, before its rows are
// written (ImportList.cpp); returns the number.
int listImport(TDtmMobu &dm, const ImportPreview &p, int rows);
}
