// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sub-page "年間の予算と実績の対比表" of the top page "予算表": the fiscal-year box and the banded
// grid of every summary row of the year, budget and actual amount side by side for each month.
#include <QStringList>
#include <QWidget>

class TDtmMobu;
class TDtmShuukei;
class CursorGrid;
class QComboBox;
class QPushButton;

class TYosanJissekiTaihiPage : public QWidget {
    Q_OBJECT
public:
    TYosanJissekiTaihiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent = nullptr);
    ~TYosanJissekiTaihiPage() override;

    // Re-reads the fiscal years (after the settings page), keeping the year chosen.
    void fillNendoList();
    // The captions of the twelve month bands ("2009年 4月" ...; "期間1" ... until a year is shown).
    QStringList bandCaptions() const { return m_captions; }

    QComboBox *ComboYosanNendoTaihi;
    QPushButton *ButtonYosanJissekiPrint;
    CursorGrid *cxGridTaihihyou;

public slots:
    void YosanNendoTaihiChange();
    void ButtonYosanJissekiPrintClick();

private:
    void setBandCaptions();

    TDtmMobu &m_mobu;
    TDtmShuukei &m_shuukei;
    QString m_shownYear; // the year the grid shows; the record filter reads it
    QStringList m_captions;
};
