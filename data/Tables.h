// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of a data folder; shared by Mobuly, Reindexer and MobuInit.
#include "engine/TableDef.h"

class Database;

namespace Tables {
const QList<TableDef> &all();
const TableDef &get(const QString &name);
// The in-memory copy of NyuuryokuData used while copying entries.
TableDef memoryNyuuryokuData();
// The money tables that a password protects.
QStringList moneyTables();
// Tables added after the first sixteen (the recurring entries and their record). A folder made by
// an earlier version lacks their files: opening it makes them (createAddedTables), a backup or a
// folder check without them is still whole, and the index rebuild passes them by.
QStringList added();
// Makes each missing file of added(), empty and whole, keyed like NyuuryokuData
// (Database::createMissingTables).
void createAddedTables(Database &db);
// The data folder used when none is given: C:\PelData\MobuTable, or ~/PelData/MobuTable off Windows.
QString defaultFolder();
}
