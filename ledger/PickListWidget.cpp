// SPDX-License-Identifier: GPL-3.0-or-later
#include "PickListWidget.h"
#include "InputCurrencyDialog.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Builds two read-only lists, one of shop and category pairs and one of categories, and turns a
// double click, Enter or a finished drag into a ledger entry. All three routes end in runFill,
// which asks activeInput for the input page in front and hands its context and the amount dialog
// to the fill function of the chosen list. One event filter serves the lists and the ledger grids
// alike: a watched object that is not one of the lists is treated as a drop target. The list a
// drag came from is kept in a variable shared by the whole process, set on a mouse press and read
// at the drop.
const char *kMime = "application/x-mobuly-picklist";
PickListWidget::Source g_dragSource = PickListWidget::Source::Himoku;

// The grid has no parent yet. Whoever places it takes ownership; until then the destructor of
// PickListWidget has to delete it.
CursorGrid *makeList(Cursor *cursor, const QList<GridColumn> &columns)
{
    auto *g = new CursorGrid;
    g->setColumns(columns);
    g->bind(cursor);
    g->setReadOnly(true);
    g->setAllowAppend(false);
    g->setRowIndicator(false);
    QTableView *v = g->view();
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows must stay in cursor order: updateSpans merges only neighbouring rows with equal
    // TenmeiCode and reads the cursor by the grid's row number.
    v->setSortingEnabled(false);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->horizontalHeader()->setStretchLastSection(true);
    return g;
}
} // namespace

PickListWidget::PickListWidget(TDtmMobu &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    GridOHList = makeList(dm.TableOmiseListSelect,
                          {GridColumn(QStringLiteral("LookTenmei"), QStringLiteral("店名")).widthPx(130), GridColumn(QStringLiteral("LookHimokumei"), QStringLiteral("費目")),
                           GridColumn(QStringLiteral("TenmeiCode")).hide(), GridColumn(QStringLiteral("HimokuCode")).hide()});
    GridOHList->setObjectName(QStringLiteral("GridOHList"));
    GridHList = makeList(dm.TableHimokuList,
                         {GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目")).widthPx(130), GridColumn(QStringLiteral("HimokuZokusei"), QStringLiteral("属性"))});
    GridHList->setObjectName(QStringLiteral("GridHList"));
    m_grids = {GridOHList, GridHList};

    // Keys arrive at the view, mouse and drag events at its viewport, so both need the filter.
    for (CursorGrid *g : {GridOHList, GridHList}) {
        g->view()->installEventFilter(this);
        g->view()->viewport()->installEventFilter(this);
    }
    // GridHListDBTVCellDblClick, GridOHList1DBTVCellDblClick
    connect(GridHList->view(), &QAbstractItemView::doubleClicked, this, [this] {
        // Only a double click runs this hook; Enter and a drop go straight to runFill.
        if (beforeDoubleClickFill)
            beforeDoubleClickFill();
        InputFromHimokuList();
    });
    connect(GridOHList->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (beforeDoubleClickFill)
            beforeDoubleClickFill();
        InputFromOmiseHimokuList();
    });
    // A shop with several categories shows its name once over its rows.
    connect(GridOHList->model(), &QAbstractItemModel::modelReset, this, &PickListWidget::updateSpans);
    // Spans are fixed to row numbers, so an inserted or removed row would leave them over the
    // wrong shop.
    connect(GridOHList->model(), &QAbstractItemModel::rowsInserted, this, &PickListWidget::updateSpans);
    connect(GridOHList->model(), &QAbstractItemModel::rowsRemoved, this, &PickListWidget::updateSpans);
    updateSpans();

    // The window is looked up when the dialog opens, because the list has no parent at this point
    // and is placed later.
    amountDialog = [this](InputCurrencyValues &v) { return TFormInputCurrency::run(m_dm, GridHList->window(), v); };
}

// A list already destroyed by its parent has cleared its QPointer, so nothing is deleted twice.
PickListWidget::~PickListWidget()
{
    // The main window owns the lists it placed; lists never placed (tests) are this object's.
    for (const QPointer<CursorGrid> &g : m_grids)
        if (g && !g->parent())
            delete g;
}

PickListWidget::Source PickListWidget::dragSource() { return g_dragSource; }

void PickListWidget::setOmiseListVisible(bool on)
{
    if (showOmiseList)
        showOmiseList(on);
    else
        GridOHList->setVisible(on);
}

void PickListWidget::setEnabled(bool on)
{
    GridOHList->setEnabled(on);
    GridHList->setEnabled(on);
}

// Gives each run of equal TenmeiCode one tall name cell. Codes 5, 5, 5, 8 give a span of three
// rows from row 0, and row 3 stays single.
void PickListWidget::updateSpans()
{
    QTableView *v = GridOHList->view();
    Cursor *c = GridOHList->cursor();
    // Cleared before the early return, so a closed cursor leaves no old spans behind.
    v->clearSpans();
    if (!c || !c->isOpen())
        return;
    const int col = GridOHList->model()->columnOf(QStringLiteral("LookTenmei"));
    const int n = GridOHList->model()->rowCount();
    for (int start = 0; start < n;) {
        int end = start + 1;
        const QVariant code = c->rowValue(start, QStringLiteral("TenmeiCode"));
        while (end < n && c->rowValue(end, QStringLiteral("TenmeiCode")) == code)
            ++end;
        if (end - start > 1)
            v->setSpan(start, col, end - start, 1);
        start = end;
    }
}

void PickListWidget::addInputPage(QWidget *page, std::function<InputContext()> context) { m_pages.append({page, std::move(context)}); }

// The context function is called afresh each time, so it reports the account chosen now. When no
// page matches, the result is an empty context with InputPage::Other.
PickListWidget::InputContext PickListWidget::activeInput() const
{
    QWidget *front = pageInFront ? pageInFront() : nullptr;
    // Destroyed pages are skipped through their QPointer. Once pageInFront is set, visibility no
    // longer counts, and a null answer from it matches no page.
    for (const auto &[page, context] : m_pages)
        if (page && context && (pageInFront ? page == front : page->isVisible()))
            return context();
    return {};
}

// Runs inside slots and event handlers, where Qt does not let exceptions pass, so a failed fill is
// reported and returned as false.
bool PickListWidget::runFill(Source s)
{
    const InputContext ctx = activeInput();
    try {
        // The leading :: is needed: without it the name would find the member function, which
        // takes no arguments.
        if (s == Source::Himoku)
            return ::InputFromHimokuList(m_dm, ctx.page, ctx.account, amountDialog, ctx.saveCredit2Kaimade);
        return ::InputFromOmiseHimokuList(m_dm, ctx.page, ctx.account, amountDialog, ctx.saveCredit2Kaimade);
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

bool PickListWidget::InputFromHimokuList() { return runFill(Source::Himoku); }

bool PickListWidget::InputFromOmiseHimokuList() { return runFill(Source::Omise); }

bool PickListWidget::dropOnLedger() { return runFill(g_dragSource); }

void PickListWidget::acceptDropsOn(QAbstractItemView *ledgerGrid)
{
    ledgerGrid->viewport()->setAcceptDrops(true);
    ledgerGrid->viewport()->installEventFilter(this);
}

bool PickListWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        // Other events also come while the lists are being destroyed; their views are gone then.
        return QObject::eventFilter(watched, event);
    }
    const bool onOH = watched == GridOHList->view() || watched == GridOHList->view()->viewport();
    const bool onH = watched == GridHList->view() || watched == GridHList->view()->viewport();
    switch (event->type()) {
    case QEvent::KeyPress:
        if (onOH || onH) {
            // GridHListDBTVKeyPress, GridOHListDBTV1KeyPress: Enter runs the list's fill.
            auto *k = static_cast<QKeyEvent *>(event);
            // Return is the main key and Enter the one on the keypad. The key is consumed whether
            // or not the fill succeeds.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                runFill(onOH ? Source::Omise : Source::Himoku);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (onOH || onH) {
            // GridHListDBTVMouseDown, GridOHListDBTV1MouseDown: remember where a drag starts.
            g_dragSource = onOH ? Source::Omise : Source::Himoku;
            m_pressPos = static_cast<QMouseEvent *>(event)->position().toPoint();
        }
        break;
    case QEvent::MouseMove:
        if (onOH || onH) {
            auto *m = static_cast<QMouseEvent *>(event);
            // A press at (10,10) moved to (16,15) has length 11, which starts a drag when the
            // start distance is 10.
            if ((m->buttons() & Qt::LeftButton) && (m->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                QAbstractItemView *v = onOH ? GridOHList->view() : GridHList->view();
                // The row under the press is dragged, not the one the pointer has reached since.
                const QModelIndex at = v->indexAt(m_pressPos);
                if (at.isValid()) {
                    v->setCurrentIndex(at);
                    auto *drag = new QDrag(v);
                    auto *mime = new QMimeData;
                    // The drop checks only that this format is present; which list to fill from
                    // comes from g_dragSource.
                    mime->setData(QString::fromLatin1(kMime), onOH ? QByteArrayLiteral("O") : QByteArrayLiteral("H"));
                    mime->setText(at.siblingAtColumn(0).data().toString());
                    drag->setMimeData(mime);
                    drag->exec(Qt::CopyAction);
                    return true;
                }
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        if (!onOH && !onH) {
            // cxGridGenkinDBTableView1DragOver, cxGridDBTableView3DragOver: every drop is accepted.
            static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (!onOH && !onH) {
            auto *d = static_cast<QDropEvent *>(event);
            d->acceptProposedAction();
            // cxGridonDragDrop: the fill of the list the drag started from, once the drag has ended.
            if (d->mimeData()->hasFormat(QString::fromLatin1(kMime)))
                QTimer::singleShot(0, this, [this] { dropOnLedger(); });
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
