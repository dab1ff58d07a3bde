// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZandakaListPage.h"
#include "widgets/Progress.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "reports/ReportPreviewDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the balance list tab around the cursor TableFilteredZandakaList and passes what the user
// does on to ZandakaRules, which holds the chosen year and does the calculating. The check box and
// the year box both end in applyYear, which commits open editors, hands over both values and so
// has the list filtered again. The year box is refilled from NendoList with its signals blocked,
// so a refill alone applies nothing. The carry-over button follows the rules' own flag, which is
// read again after each closing balance run and each carry-over.
QList<LookupItem> accountItems(TDtmMobu &dm)
{
    // The drop-down shows code, kind and name; the cell shows the code.
    const QueryResult r = dm.DatabaseMobu.select(QStringLiteral("SELECT KouzaCode, KouzaShurui, Kouzamei FROM KouzaList ORDER BY KouzaCode"));
    QList<LookupItem> out;
    for (int i = 0; i < r.size(); ++i)
        out.append({r.value(i, QStringLiteral("KouzaCode")), QStringLiteral("%1  %2  %3")
                                                                 .arg(r.toString(i, QStringLiteral("KouzaCode")),
                                                                      r.toString(i, QStringLiteral("KouzaShurui")),
                                                                      r.toString(i, QStringLiteral("Kouzamei")))});
    return out;
}
} // namespace

// The rules are installed in the initialiser list, before the body runs, because installing adds
// the lookup fields LookKouzaShurui and LookKouzamei that the grid columns below are bound to.
ZandakaListPage::ZandakaListPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm), m_rules(ZandakaRules::install(dm))
{
    setObjectName(QStringLiteral("TabSheetZandakaList"));
    // While this flag is false the rules' filter lets every row through; from here on the check
    // box and the year decide.
    m_rules.setMainWindowExists(true);
    Cursor *list = dm.TableFilteredZandakaList;

    NaviMove = new TCaptionDBNavi(this);
    NaviMove->setVisibleButtons({TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    NaviMove->setCaption(TCaptionDBNavi::First, QStringLiteral("先頭"));
    NaviMove->setCaption(TCaptionDBNavi::Prior, QStringLiteral("前"));
    NaviMove->setCaption(TCaptionDBNavi::Next, QStringLiteral("次"));
    NaviMove->setCaption(TCaptionDBNavi::Last, QStringLiteral("最終"));
    NaviMove->bind(list);
    NaviEdit = new TCaptionDBNavi(this);
    NaviEdit->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    NaviEdit->setCaption(TCaptionDBNavi::Insert, QStringLiteral("挿入"));
    NaviEdit->setCaption(TCaptionDBNavi::Delete, QStringLiteral("削除"));
    NaviEdit->setCaption(TCaptionDBNavi::Post, QStringLiteral("保存"));
    NaviEdit->setCaption(TCaptionDBNavi::Cancel, QStringLiteral("取消"));
    NaviEdit->bind(list);

    CheckBoxZandakaNendo = new QCheckBox(QStringLiteral("年度："), this);
    // Matches the starting value of m_checked in the rules, so page and filter agree before the
    // first click.
    CheckBoxZandakaNendo->setChecked(true);
    ComboZandakaNendo = new QComboBox(this); // choice from the list only
    ComboZandakaNendo->setObjectName(QStringLiteral("ComboZandakaNendo"));
    ComboZandakaNendo->setMinimumContentsLength(6);
    ButtonCalcZandaka = new QPushButton(QStringLiteral("期末残高を計算する"), this);
    ButtonCalcZandaka->setObjectName(QStringLiteral("ButtonCalcZandaka"));

    cxGridZandakaList = new CursorGrid(this);
    cxGridZandakaList->setObjectName(QStringLiteral("cxGridZandakaList"));
    // The account lookup is passed as a function that queries KouzaList when called, and it holds
    // dm by reference, so the data module has to outlive the grid.
    cxGridZandakaList->setColumns({
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("口座ｺｰﾄﾞ"))
            .lookup([&dm] { return accountItems(dm); })
            .text([](const GridRow &r) { return r.isNull(QStringLiteral("KouzaCode")) ? QString() : r.text(QStringLiteral("KouzaCode")); })
            .widthPx(90),
        GridColumn(QStringLiteral("LookKouzaShurui"), QStringLiteral("口座種類")).readOnlyColumn().widthPx(120),
        GridColumn(QStringLiteral("LookKouzamei"), QStringLiteral("口座名")).readOnlyColumn().widthPx(160),
        GridColumn(QStringLiteral("KaikeiNendo"), QStringLiteral("年度")).integer().widthPx(60),
        GridColumn(QStringLiteral("KishuZandaka"), QStringLiteral("期首残高")).money().sum().widthPx(120),
        GridColumn(QStringLiteral("KimatuZandaka"), QStringLiteral("期末残高")).money().sum().widthPx(120),
    });
    cxGridZandakaList->bind(list);
    cxGridZandakaList->setHeaderBackground(QColor(QStringLiteral("#FFFF80")));       // cxStyleYellow
    cxGridZandakaList->setEvenRowBackground(QColor(QStringLiteral("#FDF4E1")));      // cxStyleGridBack
    QPalette footer = cxGridZandakaList->footer()->palette();
    footer.setColor(QPalette::Button, QColor(QStringLiteral("#FFFFB3")));            // cxStyleInfo
    cxGridZandakaList->footer()->setPalette(footer);

    ButtonKimmatuToJinendo = new QPushButton(QStringLiteral("次年度繰越"), this);
    ButtonKimmatuToJinendo->setObjectName(QStringLiteral("ButtonKimmatuToJinendo"));
    // Stays off until a closing balance run has set the rules' flag; the two button handlers copy
    // that flag here.
    ButtonKimmatuToJinendo->setEnabled(false);
    ButtonZandakaInsatu = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    ButtonZandakaInsatu->setObjectName(QStringLiteral("ButtonZandakaInsatu"));

    auto *top = new QHBoxLayout;
    top->addWidget(NaviMove);
    top->addWidget(NaviEdit);
    top->addSpacing(16);
    top->addWidget(CheckBoxZandakaNendo);
    top->addWidget(ComboZandakaNendo);
    top->addSpacing(16);
    top->addWidget(ButtonCalcZandaka);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ButtonKimmatuToJinendo);
    bottom->addStretch();
    bottom->addWidget(ButtonZandakaInsatu);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(cxGridZandakaList, 1);
    lay->addLayout(bottom);

    // Listens to clicked, not toggled: setChecked called from code does not emit it, so such a
    // caller has to apply the year itself.
    connect(CheckBoxZandakaNendo, &QCheckBox::clicked, this, [this] { Dialogs::guarded([this] { CheckBoxZandakaNendoChange(); }); });
    // A year chosen in the box, by the user or by the main window's tab rule, is applied at once.
    connect(ComboZandakaNendo, &QComboBox::currentIndexChanged, this, [this] { Dialogs::guarded([this] { ComboZandakaNendoPropertiesChange(); }); });
    connect(ButtonCalcZandaka, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { ButtonCalcZandakaClick(); }); });
    connect(ButtonKimmatuToJinendo, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { ButtonKimmatuToJinendoClick(); }); });
    connect(ButtonZandakaInsatu, &QPushButton::clicked, this, [this] { Dialogs::guarded([this] { ButtonZandakaInsatuClick(); }); });
    // Leaves the box filled but with no year selected, since none was chosen before. A year is
    // applied later by chooseNendo, ensureNendoChosen or the user.
    fillNendoList();
}

// Reloads the years while keeping the choice by its key, not by its position. With 2023 chosen at
// index 0 and 2022 newly added, the index becomes 1 and the year stays 2023.
void ZandakaListPage::fillNendoList()
{
    const std::optional<int> chosen = chosenNendo();
    // Clearing the box and adding the first item both move the current index; unblocked, each move
    // would run applyYear on a half-filled box.
    const QSignalBlocker block(ComboZandakaNendo);
    ComboZandakaNendo->clear();
    const QueryResult r = m_dm.DatabaseMobu.select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    for (int i = 0; i < r.size(); ++i)
        ComboZandakaNendo->addItem(r.toString(i, QStringLiteral("KaikeiNendo")), r.toInt(i, QStringLiteral("KaikeiNendo")));
    // The -1 must be set explicitly because a combo box selects its first item when filled from
    // empty. A chosen year that has left NendoList also ends at -1, as findData does not find it.
    ComboZandakaNendo->setCurrentIndex(chosen ? ComboZandakaNendo->findData(*chosen) : -1);
}

std::optional<int> ZandakaListPage::chosenNendo() const
{
    if (ComboZandakaNendo->currentIndex() < 0)
        return std::nullopt;
    return ComboZandakaNendo->currentData().toInt();
}

// Common end of every year change. The box is disabled when the check box is off, but its year is
// still handed over: the list then shows all years, while missing rows and closing balances still
// refer to that year.
void ZandakaListPage::applyYear()
{
    // Has to come first: chooseYear closes and reopens the cursor, and text still in a grid editor
    // must have reached the row by then.
    CursorGridView::commitAllEditors();
    ComboZandakaNendo->setEnabled(CheckBoxZandakaNendo->isChecked());
    m_rules.chooseYear(CheckBoxZandakaNendo->isChecked(), chosenNendo());
}

// Selects with signals blocked and then applies once by hand, so the year is applied even when the
// index does not change. A year not in NendoList leaves nothing selected, and with the check box
// ticked the list is then empty.
void ZandakaListPage::chooseNendo(int nendo)
{
    fillNendoList();
    {
        const QSignalBlocker block(ComboZandakaNendo);
        ComboZandakaNendo->setCurrentIndex(ComboZandakaNendo->findData(nendo));
    }
    applyYear();
}

void ZandakaListPage::ensureNendoChosen()
{
    fillNendoList();
    // An existing choice is left alone, and with no years in the box nothing happens. Signals are
    // not blocked here: the step from -1 to 0 is what applies the year.
    if (CheckBoxZandakaNendo->isChecked() && !chosenNendo() && ComboZandakaNendo->count() > 0)
        ComboZandakaNendo->setCurrentIndex(0); // applied through the box's change
}

void ZandakaListPage::CheckBoxZandakaNendoChange() { applyYear(); }

void ZandakaListPage::ComboZandakaNendoPropertiesChange() { applyYear(); }

void ZandakaListPage::ButtonCalcZandakaClick()
{
    // A balance still being typed must be in the row before the totals are worked out from it.
    CursorGridView::commitAllEditors();
    {
        WaitCursor wait;
        const auto progress = Dialogs::instance().progress(QStringLiteral("期末残高を計算しています..."), 0, window());
        progress->setObjectName(QStringLiteral("ZandakaProgress"));
        m_rules.calcKimatuZandaka();
    }
    // Read from the rules, not simply set to true, because without a chosen year the computation
    // does nothing and the flag keeps its former value.
    ButtonKimmatuToJinendo->setEnabled(m_rules.carryOverEnabled());
}

void ZandakaListPage::ButtonKimmatuToJinendoClick()
{
    CursorGridView::commitAllEditors();
    {
        WaitCursor wait;
        const auto progress = Dialogs::instance().progress(QStringLiteral("残高を次年度へ繰り越しています..."), 0, window());
        progress->setObjectName(QStringLiteral("CarryOverProgress"));
        m_rules.carryOver();
    }
    // If the user declines the question asked inside carryOver, the flag is unchanged and the
    // button stays available for another try.
    ButtonKimmatuToJinendo->setEnabled(m_rules.carryOverEnabled());
}

void ZandakaListPage::ButtonZandakaInsatuClick()
{
    // Hands over the same cursor the grid is bound to, so the report works from the filtered list.
    ReportPrint::zandakaList(this, *m_dm.TableFilteredZandakaList);
}
