// SPDX-License-Identifier: GPL-3.0-or-later
#include "KouzaListPage.h"
#include "KouzaRules.h"
#include "MasterRules.h"
#include "NameCheckListWidget.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include "reports/ReportPreviewDialog.h"
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Indexed by kind 0 to 3, the order shared with the tab captions, m_lists and Kouza::NameList.
// Changing one order alone would register names under the wrong kind.
const char *const kToggleCaptions[] = {"電子ﾏﾈｰ等\n登録", "銀行口座\n登録", "ｸﾚｼﾞｯﾄｶｰﾄﾞ\n登録", "ローン\n登録"};
const char *const kTabCaptions[] = {"電子マネー", "銀行口座", "クレジットカード", "ローン"};
} // namespace

// Builds the page around one cursor, TableKouzaList: the grid and both navigators are bound to it,
// and the registration button adds rows to it. The right-hand panel is filled later through
// setNameLists and stays hidden until a toggle is pressed.
TKouzaListPage::TKouzaListPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetKouzaList"));
    // Runs before the grid is bound, so the row rules and field texts are in place when it first
    // reads the cursor. It returns at once when the module already has them.
    installMasterRules(dm);

    m_grid = new CursorGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridKouzaList"));
    // One list serves both the closing day and the payment day column.
    const QStringList days = Kouza::dayChoices();
    m_grid->setColumns({
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("ｺｰﾄﾞ")).integer().widthPx(56),
        GridColumn(QStringLiteral("KouzaShurui"), QStringLiteral("口座種類")).pick(Kouza::kindNames()).widthPx(118),
        GridColumn(QStringLiteral("SisanHusai"), QStringLiteral("資産／負債"))
            .pick(QStringList{Kouza::Sisan, Kouza::Husai})
            .text([](const GridRow &r) { return r.isNull(QStringLiteral("SisanHusai")) ? QString() : Kouza::sisanHusaiText(r.boolean(QStringLiteral("SisanHusai"))); })
            .widthPx(76),
        GridColumn(QStringLiteral("Kouzamei"), QStringLiteral("口座名")).japanese().widthPx(170),
        GridColumn(QStringLiteral("Simebi"), QStringLiteral("締め日")).pick(days).widthPx(64),
        GridColumn(QStringLiteral("Siharaigetu"), QStringLiteral("支払い月")).pick(Kouza::siharaigetuChoices()).widthPx(72),
        GridColumn(QStringLiteral("Siharaibi"), QStringLiteral("支払い日")).pick(days).widthPx(64),
        GridColumn(QStringLiteral("HikiotosiKouzaCode"), QStringLiteral("引落しｺｰﾄﾞ"))
            // Read when the list opens: a bank saved a moment ago on this page is offered at once.
            .pick([this](const GridRow &) {
                // A failed read is reported inside this call and leaves the earlier codes in
                // place, so the column can still offer them.
                fillHikiotosiKouzaCodes();
                return m_hikiotosiCodes;
            })
            .widthPx(84),
        GridColumn(QStringLiteral("KyuujituTaiouHouhou"), QStringLiteral("支払日休日対応方法")).pick(Kouza::kyuujituChoices()).widthPx(132),
    });
    m_grid->bind(dm.TableKouzaList);

    m_naviMove = new TCaptionDBNavi(this);
    m_naviMove->setObjectName(QStringLiteral("CaptionDBNaviKouzaList1"));
    m_naviMove->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    // Both navigators drive the same cursor; this one only moves through the rows, the next one
    // inserts, deletes, posts and cancels.
    m_naviMove->bind(dm.TableKouzaList);
    m_naviEdit = new TCaptionDBNavi(this);
    m_naviEdit->setObjectName(QStringLiteral("CaptionDBNaviKouzaList2"));
    m_naviEdit->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    m_naviEdit->bind(dm.TableKouzaList);

    m_toggles = new QButtonGroup(this);
    m_toggles->setExclusive(false); // all four may be up
    auto *top = new QHBoxLayout;
    top->addWidget(m_naviMove);
    top->addWidget(m_naviEdit);
    top->addStretch(1);
    for (int k = 0; k < 4; ++k) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("BtnToroku%1").arg(k + 1));
        b->setText(QString::fromUtf8(kToggleCaptions[k]));
        b->setCheckable(true);
        b->setMinimumSize(92, 44);
        // The id is the kind; idClicked hands it to toggleClicked, which uses it as the tab index.
        m_toggles->addButton(b, k);
        top->addWidget(b);
    }
    connect(m_toggles, &QButtonGroup::idClicked, this, &TKouzaListPage::toggleClicked);
    top->addSpacing(12);
    m_btnPrint = new QPushButton(QStringLiteral("プレビューして\n印刷"), this);
    m_btnPrint->setObjectName(QStringLiteral("ButtonKouzaInsatu"));
    m_btnPrint->setMinimumSize(104, 44);
    top->addWidget(m_btnPrint);
    connect(m_btnPrint, &QPushButton::clicked, this, &TKouzaListPage::ButtonKouzaInsatuClick);

    m_rightPanel = new QWidget(this);
    m_rightPanel->setObjectName(QStringLiteral("PanelKouzaRight"));
    auto *right = new QVBoxLayout(m_rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(m_rightPanel);
    m_tabs->setObjectName(QStringLiteral("PageControlKouzaShurui"));
    for (int k = 0; k < 4; ++k) {
        // Tab k and m_lists[k] belong together, since BtnTorokuClick uses the current tab index to
        // pick the list.
        m_lists[k] = new NameCheckListWidget(m_tabs);
        m_lists[k]->setObjectName(QStringLiteral("CheckListBoxKouza%1").arg(k + 1));
        m_tabs->addTab(m_lists[k], QString::fromUtf8(kTabCaptions[k]));
    }
    right->addWidget(m_tabs, 1);
    m_btnToroku = new QPushButton(QStringLiteral("登録"), m_rightPanel);
    m_btnToroku->setObjectName(QStringLiteral("BtnToroku"));
    m_btnToroku->setMinimumHeight(32);
    right->addWidget(m_btnToroku);
    connect(m_btnToroku, &QPushButton::clicked, this, &TKouzaListPage::BtnTorokuClick);
    m_rightPanel->setFixedWidth(340);

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(m_rightPanel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(body, 1);

    fillHikiotosiKouzaCodes();
    resetPanel();
}

// The lists go to the tabs by position, in the order of Kouza::NameList.
void TKouzaListPage::setNameLists(const QStringList &eleMoney, const QStringList &bank, const QStringList &creditCard,
                                  const QStringList &loan)
{
    m_lists[0]->setNames(eleMoney);
    m_lists[1]->setNames(bank);
    m_lists[2]->setNames(creditCard);
    m_lists[3]->setNames(loan);
}

// A closed database gives an empty list. The member is assigned only after the read has succeeded,
// so an error leaves the previous codes. Errors are reported here because the grid calls this
// while it opens its pick list.
void TKouzaListPage::fillHikiotosiKouzaCodes()
{
    try {
        m_hikiotosiCodes = m_dm.DatabaseMobu.isOpen() ? Kouza::hikiotosiKouzaCodes(m_dm) : QStringList();
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TKouzaListPage::resetPanel()
{
    m_rightPanel->hide();
    m_tabs->setCurrentIndex(0);
}

QAbstractButton *TKouzaListPage::registrationButton(int kind) const { return m_toggles->button(kind); }

// The button has already changed its state when this runs. Pressing one shows the panel on its
// tab; releasing one hides the panel, even if another button is still down, because the group is
// not exclusive.
void TKouzaListPage::toggleClicked(int kind)
{
    m_rightPanel->show();
    if (!m_toggles->button(kind)->isChecked())
        m_rightPanel->hide();
    else
        m_tabs->setCurrentIndex(kind);
}

void TKouzaListPage::ButtonKouzaInsatuClick()
{
    try {
        // The report gets the same text function the grid uses, so both print "資産" and "負債" alike.
        ReportPrint::kouzaList(this, *m_dm.TableKouzaList, Kouza::sisanHusaiText);
    } catch (...) {
        // Caught here because an exception must not leave a slot and reach Qt's event loop.
        reportException(std::current_exception());
    }
}

// Registers the checked names of the tab now showing; the tab decides the kind, not the toggle
// buttons. The grid is brought back to the cursor afterwards whether or not registration
// succeeded.
void TKouzaListPage::BtnTorokuClick()
{
    // Text still in a cell editor has to reach the cursor first, since registration begins by
    // ending the current edit and then appends rows.
    CursorGridView::commitEditors(m_dm.TableKouzaList);
    const int kind = m_tabs->currentIndex();
    try {
        // The cast relies on the tabs having the same order as the enum: tab 1 is NameList::Bank.
        Kouza::registerFromNameList(m_dm, Kouza::NameList(kind), m_lists[kind]->checkedNames());
    } catch (...) {
        reportException(std::current_exception());
    }
    // A card left unposted waits in the grid for its attributes.
    m_grid->view()->syncToCursor();
    // Still editing means a new row was refused, usually a card without its closing day, so the
    // keyboard goes to the grid where it can be completed.
    if (m_dm.TableKouzaList->isEditing())
        m_grid->view()->setFocus();
}
