// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "明細を取り込む…": the file chosen, the columns confirmed or changed, the rows previewed with their
// states and proposed categories, then written; and "取り込みの一覧…", the imports with their undo.
#include "import/ImportRules.h"
#include <QAbstractTableModel>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

// The preview's rows: the tick (Space toggles it), the state, the values read and the category
// (changed in place from the list of categories).
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Take, Line, State, Date, Description, Minus, Plus, Balance, Category, SubItem, Reason, ColumnCount };
    ImportPreviewModel(const QHash<int, QString> &himokuNames, QObject *parent = nullptr);
    void setPreview(ImportPreview *p);
    ImportPreview *preview() const { return m_p; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

signals:
    void takenChanged();

private:
    ImportPreview *m_p = nullptr;
    QHash<int, QString> m_names;
};

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // The guess's doubts are shown and must be confirmed (or a column chosen) before the rows are taken.
    ImportDialog(TDtmMobu &dm, int kouzaCode, const QString &path, const StatementSniff &sniff, const ColumnGuess &guess,
                 QWidget *parent = nullptr);

    QComboBox *comboOf(ColumnRole r) const { return m_combos.value(int(r)); }
    QTableView *Grid;
    QLabel *LabelCounts;
    QLabel *LabelDoubts;       // what the column guess is unsure of
    QCheckBox *CheckConfirm;   // "この列の割り当てで読む": the doubts seen
    QSpinBox *SpinYear;        // the year of dates without one, when the statement names no period
    QLabel *LabelReason;       // the current row's reason or remark, whole
    QPushButton *ButtonImport;  // "取り込む"
    QPushButton *ButtonCancel;  // "キャンセル"
    ImportPreviewModel *model() const { return m_model; }
    const ImportPreview &preview() const { return m_preview; }
    ColumnMapping mapping() const;
    // What the write gave (after Accepted).
    const ImportResult &written() const { return m_result; }

    // Reads the file again with the mapping shown (after a column was changed).
    void reread();
    void ButtonImportClick();
    // Space on any column of a row: taken or left out.
    void toggleCurrent();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void showCounts();
    void showReason();
    bool confirmed() const;

    TDtmMobu &m_dm;
    int m_kouza;
    QString m_path;
    StatementSniff m_sniff;
    QHash<int, QComboBox *> m_combos;
    ColumnGuess m_guess;
    ImportPreview m_preview;
    ImportPreviewModel *m_model;
    ImportResult m_result;
};

class ImportListDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportListDialog(TDtmMobu &dm, QWidget *parent = nullptr);
    QTableView *Grid;
    QPushButton *ButtonUndo;   // "取り込みを取り消す"
    QPushButton *ButtonClose;  // "閉じる"
    void fill();
    void ButtonUndoClick();
    // Told after an import was undone (the pages read their rows again).
    std::function<void()> undone;

private:
    TDtmMobu &m_dm;
    QList<ImportRecord> m_records;
};

namespace ImportFlow {
// The whole import for an account: the file chooser, the reading, the dialog, the closing message.
// Returns whether rows were written.
bool run(TDtmMobu &dm, int kouzaCode, QWidget *parent);
// The list of imports; returns whether one was undone.
bool showList(TDtmMobu &dm, QWidget *parent);
}
