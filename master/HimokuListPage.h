// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "費目リスト": the category grid with its navigators, the sub-item grid of the
// current category with its navigator and the "上"/"下" buttons, and the print button.
#include <QWidget>

class TDtmMobu;
class CursorGrid;
class TCaptionDBNavi;
class QCheckBox;
class QPushButton;

class THimokuListPage : public QWidget {
    Q_OBJECT
public:
    explicit THimokuListPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // Entering the tab: the account list of the corresponding-account column is read again.
    void tabEntered();
    // Leaving the tab: the reserved categories get their names and attribute back.
    void tabLeft();

    CursorGrid *grid() const { return m_grid; }
    CursorGrid *utiwakeGrid() const { return m_utiwakeGrid; }
    TCaptionDBNavi *navigator() const { return m_naviMove; }
    TCaptionDBNavi *editNavigator() const { return m_naviEdit; }
    TCaptionDBNavi *utiwakeNavigator() const { return m_naviUtiwake; }
    QPushButton *upButton() const { return m_btnUp; }
    QPushButton *downButton() const { return m_btnDown; }
    QPushButton *printButton() const { return m_btnPrint; }
    QCheckBox *printUtiwakeCheck() const { return m_chkUtiwake; }

public slots:
    void BtnUpClick();
    void BtnDownClick();
    void ButtonHimokuInsatuClick(); // previews and prints the categories, with their sub-items when ticked

private:
    void move(bool up);

    TDtmMobu &m_dm;
    CursorGrid *m_grid, *m_utiwakeGrid;
    TCaptionDBNavi *m_naviMove, *m_naviEdit, *m_naviUtiwake;
    QPushButton *m_btnUp, *m_btnDown, *m_btnPrint;
    QCheckBox *m_chkUtiwake;
};
