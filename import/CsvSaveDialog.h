// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "CSVで保存…" of a list on screen: the encoding chosen, then the file; the columns the list shows.
#include "import/CsvExport.h"
#include <QDialog>

class QAbstractItemView;
class QRadioButton;
class QPushButton;
class QTableView;

class CsvSaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit CsvSaveDialog(QWidget *parent = nullptr);
    QRadioButton *RadioUtf8;     // "UTF-8（BOM付き）" (the default)
    QRadioButton *RadioShiftJis; // "Shift_JIS"
    QPushButton *ButtonOK, *ButtonCancel;
    CsvExport::Encoding encoding() const;
};

namespace CsvSave {
// Asks the encoding and the file, writes the view's shown columns and rows, says what happened.
// name: the file name offered ("銀行口座.csv"). Returns whether a file was written.
bool saveView(QTableView *view, const QString &name, QWidget *parent);
}
