// SPDX-License-Identifier: GPL-3.0-or-later
#include "HimokuListPage.h"
#include "HimokuRules.h"
#include "MasterRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include "reports/ReportPreviewDialog.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shows and edits the categories in one grid and their breakdown lines in another, with buttons to
// reorder the lines and print. Grids and navigators are bound to the data module's own cursors, so
// a move or edit made through one control acts on the same current record as the others. The page
// holds no data itself: reordering and restoring reserved categories are left to the Himoku
// functions, printing to ReportPrint. Its owner is expected to call tabEntered and tabLeft around
// each visit, the first to renew account names and the second to restore reserved categories.
const QColor kYellow(0xFF, 0xFF, 0x80);

// Each item stores the account code and shows code, kind and name: code 1000 with kind A and name
// B reads "1000  A  B". A failed query is reported and the items read so far are returned.
QList<LookupItem> accountItems(TDtmMobu &dm)
{
    QList<LookupItem> items;
    // With no open database the list is simply empty, instead of the query raising an error.
    if (!dm.DatabaseMobu.isOpen())
        return items;
    try {
        const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KouzaCode, KouzaShurui, Kouzamei FROM KouzaList ORDER BY KouzaCode"));
        for (int i = 0; i < r.size(); ++i)
            items.append({r.value(i, 0), QStringLiteral("%1  %2  %3").arg(r.toString(i, QStringLiteral("KouzaCode")),
                                                                       r.toString(i, QStringLiteral("KouzaShurui")),
                                                                       r.toString(i, QStringLiteral("Kouzamei")))});
    } catch (...) {
        reportException(std::current_exception());
    }
    return items;
}
} // namespace

THimokuListPage::THimokuListPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetHimokuList"));
    // The rules go on before any control is bound, so no edit made on this page can come ahead of
    // them.
    installMasterRules(dm);

    m_grid = new CursorGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridHimokuList"));
    // The corresponding account is picked from a list with kind and name, but text() makes the
    // cell show the bare code, since the name has its own read-only column beside it. The lookup
    // keeps a reference to dm, which must outlive the page.
    m_grid->setColumns({
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("ｺｰﾄﾞ")).integer().widthPx(56),
        GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目名")).japanese().widthPx(150),
        GridColumn(QStringLiteral("HimokuZokusei"), QStringLiteral("費目属性")).pick(Himoku::zokuseiChoices()).widthPx(80),
        GridColumn(QStringLiteral("TaiouKouzaCode"), QStringLiteral("対応ｺｰﾄﾞ"))
            .lookup([&dm] { return accountItems(dm); })
            .text([](const GridRow &r) { return r.text(QStringLiteral("TaiouKouzaCode")); })
            .widthPx(80),
        GridColumn(QStringLiteral("LookTaiouKouzamei"), QStringLiteral("対応口座名")).readOnlyColumn().widthPx(150),
    });
    // Marks reserved codes, in the code cell only. The null test comes first because a new row may
    // have no code yet, and isReserved needs a number.
    m_grid->model()->setCellStyle([](const GridRow &r, const GridColumn &c, CellStyle &s) {
        if (c.field == QLatin1String("HimokuCode") && !r.isNull(c.field) && Himoku::isReserved(r.integer(c.field)))
            s.background = kYellow;
    });
    m_grid->bind(dm.TableHimokuList);

    m_naviMove = new TCaptionDBNavi(this);
    m_naviMove->setObjectName(QStringLiteral("CaptionDBNaviHimokuList1"));
    // Moving and editing are split over two navigators on one cursor, so Delete or Post acts on
    // the record the first one moved to.
    m_naviMove->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    m_naviMove->bind(dm.TableHimokuList);
    m_naviEdit = new TCaptionDBNavi(this);
    m_naviEdit->setObjectName(QStringLiteral("CaptionDBNaviHimokuList2"));
    m_naviEdit->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    m_naviEdit->bind(dm.TableHimokuList);

    m_utiwakeGrid = new CursorGrid(this);
    m_utiwakeGrid->setObjectName(QStringLiteral("cxGridUtiwake"));
    m_utiwakeGrid->setColumns({
        GridColumn(QStringLiteral("Utiwakemei"), QStringLiteral("内訳名")).japanese().widthPx(150),
        GridColumn(QStringLiteral("Bikou"), QStringLiteral("備考")).japanese().widthPx(180),
    });
    // The page does not tie these lines to the selected category; it shows whatever rows the
    // cursor holds.
    m_utiwakeGrid->bind(dm.TableUtiwakeShosai);
    m_naviUtiwake = new TCaptionDBNavi(this);
    m_naviUtiwake->setObjectName(QStringLiteral("CaptionDBNaviUtiwake"));
    m_naviUtiwake->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    m_naviUtiwake->bind(dm.TableUtiwakeShosai);

    m_btnUp = new QPushButton(QStringLiteral("上"), this);
    m_btnUp->setObjectName(QStringLiteral("BtnUtiwakeUp"));
    m_btnDown = new QPushButton(QStringLiteral("下"), this);
    m_btnDown->setObjectName(QStringLiteral("BtnUtiwakeDown"));
    for (QPushButton *b : {m_btnUp, m_btnDown})
        b->setFixedSize(48, 36);
    connect(m_btnUp, &QPushButton::clicked, this, &THimokuListPage::BtnUpClick);
    connect(m_btnDown, &QPushButton::clicked, this, &THimokuListPage::BtnDownClick);
    auto *orderLabel = new QLabel(QStringLiteral("内訳の\n表示順"), this);
    orderLabel->setAlignment(Qt::AlignCenter);

    m_btnPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    m_btnPrint->setObjectName(QStringLiteral("ButtonHimokuInsatu"));
    m_btnPrint->setMinimumHeight(36);
    // Read only when the print button is clicked, so changing it has no effect until then.
    m_chkUtiwake = new QCheckBox(QStringLiteral("内訳も印刷する"), this);
    m_chkUtiwake->setObjectName(QStringLiteral("CheckBoxUtiwakeInsatu"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_naviMove);
    top->addWidget(m_naviEdit);
    top->addStretch(1);
    top->addWidget(m_chkUtiwake);
    top->addWidget(m_btnPrint);
    connect(m_btnPrint, &QPushButton::clicked, this, &THimokuListPage::ButtonHimokuInsatuClick);

    auto *orderButtons = new QVBoxLayout;
    orderButtons->addStretch(1);
    orderButtons->addWidget(orderLabel, 0, Qt::AlignHCenter);
    orderButtons->addWidget(m_btnUp, 0, Qt::AlignHCenter);
    orderButtons->addWidget(m_btnDown, 0, Qt::AlignHCenter);
    orderButtons->addStretch(1);

    auto *utiwake = new QGridLayout;
    auto *utiwakeCaption = new QLabel(QStringLiteral("内訳"), this);
    utiwake->addWidget(utiwakeCaption, 0, 0);
    utiwake->addWidget(m_naviUtiwake, 0, 1, Qt::AlignRight);
    // Spans the caption and navigator columns above it, leaving the third column to the order
    // buttons.
    utiwake->addWidget(m_utiwakeGrid, 1, 0, 1, 2);
    utiwake->addLayout(orderButtons, 1, 2);
    utiwake->setRowStretch(1, 1);

    auto *body = new QHBoxLayout;
    // The stretches share the width 3 to 2: of 1000 pixels, about 600 go to the categories and 400
    // to the breakdown side.
    body->addWidget(m_grid, 3);
    body->addLayout(utiwake, 2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(body, 1);
}

// Accounts may have changed on another page, so both the joined names and the drop-down list are
// renewed. The list is renewed even if the refresh failed.
void THimokuListPage::tabEntered()
{
    try {
        if (m_dm.TableHimokuList->isOpen())
            m_dm.TableHimokuList->refresh(); // the corresponding accounts' names
    } catch (...) {
        reportException(std::current_exception());
    }
    m_grid->model()->refreshLookups();
}

// An error is reported here and goes no further, so it cannot stop the user from leaving the page.
void THimokuListPage::tabLeft()
{
    try {
        Himoku::restoreReservedCategories(m_dm);
    } catch (...) {
        reportException(std::current_exception());
    }
}

// Text still in an open cell editor is committed first, so that the move works on what the user
// typed. The grid is then set to the cursor's position again, also after a failed move, because
// the cursor is changed without going through the view.
void THimokuListPage::move(bool up)
{
    CursorGridView::commitEditors(m_dm.TableUtiwakeShosai);
    try {
        Himoku::moveUtiwake(m_dm, up ? Himoku::Direction::Up : Himoku::Direction::Down);
    } catch (...) {
        reportException(std::current_exception());
    }
    m_utiwakeGrid->view()->syncToCursor();
}

// Hands over the live cursors, not copies, so the report works on the same cursors the grids show.
void THimokuListPage::ButtonHimokuInsatuClick()
{
    try {
        ReportPrint::himokuUtiwake(this, *m_dm.TableHimokuList, *m_dm.TableUtiwakeShosai, m_chkUtiwake->isChecked());
    } catch (...) {
        reportException(std::current_exception());
    }
}

void THimokuListPage::BtnUpClick() { move(true); }

void THimokuListPage::BtnDownClick() { move(false); }
