// SPDX-License-Identifier: GPL-3.0-or-later
#include "LedgerPage.h"
#include "PickListWidget.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/WrapRow.h"
#include "master/NendoRules.h"
#include "master/OmiseRules.h"
#include "reports/ReportPreviewDialog.h"
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Builds and runs the page of one ledger, cash or bank, with m_kind deciding columns, names and
// queries. The page keeps no rows itself: grid and navigator are bound to the ledger's cursor in
// TDtmMobu, and the choosers pass their choice to m_rules or Nendo::chooseFiscalYear, which filter
// that cursor. The year box is set back from the rules through a callback. enterPage has to run
// when the page comes to the front, as it refills the lists and points the shared sub-item cursor
// at this ledger. Open cell editors are committed before the account filter changes or balances
// are recalculated.
QStringList LedgerLists::shopNames(TDtmMobu &dm)
{
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT Tenmei FROM OmiseList ORDER BY TenmeiCode"));
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.toString(i, QStringLiteral("Tenmei"));
    return out;
}

LedgerPage::LedgerPage(TDtmMobu &dm, LedgerKind kind, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_kind(kind), m_rules(LedgerRules::install(dm))
{
    const bool genkin = kind == LedgerKind::Genkin;
    setObjectName(genkin ? QStringLiteral("GenkinPage") : QStringLiteral("BankPage"));
    // The pages belong to the main window: from now on the radio buttons decide the filters.
    m_rules.setMainWindowExists(true);

    ComboNendo = new QComboBox(this);
    ComboNendo->setObjectName(genkin ? QStringLiteral("ComboGenkinNendo") : QStringLiteral("ComboBankNendo"));
    ComboNendo->setMinimumContentsLength(6);
    // The year box names the year of the rows listed, also when the schedule page moved the period
    // and a later re-filter took it.
    m_rules.setFilterChanged(kind, [page = QPointer<LedgerPage>(this)] {
        // The rules keep this callback, so a call that comes after the page is gone must do
        // nothing. A period that is no fiscal year's is passed on as 0.
        if (page)
            page->showNendo(page->m_rules.shownNendo(page->m_kind).value_or(0));
    });
    RadioKouzaShitei = new QRadioButton(QStringLiteral("口座名を指定する"), this);
    RadioKouzaShiteiShinai = new QRadioButton(QStringLiteral("指定しない"), this);
    RadioKouzaShitei->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(RadioKouzaShitei);
    group->addButton(RadioKouzaShiteiShinai);
    ComboKouza = new QComboBox(this);
    ComboKouza->setObjectName(genkin ? QStringLiteral("ComboBoxGenkin") : QStringLiteral("ComboBoxBank"));
    ComboKouza->setMinimumContentsLength(12);

    Navi = new TCaptionDBNavi(this);
    Navi->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last, TCaptionDBNavi::Insert,
                             TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    Navi->setRowCaptions();

    BtnZandakaRecalc = new QPushButton(QStringLiteral("残高\n計算"), this);
    BtnZandakaRecalc->setObjectName(QStringLiteral("BtnZandakaRecalc"));
    BtnInsatu = new QToolButton(this);
    BtnInsatu->setText(QStringLiteral("印刷"));
    BtnInsatu->setToolTip(QStringLiteral("プレビューして印刷"));
    BtnInsatu->setObjectName(genkin ? QStringLiteral("cxButtonGenkinPrint") : QStringLiteral("cxButtonBankPrint"));

    const auto tool = [this](const QString &text, const QString &name, std::function<void()> LedgerPage::*hook) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        connect(b, &QToolButton::clicked, this, [this, hook] {
            // The hook is looked up at the click, not when the button is made, so it can be set
            // after the constructor; an unset one does nothing.
            if (this->*hook)
                Dialogs::guarded(this->*hook);
        });
        return b;
    };
    BtnTorikomi = tool(QStringLiteral("明細を取り込む…"), QStringLiteral("BtnTorikomi"), &LedgerPage::onImport);
    BtnTorikomiItiran = tool(QStringLiteral("取り込みの一覧…"), QStringLiteral("BtnTorikomiItiran"), &LedgerPage::onImportList);
    BtnCsv = tool(QStringLiteral("CSVで保存…"), QStringLiteral("BtnCsv"), &LedgerPage::onCsvSave);

    Grid = new CursorGrid(this);
    Grid->setObjectName(genkin ? QStringLiteral("cxGridGenkinDBTableView1") : QStringLiteral("cxGridDBTableView3"));
    Grid->setColumns(columns());
    // Grid and navigator share one cursor, so a move or an insert with the buttons acts on the row
    // the grid shows.
    Grid->bind(genkin ? dm.TableDataGenkin : dm.TableDataBank);
    Navi->bind(genkin ? dm.TableDataGenkin : dm.TableDataBank);

    // Choosers, then the navigator with the buttons: on two lines when the page is narrow.
    auto *top = new WrapRow;
    top->addWidget(wrapGroup(this, {new QLabel(QStringLiteral("年度："), this), ComboNendo}));
    top->addWidget(wrapGroup(this, {RadioKouzaShitei, RadioKouzaShiteiShinai, ComboKouza}));
    top->addWidget(wrapGroup(this, {Navi, BtnZandakaRecalc, BtnInsatu}));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    // Lists out and statements in, on a line of their own: the top bar has no room left.
    auto *files = new QHBoxLayout;
    files->addStretch();
    for (QToolButton *b : {BtnCsv, BtnTorikomi, BtnTorikomiItiran})
        files->addWidget(b);
    lay->addLayout(files);
    lay->addWidget(Grid, 1);

    setTabOrder(ComboNendo, RadioKouzaShitei);
    setTabOrder(RadioKouzaShitei, RadioKouzaShiteiShinai);
    setTabOrder(RadioKouzaShiteiShinai, ComboKouza);
    setTabOrder(ComboKouza, Grid->view());

    // activated comes only from the user's choice. Setting the box from code, as showNendo and the
    // refills do, therefore does not filter the ledger again.
    connect(ComboNendo, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ComboNendoCloseUp(); }); });
    // clicked rather than toggled: one switch toggles both radio buttons and would run the handler
    // twice, and setChecked from code would run it too.
    connect(RadioKouzaShitei, &QRadioButton::clicked, this, [this] { Dialogs::guarded([this] { RadioKouzaClick(); }); });
    connect(RadioKouzaShiteiShinai, &QRadioButton::clicked, this, [this] { Dialogs::guarded([this] { RadioKouzaClick(); }); });
    connect(ComboKouza, &QComboBox::activated, this, [this] { Dialogs::guarded([this] { ComboKouzaChange(); }); });
    connect(BtnZandakaRecalc, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { BtnZandakaRecalcClick(); }); });
    connect(BtnInsatu, &QToolButton::clicked, this, [this] {
        Dialogs::guarded([this] { m_kind == LedgerKind::Genkin ? cxButtonGenkinPrintClick() : cxButtonBankPrintClick(); });
    });

    // An amount typed into a cell posts the row and refreshes the balances, which resets the grid
    // and drops the cell editor that had the keyboard focus: give the focus back to the grid.
    connect(Grid->model(), &QAbstractItemModel::modelReset, this, [this] {
        // The ledger can be read again while another page is in front; a hidden grid must not
        // reach for the focus.
        if (!Grid->view()->isVisible())
            return;
        // Waits for the event loop, when the reset is over and the editor is gone. Both conditions
        // are tested then: focus that has meanwhile gone to another widget stays there, and the
        // page may have been left.
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::focusWidget() && Grid->view()->isVisible())
                Grid->view()->setFocus();
        });
    });

    PopupMenuDataCopy = new QMenu(this);
    PopupMenuDataCopy->setObjectName(QStringLiteral("PopupMenuDataCopy"));
    N1DataCopy = PopupMenuDataCopy->addAction(QStringLiteral("データをコピーする"));
    N1DataCopy->setObjectName(QStringLiteral("N1DataCopy"));
    PopupMenuDataCopy->addAction(QStringLiteral("キャンセル"));
    connect(N1DataCopy, &QAction::triggered, this, [this] {
        if (onDataCopy)
            onDataCopy();
    });
    Grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The row under the mouse becomes the selected row, the one to copy.
        const QModelIndex at = Grid->view()->indexAt(pos);
        // A click below the last row has no valid index and keeps the row selected before.
        if (at.isValid())
            Grid->view()->setCurrentIndex(at);
        // The position is in the coordinates of the viewport, not of the view, whose header would
        // shift the menu.
        PopupMenuDataCopy->popup(Grid->view()->viewport()->mapToGlobal(pos));
    });

    Nendo::addFiscalYearList(dm, this, [this](int nendo) { showNendo(nendo); });
    // Entering the page fills both lists again; the start makes the page before the data is open
    // (while a locked book's key is stretched), when nothing is read.
    if (dm.TableNendoList->isOpen())
        fillNendoList();
    // Can run before the data is open: without SQL in the account query nothing is read and the
    // chooser is filled with an empty list.
    fillKouzaList();
}

QList<GridColumn> LedgerPage::columns()
{
    TDtmMobu &dm = m_dm;
    const bool genkin = m_kind == LedgerKind::Genkin;
    // The account codes offered in the cells: 1000 to 2999 for cash, 3000 to 3999 for bank.
    const int from = genkin ? 1000 : 3000, to = genkin ? 2999 : 3999;
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("Hizuke")).date();
    // The lists are passed as functions, so building the columns reads no data; this matters
    // because the constructor may run before the book is open. They hold a reference to dm, which
    // must outlive the grid.
    cols << GridColumn(QStringLiteral("KouzaCode")).lookup([&dm, from, to] { return kouzaLookupItems(dm.DatabaseMobu, from, to); }).widthPx(110);
    cols << GridColumn(QStringLiteral("HimokuCode")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(110);
    if (genkin)
        cols << GridColumn(QStringLiteral("Tenmei")).combo([&dm](const GridRow &) { return LedgerLists::shopNames(dm); }).japanese().widthPx(120);
    // The sub-items of the row's own category, in display order; other text is allowed.
    cols << GridColumn(QStringLiteral("Utiwake"))
                .combo([&dm](const GridRow &r) { return InputCurrency::utiwakeOf(dm, int(r.integer(QStringLiteral("HimokuCode")))); })
                .japanese()
                .widthPx(120);
    // Both amount columns get a sum. The order differs: money in comes first for cash, money out
    // first for bank.
    if (genkin) {
        cols << GridColumn(QStringLiteral("Shuunyuu")).money().sum();
        cols << GridColumn(QStringLiteral("Sishutu")).money().sum();
    } else {
        cols << GridColumn(QStringLiteral("Hikidasi")).money().sum();
        cols << GridColumn(QStringLiteral("Azukeire")).money().sum();
    }
    // The balance is worked out by the walks in LedgerRules, so it can't be typed; being a running
    // figure, it gets no sum.
    cols << GridColumn(QStringLiteral("Zandaka")).money().readOnlyColumn();
    cols << GridColumn(QStringLiteral("Bikou")).japanese().widthPx(200);
    return cols;
}

void LedgerPage::setPickLists(PickListWidget *lists)
{
    // May be null; enterPageSteps tests it before each use.
    m_lists = lists;
    if (!lists)
        return;
    lists->acceptDropsOn(Grid->view());
    // The context is put together when the list asks for it, so it carries the account chosen at
    // that moment, not the one at registration.
    lists->addInputPage(this, [this] {
        PickListWidget::InputContext ctx;
        ctx.page = m_kind == LedgerKind::Genkin ? InputPage::Genkin : InputPage::Bank;
        ctx.account = pageAccount();
        return ctx;
    });
}

PageAccount LedgerPage::pageAccount() const
{
    // Takes what the account box shows, also while 指定しない is checked and the box is disabled. With
    // nothing chosen the code is 0.
    PageAccount a;
    a.kouzamei = ComboKouza->currentText();
    a.kouzaCode = ComboKouza->currentIndex() < 0 ? 0 : ComboKouza->currentData().toInt();
    return a;
}

std::optional<int> LedgerPage::chosenNendo() const
{
    // An empty choice is kept apart from a year number, so the request can tell that no year was
    // chosen.
    if (ComboNendo->currentIndex() < 0)
        return std::nullopt;
    return ComboNendo->currentData().toInt();
}

void LedgerPage::fillNendoList()
{
    fillNendoChooser(ComboNendo, m_dm.DatabaseMobu);
}

void LedgerPage::showNendo(int nendo)
{
    showNendoIn(ComboNendo, m_dm.DatabaseMobu, nendo);
}

void LedgerPage::fillKouzaList()
{
    Query &q = m_kind == LedgerKind::Genkin ? m_dm.QueryFilteredKouzaListGenkin0 : m_dm.QueryFilteredKouzaListBank1;
    QList<LookupItem> accounts;
    if (!q.sql().isEmpty()) {
        // Closed and opened again so that accounts added or renamed since the last fill appear.
        q.close();
        q.open();
        const QueryResult &r = q.result();
        for (int i = 0; i < r.size(); ++i)
            accounts.append({r.toInt(i, QStringLiteral("KouzaCode")), r.toString(i, QStringLiteral("Kouzamei"))});
    }
    fillChooser(ComboKouza, accounts);
    // The choice goes to the first account, or to none in an empty list, without signals: filling
    // the box is not a choice by the user.
    const QSignalBlocker block(ComboKouza);
    ComboKouza->setCurrentIndex(ComboKouza->count() > 0 ? 0 : -1);
}

void LedgerPage::refreshLists()
{
    // The refill puts the box on the first account, so the account the rules are showing is looked
    // up again afterwards. If it is no longer in the list, the first one stays. The ledger itself
    // is not filtered again here, unlike in enterPageSteps.
    fillKouzaList();
    if (const int i = ComboKouza->findData(m_rules.shownKouza(m_kind)); i >= 0) {
        const QSignalBlocker block(ComboKouza);
        ComboKouza->setCurrentIndex(i);
    }
    fillNendoList();
    // After the refill, so that the year is picked from the new entries.
    showNendo(m_rules.shownNendo(m_kind).value_or(0));
}

void LedgerPage::enterPage()
{
    // The steps read the database and move cursors, so they run inside the same guard as the
    // button handlers.
    Dialogs::guarded([this] { enterPageSteps(); });
}

void LedgerPage::enterPageSteps()
{
    const bool genkin = m_kind == LedgerKind::Genkin;
    // First of all, so that a value still in a cell editor goes to its row before the cursors are
    // closed or filtered.
    CursorGridView::commitAllEditors();
    if (m_lists) {
        // The shop list is shown on the cash page only, as InputFromOmiseHimokuList takes no shop
        // for the bank; its rows are read again just for that page.
        m_lists->setOmiseListVisible(genkin);
        if (genkin)
            Omise::ListupOmiseSelect(m_dm);
    }
    // The account choice starts again from the first account of the ledger.
    fillKouzaList();
    fillNendoList();
    // Comes after the refill, since it is the newly selected first account whose code is wanted.
    m_dm.CurKouzaCode = LedgerRules::kouzaCodeByName(m_dm, ComboKouza->currentText());
    // The sub-item cursor follows this ledger's current row.
    Cursor &ledger = m_rules.cursor(m_kind);
    // Both ledger pages use this one detail cursor, so each entry has to set its master anew;
    // closing and opening it then reads the sub-items for the current row's HimokuCode.
    m_dm.TableUtiwakeDetail->setMaster(&ledger, {QStringLiteral("HimokuCode")}, {QStringLiteral("HimokuCode")});
    m_dm.TableUtiwakeDetail->close();
    m_dm.TableUtiwakeDetail->open();
    if (m_lists)
        m_lists->setEnabled(true);
    const Nendo::Page page = genkin ? Nendo::Page::Genkin : Nendo::Page::Bank;
    if (genkin) {
        // The last row's date becomes the starting date for new entries. An empty ledger gives an
        // invalid date, which InputCurrency::create replaces with today.
        ledger.last();
        m_dm.InputHizuke = ledger.isEmpty() ? QDate() : ledger.asDate(QStringLiteral("Hizuke"));
    }
    // The shared fiscal-year choice re-filters the ledgers, goes to their last rows and sets InputHizuke.
    Nendo::Request req;
    req.page = page;
    // Read after fillNendoList, so the year is one that the refilled box offers, or none.
    req.listYear = chosenNendo();
    Nendo::chooseFiscalYear(m_dm, req);
}

void LedgerPage::ComboNendoCloseUp()
{
    WaitCursor wait; // the year's rows are read
    Database::Moment moment(m_dm.DatabaseMobu); // one look at what other programs wrote
    Nendo::Request req;
    req.page = m_kind == LedgerKind::Genkin ? Nendo::Page::Genkin : Nendo::Page::Bank;
    req.listYear = chosenNendo();
    Nendo::chooseFiscalYear(m_dm, req);
    // Focus moves on to the next control.
    RadioKouzaShitei->isChecked() ? RadioKouzaShitei->setFocus() : RadioKouzaShiteiShinai->setFocus();
}

void LedgerPage::RadioKouzaClick()
{
    const bool shitei = RadioKouzaShitei->isChecked();
    // With all accounts listed there is no single account to choose or to recalculate;
    // recalcZandaka would stop without a message.
    ComboKouza->setEnabled(shitei);
    BtnZandakaRecalc->setEnabled(shitei);
    // The edited row may drop out of the list under the new filter, so its cell is committed while
    // it is still there.
    CursorGridView::commitAllEditors();
    m_rules.setKouzaShitei(m_kind, shitei);
}

void LedgerPage::ComboKouzaChange()
{
    // The typed value belongs to a row of the account shown until now and has to be stored before
    // the rows change.
    CursorGridView::commitAllEditors();
    m_rules.selectKouzaByName(m_kind, ComboKouza->currentText());
}

void LedgerPage::BtnZandakaRecalcClick()
{
    // An amount still in the editor has to reach its row first, or the balances would be worked
    // out without it.
    CursorGridView::commitAllEditors();
    // true marks a call from the button: the user is asked to confirm, and on the cash page an
    // account outside the cash ledger gets a message instead of a silent stop.
    m_rules.recalcZandaka(m_kind, true);
}

// The report gets the cursor the grid is bound to, not a query of its own made here.
void LedgerPage::cxButtonGenkinPrintClick() { ReportPrint::dataGenkin(this, *m_dm.TableDataGenkin); }

void LedgerPage::cxButtonBankPrintClick() { ReportPrint::dataBank(this, *m_dm.TableDataBank); }
