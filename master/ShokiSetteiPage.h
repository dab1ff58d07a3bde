// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings tab "初期設定／会計年度設定": the closing month, the fiscal-year list, a place for the
// password group, and the hidden consumption-tax rate.
#include "engine/Cursor.h"
#include <QWidget>

class TDtmMobu;
class CursorGrid;
class TCaptionDBNavi;
class QCheckBox;
class QGroupBox;
class QSpinBox;
class QVBoxLayout;

class TShokiSetteiPage : public QWidget, public CursorObserver {
    Q_OBJECT
public:
    explicit TShokiSetteiPage(TDtmMobu &dm, QWidget *parent = nullptr);
    ~TShokiSetteiPage() override;

    // Entering the tab: the closing-month editor takes the focus.
    void tabEntered();

    QSpinBox *simegetuEditor() const { return m_spinSimegetu; }
    QSpinBox *shouhizeirituEditor() const { return m_spinShouhizei; }
    CursorGrid *nendoGrid() const { return m_grid; }
    TCaptionDBNavi *nendoNavigator() const { return m_navi; }
    QGroupBox *shouhizeiGroup() const { return m_groupShouhizei; }
    // "祝日も休日として扱う": whether withdrawal dates also move off public and bank holidays.
    QCheckBox *holidayCheckBox() const { return m_checkHoliday; }
    // The password group of the tab is placed here.
    QVBoxLayout *passwordGroupLayout() const { return m_passwordLayout; }
    QWidget *passwordGroupHolder() const { return m_passwordHolder; }

protected:
    void cursorChanged(Cursor *cursor, Change change, int row) override;

private:
    void showSettings();
    void spinEdited(const QString &field, int value);
    void SpinEditSimegetuExit();

    TDtmMobu &m_dm;
    QSpinBox *m_spinSimegetu, *m_spinShouhizei;
    CursorGrid *m_grid;
    TCaptionDBNavi *m_navi;
    QGroupBox *m_groupShouhizei;
    QCheckBox *m_checkHoliday;
    QWidget *m_passwordHolder;
    QVBoxLayout *m_passwordLayout;
    bool m_showing = false;
};
