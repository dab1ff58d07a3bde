// SPDX-License-Identifier: GPL-3.0-or-later
// The book-side steps of a preview: rows in no fiscal year refused, rows the book holds already or
// repeated in the file marked, categories proposed.
#include "ImportRules.h"
#include "ImportTables.h"
#include <QSet>

using namespace ImportTables;

namespace {
// A row as the book would hold it: its date, amounts and description.
struct RowKey {
    qint64 day;
    qint64 minus, plus;
    QString desc;
    RowKey(const QDate &d, Money mi, Money pl, const QString &s) : day(d.toJulianDay()), minus(mi.raw()), plus(pl.raw()), desc(s) {}
    bool operator==(const RowKey &o) const = default;
};
size_t qHash(const RowKey &k, size_t seed = 0) { return qHashMulti(seed, k.day, k.minus, k.plus, k.desc); }
} // namespace

void ImportRules::assess(TDtmMobu &dm, ImportPreview &p)
{
    Database &db = dm.DatabaseMobu;
    const Target t = targetFields(p.target);
    const int descSize = fieldSize(dm, t.table, t.descField);
    const FiscalYears years(dm);

    // What the account already holds, as a multiset: the first n rows of the file equal to n rows
    // in the book are in it already (taking the same statement twice doubles nothing). A row of the
    // book without a description (a counter-entry, such as the charge of an e-money card typed in
    // the purse, or a row typed without one) stands for a file row of its date and amounts that no
    // described row matched, once.
    QHash<RowKey, int> inBook;
    {
        const QString plus = t.plusField.isEmpty() ? QStringLiteral("0") : t.plusField;
        const QueryResult r = db.select(QStringLiteral("SELECT %1 AS d, %2 AS mi, %3 AS pl, %4 AS s FROM %5 WHERE KouzaCode = :k")
                                            .arg(t.dateField, t.minusField, plus, t.descField, t.table),
                                        {{QStringLiteral("k"), p.kouzaCode}});
        for (int i = 0; i < r.size(); ++i)
            ++inBook[RowKey(r.toDate(i, QStringLiteral("d")), r.toMoney(i, QStringLiteral("mi")), r.toMoney(i, QStringLiteral("pl")),
                            r.toString(i, QStringLiteral("s")))];
    }

    // Categories: by name for a file that names them; else the shop list's first usual category for
    // the longest shop name the description holds; else what the household gave the same
    // description last time.
    QHash<QString, int> himokuByName;
    QSet<int> himokuCodes;
    {
        const QueryResult r = db.select(QStringLiteral("SELECT HimokuCode, Himokumei FROM HimokuList ORDER BY HimokuCode DESC"));
        for (int i = 0; i < r.size(); ++i) {
            himokuByName.insert(r.toString(i, QStringLiteral("Himokumei")), int(r.toInt(i, kHimokuCode)));
            himokuCodes.insert(int(r.toInt(i, kHimokuCode)));
        }
    }
    struct Shop {
        QString name;
        int himoku;
    };
    QList<Shop> shops;
    {
        const QueryResult r = db.select(QStringLiteral(
            "SELECT Tenmei, HimokuCode1, HimokuCode2, HimokuCode3, HimokuCode4, HimokuCode5 FROM OmiseList ORDER BY TenmeiCode"));
        for (int i = 0; i < r.size(); ++i) {
            const QString name = StatementValues::normalized(r.toString(i, kTenmei)).toCaseFolded();
            for (int c = 1; c <= 5; ++c) {
                const int h = int(r.toInt(i, QStringLiteral("HimokuCode%1").arg(c)));
                if (!name.isEmpty() && himokuCodes.contains(h)) {
                    shops.append({name, h});
                    break;
                }
            }
        }
        std::stable_sort(shops.begin(), shops.end(), [](const Shop &a, const Shop &b) { return a.name.size() > b.name.size(); });
    }
    struct Before {
        int himoku = 0;
        QString utiwake;
    };
    QHash<QString, Before> before;
    {
        QString sql;
        if (p.target == ImportTarget::Card)
            sql = QStringLiteral("SELECT LoanTitle AS s, HimokuCode, NULL AS Utiwake FROM CreditMaster WHERE LoanTitle IS NOT NULL "
                                 "ORDER BY RiyouNengappi, RecordID");
        else if (p.target == ImportTarget::Bank)
            sql = QStringLiteral("SELECT Bikou AS s, HimokuCode, Utiwake FROM NyuuryokuDataBank WHERE Bikou IS NOT NULL ORDER BY Hizuke, RecordID");
        else
            sql = QStringLiteral("SELECT Tenmei AS s, HimokuCode, Utiwake FROM NyuuryokuData WHERE Tenmei IS NOT NULL "
                                 "AND KouzaCode BETWEEN 1000 AND 2999 ORDER BY Hizuke, RecordID");
        const QueryResult r = db.select(sql);
        for (int i = 0; i < r.size(); ++i)
            before.insert(r.toString(i, QStringLiteral("s")), {int(r.toInt(i, kHimokuCode)), r.toString(i, kUtiwake)});
    }

    // The shop a description names, looked for once per description (a statement names its shops often).
    QHash<QString, int> shopHimoku;
    const auto shopOf = [&](const QString &desc) {
        const auto known = shopHimoku.constFind(desc);
        if (known != shopHimoku.cend())
            return *known;
        const QString folded = StatementValues::normalized(desc).toCaseFolded();
        int himoku = 0;
        for (const Shop &s : std::as_const(shops))
            if (folded.contains(s.name)) {
                himoku = s.himoku;
                break;
            }
        shopHimoku.insert(desc, himoku);
        return himoku;
    };

    QHash<RowKey, int> seen;
    for (ImportRow &row : p.rows) {
        if (row.state == RowState::Refused || row.state == RowState::Opening)
            continue;
        if (!years.of(row.date)) {
            row.state = RowState::Refused;
            row.reason = ImportTexts::NoNendo;
            row.take = false;
            continue;
        }
        // Shown as it will be kept.
        if (descSize > 0 && row.description.size() > descSize) {
            row.description = cut(row.description, descSize);
            if (row.remark.isEmpty())
                row.remark = ImportTexts::Cut.arg(descSize);
        }
        const QString desc = row.description;
        const RowKey key(row.date, row.minus, row.plus, desc);
        const RowKey blank(row.date, row.minus, row.plus, QString());
        if (row.repeatOf > 0) {
            // The statement given again in the same file: its rows are those already read.
            row.state = RowState::Repeated;
            row.take = false;
            row.remark = ImportTexts::StatementRepeat.arg(row.repeatOf);
        } else if (const int n = ++seen[key]; inBook.value(key) > 0 || inBook.value(blank) > 0) {
            --inBook[inBook.value(key) > 0 ? key : blank];
            row.state = RowState::InBook;
            row.take = false;
        } else if (n > 1) {
            // Two equal rows in one statement are most often two real ones (two fares on a day):
            // marked, and taken unless the user leaves them out.
            row.state = RowState::Repeated;
        }
        if (row.himokuCode != 0)
            continue;
        if (!row.categoryText.isEmpty() && himokuByName.contains(row.categoryText)) {
            row.himokuCode = himokuByName.value(row.categoryText);
            continue;
        }
        if ((row.himokuCode = shopOf(desc)) != 0)
            continue;
        const auto it = before.constFind(desc);
        if (it != before.cend() && himokuCodes.contains(it->himoku)) {
            row.himokuCode = it->himoku;
            if (row.subItem.isEmpty())
                row.subItem = it->utiwake;
            continue;
        }
        // Nothing known of the row: the household's catch-all categories, for it to change.
        row.himokuCode = himokuByName.value(row.minus.isZero() ? ImportTexts::FallbackIncome : ImportTexts::FallbackExpense);
    }
}
