// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "CSVで保存…": a list as a spreadsheet opens it. UTF-8 with a byte-order mark (so that a
// spreadsheet takes it as UTF-8) or Shift_JIS; CRLF; fields quoted by RFC 4180 where needed; plain
// numbers and yyyy/MM/dd dates; and a text cell beginning with =, +, -, @ (or a tab or CR) written
// with a leading apostrophe so that no spreadsheet runs it as a formula.
#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace CsvExport {
enum class Encoding { Utf8Bom, ShiftJis };

// A cell's text made safe and quoted where RFC 4180 needs it.
QString field(const QString &text);
// A figure as a spreadsheet takes it: "1,234" → "1234"; other text unchanged.
QString plainNumber(const QString &text);
// One line of fields joined by commas (no line break).
QString line(const QStringList &cells);

// The text of a model cell: a date as yyyy/MM/dd, a figure without separators, a tick as "○".
QString cellText(const QAbstractItemModel &m, int row, int column);

// Writes the header and rows of a model's columns (all when empty) to a file. Throws EngineError
// when the file cannot be written (the file is then not left half-written). Returns false when
// Shift_JIS could not hold some characters (written as "?").
bool writeModel(const QAbstractItemModel &m, QList<int> columns, const QString &path, Encoding enc);
// The same for rows given as text.
bool writeRows(const QStringList &header, const QList<QStringList> &rows, const QString &path, Encoding enc);

// A leading apostrophe that an export put before a formula-like text, taken off again on import.
QString unguarded(const QString &cell);
}
