// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cash page "現金" (GenkinPage) and the bank page "銀行口座" (BankPage): a top bar with the
// fiscal-year list, the account choice, a navigator, the balance button and the print button; the
// ledger grid with its footer sums.
#include "ledger/InputCurrencyRules.h"
#include "ledger/LedgerRules.h"
#include "widgets/CursorModel.h"
#include <QWidget>

class CursorGrid;
class PickListWidget;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCaptionDBNavi;

// The choices the ledger grids offer: accounts of a code range, categories, shops.
namespace LedgerLists {
QStringList shopNames(TDtmMobu &dm);
}

class LedgerPage : public QWidget {
    Q_OBJECT
public:
    LedgerPage(TDtmMobu &dm, LedgerKind kind, QWidget *parent = nullptr);

    LedgerKind kind() const { return m_kind; }
    TDtmMobu &dm() const { return m_dm; }
    LedgerRules &rules() const { return m_rules; }

    // The button "現金・電子ﾏﾈｰ" or "銀行口座", after the main window posted pending edits and
    // before it shows the page.
    void enterPage();
    // The account and year lists read anew after the settings page (accounts and fiscal years may
    // have been added there); the account and year of the rows listed stay chosen.
    void refreshLists();
    // The pick lists of the right-hand panel: this page takes entries from them and accepts their drops.
    void setPickLists(PickListWidget *lists);
    // The account chooser's text and key.
    PageAccount pageAccount() const;
    // The fiscal-year list's choice (nothing before the first choice).
    std::optional<int> chosenNendo() const;

    QComboBox *ComboNendo;               // fiscal-year list
    QRadioButton *RadioKouzaShitei;      // "口座名を指定する"
    QRadioButton *RadioKouzaShiteiShinai; // "指定しない"
    QComboBox *ComboKouza;               // ComboBoxGenkin / ComboBoxBank
    TCaptionDBNavi *Navi;
    QPushButton *BtnZandakaRecalc;
    QToolButton *BtnInsatu;              // print: cxButtonGenkinPrintClick / cxButtonBankPrintClick
    CursorGrid *Grid;
    // The grid's context menu: "データをコピーする" runs onDataCopy (set by the main window), "キャンセル" closes it.
    QMenu *PopupMenuDataCopy;
    QAction *N1DataCopy;
    std::function<void()> onDataCopy;
    // "明細を取り込む…", "取り込みの一覧…" and "CSVで保存…": run what the main window set.
    QToolButton *BtnTorikomi, *BtnTorikomiItiran, *BtnCsv;
    std::function<void()> onImport, onImportList, onCsvSave;

    void ComboNendoCloseUp();
    void RadioKouzaClick();
    void ComboKouzaChange();
    void BtnZandakaRecalcClick();
    void cxButtonGenkinPrintClick();
    void cxButtonBankPrintClick();

private:
    void enterPageSteps();
    void fillNendoList();
    void fillKouzaList();
    void showNendo(int nendo);
    QList<GridColumn> columns();

    TDtmMobu &m_dm;
    LedgerKind m_kind;
    LedgerRules &m_rules;
    PickListWidget *m_lists = nullptr;
};

// The cash and e-money ledger page "現金".
class GenkinPage : public LedgerPage {
    Q_OBJECT
public:
    explicit GenkinPage(TDtmMobu &dm, QWidget *parent = nullptr) : LedgerPage(dm, LedgerKind::Genkin, parent) {}
    QComboBox *ComboBoxGenkin() const { return ComboKouza; }
};

// The bank ledger page "銀行口座".
class BankPage : public LedgerPage {
    Q_OBJECT
public:
    explicit BankPage(TDtmMobu &dm, QWidget *parent = nullptr) : LedgerPage(dm, LedgerKind::Bank, parent) {}
    QComboBox *ComboBoxBank() const { return ComboKouza; }
};
