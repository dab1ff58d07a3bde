// SPDX-License-Identifier: GPL-3.0-or-later
#include "credit/SiharaiYoteihyouPage.h"

#include "data/DtmMobu.h"
#include "reports/ReportPreviewDialog.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CodeLookups.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The order is the meaning: readControls takes index + 1 as the month and showFilter goes back
// with - 1, so index 3 is April.
QStringList monthNames()
{
    return {QStringLiteral("１月"), QStringLiteral("２月"), QStringLiteral("３月"), QStringLiteral("４月"), QStringLiteral("５月"),
            QStringLiteral("６月"), QStringLiteral("７月"), QStringLiteral("８月"), QStringLiteral("９月"), QStringLiteral("10月"),
            QStringLiteral("11月"), QStringLiteral("12月")};
}
} // namespace

// The rules are installed in the initializer list, before any widget exists, so the cursor has its
// lookup and calculated fields by the time the grid is bound to it. The constructor fills the
// choosers and shows the filter but does not apply it; enterPage does that.
SiharaiYoteihyouPage::SiharaiYoteihyouPage(TDtmMobu &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_rules(SiharaiYoteiRules::install(dm))
{
    setObjectName(QStringLiteral("TabSheetSiharaiYoteihyou"));
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    RadioMihikiotosi = new QRadioButton(QStringLiteral("未引落しのみ"), this);
    RadioHikiotosizumi = new QRadioButton(QStringLiteral("引落し済みのみ"), this);
    RadioButtonSiharaiAll = new QRadioButton(QStringLiteral("すべて"), this);
    named(RadioMihikiotosi, "RadioMihikiotosi");
    named(RadioHikiotosizumi, "RadioHikiotosizumi");
    named(RadioButtonSiharaiAll, "RadioButtonSiharaiAll");
    // A button group is exclusive by default, so checking one state in showFilter clears the other
    // two.
    auto *states = new QButtonGroup(this);
    for (QRadioButton *r : {RadioMihikiotosi, RadioHikiotosizumi, RadioButtonSiharaiAll})
        states->addButton(r);
    CheckBoxSiharaiYoteiNendo = new QCheckBox(QStringLiteral("年度："), this);
    named(CheckBoxSiharaiYoteiNendo, "CheckBoxSiharaiYoteiNendo");
    ComboSiharaiNendo = new QComboBox(this);
    named(ComboSiharaiNendo, "ComboSiharaiNendo");
    ComboSiharaiNendo->setMinimumContentsLength(6);
    CheckBoxSiharaiYoteiGetu = new QCheckBox(QStringLiteral("月："), this);
    named(CheckBoxSiharaiYoteiGetu, "CheckBoxSiharaiYoteiGetu");
    ComboSiharaiGetu = new QComboBox(this);
    named(ComboSiharaiGetu, "ComboSiharaiGetu");
    ComboSiharaiGetu->addItems(monthNames());
    CheckBoxKouzamei = new QCheckBox(QStringLiteral("口座名："), this);
    named(CheckBoxKouzamei, "CheckBoxKouzamei");
    ComboBoxSiharaiKouzamei = new QComboBox(this);
    named(ComboBoxSiharaiKouzamei, "ComboBoxSiharaiKouzamei");
    ComboBoxSiharaiKouzamei->setMinimumContentsLength(12);
    BitBtnSiharaiYoteihyouInsatu = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    named(BitBtnSiharaiYoteihyouInsatu, "BitBtnSiharaiYoteihyouInsatu");
    LabelSiharaiShown = new QLabel(this);
    named(LabelSiharaiShown, "LabelSiharaiShown");
    LabelSiharaiShown->setWordWrap(true);

    // Both navigators and the grid get this same cursor, so moving or editing through one acts on
    // the row the others show.
    Cursor *c = dm.TableSiharaiYoteihyou0;
    NaviMove = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviSiharaiMove"), c,
                                    {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    NaviEdit = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviSiharaiEdit"), c,
                                    {TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});

    GridSiharaiYoteihyou = new CursorGrid(this);
    named(GridSiharaiYoteihyou, "cxGridSiharaiyoteihyouDBTableView1");
    // The code columns store the code and show a name. Their lambdas query the database whenever
    // they are called, and they hold dm by reference, so dm must outlive the grid. The paying
    // account column passes 3000 and 3999 to kouzaLookupItems, while the account column passes no
    // bounds. The withdrawn mark is read-only here and shows "済み" or nothing.
    GridSiharaiYoteihyou->setColumns({
        GridColumn(QStringLiteral("Hikiotosibi"), QStringLiteral("引落し日")).date().widthPx(80),
        GridColumn(QStringLiteral("Shubetu"), QStringLiteral("区")).widthPx(30),
        GridColumn(QStringLiteral("KouzaCode"), QStringLiteral("口座名")).lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu); }).widthPx(120),
        GridColumn(QStringLiteral("HimokuCode"), QStringLiteral("費目名")).lookup([&dm] { return himokuLookupItems(dm.DatabaseMobu); }).widthPx(110),
        GridColumn(QStringLiteral("LoanTitle"), QStringLiteral("店名・ローン名等"))
            .japanese()
            .widthPx(170)
            .footerFn([](const Cursor &) { return QStringLiteral("合計"); }),
        GridColumn(QStringLiteral("Hikiotosigaku"), QStringLiteral("引落し額")).money().sum().widthPx(90),
        GridColumn(QStringLiteral("HikiotosisakiCode"), QStringLiteral("引落し先銀行口座名"))
            .lookup([&dm] { return kouzaLookupItems(dm.DatabaseMobu, 3000, 3999); })
            .widthPx(140),
        GridColumn(QStringLiteral("Hizuke"), QStringLiteral("利用日")).date().widthPx(80),
        // cxGridSiharaiyoteihyouDBTableView1IsHikiotosizumiGetDisplayText: only the withdrawal check sets it.
        GridColumn(QStringLiteral("IsHikiotosizumi"), QStringLiteral("引落済み"))
            .textEditor()
            .text([](const GridRow &r) { return r.boolean(QStringLiteral("IsHikiotosizumi")) ? QStringLiteral("済み") : QString(); })
            .readOnlyColumn()
            .widthPx(64),
    });
    GridSiharaiYoteihyou->bind(c);
    // Appending from within the grid is off; NaviEdit still has its Insert button for a new row.
    GridSiharaiYoteihyou->setAllowAppend(false);

    auto *top = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{RadioMihikiotosi, RadioHikiotosizumi, RadioButtonSiharaiAll})
        top->addWidget(w);
    top->addSpacing(16);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBoxSiharaiYoteiNendo, ComboSiharaiNendo, CheckBoxSiharaiYoteiGetu,
                                                       ComboSiharaiGetu, CheckBoxKouzamei, ComboBoxSiharaiKouzamei})
        top->addWidget(w);
    top->addSpacing(16);
    top->addWidget(BitBtnSiharaiYoteihyouInsatu);
    top->addStretch();
    auto *navis = new QHBoxLayout;
    navis->addWidget(NaviMove);
    navis->addSpacing(16);
    navis->addWidget(NaviEdit);
    navis->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(top);
    lay->addLayout(navis);
    lay->addWidget(LabelSiharaiShown);
    // The stretch factor of 1 gives the grid the height left over by the rows above it.
    lay->addWidget(GridSiharaiYoteihyou, 1);

    // Turns a member function into a slot that runs inside Dialogs::guarded. Both lambdas copy fn,
    // because the slot is called long after this parameter has gone.
    auto handler = [this](void (SiharaiYoteihyouPage::*fn)()) {
        return [this, fn] { Dialogs::guarded([this, fn] { (this->*fn)(); }); };
    };
    // clicked, like activated on the combo boxes below, is emitted for user actions only.
    // showFilter and enterPage can therefore set the controls from code without starting another
    // read of the list.
    for (QRadioButton *r : {RadioMihikiotosi, RadioHikiotosizumi, RadioButtonSiharaiAll})
        connect(r, &QRadioButton::clicked, this, handler(&SiharaiYoteihyouPage::NendoSiharaizumiChange));
    connect(ComboSiharaiNendo, &QComboBox::activated, this, handler(&SiharaiYoteihyouPage::NendoSiharaizumiChange));
    connect(ComboBoxSiharaiKouzamei, &QComboBox::activated, this, handler(&SiharaiYoteihyouPage::NendoSiharaizumiChange));
    connect(CheckBoxSiharaiYoteiNendo, &QCheckBox::clicked, this, handler(&SiharaiYoteihyouPage::CheckBoxSiharaiYoteiNendoClick));
    connect(CheckBoxSiharaiYoteiGetu, &QCheckBox::clicked, this, handler(&SiharaiYoteihyouPage::CheckBoxSiharaiYoteiGetuClick));
    connect(CheckBoxKouzamei, &QCheckBox::clicked, this, handler(&SiharaiYoteihyouPage::CheckBoxSiharaiYoteiGetuClick));
    connect(ComboSiharaiGetu, &QComboBox::activated, this, handler(&SiharaiYoteihyouPage::ComboSiharaiGetuPropertiesCloseUp));
    connect(BitBtnSiharaiYoteihyouInsatu, &QPushButton::clicked, this, handler(&SiharaiYoteihyouPage::BitBtnSiharaiYoteihyouInsatuClick));

    // Runs when a rule has changed the filter by itself. The list has already been read again by
    // then, so only the controls and the text follow; calling NendoSiharaizumiChange here would
    // read it a second time and take the focus.
    m_rules.changed = [this] {
        showFilter();
        LabelSiharaiShown->setText(m_rules.shownText());
    };
    fillNendoChooser(ComboSiharaiNendo, dm.DatabaseMobu);
    fillChooser(ComboBoxSiharaiKouzamei, kouzaLookupItems(dm.DatabaseMobu));
    showFilter();
}

// Follows the rule in filterSql that month and account apply only within a fiscal year. The state
// buttons are left out because the state filters with or without a year.
void SiharaiYoteihyouPage::enableByNendo()
{
    const bool on = CheckBoxSiharaiYoteiNendo->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ComboSiharaiNendo, CheckBoxSiharaiYoteiGetu, ComboSiharaiGetu, CheckBoxKouzamei,
                                                       ComboBoxSiharaiKouzamei})
        w->setEnabled(on);
}

// Copies the filter into the controls, except for the year text and the account code: those two
// boxes keep their own selection.
void SiharaiYoteihyouPage::showFilter()
{
    const SiharaiYoteiRules::Filter &f = m_rules.filter;
    (f.state == HikiotosiState::Mihikiotosi   ? RadioMihikiotosi
     : f.state == HikiotosiState::Hikiotosizumi ? RadioHikiotosizumi
                                                : RadioButtonSiharaiAll)
        ->setChecked(true);
    CheckBoxSiharaiYoteiNendo->setChecked(f.nendo);
    CheckBoxSiharaiYoteiGetu->setChecked(f.getu);
    // The month is forced into 1 to 12 before it becomes an index, so a getu1 of 0 selects the
    // first entry instead of clearing the box.
    ComboSiharaiGetu->setCurrentIndex(qBound(1, f.getu1, 12) - 1);
    CheckBoxKouzamei->setChecked(f.kouza);
    // Comes after the boxes are set, since it reads the year box to decide what to enable.
    enableByNendo();
}

// The way back from showFilter, which also takes the year text and the account. It changes only
// the filter; the list stays as it is until apply().
void SiharaiYoteihyouPage::readControls()
{
    SiharaiYoteiRules::Filter &f = m_rules.filter;
    f.state = RadioMihikiotosi->isChecked()     ? HikiotosiState::Mihikiotosi
        : RadioHikiotosizumi->isChecked() ? HikiotosiState::Hikiotosizumi
                                          : HikiotosiState::All;
    f.nendo = CheckBoxSiharaiYoteiNendo->isChecked();
    f.nendoText = ComboSiharaiNendo->currentText();
    f.getu = CheckBoxSiharaiYoteiGetu->isChecked();
    f.getu1 = ComboSiharaiGetu->currentIndex() + 1;
    f.kouza = CheckBoxKouzamei->isChecked();
    // With no account selected the code is 0; if the account box is ticked, the filter then looks
    // for KouzaCode 0.
    f.kouzaCode = ComboBoxSiharaiKouzamei->currentIndex() < 0 ? 0 : ComboBoxSiharaiKouzamei->currentData().toInt();
}

// The order matters: choosers are refilled and their selections restored first, then the controls
// are read and applied, and only then can showYearsWithRows judge whether the chosen year is
// empty.
void SiharaiYoteihyouPage::enterPage()
{
    CursorGridView::commitAllEditors();
    fillNendoChooser(ComboSiharaiNendo, m_dm.DatabaseMobu);
    // Each visit starts from the current fiscal year, whatever year was chosen here last time.
    showNendoIn(ComboSiharaiNendo, m_dm.DatabaseMobu, m_dm.CurNendo);
    // The chosen account is remembered by its code, not its position, because refilling may move
    // or drop entries.
    const QVariant kouza = ComboBoxSiharaiKouzamei->currentData();
    fillChooser(ComboBoxSiharaiKouzamei, kouzaLookupItems(m_dm.DatabaseMobu));
    const QSignalBlocker block(ComboBoxSiharaiKouzamei);
    // An account no longer in the list makes findData return -1, which leaves the box without a
    // selection, the same as when none was chosen before.
    ComboBoxSiharaiKouzamei->setCurrentIndex(kouza.isValid() ? ComboBoxSiharaiKouzamei->findData(kouza) : -1);
    NendoSiharaizumiChange();
    // Counts rows with the period bounds that the call above has just set; if it lets the year go,
    // it reads the list again and updates the controls through changed.
    m_rules.showYearsWithRows();
    LabelSiharaiShown->setText(m_rules.shownText());
}

// The common path of nearly all the filter controls: controls to filter, filter to list, then the
// text, which is worked out from the bounds that apply() may have moved.
void SiharaiYoteihyouPage::NendoSiharaizumiChange()
{
    // An edit still open in a cell has to be committed before apply() closes and reopens the
    // cursor beneath it.
    CursorGridView::commitAllEditors();
    readControls();
    m_rules.apply();
    LabelSiharaiShown->setText(m_rules.shownText());
    // Puts the keyboard back on the list after a choice. The rules call apply() directly, so a
    // change that starts there leaves the focus alone.
    GridSiharaiYoteihyou->view()->setFocus();
}

void SiharaiYoteihyouPage::CheckBoxSiharaiYoteiNendoClick()
{
    // Month and account narrow a fiscal year; without one they are off.
    if (!CheckBoxSiharaiYoteiNendo->isChecked()) {
        // setChecked emits no clicked signal, so clearing the two boxes does not read the list;
        // that happens once, at the end. Ticking the year again does not bring the two limits
        // back.
        CheckBoxSiharaiYoteiGetu->setChecked(false);
        CheckBoxKouzamei->setChecked(false);
    }
    enableByNendo();
    NendoSiharaizumiChange();
}

// Also serves the account box: month and account need no adjustment of other controls, only a new
// read.
void SiharaiYoteihyouPage::CheckBoxSiharaiYoteiGetuClick() { NendoSiharaizumiChange(); }

// Open edits are committed first so that the report includes them. It is given the list's own
// cursor, and therefore works under the filter shown on the page, and is told whether the year box
// is on.
void SiharaiYoteihyouPage::BitBtnSiharaiYoteihyouInsatuClick()
{
    CursorGridView::commitAllEditors();
    ReportPrint::yoteihyou(this, *m_dm.TableSiharaiYoteihyou0, CheckBoxSiharaiYoteiNendo->isChecked());
}
