// SPDX-License-Identifier: GPL-3.0-or-later
#include "OmiseListPage.h"
#include "MasterRules.h"
#include "NameCheckListWidget.h"
#include "OmiseRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Posts a pending mark when the focus leaves the category grid.
class PostOnFocusOut : public QObject {
public:
    PostOnFocusOut(Cursor *cursor, QObject *parent) : QObject(parent), m_cursor(cursor) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && m_cursor->isEditing()) {
            // Qt does not support exceptions leaving an event handler, so a failed post is
            // reported here.
            try {
                m_cursor->post();
            } catch (...) {
                reportException(std::current_exception());
            }
        }
        // The event is passed on even after a failed post, so the grid still handles its own loss
        // of focus.
        return QObject::eventFilter(watched, event);
    }

private:
    Cursor *m_cursor;
};
} // namespace

// Builds the shop grid with its navigators on the left and the two tabs with the register button
// on the right. The grid and both navigators are bound to TableOmiseList and so share one current
// row, which is also the shop that BtnTorokuClick attaches categories to.
TOmiseListPage::TOmiseListPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetOmiseList"));
    installMasterRules(dm);

    m_grid = new CursorGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridOmiseList"));
    m_grid->setBands({{QStringLiteral("店名")}, {QStringLiteral("費目")}});
    m_grid->setColumns({
        GridColumn(QStringLiteral("TenmeiCode"), QStringLiteral("ｺｰﾄﾞ")).integer().widthPx(56).inBand(0).align(Qt::AlignRight | Qt::AlignVCenter),
        GridColumn(QStringLiteral("Tenmei"), QStringLiteral("店名")).japanese().widthPx(180).inBand(0),
        // The three categories of a shop, one under the other.
        GridColumn(QStringLiteral("LookHimokumei1"), QStringLiteral("費目1／費目2／費目3"))
            .readOnlyColumn()
            .text([](const GridRow &r) {
                // The separators are written even for an empty slot, so each category keeps its
                // own line: with only the second one set, the text is an empty line, the name and
                // another empty line.
                return QStringList{r.text(QStringLiteral("LookHimokumei1")), r.text(QStringLiteral("LookHimokumei2")),
                                   r.text(QStringLiteral("LookHimokumei3"))}
                    .join(QLatin1Char('\n'));
            })
            .widthPx(170)
            .inBand(1),
    });
    // Leaves room for the three category lines plus 8 pixels; a line spacing of 16 gives rows of
    // 56.
    m_grid->view()->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() * 3 + 8);
    m_grid->bind(dm.TableOmiseList);

    m_naviMove = new TCaptionDBNavi(this);
    m_naviMove->setObjectName(QStringLiteral("CaptionDBNaviOmiseList1"));
    m_naviMove->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    m_naviMove->bind(dm.TableOmiseList);
    m_naviEdit = new TCaptionDBNavi(this);
    m_naviEdit->setObjectName(QStringLiteral("CaptionDBNaviOmiseList2"));
    m_naviEdit->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    m_naviEdit->bind(dm.TableOmiseList);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControlOmise"));
    m_list = new NameCheckListWidget(m_tabs);
    m_list->setObjectName(QStringLiteral("CheckListBoxOmise"));
    m_tabs->addTab(m_list, QStringLiteral("お店"));
    m_himokuGrid = new CursorGrid(m_tabs);
    m_himokuGrid->setObjectName(QStringLiteral("cxGridFilteredHimoku"));
    m_himokuGrid->setColumns({
        GridColumn(QStringLiteral("IsAppend"), QStringLiteral("追加")).check().widthPx(44),
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("ｺｰﾄﾞ")).readOnlyColumn().widthPx(52),
        GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目名")).readOnlyColumn().widthPx(130),
    });
    // The grid serves only to mark existing categories: the mark is its one editable column, and
    // no rows are added here.
    m_himokuGrid->setAllowAppend(false);
    m_himokuGrid->bind(dm.TableFilteredHimokuList);
    // The filter watches the inner view, where the focus is, and belongs to the page, which
    // deletes it.
    m_himokuGrid->view()->installEventFilter(new PostOnFocusOut(dm.TableFilteredHimokuList, this));
    m_tabs->addTab(m_himokuGrid, QStringLiteral("費目"));
    // A change of tab settles a pending mark as well. Exceptions are caught because they must not
    // pass through Qt's signal delivery.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        try {
            m_dm.TableFilteredHimokuList->checkBrowseMode();
        } catch (...) {
            reportException(std::current_exception());
        }
    });
    m_btnToroku = new QPushButton(QStringLiteral("登録"), this);
    m_btnToroku->setObjectName(QStringLiteral("BtnOmiseToroku"));
    m_btnToroku->setMinimumHeight(32);
    connect(m_btnToroku, &QPushButton::clicked, this, &TOmiseListPage::BtnTorokuClick);

    auto *right = new QVBoxLayout;
    right->addWidget(m_tabs, 1);
    right->addWidget(m_btnToroku);
    auto *rightBox = new QWidget(this);
    rightBox->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    // The right side keeps its width, so the shop grid takes all the extra room when the window
    // grows.
    rightBox->setFixedWidth(290);

    auto *top = new QHBoxLayout;
    top->addWidget(m_naviMove);
    top->addWidget(m_naviEdit);
    top->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(m_grid, 1);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left, 1);
    outer->addWidget(rightBox);
}

void TOmiseListPage::setNameList(const QStringList &names) { m_list->setNames(names); }

void TOmiseListPage::tabEntered()
{
    try {
        // Closed cursors are passed over. Both refreshes share one try, so a failure on the
        // categories leaves the shops as they were read before.
        for (Cursor *c : {m_dm.TableFilteredHimokuList, m_dm.TableOmiseList})
            if (c->isOpen())
                c->refresh();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TOmiseListPage::tabLeft()
{
    try {
        // The pairs table is written only when the shops' categories differ from it, but the call
        // also moves TableOmiseList to its first row, so the shop selected on this tab is not
        // kept.
        Omise::ListupOmiseSelect(m_dm);
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TOmiseListPage::BtnTorokuClick()
{
    // Open cell editors are committed before the rules run, because the rules work on the cursors'
    // rows and would miss a value still held in an editor.
    CursorGridView::commitEditors(m_dm.TableOmiseList);
    CursorGridView::commitEditors(m_dm.TableFilteredHimokuList);
    try {
        // The tab in front decides what the button does: the name list registers the checked names
        // as shops, the category grid attaches the marked categories to the current shop.
        // Comparing the widget keeps this independent of the tab order.
        if (m_tabs->currentWidget() == m_list)
            Omise::registerShops(m_dm, m_list->checkedNames());
        else
            Omise::attachMarkedCategories(m_dm, [](const QString &q) { return Dialogs::instance().askInformation(q); });
    } catch (...) {
        reportException(std::current_exception());
    }
    // The views are synchronized after a failure or a refusal too, since the rules may have moved
    // the cursors by then; a refused question, for example, puts the categories back on their
    // first row.
    m_grid->view()->syncToCursor();
    m_himokuGrid->view()->syncToCursor();
}
