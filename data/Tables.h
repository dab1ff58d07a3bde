#pragma once
// The sixteen tables of a data folder; shared by Mobuly, Reindexer and MobuInit.
#include "engine/TableDef.h"

namespace Tables {
const QList<TableDef> &all();
const TableDef &get(const QString &name);
// The in-memory copy of NyuuryokuData used while copying entries.
TableDef memoryNyuuryokuData();
// The money tables that a password protects.
QStringList moneyTables();
// The data folder used when none is given: C:\PelData\MobuTable, or ~/PelData/MobuTable off Windows.
QString defaultFolder();
}
