// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accounts and categories as key/name pairs, in code order: the lookup columns of the grids and the
// choosers of the entry pages read them from here.
#include "CursorModel.h"

class Database;
class QComboBox;

// Accounts whose codes lie from `from` to `to`.
QList<LookupItem> kouzaLookupItems(Database &db, int from = 0, int to = 99999);
// Every category.
QList<LookupItem> himokuLookupItems(Database &db);
// Fills a chooser with the names, each keyed by its code; nothing chosen afterwards.
void fillChooser(QComboBox *box, const QList<LookupItem> &items);

// The fiscal-year chooser of a page: the years of NendoList keyed by their number, the chosen one
// kept; and CurNendo shown in it, read anew when the year was added since.
void fillNendoChooser(QComboBox *box, Database &db);
void showNendoIn(QComboBox *box, Database &db, int nendo);
