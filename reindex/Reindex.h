// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index rebuild of a data folder, free of widgets: which tables, in which order, with which
// messages, and the run over them.
#include "engine/Database.h"
#include "engine/TableDef.h"
#include <QList>
#include <QString>
#include <functional>

namespace Reindex {

// One table of the rebuild and the text shown while it is worked on.
struct TableStep {
    QString table;
    QString message;
    bool primaryOnly = false; // delete only the primary index before rebuilding
};

// The tables with indexes, in the order they are rebuilt.
const QList<TableStep> &tableSteps();
// The indexes rebuilt on a table, primary first: the shared table definitions.
QList<IndexDef> indexesOf(const QString &table);
// "<Table>.datがないか壊れています。"
QString failureMessage(const QString &table);

// The file that marks a data folder.
inline const QString DataFolderMarker = QStringLiteral("CreditMaster.dat");
bool isDataFolder(const QString &folder);
// Where the data folder usually lives.
QString defaultFolder();

// Opens NyuuryokuData and reads from it: the data folder can be reached at all.
void testAccess(Database &db);

struct Observer {
    std::function<void(const QString &message)> message; // a table is about to be rebuilt
    std::function<void(int done)> progress;              // tables rebuilt so far
    std::function<void(const QString &table, bool primaryOnly)> deleted; // old indexes were dropped
};

struct Result {
    bool ok = true;
    int done = 0;
    QString failedTable;
    QString error; // the engine's message
};

// Drops and adds the indexes of one table in one transaction, so a failure keeps the old ones.
void rebuildTable(Database &db, const TableStep &step, const Observer &observer = {});
// Rebuilds the tables in order and checks each; stops at the first failure.
Result run(Database &db, const Observer &observer = {});

} // namespace Reindex
