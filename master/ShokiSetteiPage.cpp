// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShokiSetteiPage.h"
#include "MasterRules.h"
#include "NendoRules.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

// Builds the settings page and keeps its two spin boxes and the one row of TableShokiSettei in
// step. A user's change goes through spinEdited into the row, which then stays in edit until the
// editor is left and the row is posted. In the other direction the page observes the cursor, and
// showSettings copies the row into the boxes with m_showing raised, so that this is not taken for
// an edit. The fiscal-year grid and its navigator work directly on TableNendoList.
TShokiSetteiPage::TShokiSetteiPage(TDtmMobu &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TabSheetShokiSettei"));
    installMasterRules(dm);

    auto *groupSimegetu = new QGroupBox(QStringLiteral("締め月"), this);
    groupSimegetu->setObjectName(QStringLiteral("GroupBoxSimegetu"));
    m_spinSimegetu = new QSpinBox(groupSimegetu);
    m_spinSimegetu->setObjectName(QStringLiteral("cxSpinEditSimegetu"));
    m_spinSimegetu->setRange(1, 12);
    m_spinSimegetu->setMinimumWidth(64);
    applyImeMode(m_spinSimegetu, ImeMode::Closed);
    auto *simegetuLayout = new QHBoxLayout(groupSimegetu);
    simegetuLayout->addWidget(m_spinSimegetu);
    simegetuLayout->addWidget(new QLabel(QStringLiteral("月 月末"), groupSimegetu));
    simegetuLayout->addStretch(1);

    auto *groupNendo = new QGroupBox(QStringLiteral("会計年度の開始日と終了日"), this);
    groupNendo->setObjectName(QStringLiteral("GroupBoxNendo"));
    m_grid = new CursorGrid(groupNendo);
    m_grid->setObjectName(QStringLiteral("cxGridNendoList"));
    // The user enters only the year; the two days are read-only because the rule of
    // Nendo::installNendoRules derives them from the year and the closing month.
    m_grid->setColumns({
        GridColumn(QStringLiteral("KaikeiNendo"), QStringLiteral("年度")).integer().widthPx(70),
        GridColumn(QStringLiteral("NendoKaisibi"), QStringLiteral("開始日")).date().readOnlyColumn().widthPx(100),
        GridColumn(QStringLiteral("NendoShuuryoubi"), QStringLiteral("終了日")).date().readOnlyColumn().widthPx(100),
    });
    m_grid->bind(dm.TableNendoList);
    m_navi = new TCaptionDBNavi(groupNendo);
    m_navi->setObjectName(QStringLiteral("CaptionDBNaviNendoList"));
    m_navi->setVisibleButtons({TCaptionDBNavi::Insert, TCaptionDBNavi::Delete, TCaptionDBNavi::Post, TCaptionDBNavi::Cancel});
    m_navi->bind(dm.TableNendoList);
    auto *nendoLayout = new QVBoxLayout(groupNendo);
    nendoLayout->addWidget(m_navi, 0, Qt::AlignLeft);
    nendoLayout->addWidget(m_grid, 1);
    groupNendo->setFixedWidth(340);

    auto *groupHoliday = new QGroupBox(QStringLiteral("引落し日の休日"), this);
    groupHoliday->setObjectName(QStringLiteral("GroupBoxKyuujitu"));
    // The page itself neither loads nor stores this setting; the box is reached through
    // holidayCheckBox().
    m_checkHoliday = new QCheckBox(QStringLiteral("祝日も休日として扱う"), groupHoliday);
    m_checkHoliday->setObjectName(QStringLiteral("CheckBoxShukujitu"));
    m_checkHoliday->setToolTip(QStringLiteral("土曜・日曜に加えて、祝日と年末年始（12/31～1/3）も\r\n"
                                              "引落し日をずらす日として扱います。"));
    auto *holidayLayout = new QVBoxLayout(groupHoliday);
    holidayLayout->addWidget(m_checkHoliday);
    auto *holidayNote = new QLabel(QStringLiteral("（2000年～2099年の祝日。これから登録する引落し日に使われます。）"), groupHoliday);
    holidayNote->setWordWrap(true);
    holidayLayout->addWidget(holidayNote);
    groupHoliday->setFixedWidth(340);

    m_passwordHolder = new QWidget(this);
    m_passwordHolder->setObjectName(QStringLiteral("PasswordGroupHolder"));
    m_passwordLayout = new QVBoxLayout(m_passwordHolder);
    m_passwordLayout->setContentsMargins(0, 0, 0, 0);

    m_groupShouhizei = new QGroupBox(QStringLiteral("消費税率"), this);
    m_groupShouhizei->setObjectName(QStringLiteral("GroupBoxShouhizei"));
    m_spinShouhizei = new QSpinBox(m_groupShouhizei);
    m_spinShouhizei->setObjectName(QStringLiteral("cxSpinEditShouhizei"));
    m_spinShouhizei->setRange(0, 99);
    auto *shouhizeiLayout = new QHBoxLayout(m_groupShouhizei);
    shouhizeiLayout->addWidget(m_spinShouhizei);
    shouhizeiLayout->addWidget(new QLabel(QStringLiteral("％"), m_groupShouhizei));
    // The group is hidden but fully wired: its spin box follows the settings row and would write
    // to it like the closing month does.
    m_groupShouhizei->hide();

    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(groupSimegetu);
    leftColumn->addWidget(groupNendo, 1);
    leftColumn->addWidget(groupHoliday);
    leftColumn->addWidget(m_groupShouhizei);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(leftColumn);
    outer->addSpacing(16);
    outer->addWidget(m_passwordHolder, 1, Qt::AlignTop);

    // valueChanged is also emitted when showSettings sets a value, which is why spinEdited checks
    // m_showing.
    connect(m_spinSimegetu, &QSpinBox::valueChanged, this, [this](int v) { spinEdited(QStringLiteral("Simegetu"), v); });
    connect(m_spinShouhizei, &QSpinBox::valueChanged, this, [this](int v) { spinEdited(QStringLiteral("Shouhizeiritu"), v); });
    // Qt emits editingFinished when the box loses the focus or Enter is pressed, even if nothing
    // was changed; saveSimegetu then just reads the month again.
    connect(m_spinSimegetu, &QSpinBox::editingFinished, this, &TShokiSetteiPage::SpinEditSimegetuExit);
    // The tax rate only needs its row posted; unlike the closing month, no copy of it is kept in
    // the module here.
    connect(m_spinShouhizei, &QSpinBox::editingFinished, this, [this] {
        try {
            m_dm.TableShokiSettei->checkBrowseMode();
        } catch (...) {
            reportException(std::current_exception());
        }
    });
    // The observer is added once every widget that showSettings touches exists. The call below
    // does the first fill, since the cursor may already be open.
    dm.TableShokiSettei->addObserver(this);
    showSettings();
}

TShokiSetteiPage::~TShokiSetteiPage()
{
    // Hiding the children on the way out moves the focus, and a spin box would then report its
    // edit to a page that is already gone.
    m_spinSimegetu->disconnect(this);
    m_spinShouhizei->disconnect(this);
    // The cursor belongs to the module and outlives the page, so it must not keep a pointer to
    // this observer.
    m_dm.TableShokiSettei->removeObserver(this);
}

void TShokiSetteiPage::tabEntered()
{
    // Without a settings row the box is disabled, and the focus stays where it is.
    if (m_spinSimegetu->isEnabled() && m_spinSimegetu->isVisible())
        m_spinSimegetu->setFocus();
}

void TShokiSetteiPage::cursorChanged(Cursor *, Change change, int)
{
    // The page observes this one cursor, so the first argument is not needed. Other kinds of
    // change do not touch the boxes.
    if (change == Change::Reset || change == Change::RowChanged || change == Change::CurrentChanged)
        showSettings();
}

void TShokiSetteiPage::showSettings()
{
    const Cursor &s = *m_dm.TableShokiSettei;
    // setValue emits valueChanged when the value differs. Without this flag, moving the box from
    // 12 to a stored 3 would count as user input.
    m_showing = true;
    const bool has = s.isOpen() && !s.isEmpty();
    m_spinSimegetu->setEnabled(has);
    m_spinShouhizei->setEnabled(has);
    if (has) {
        // The box limits what it shows to 1 to 12: a stored 0 appears as 1, yet the row keeps its
        // 0 because m_showing blocks the write. Without a row the boxes keep their last values,
        // disabled.
        m_spinSimegetu->setValue(int(s.asInt(QStringLiteral("Simegetu"))));
        m_spinShouhizei->setValue(int(s.asInt(QStringLiteral("Shouhizeiritu"))));
    }
    m_showing = false;
}

void TShokiSetteiPage::spinEdited(const QString &field, int value)
{
    Cursor &s = *m_dm.TableShokiSettei;
    if (m_showing || !s.isOpen() || s.isEmpty())
        return;
    try {
        // An equal value is not written, so the row does not enter edit without a real change.
        if (s.asInt(field) != value)
            s.setInt(field, value); // edits the row; leaving the editor posts it
    } catch (...) {
        reportException(std::current_exception());
    }
}

void TShokiSetteiPage::SpinEditSimegetuExit()
{
    try {
        // Posts the month and updates CurSimegetu, which the fiscal-year rule reads when a year is
        // entered. Years already in the list keep their days, as nothing here computes them again.
        Nendo::saveSimegetu(m_dm);
    } catch (...) {
        reportException(std::current_exception());
    }
}
