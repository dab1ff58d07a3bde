// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "定期的な入出金": the list of recurring entries, kept in a grid as the other lists are (typing edits
// the cell, Enter goes on, Down on the last row or "追加" adds one, Esc cancels, leaving a row saves
// it), "終了" ends the entry of the current row today, "今日までの予定を確認…" offers what is due.
#include <QWidget>
#include <memory>

class Cursor;
class CursorGrid;
class QPushButton;
class TCaptionDBNavi;
class TDtmMobu;

class RecurringPage : public QWidget {
    Q_OBJECT
public:
    explicit RecurringPage(TDtmMobu &dm, QWidget *parent = nullptr);
    ~RecurringPage() override;

    CursorGrid *Grid;
    TCaptionDBNavi *Navi;
    QPushButton *ButtonEnd, *ButtonDue;
    Cursor &cursor() const { return *m_cursor; }

    // Reads the list again (the page is entered, the folder reopened).
    void enterPage();
    // Before the folder's files are let go (restore, password) and after they are back.
    void closeList();
    void endCurrent();
    // Called after due entries were taken from this page.
    std::function<void()> onTaken;

private:
    TDtmMobu &m_dm;
    std::unique_ptr<Cursor> m_cursor;
};
