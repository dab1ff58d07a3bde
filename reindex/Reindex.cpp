// SPDX-License-Identifier: GPL-3.0-or-later
#include "Reindex.h"
#include "data/Tables.h"
#include <QDir>
#include <QFileInfo>

namespace Reindex {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its size is also the progress bar's maximum: 17 steps give a range of 0 to 17.
const QList<TableStep> &tableSteps()
{
    static const QList<TableStep> steps = {
        {QStringLiteral("CreditMaster"), QStringLiteral("クレジットマスターにインデックスを作成中です。")},
        {QStringLiteral("CreditShousai"), QStringLiteral("クレジット詳細にインデックスを作成中です。")},
        {QStringLiteral("HimokuList"), QStringLiteral("費目リストにインデックスを作成中です。")},
        {QStringLiteral("KouzaList"), QStringLiteral("口座リストにインデックスを作成中です。")},
        {QStringLiteral("NendoList"), QStringLiteral("年度リストにインデックスを作成中です。")},
        {QStringLiteral("NenkanShuukeihyou"), QStringLiteral("年間集計表にインデックスを作成中です。")},
        {QStringLiteral("NyuuryokuData"), QStringLiteral("入力データにインデックスを作成中です。")},
        {QStringLiteral("NyuuryokuDataBank"), QStringLiteral("銀行入力データにインデックスを作成中です。")},
        {QStringLiteral("NyuuryokuDataZeiHoken"), QStringLiteral("税保険データにインデックスを作成中です。"), true},
        {QStringLiteral("OmiseList"), QStringLiteral("お店リストにインデックスを作成中です。")},
        {QStringLiteral("OmiseListSelect"), QStringLiteral("お店セレクトにインデックスを作成中です。")},
        {QStringLiteral("ShokiSettei"), QStringLiteral("初期設定にインデックスを作成中です。")},
        {QStringLiteral("SiharaiYoteihyou"), QStringLiteral("支払い予定表にインデックスを作成中です。")},
        {QStringLiteral("TeikiJisseki"), QStringLiteral("定期的な入出金の実績にインデックスを作成中です。")},
        {QStringLiteral("TeikiNyuushukkin"), QStringLiteral("定期的な入出金にインデックスを作成中です。")},
        {QStringLiteral("UtiwakeShousai"), QStringLiteral("内訳詳細にインデックスを作成中です。")},
        {QStringLiteral("ZandakaList"), QStringLiteral("残高リストにインデックスを作成中です。")},
    };
    return steps;
}

QList<IndexDef> indexesOf(const QString &table)
{
    QList<IndexDef> out;
    const TableDef &def = Tables::get(table);
    // The pointer is null for a table without a primary index; the list then holds just the
    // others.
    if (const IndexDef *p = def.primaryIndex())
        out << *p;
    // The primary index is passed over here because it is already in the list, and adding it twice
    // would define it twice.
    for (const IndexDef &ix : def.indexes)
        if (!ix.isPrimary())
            out << ix;
    return out;
}

QString failureMessage(const QString &table)
{
    return table + QStringLiteral(".datがないか壊れています。");
}

// Looks only for the marker file, not its contents; a directory of that name doesn't count.
bool isDataFolder(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(DataFolderMarker)).isFile();
}

QString defaultFolder()
{
    return Tables::defaultFolder();
}

void testAccess(Database &db)
{
    const QString t = QStringLiteral("NyuuryokuData");
    db.attach(t);
    // The same name serves as schema and as table, both filled from the one argument. The rows are
    // ignored: what matters is whether the query throws.
    db.select(QStringLiteral("SELECT 1 FROM %1.%1 LIMIT 1").arg(quoteIdent(t)));
}

void rebuildTable(Database &db, const TableStep &step, const Observer &observer)
{
    Transaction tx(db);
    // A table that has lost its indexes skips the deletion and simply gets them added.
    if (db.hasIndexes(step.table)) {
        if (step.primaryOnly)
            db.deletePrimaryIndex(step.table);
        else
            db.deleteAllIndexes(step.table);
        // Observer callbacks are optional, and calling an empty std::function would throw. This
        // one comes before the commit, so a later failure can still undo the deletion it reports.
        if (observer.deleted)
            observer.deleted(step.table, step.primaryOnly);
    }
    for (const IndexDef &ix : indexesOf(step.table))
        db.addIndex(step.table, ix);
    tx.commit();
}

// Reports failures in the Result instead of throwing for an error in a table's rebuild or check.
// Each table has its own transaction, so those finished before a failure keep their new indexes,
// and those after it aren't touched.
Result run(Database &db, const Observer &observer)
{
    Result r;
    for (const TableStep &step : tableSteps()) {
        // A folder made before a table was added gets its file from Mobuly; until then there is nothing to rebuild.
        if (Tables::added().contains(step.table) && !db.tableFileExists(step.table)) {
            // A skipped table is counted as well, so the bar still reaches its maximum.
            ++r.done;
            if (observer.progress)
                observer.progress(r.done);
            continue;
        }
        if (observer.message)
            observer.message(step.message);
        try {
            rebuildTable(db, step, observer);
            // Counted before the check: if the third table is rebuilt but fails checkTable, done
            // is 3 and failedTable names that table.
            ++r.done;
            if (observer.progress)
                observer.progress(r.done);
            // Reading the whole file again is what tells a damaged table from a usable one.
            db.checkTable(step.table);
        } catch (const std::exception &e) {
            r.ok = false;
            r.failedTable = step.table;
            // An EngineError carries its message as a QString; the text of other exceptions is
            // read as UTF-8.
            const auto *ee = dynamic_cast<const EngineError *>(&e);
            r.error = ee ? ee->message() : QString::fromUtf8(e.what());
            return r;
        }
    }
    return r;
}

} // namespace Reindex
