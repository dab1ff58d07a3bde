// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "定期的な入出金の確認": what is due up to today, each row to take as it is (計上), with its date or
// amount changed in the row, to skip (スキップ) or to leave for later (後で). Space on a row changes
// its choice; F2 or typing edits the date and the amount; Enter runs "実行".
#include "recurring/RecurringRules.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class DueEntriesDialog : public QDialog {
    Q_OBJECT
public:
    DueEntriesDialog(QList<DueItem> items, QWidget *parent = nullptr);
    QTableWidget *Table;
    QPushButton *ButtonApply, *ButtonLater;
    QLabel *LabelHint;

    enum Column { ColDate, ColKouza, ColName, ColKind, ColAmount, ColAction, ColumnCount };
    static inline const QString Later = QStringLiteral("後で");
    // The row's choice moves on: 計上 → スキップ → 後で → 計上.
    void cycleAction(int row);
    // The answers of the rows not left for later; a date or an amount that cannot be read is said
    // (named by its row) and gives nullopt.
    std::optional<QList<DueDecision>> decisions(UserMessages &messages) const;

    // Offers what is due up to `today` (nothing when nothing is) and takes the answers in one
    // transaction. Returns the number of rows taken into the ledgers.
    static int offer(TDtmMobu &dm, const QDate &today, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<DueItem> m_items;
};
