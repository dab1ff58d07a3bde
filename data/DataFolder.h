// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creates a ready-to-use data folder for a new household.
#include <QDate>
#include <QString>

namespace DataFolder {
QString defaultPath();
// Table files already present in the folder (a folder holding any is never overwritten).
QStringList existingTableFiles(const QString &folder);
// Creates the folder if needed, every table with its indexes and the first rows.
// Throws EngineError and leaves no table file behind on failure; refuses, changing nothing, a folder
// holding table files or one whose restore was cut short (its journal waits beside it).
void create(const QString &folder, const QDate &today = QDate::currentDate());
}
