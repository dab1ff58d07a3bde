// SPDX-License-Identifier: GPL-3.0-or-later
#include "NenkanShuukeiPage.h"
#include "widgets/Progress.h"
#include "DtmShuukei.h"
#include "ShuukeiGraph.h"
#include "ShuukeiGraphForm.h"
#include "widgets/CaptionDBNavi.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include "data/DtmMobu.h"
#include "reports/ReportPreviewDialog.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds the annual summary page on one shared cursor, TableNenkanShuukei, and starts its
// recalculation. Choosing a year, pressing the recalculation button and showNendo() all lead to
// ComboShuukeihyouNendoPropertiesCloseUp(), which reopens the cursor for the year in the box and
// then has the data module recompute that year. The cursor's filter gets the year through a
// callback that the constructor installs and the destructor removes. m_captions keeps the twelve
// month headers of the last run for the grid, the graph and the print preview, so those three
// agree.
const QColor kInfo(0xFF, 0xFF, 0xB3);      // cxStyleInfo
const QColor kMoreSkyBlue(0xEE, 0xF5, 0xFD); // cxStyleMoreSkyBlue
const QColor kGridBack(0xFD, 0xF4, 0xE1);  // cxStyleGridBack
} // namespace

QColor TNenkanShuukeiPage::summaryRowColor() { return kInfo; }
QColor TNenkanShuukeiPage::moreSkyBlueColor() { return kMoreSkyBlue; }
QColor TNenkanShuukeiPage::gridBackColor() { return kGridBack; }

TNenkanShuukeiPage::TNenkanShuukeiPage(TDtmMobu &mobu, TDtmShuukei &shuukei, QWidget *parent)
    : QWidget(parent), m_mobu(mobu), m_shuukei(shuukei)
{
    setObjectName(QStringLiteral("TabSheetNenkanShuukei"));
    Cursor *table = shuukei.TableNenkanShuukei;

    ComboShuukeihyouNendo = new QComboBox(this);
    ComboShuukeihyouNendo->setObjectName(QStringLiteral("ComboShuukeihyouNendo"));
    ComboShuukeihyouNendo->setEditable(false);
    ComboShuukeihyouNendo->setMinimumWidth(90);
    // QComboBox emits activated when the user picks an entry, even the one already chosen, but not
    // when code sets the index. Filling the box therefore never starts a calculation by itself.
    connect(ComboShuukeihyouNendo, &QComboBox::activated, this, &TNenkanShuukeiPage::ComboShuukeihyouNendoPropertiesCloseUp);
    // The record filter of the summary cursor reads the year in this box.
    shuukei.ShuukeihyouNendoText = [this] { return ComboShuukeihyouNendo->currentText(); };

    CaptionDBNaviNenkanShuukei = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviNenkanShuukei"), table,
                                                      {TCaptionDBNavi::First, TCaptionDBNavi::Prior, TCaptionDBNavi::Next, TCaptionDBNavi::Last});
    CaptionDBNaviNenkanShuukeiDel = TCaptionDBNavi::make(this, QStringLiteral("CaptionDBNaviNenkanShuukeiDel"), table, {TCaptionDBNavi::Delete});
    // Our own question names the row and says what a recalculation does with it.
    CaptionDBNaviNenkanShuukeiDel->beforeAction = [this](TCaptionDBNavi::Button b) {
        if (b != TCaptionDBNavi::Delete)
            return true;
        // confirmDelete() deletes the row itself, so false is returned whatever its result: the
        // navigator must not go on to a delete of its own.
        confirmDelete();
        return false;
    };

    ButtonSaiKeisan = new QPushButton(QStringLiteral("再計算"), this);
    ButtonSaiKeisan->setObjectName(QStringLiteral("ButtonSaiKeisan"));
    connect(ButtonSaiKeisan, &QPushButton::clicked, this, &TNenkanShuukeiPage::ComboShuukeihyouNendoPropertiesCloseUp);
    ButtonNenkanShuukeiPrint = new QPushButton(QStringLiteral("プレビューして印刷"), this);
    ButtonNenkanShuukeiPrint->setObjectName(QStringLiteral("ButtonNenkanShuukeiPrint"));
    connect(ButtonNenkanShuukeiPrint, &QPushButton::clicked, this, &TNenkanShuukeiPage::ButtonNenkanShuukeiPrintClick);
    ButtonShuukeiGraph = new QPushButton(QStringLiteral("グラフ作成"), this);
    ButtonShuukeiGraph->setObjectName(QStringLiteral("ButtonShuukeiGraph"));
    connect(ButtonShuukeiGraph, &QPushButton::clicked, this, &TNenkanShuukeiPage::ButtonShuukeiGraphClick);
    for (QPushButton *b : {ButtonSaiKeisan, ButtonNenkanShuukeiPrint, ButtonShuukeiGraph})
        b->setMinimumHeight(32);

    cxGridNenkanShuukeihyou = new CursorGrid(this);
    cxGridNenkanShuukeihyou->setObjectName(QStringLiteral("cxGridNenkanShuukeihyou"));
    QList<GridColumn> cols;
    cols << GridColumn(QStringLiteral("Himokumei"), QStringLiteral("費目")).inBand(0).widthPx(130);
    const TableDef &def = table->def();
    for (int m = 1; m <= 12; ++m) {
        const QString f = NenkanShuukei::jissekiField(m);
        // Until a run returns captions, the headers are those of the table definition. The list is
        // filled in month order, so entry 0 belongs to K1Jisseki.
        m_captions << def.field(f)->caption;
        cols << GridColumn(f, m_captions.last()).money().inBand(1).widthPx(78).align(Qt::AlignRight | Qt::AlignVCenter);
    }
    cols << GridColumn(QStringLiteral("NenkanJissekiGoukei"), QStringLiteral("年間実績合計")).money().inBand(2).widthPx(100).align(Qt::AlignRight | Qt::AlignVCenter);
    for (const char *hidden : {"Nendo", "KaisiNengetu", "ShuuryouNengetu", "Block", "HimokuCode"})
        cols << GridColumn(QString::fromLatin1(hidden)).hide();
    cxGridNenkanShuukeihyou->setColumns(cols);
    cxGridNenkanShuukeihyou->setBands({{QString()}, {QStringLiteral("実績")}, {QString()}});
    // The grid takes no edits: on this page rows change through a recalculation or the delete
    // navigator.
    cxGridNenkanShuukeihyou->setReadOnly(true);
    cxGridNenkanShuukeihyou->setAllowAppend(false);
    cxGridNenkanShuukeihyou->setRowIndicator(true);
    cxGridNenkanShuukeihyou->setHeaderBackground(kInfo);
    cxGridNenkanShuukeihyou->setBandBackground(kMoreSkyBlue);
    cxGridNenkanShuukeihyou->setEvenRowBackground(kGridBack);
    // Summary rows are shaded and negative amounts are red: on a negative cell of a summary row both
    // apply (red text on the shading), so a month of deficit stands out in the totals too.
    cxGridNenkanShuukeihyou->model()->setRowStyle([](const GridRow &r, CellStyle &s) {
        // The label decides the shading, not Block or HimokuCode, so a row is shaded by the text
        // the user sees.
        if (NenkanShuukei::isSummaryLabel(r.text(QStringLiteral("Himokumei"))))
            s.background = kInfo;
    });
    cxGridNenkanShuukeihyou->model()->setCellStyle([](const GridRow &r, const GridColumn &c, CellStyle &s) {
        // The null test comes before the amount is read, so an empty month is left alone, and zero
        // is not below Money() and keeps its colour. The suffix covers K1Jisseki to K12Jisseki;
        // NenkanJissekiGoukei ends differently and has to be named.
        if ((c.field.endsWith(QLatin1String("Jisseki")) || c.field == QLatin1String("NenkanJissekiGoukei")) && !r.isNull(c.field) &&
            r.money(c.field) < Money())
            s.text = Qt::red;
    });
    cxGridNenkanShuukeihyou->bind(table);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("年度："), this));
    top->addWidget(ComboShuukeihyouNendo);
    top->addSpacing(12);
    top->addWidget(CaptionDBNaviNenkanShuukei);
    top->addSpacing(12);
    top->addWidget(ButtonSaiKeisan);
    top->addWidget(ButtonNenkanShuukeiPrint);
    top->addSpacing(12);
    top->addWidget(CaptionDBNaviNenkanShuukeiDel);
    top->addSpacing(12);
    top->addWidget(ButtonShuukeiGraph);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(cxGridNenkanShuukeihyou, 1);
}

TNenkanShuukeiPage::~TNenkanShuukeiPage()
{
    // The filter must not read a box that is gone.
    m_shuukei.ShuukeihyouNendoText = nullptr;
}

// Rebuilds the list without starting a calculation. The query runs before the box is cleared, so
// if it throws, the old list and choice remain; the exception goes to the caller.
void TNenkanShuukeiPage::fillNendoList()
{
    const QString chosen = ComboShuukeihyouNendo->currentText();
    QStringList years;
    const QueryResult r = m_mobu.DatabaseMobu.select(QStringLiteral("SELECT KaikeiNendo FROM NendoList ORDER BY KaikeiNendo"));
    for (int i = 0; i < r.size(); ++i)
        years << QString::number(r.toInt(i, QStringLiteral("KaikeiNendo")));
    // The blocker lasts to the end of the method. Without it listeners would see interim indexes:
    // clear() gives -1 and addItems() on an empty box selects the first entry.
    QSignalBlocker block(ComboShuukeihyouNendo);
    ComboShuukeihyouNendo->clear();
    ComboShuukeihyouNendo->addItems(years);
    // The year is found again by its text, as its position may have moved. If it has left
    // NendoList, indexOf() gives -1 and the box shows no choice.
    ComboShuukeihyouNendo->setCurrentIndex(years.indexOf(chosen));
}

void TNenkanShuukeiPage::showNendo(int nendo)
{
    try {
        fillNendoList();
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    // The search text has the same plain form that fillNendoList() writes, 2009 as "2009". An
    // unknown year gives -1, and the call below then returns without touching the cursor.
    ComboShuukeihyouNendo->setCurrentIndex(ComboShuukeihyouNendo->findText(QString::number(nendo)));
    // Called directly because setting the index in code does not emit activated.
    ComboShuukeihyouNendoPropertiesCloseUp();
}

// Works in two stages: reopen the cursor, then recompute. If the reopening fails, the error is
// reported and the calculation is not started.
void TNenkanShuukeiPage::ComboShuukeihyouNendoPropertiesCloseUp()
{
    if (ComboShuukeihyouNendo->currentIndex() < 0)
        return;
    Cursor *c = m_shuukei.TableNenkanShuukei;
    c->disableControls();
    try {
        // Reopened so that the record filter takes the year now in the box.
        c->close();
        c->open();
    } catch (...) {
        // Each way out of the reopening has to balance disableControls(), the failing one
        // included.
        c->enableControls();
        reportException(std::current_exception());
        return;
    }
    c->enableControls();
    NenkanShuukeiExec();
    // The slot also runs through showNendo(), when the grid need not be visible yet, so focus is
    // moved only to a grid that can be seen.
    if (cxGridNenkanShuukeihyou->view()->isVisible())
        cxGridNenkanShuukeihyou->view()->setFocus();
}

// Recomputes the year in the box without reopening the cursor first; the page takes only the month
// captions from the result.
void TNenkanShuukeiPage::NenkanShuukeiExec()
{
    WaitCursor wait;
    try {
        const auto progress = Dialogs::instance().progress(QStringLiteral("年間集計表を作成しています..."), 0, window());
        progress->setObjectName(QStringLiteral("NenkanShuukeiProgress"));
        const TDtmShuukei::ShuukeiResult r = m_shuukei.NenkanShuukeiExec(TDtmShuukei::nendoFromText(ComboShuukeihyouNendo->currentText()));
        // A run without captions leaves the present headers in place. Otherwise the list must have
        // twelve entries, since the loop reads m_captions[0] to m_captions[11].
        if (!r.captions.isEmpty()) {
            // Kept as well as shown, because the graph and the print preview take their month
            // headers from m_captions and not from the grid.
            m_captions = r.captions;
            for (int m = 1; m <= 12; ++m)
                cxGridNenkanShuukeihyou->setHeaderCaption(NenkanShuukei::jissekiField(m), m_captions[m - 1]);
        }
    } catch (...) {
        reportException(std::current_exception());
    }
}

// Returns true only after a row was deleted. A closed or empty cursor, a refusal and a failed
// delete all give false; the failure has then already been reported.
bool TNenkanShuukeiPage::confirmDelete()
{
    Cursor *c = m_shuukei.TableNenkanShuukei;
    if (!c->isOpen() || c->isEmpty())
        return false;
    // Read from the current row, the one deleteRecord() will remove, so the question names the
    // right category.
    const QString name = c->asString(QStringLiteral("Himokumei"));
    if (!Dialogs::instance().confirm(QStringLiteral("「%1」の行を年間集計表から削除しますか？\r\n"
                                                    "（この費目にまだ実績があれば、再計算で行が作り直されます。予算は戻りません。）")
                                         .arg(name)))
        return false;
    try {
        c->deleteRecord();
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
    return true;
}

void TNenkanShuukeiPage::ButtonShuukeiGraphClick()
{
    // Filled first, so that the window's grid takes the month captions when it is made.
    try {
        // If filling fails, the method ends here and the window is not opened on a work table that
        // was not rebuilt.
        ShuukeiGraph::fill(m_shuukei, m_captions);
    } catch (...) {
        reportException(std::current_exception());
        return;
    }
    // The window lives on the stack for the length of the dialog. Its destructor runs when this
    // method returns and posts a tick still pending.
    TFormShuukeiGraph form(m_shuukei, window());
    Dialogs::instance().exec(form);
}

void TNenkanShuukeiPage::ButtonNenkanShuukeiPrintClick()
{
    try {
        // The report is given the page's own cursor and the month captions of the last run; the
        // year is the text in the box at the moment of the click.
        ReportPrint::nenkanShuukei(this, *m_shuukei.TableNenkanShuukei, ComboShuukeihyouNendo->currentText(), m_captions);
    } catch (...) {
        reportException(std::current_exception());
    }
}
