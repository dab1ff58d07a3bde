// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The print question "確認": print every group on pages of its own, or all together.
#include <QDialog>

class QPushButton;
class QRadioButton;

class TFormKakunin : public QDialog {
    Q_OBJECT
public:
    explicit TFormKakunin(QWidget *parent = nullptr);

    QRadioButton *RadioTukigotoInsatu; // "月ごとに印刷する" (the schedule relabels it)
    QRadioButton *RadioMatometeInsatu; // "まとめて印刷する"
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel; // "キャンセル": nothing is printed

    void ButtonOKClick();

    // The choice OK recorded last; the program has one such dialog, so a choice outlives it.
    static bool matometeInsatu();
    static void setMatometeInsatu(bool on);
    // Shows the question and returns the value of vIsKaipage: "False" for printing together,
    // "True" for a page per group; an empty text when it was cancelled (nothing is to be printed).
    static QString askKaipage(QWidget *parent, const QString &firstCaption = {});
};
