// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "お店リスト": the two-band shop grid with its navigators, and on the right the
// shop name list and the expenditure categories with their marks, with the button "登録".
#include <QWidget>

class TDtmMobu;
class CursorGrid;
class TCaptionDBNavi;
class NameCheckListWidget;
class QPushButton;
class QTabWidget;

class TOmiseListPage : public QWidget {
    Q_OBJECT
public:
    explicit TOmiseListPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // "OmiseList.ini", read when the settings page is opened; every item starts unchecked.
    void setNameList(const QStringList &names);

    // Entering the tab: the categories and the category names of the shops are read again.
    void tabEntered();
    // Leaving the tab: the shop-and-category pairs are rebuilt.
    void tabLeft();

    CursorGrid *grid() const { return m_grid; }
    CursorGrid *himokuGrid() const { return m_himokuGrid; }
    TCaptionDBNavi *navigator() const { return m_naviMove; }
    TCaptionDBNavi *editNavigator() const { return m_naviEdit; }
    QTabWidget *rightTabs() const { return m_tabs; }
    NameCheckListWidget *nameList() const { return m_list; }
    QPushButton *registerButton() const { return m_btnToroku; }

public slots:
    void BtnTorokuClick();

private:
    TDtmMobu &m_dm;
    CursorGrid *m_grid, *m_himokuGrid;
    TCaptionDBNavi *m_naviMove, *m_naviEdit;
    QTabWidget *m_tabs;
    NameCheckListWidget *m_list;
    QPushButton *m_btnToroku;
};
