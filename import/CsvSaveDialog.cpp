// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvSaveDialog.h"
#include "engine/ErrorText.h"
#include "widgets/Dialogs.h"
#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

CsvSaveDialog::CsvSaveDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CsvSaveDialog"));
    setWindowTitle(QStringLiteral("CSVで保存"));
    RadioUtf8 = new QRadioButton(QStringLiteral("UTF-8（BOM付き）"), this);
    RadioShiftJis = new QRadioButton(QStringLiteral("Shift_JIS"), this);
    // UTF-8 is also what encoding() answers whenever Shift_JIS is not checked, so the two must
    // agree on the default.
    RadioUtf8->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(RadioUtf8);
    group->addButton(RadioShiftJis);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("文字コード："), this));
    lay->addWidget(RadioUtf8);
    lay->addWidget(RadioShiftJis);
    lay->addLayout(buttons);
}

CsvExport::Encoding CsvSaveDialog::encoding() const
{
    return RadioShiftJis->isChecked() ? CsvExport::Encoding::ShiftJis : CsvExport::Encoding::Utf8Bom;
}

// Runs encoding, file name and writing in that order. False covers a view without a model, either
// dialog cancelled, and a failed write; the user sees a message only for the last.
bool CsvSave::saveView(QTableView *view, const QString &name, QWidget *parent)
{
    if (!view || !view->model())
        return false;
    Dialogs &d = Dialogs::instance();
    // Kept alive past its closing, because encoding() is still read from its buttons when the file
    // is written.
    CsvSaveDialog choice(parent);
    if (d.exec(choice) != QDialog::Accepted)
        return false;
    const QString path = d.saveFileName(parent, QStringLiteral("CSVで保存"), QDir::home().filePath(name),
                                        QStringLiteral("CSVファイル (*.csv)"));
    if (path.isEmpty())
        return false;
    // The columns in the order the list shows them, hidden ones left out.
    QList<int> columns;
    const QHeaderView *h = view->horizontalHeader();
    // Walks positions on screen and maps each to the model's column: with column 2 dragged to the
    // front of 0, 1, 2, the file gets 2, 0, 1.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!view->isColumnHidden(logical))
            columns << logical;
    }
    bool whole = true;
    try {
        // Its scope ends with the try block, before an error or a warning is shown.
        WaitCursor wait;
        whole = CsvExport::writeModel(*view->model(), columns, path, choice.encoding());
    } catch (const EngineError &e) {
        d.error(ErrorText::shown(e));
        return false;
    }
    // Lost characters do not undo the export: the file is in place and the result is still true.
    if (!whole)
        d.warning(QStringLiteral("Shift_JIS で表せない文字は「?」で保存しました。"));
    return true;
}
