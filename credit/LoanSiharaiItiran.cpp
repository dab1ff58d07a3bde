// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/LoanSiharaiItiran.h"

#include "engine/Database.h"

namespace {

// Both the schema lookup and the quoted name start from this one constant, so they cannot name
// different tables.
const QString kTable = QStringLiteral("LoanSiharaiItiran");

// Builds the qualified name anew on each call, with schema and table quoted separately, so that
// the delete, insert and select below all address the same table.
QString target(Database &db)
{
    return quoteIdent(db.schemaOf(kTable)) + QLatin1Char('.') + quoteIdent(kTable);
}

// Binds the scaled integer, not yen: the interest code divides the same raw value by 10000 to get
// yen, so 500 yen goes in as 5000000.
QVariant money(Money m) { return QVariant(qlonglong(m.raw())); }

// An absent amount becomes a null, not 0, which keeps a row without a bonus step apart from one
// whose bonus interest rounds down to 0.
QVariant money(const std::optional<Money> &m) { return m ? money(*m) : QVariant(); }

// Reverse of the optional money() above: the null test comes first, so null gives nullopt while a
// stored 0 gives an amount of 0.
std::optional<Money> optionalMoney(const QueryResult &r, int row, const QString &field)
{
    if (r.isNull(row, field))
        return std::nullopt;
    return r.toMoney(row, field);
}

} // namespace

void clearLoanSiharaiItiran(Database &db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM %1").arg(target(db)));
    t.commit();
}

// The delete runs before the loop, so a plan without rows simply leaves the table empty.
void writeLoanSiharaiItiran(Database &db, const RepaymentPlan &plan)
{
    Transaction t(db);
    const QString table = target(db);
    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    const QString insert = QStringLiteral(
        "INSERT INTO %1 (SiharaiKaisuu, Hikiotosibi, KariireZandaka, GankinJuutoubun, RisokuSiharaibun, "
        "TuujougetuSiharaigaku, BonusSiharaibun, BonusRisokuSiharaibun, BonusdukiKasan, SiharaiShoukei, "
        "KariireZandakaSaikei) VALUES (:g, :d, :b, :p, :i, :t, :bp, :bi, :bk, :s, :a)").arg(table);
    for (const LoanSiharaiRow &row : plan.rows) {
        // An invalid withdrawal date is bound as null, as are the three bonus amounts outside a
        // bonus step.
        db.exec(insert, {{QStringLiteral("g"), row.SiharaiKaisuu},
                         {QStringLiteral("d"), row.Hikiotosibi.isValid() ? QVariant(row.Hikiotosibi) : QVariant()},
                         {QStringLiteral("b"), money(row.KariireZandaka)},
                         {QStringLiteral("p"), money(row.GankinJuutoubun)},
                         {QStringLiteral("i"), money(row.RisokuSiharaibun)},
                         {QStringLiteral("t"), money(row.TuujougetuSiharaigaku)},
                         {QStringLiteral("bp"), money(row.BonusSiharaibun)},
                         {QStringLiteral("bi"), money(row.BonusRisokuSiharaibun)},
                         {QStringLiteral("bk"), money(row.BonusdukiKasan)},
                         {QStringLiteral("s"), money(row.SiharaiShoukei)},
                         {QStringLiteral("a"), money(row.KariireZandakaSaikei)}});
    }
    // Committing only after the last row makes the delete and the whole new plan take effect
    // together.
    t.commit();
}

QList<LoanSiharaiRow> readLoanSiharaiItiran(Database &db)
{
    // SQL promises no row order without ORDER BY, even though the rows were inserted from 1 to N.
    const QueryResult r = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY SiharaiKaisuu").arg(target(db)));
    QList<LoanSiharaiRow> rows;
    rows.reserve(r.size());
    for (int k = 0; k < r.size(); ++k) {
        LoanSiharaiRow row;
        row.SiharaiKaisuu = int(r.toInt(k, QStringLiteral("SiharaiKaisuu")));
        row.Hikiotosibi = r.toDate(k, QStringLiteral("Hikiotosibi"));
        row.KariireZandaka = r.toMoney(k, QStringLiteral("KariireZandaka"));
        row.GankinJuutoubun = r.toMoney(k, QStringLiteral("GankinJuutoubun"));
        row.RisokuSiharaibun = r.toMoney(k, QStringLiteral("RisokuSiharaibun"));
        row.TuujougetuSiharaigaku = r.toMoney(k, QStringLiteral("TuujougetuSiharaigaku"));
        row.BonusSiharaibun = optionalMoney(r, k, QStringLiteral("BonusSiharaibun"));
        row.BonusRisokuSiharaibun = optionalMoney(r, k, QStringLiteral("BonusRisokuSiharaibun"));
        row.BonusdukiKasan = optionalMoney(r, k, QStringLiteral("BonusdukiKasan"));
        row.SiharaiShoukei = r.toMoney(k, QStringLiteral("SiharaiShoukei"));
        row.KariireZandakaSaikei = r.toMoney(k, QStringLiteral("KariireZandakaSaikei"));
        rows.append(row);
    }
    return rows;
}
