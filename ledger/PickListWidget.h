// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two pick lists of the input sheet's right-hand panel: "お店等＋費目リスト(&O)" (shop and
// category pairs, GridOHList) over "費目リスト(&H)" (categories, GridHList), which the main window
// places under its two captions. A double click, Enter or a drag onto a ledger grid opens the
// amount dialog and starts a new ledger row on the input page in front.
#include "widgets/CursorGrid.h"
#include "ledger/InputCurrencyRules.h"
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractItemView;

class PickListWidget : public QObject {
    Q_OBJECT
public:
    enum class Source { Himoku, Omise };

    // The input page in front with its account chooser, supplied by the main window.
    struct InputContext {
        InputPage page = InputPage::Other;
        PageAccount account;
        std::function<void()> saveCredit2Kaimade; // credit page: saves the purchase from the dialog's results
    };

    explicit PickListWidget(TDtmMobu &dm, QObject *parent = nullptr);
    ~PickListWidget() override;

    // An input page that takes entries from the lists, with its context when it is in front.
    void addInputPage(QWidget *page, std::function<InputContext()> context);
    // The input page in front (the main window's); by default the one shown on screen.
    std::function<QWidget *()> pageInFront;
    InputContext activeInput() const;
    // Runs before a double click's fill (the main window shows the password memo there).
    std::function<void()> beforeDoubleClickFill;
    // Shows the amount dialog; the program's TFormInputCurrency unless replaced.
    AmountDialogRunner amountDialog;

    // InputFromHimokuList / InputFromOmiseHimokuList for the page in front.
    bool InputFromHimokuList();
    bool InputFromOmiseHimokuList();
    // cxGridonDragDrop: the fill of the list the drag started from.
    bool dropOnLedger();

    // The list the last drag started from; the category list until a mouse button was pressed on either.
    static Source dragSource();

    // The shop list is hidden on the bank page; by default the grid itself, or what showOmiseList does.
    void setOmiseListVisible(bool on);
    std::function<void(bool)> showOmiseList;
    // Both lists can take entries (entering the cash page enables them).
    void setEnabled(bool on);
    // Ledger grids accept every drop from the pick lists.
    void acceptDropsOn(QAbstractItemView *ledgerGrid);

    CursorGrid *GridOHList;
    CursorGrid *GridHList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool runFill(Source s);
    void updateSpans();

    TDtmMobu &m_dm;
    QList<QPair<QPointer<QWidget>, std::function<InputContext()>>> m_pages;
    QPoint m_pressPos;
    QList<QPointer<CursorGrid>> m_grids;
};
