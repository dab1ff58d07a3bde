// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sub-page "予算表作成" of the top page "予算表": the fiscal-year and month boxes, the budget fills,
// "予算縦合計", "予算を保存する" and the sheet grid over YosanJissekihyou.
#include <QWidget>
#include <functional>

class TDtmMobu;
class TDtmShuukei;
class CursorGrid;
class Database;
class QComboBox;
class QPushButton;

// Fills a fiscal-year box with the years of NendoList (text and data the year), keeping the year
// chosen when it is still there.
void fillNendoCombo(QComboBox *box, Database &db);
// Chooses nendo in the box without a signal; no choice when it is not listed (the list is re-read once).
void showNendoInCombo(QComboBox *box, Database &db, int nendo);

class TYosanSakuseiPage : public QWidget {
    Q_OBJECT
public:
    TYosanSakuseiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent = nullptr);

    // The year the sheet was built for (0: none). The fills and the save work on this year, even when
    // the pages' common fiscal-year choice has put another year into the box since.
    int sheetNendo() const { return m_nendo; }
    int monthIndex() const; // -1 when no month is chosen
    // Re-reads the fiscal years (after the settings page); a sheet whose year is gone is emptied.
    void fillNendoList();
    // The sub-page is left: pending budgets (the save button enabled) are saved. False when the save
    // was refused or failed (its message was shown; the budgets stay pending).
    bool savePending();

    QComboBox *ComboYosanNendo, *ComboYosanNengetu;
    QPushButton *ButtonZengetuJissekiToYosan, *ButtonZennenJissekiToYosan, *ButtonYosanTateCalc, *ButtonYosanKakutei,
        *ButtonYosanhyouPress;
    CursorGrid *cxGridYosanJisseki;

public slots:
    void YosanNendoChange();
    void ComboYosanNengetuPropertiesCloseUp();
    void ButtonZengetuJissekiToYosanClick();
    void ButtonZennenJissekiToYosanClick();
    void ButtonYosanTateCalcClick();
    bool ButtonYosanKakuteiClick();
    void ButtonYosanhyouPressClick();

private:
    bool prepare(); // commits a typed cell; false when no month is chosen
    // Runs a fill of the budget column; when it changed the sheet, the budgets are pending.
    void fillBudgets(const std::function<bool()> &fill);
    void focusGrid();
    void clearSheet();

    TDtmMobu &m_mobu;
    TDtmShuukei &m_shuukei;
    int m_nendo = 0;
};
