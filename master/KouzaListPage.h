// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "口座リスト": the account grid, its navigators, the registration toggle buttons
// and the right-hand panel with the four name lists.
#include <QWidget>

class TDtmMobu;
class CursorGrid;
class TCaptionDBNavi;
class NameCheckListWidget;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QTabWidget;

class TKouzaListPage : public QWidget {
    Q_OBJECT
public:
    explicit TKouzaListPage(TDtmMobu &dm, QWidget *parent = nullptr);

    // The name lists read when the settings page is opened; every item starts unchecked.
    void setNameLists(const QStringList &eleMoney, const QStringList &bank, const QStringList &creditCard, const QStringList &loan);
    // Fills the withdrawal-account column's list with the codes of the bank accounts.
    void fillHikiotosiKouzaCodes();
    // Hides the right-hand panel and shows its first tab (as the main window starts).
    void resetPanel();

    CursorGrid *grid() const { return m_grid; }
    TCaptionDBNavi *navigator() const { return m_naviMove; }
    TCaptionDBNavi *editNavigator() const { return m_naviEdit; }
    QAbstractButton *registrationButton(int kind) const; // 0 e-money, 1 bank, 2 card, 3 loan
    QWidget *rightPanel() const { return m_rightPanel; }
    QTabWidget *kindTabs() const { return m_tabs; }
    NameCheckListWidget *nameList(int kind) const { return m_lists[kind]; }
    QPushButton *registerButton() const { return m_btnToroku; }
    QPushButton *printButton() const { return m_btnPrint; }

public slots:
    void BtnTorokuClick();
    void ButtonKouzaInsatuClick(); // previews and prints the account list

private:
    void toggleClicked(int kind);

    TDtmMobu &m_dm;
    CursorGrid *m_grid;
    TCaptionDBNavi *m_naviMove, *m_naviEdit;
    QButtonGroup *m_toggles;
    QWidget *m_rightPanel;
    QTabWidget *m_tabs;
    NameCheckListWidget *m_lists[4];
    QPushButton *m_btnToroku, *m_btnPrint;
    QStringList m_hikiotosiCodes;
};
