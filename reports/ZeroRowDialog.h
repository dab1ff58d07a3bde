// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "確認" page asked before the summary, budget and comparison reports: leave out the rows whose
// amounts are all 0?
#include <QDialog>
#include <optional>

class QCheckBox;
class QPushButton;

class ZeroRowDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZeroRowDialog(QWidget *parent = nullptr);

    QCheckBox *CheckBoxHideZero; // "金額０の費目の行を表示しない", checked at first
    QPushButton *ButtonOK;

    // The check box's state after OK; nothing when the page was closed without OK (no report then).
    static std::optional<bool> ask(QWidget *parent);
};
