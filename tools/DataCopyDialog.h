// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy dialogs: TFormDataCopy ("データのコピー"), opened from the context menu of the cash and
// bank grids, and TFormZeiHokenDataCopy ("給与明細・収入等のコピー"), which chooses the saved slip
// that "最新のデータを コピーする" puts into the slip input.
#include "tools/DataCopy.h"
#include <QDialog>

class CursorGrid;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCaptionDBNavi;
class TZeiHokenPages;

class TFormDataCopy : public QDialog {
    Q_OBJECT
public:
    TFormDataCopy(TDtmMobu &dm, LedgerKind kind, QWidget *parent = nullptr);

    // N1DataCopyClick: the dialog over a copy of the ledger's current row, shown modally through the
    // dialog facade; the work table is empty again however it closes.
    static void N1DataCopyClick(TDtmMobu &dm, LedgerKind kind, QWidget *parent);

    QSpinBox *SpinEditCopyKaiisuu;
    QPushButton *ButtonCopy, *ButtonNyuuryoku, *ButtonCancel;
    TCaptionDBNavi *Navi;
    CursorGrid *Grid;

    void ButtonCopyClick();
    void ButtonNyuuryokuClick();
    void ButtonCancelClick();

private:
    TDtmMobu &m_dm;
    LedgerKind m_kind;
};

class TFormZeiHokenDataCopy : public QDialog {
    Q_OBJECT
public:
    explicit TFormZeiHokenDataCopy(TDtmZeiHoken &zei, QWidget *parent = nullptr);

    // ButtonShuunyuuCopyClick: fills the slip input from the saved slip the user chooses.
    static void ButtonShuunyuuCopyClick(TZeiHokenPages &pages, QWidget *parent);

    CursorGrid *Grid;
    QRadioButton *RetRadioCopy, *RetRadioNotCopy;
    QPushButton *LMDButton1; // "OK"
    bool copyAmounts() const { return m_copyAmounts; }

    void LMDButton1Click();

private:
    bool m_copyAmounts = true;
};
