// SPDX-License-Identifier: GPL-3.0-or-later
// The list of imports (in the folder's settings file) and the undo of one.
#include "ImportRules.h"
#include "ImportTables.h"
#include "credit/CreditEditRules.h"
#include "data/FolderSettings.h"
#include "ledger/LedgerRules.h"
#include <QFileInfo>
#include <algorithm>

using namespace ImportTables;

namespace {
// Imports are numbered from 1, and each number yields one mark that ties the settings record to
// its rows in the book. Listing an import stores the highest number given under this key and one
// record per number; the list joins those records to the marked rows still present, and undo finds
// its rows by the mark alone.
const char *const LastKey = "Import/Last";
QString recordKey(int n) { return QStringLiteral("Import/Record%1").arg(n); }

// The accounts and fiscal years whose balances rows on these dates change.
using Touched = QHash<QPair<int, int>, QDate>; // (account, fiscal year) -> a date in it

// Each account and fiscal year is recalculated once, however many rows changed in it. Accounts
// that are neither bank nor cash ledgers are passed over.
void walkBalances(TDtmMobu &dm, const Touched &touched)
{
    LedgerRules &rules = LedgerRules::install(dm);
    for (auto it = touched.begin(); it != touched.end(); ++it) {
        const int kouza = it.key().first;
        if (KouzaRange::isBank(kouza))
            rules.recalcZandakaOf(LedgerKind::Bank, kouza, it.value());
        else if (KouzaRange::isGenkinLedger(kouza))
            rules.recalcZandakaOf(LedgerKind::Genkin, kouza, it.value());
    }
}

// Rows of the entry tables carrying the mark, by account and fiscal year.
Touched touchedBy(TDtmMobu &dm, const QString &mark)
{
    const FiscalYears years(dm);
    Touched out;
    for (const QString &table : {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("NyuuryokuData")}) {
        const QueryResult r = dm.DatabaseMobu.select(
            QStringLiteral("SELECT DISTINCT KouzaCode, Hizuke FROM %1 WHERE Kubun = :m").arg(table), {{QStringLiteral("m"), mark}});
        for (int i = 0; i < r.size(); ++i) {
            const QDate d = r.toDate(i, kHizuke);
            // A later date in the same account and year replaces the earlier one, as one date is
            // enough to name the year. Dates without a fiscal year share the key 0.
            out.insert({int(r.toInt(i, kKouzaCode)), years.of(d).value_or(0)}, d);
        }
    }
    return out;
}
} // namespace

int ImportTables::listImport(TDtmMobu &dm, const ImportPreview &p, int rows)
{
    const QString folder = dm.dataFolder();
    // Beyond every mark in the book as well: a settings file lost, or put back older than the
    // tables, must not give a new import the mark of rows already there (its undo would take them).
    const QString prefix = ImportRules::markOf(0).chopped(1);
    // The entry tables carry the mark in Kubun, card purchases in Bikou. What follows the prefix
    // is compared as an integer, so 10 ranks above 9, which it would not as text.
    const QueryResult marked = dm.DatabaseMobu.select(
        QStringLiteral("SELECT MAX(n) AS n FROM ("
                       "SELECT CAST(SUBSTR(Kubun, LENGTH(:p) + 1) AS INTEGER) AS n FROM NyuuryokuDataBank WHERE Kubun LIKE :p || '%' "
                       "UNION ALL SELECT CAST(SUBSTR(Kubun, LENGTH(:p) + 1) AS INTEGER) FROM NyuuryokuData WHERE Kubun LIKE :p || '%' "
                       "UNION ALL SELECT CAST(SUBSTR(Bikou, LENGTH(:p) + 1) AS INTEGER) FROM CreditMaster WHERE Bikou LIKE :p || '%')"),
        {{QStringLiteral("p"), prefix}});
    // With 3 in the settings and 7 as the highest mark in the book, the new import gets 8.
    const int number = std::max(FolderSettings::value(folder, QString::fromLatin1(LastKey), 0).toInt(), int(marked.toInt(0, QStringLiteral("n")))) + 1;
    // The order of these four fields is what imports() reads back by position.
    const QString record = QStringList{QDateTime::currentDateTime().toString(Qt::ISODate), QFileInfo(p.path).fileName(),
                                       QString::number(p.kouzaCode), QString::number(rows)}
                               .join(QLatin1Char('\t'));
    FolderSettings::setValues(folder, {{QString::fromLatin1(LastKey), number}, {recordKey(number), record}});
    return number;
}

QList<ImportRecord> ImportRules::imports(TDtmMobu &dm)
{
    QList<ImportRecord> out;
    const QString folder = dm.dataFolder();
    const int last = FolderSettings::value(folder, QString::fromLatin1(LastKey), 0).toInt();
    // Counting down puts the newest import first.
    for (int n = last; n >= 1; --n) {
        const QStringList parts = FolderSettings::value(folder, recordKey(n)).toString().split(QLatin1Char('\t'));
        // A number that was skipped has no record; its empty text splits into a single part and is
        // left out here.
        if (parts.size() < 4)
            continue;
        const Params mark{{QStringLiteral("m"), markOf(n)}};
        const int rows = int(dm.DatabaseMobu.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM NyuuryokuDataBank WHERE Kubun = :m) + "
                                                                   "(SELECT COUNT(*) FROM NyuuryokuData WHERE Kubun = :m) + "
                                                                   "(SELECT COUNT(*) FROM CreditMaster WHERE Bikou = :m) AS n"),
                                                    mark)
                                 .toInt(0, QStringLiteral("n")));
        // Undo leaves the settings record in place, so an undone import drops out of the list
        // here, as does one whose rows were all deleted otherwise.
        if (rows == 0)
            continue;
        ImportRecord r;
        r.number = n;
        r.when = QDateTime::fromString(parts[0], Qt::ISODate);
        r.fileName = parts[1];
        r.kouzaCode = parts[2].toInt();
        // The count recorded at the import, not the count just taken, which only decides whether
        // the import is listed.
        r.rows = parts[3].toInt();
        const QueryResult k = dm.DatabaseMobu.select(QStringLiteral("SELECT Kouzamei FROM KouzaList WHERE KouzaCode = :k"),
                                                     {{QStringLiteral("k"), r.kouzaCode}});
        r.kouzamei = k.isEmpty() ? QString::number(r.kouzaCode) : k.toString(0, QStringLiteral("Kouzamei"));
        out.append(r);
    }
    return out;
}

QString ImportRules::askUndo(const ImportRecord &r)
{
    return ImportTexts::AskUndo.arg(r.when.toString(QStringLiteral("yyyy/MM/dd HH:mm")), r.fileName, r.kouzamei).arg(r.rows);
}

bool ImportRules::undo(TDtmMobu &dm, int number)
{
    const QString mark = markOf(number);
    Database &db = dm.DatabaseMobu;
    const Params m{{QStringLiteral("m"), mark}};
    // Collected before the deletes, since afterwards no marked row is left to tell which accounts
    // and years changed.
    const Touched touched = touchedBy(dm, mark);
    const QueryResult cards = db.select(QStringLiteral("SELECT AutoCounter FROM CreditMaster WHERE Bikou = :m"), m);
    if (touched.isEmpty() && cards.isEmpty())
        return false;
    {
        Transaction tx(db);
        // Card purchases go through the credit rules one by one, not through a plain DELETE like
        // the entry rows below.
        for (int i = 0; i < cards.size(); ++i)
            CreditEditRules::install(dm).deleteRegistration(cards.toInt(i, QStringLiteral("AutoCounter")));
        db.exec(QStringLiteral("DELETE FROM NyuuryokuDataBank WHERE Kubun = :m"), m);
        db.exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE Kubun = :m"), m);
        // The balances are walked after the deletes and before the commit, so they are computed
        // without the removed rows and stored together with their removal.
        walkBalances(dm, touched);
        tx.commit();
    }
    // The cursors are refreshed only once the transaction's block has ended, so they read the
    // committed rows.
    refreshCursorsOn(dm, {QStringLiteral("NyuuryokuData"), QStringLiteral("NyuuryokuDataBank"), QStringLiteral("CreditMaster"),
                          QStringLiteral("CreditShousai"), QStringLiteral("SiharaiYoteihyou")});
    return true;
}
