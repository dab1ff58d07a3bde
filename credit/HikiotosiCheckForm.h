// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFormHikiotosiCheck: asks whether the ticked withdrawal is to be booked ("引落し済み") or undone
// ("未引落し"), showing the row. OK posts the row with its bookings; "キャンセル", Esc or the title
// bar's close button put the tick back.
#include "credit/HikiotosiCheck.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormHikiotosiCheck : public QDialog {
    Q_OBJECT
public:
    // kind 1: the credit list, 2: the loan list; the kind's check list stands on the ticked row.
    TFormHikiotosiCheck(TDtmMobu &dm, HikiotosiKind kind, QWidget *parent = nullptr);

    void FormShow();
    void BitBtnOKClick();
    void BitBtnCancelClick();

    QLineEdit *EditHikiotosibi, *EditHizuke, *EditKouzamei, *EditHimokumei, *EditHikiotosigaku, *EditHikiotosisakiKouzamei;
    QLabel *LabelState;
    QPushButton *BitBtnOK, *BitBtnCancel;

    void done(int r) override;

private:
    TDtmMobu &m_dm;
    HikiotosiKind m_kind;
    bool m_posted = false;
};
