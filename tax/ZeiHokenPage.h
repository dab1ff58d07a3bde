// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page "税金・社会保険": the slip input "給与明細・収入等の入力" (TZeiHokenInputPage), the list
// "一覧表" (TZeiHokenListPage) and the check page "データ確認・修正" (TZeiHokenEditPage), with the
// steps they share (TZeiHokenPages): the year choice of both lists and the sub-page change.
#include "widgets/DateEdit.h"
#include "SalarySlip.h"
#include <QMap>
#include <QWidget>
#include <array>
#include <functional>

class CursorGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TCaptionDBNavi;

class TZeiHokenInputPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int N = TDtmZeiHoken::LineCount;
    explicit TZeiHokenInputPage(TDtmZeiHoken &zei, QWidget *parent = nullptr);

    // Fills the category and account choosers from the module's cursors (kept choices stay).
    void fillLists();
    // The slip as the controls hold it.
    SalarySlip slip() const;
    Money tedorigaku() const;

    // Sets a line as a copy does: the category (by code, which runs its close-up), then the sub-item
    // text and the amount. line 0 is the gross line, 1..10 the withholding lines.
    void setLine(int line, int himokuCode, const QString &utiwake, Money amount);
    // The script variables of the slip report, from the screen.
    QMap<QString, QString> reportVariables() const;

    TDateEdit *DateEditTenbiki;
    QComboBox *ComboTenbikiHimokuIn1, *ComboTenbikiUtiwakeIn1;
    QLineEdit *CalcEditTenbikiIn1;
    std::array<QComboBox *, N> ComboTenbikiHimokuOut, ComboTenbikiUtiwakeOut, ComboBoxTenbikiAzukesaki;
    std::array<QLineEdit *, N> CalcEditTenbikiOut;
    std::array<QLabel *, N> LabelAzukesaki;
    std::array<QToolButton *, N> SBClear;
    QLineEdit *CalcEditTenbikiTedorigaku;
    QComboBox *ComboBoxTenbikiIkisaki;
    QPushButton *ButtonTenbikiOK, *ButtonTenbikiCancel, *ButtonShuunyuuCopy, *LMDButtonPrint;

    void ComboTenbikiHimokuIn1PropertiesCloseUp();
    void ComboTenbikiHimokuOutNumPropertiesCloseUp(int n); // n = 1..10
    void CalcEditiTedorigaku();
    void SBClearClick(int n);
    void ButtonTenbikiCancelClick();
    void TenbikiZeiHokenClear();
    bool ButtonTenbikiOKClick();
    void LMDButtonPrintClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Money amountOf(const QLineEdit *e);
    static void setAmount(QLineEdit *e, Money m);
    static void setUtiwakeText(QComboBox *c, const QString &text);
    void fillUtiwake(QComboBox *target, Cursor *himoku, Cursor *utiwake, const QString &himokumei);
    void clearLine(int i);

    TDtmZeiHoken &m_zei;
};

class TZeiHokenListPage : public QWidget {
    Q_OBJECT
public:
    explicit TZeiHokenListPage(TDtmZeiHoken &zei, QWidget *parent = nullptr);
    QComboBox *ComboShuunyuuZeikinNendo;
    TCaptionDBNavi *Navi;
    CursorGrid *Grid;
};

class TZeiHokenEditPage : public QWidget {
    Q_OBJECT
public:
    explicit TZeiHokenEditPage(TDtmZeiHoken &zei, QWidget *parent = nullptr);
    QCheckBox *CheckBoxZeiHokeniNendo;
    QComboBox *ComboZeiHokeniNendo;
    TCaptionDBNavi *Navi;
    QPushButton *LMDButton1; // "プレビューして印刷"
    CursorGrid *Grid;

    // The preview of the rows the grid shows.
    void LMDButton1Click();

private:
    TDtmZeiHoken &m_zei;
};

// What the three sub-pages share.
class TZeiHokenPages : public QObject {
    Q_OBJECT
public:
    TZeiHokenPages(TDtmZeiHoken &zei, TZeiHokenInputPage *input, TZeiHokenListPage *list, TZeiHokenEditPage *edit,
                   QObject *parent = nullptr);

    // Posts pending edits of the main window's data sets; false when a post was refused.
    std::function<bool()> saveDataSets;
    // Whether "データ確認・修正" is the sub-page in front.
    std::function<bool()> editPageInFront;

    // ButtonZeikinClick's own steps: the lists of both year choosers, CurNendo written into them.
    void showPage();
    // ZeiHokeniNendoCloseUp: the year of the sub-page in front sets the period of both lists.
    void ZeiHokeniNendoCloseUp();
    void CheckBoxZeiHokeniNendoClick();
    // PageControlZeikinChange: posts, rebuilds the list, applies the year.
    bool PageControlZeikinChange();

    TDtmZeiHoken &zei() { return m_zei; }
    TZeiHokenInputPage *input() const { return m_input; }
    TZeiHokenListPage *list() const { return m_list; }
    TZeiHokenEditPage *edit() const { return m_edit; }

private:
    void fillYears(QComboBox *c);
    void showYear(const QString &text);

    TDtmZeiHoken &m_zei;
    TZeiHokenInputPage *m_input;
    TZeiHokenListPage *m_list;
    TZeiHokenEditPage *m_edit;
};
