// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportPreviewDialog.h"
#include <QCoreApplication>
#include "KakuninForm.h"
#include "ZeroRowDialog.h"
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include "widgets/CursorGrid.h"
#include "widgets/Dialogs.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

// Shows reports in a print preview and carries each print request from its data to that preview.
// The ReportPrint functions that take cursors post pending edits, ask their question if they have
// one, put the answer into the variables or the template, and only then read the rows. preview()
// hands template and rows to a modal dialog, which keeps them so that paint() and exportPdf() work
// from the same data. Both can show a progress dialog whose cancel button stops the page making.
ReportProgress::ReportProgress(QWidget *parent, const QString &label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("キャンセル"), 0, 100, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("印刷"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(400);
    // Left on, these two would reset and close the dialog as soon as the bar reached its maximum,
    // although pages may still be in the making.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

ReportProgress::~ReportProgress() { delete m_dialog; }

Report::Progress ReportProgress::callback()
{
    // The callback holds a copy of the pointer, not the dialog itself, so it must not be called
    // after this ReportProgress is gone.
    return [d = m_dialog](int rows, int total, int pages) {
        // A negative row count reports a new page only, so the bar stays where it is. The maximum
        // is at least 1, because a range of 0 to 0 would turn the bar into a busy indicator: no
        // rows give 0 of 1.
        if (rows >= 0) {
            d->setMaximum(qMax(total, 1));
            d->setValue(qMin(rows, qMax(total, 1)));
        }
        d->setLabelText(QStringLiteral("ページを作成しています… %1 ページ").arg(pages));
        // Keeps the window answering, so the cancel button can be pressed.
        QApplication::processEvents();
        return !d->wasCanceled();
    };
}

namespace {
// The preview's page buttons, its page number box and the page count beside it.
void hideNavigation(QToolBar *bar)
{
    // Qt's own captions, as its translation shows them.
    QStringList names;
    for (const char *n : {"First page", "Previous page", "Next page", "Last page"})
        names << QCoreApplication::translate("QPrintPreviewDialog", n);
    for (QAction *a : bar->actions()) {
        QWidget *w = bar->widgetForAction(a);
        // The buttons are known by their captions, the number box and the page count by their
        // widget type. The action is hidden rather than the widget, because a tool bar governs its
        // widgets' visibility through their actions.
        if (names.contains(a->text()) || qobject_cast<QLineEdit *>(w) || qobject_cast<QLabel *>(w))
            a->setVisible(false);
    }
}
} // namespace

ReportPreviewDialog::ReportPreviewDialog(const Report::Report &report, Report::DataSet data, QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(report), m_data(std::move(data))
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(QStringLiteral("プレビュー"));
    // Set before any painting, since render() takes the first section's layout from the device.
    printer()->setPageLayout(m_report.pageLayout(0));
    printer()->setDocName(m_report.name);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paint);
    m_pdfAction = new QAction(QStringLiteral("PDF出力"), this);
    m_pdfAction->setObjectName(QStringLiteral("ActionPdfExport"));
    m_pdfAction->setToolTip(QStringLiteral("PDF ファイルに出力"));
    connect(m_pdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    // The dialog offers no access to its tool bar, so it is searched for by type. Without one the
    // action exists but has no button.
    if (QToolBar *bar = findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(m_pdfAction);
        if (!m_report.pageNavigation)
            hideNavigation(bar);
    }
    resize(1100, 800);
}

void ReportPreviewDialog::paint(QPrinter *printer)
{
    ReportProgress progress(this, QStringLiteral("ページを作成しています…"));
    // Runs anew each time the preview asks for its pages, for instance after a page setup change,
    // so m_report and m_data must stay intact between calls.
    Report::render(m_report, m_data, *printer, progress.callback());
}

bool ReportPreviewDialog::exportPdf()
{
    const Report::PdfExport &e = Report::pdfExport();
    Dialogs &d = Dialogs::instance();
    const QString offered = QDir(TDtmMobu::getMyDocumentsPath()).filePath(e.fileName);
    const QString path = d.saveFileName(this, QStringLiteral("PDF ファイルに出力"), offered, QStringLiteral("PDF ファイル (*.pdf)"), false);
    // No path means that the file dialog was cancelled, which counts as no export.
    if (path.isEmpty())
        return false;
    if (e.overwritePrompt && QFileInfo::exists(path) &&
        !d.confirm(QStringLiteral("%1 は既に存在します。\r\n上書きしますか？").arg(QFileInfo(path).fileName())))
        return false;
    // The block ends the progress dialog before an error message can appear. With showProgress off
    // an empty callback is passed, and the export then runs without a way to cancel it.
    Report::RenderResult r;
    {
        std::unique_ptr<ReportProgress> progress;
        if (e.showProgress)
            progress = std::make_unique<ReportProgress>(this, QStringLiteral("PDF ファイルに出力しています…"));
        r = Report::writePdf(m_report, m_data, path, progress ? progress->callback() : Report::Progress());
    }
    if (!r.error.isEmpty()) {
        d.error(QStringLiteral("%1 に書き込めません。\r\n%2").arg(QDir::toNativeSeparators(path), r.error));
        return false;
    }
    // True only when the file was written; a cancelled export returns false without a message.
    return !r.cancelled;
}

int ReportPreviewDialog::preview(QWidget *parent, const Templates::Template &t, Report::DataSet data)
{
    // A template without a file name leaves the one set earlier in place, as the export settings
    // are shared by the whole program.
    if (!t.pdfFileName.isEmpty())
        Report::pdfExport().fileName = t.pdfFileName;
    ReportPreviewDialog dlg(t.report, std::move(data), parent ? parent->window() : nullptr);
    return Dialogs::instance().exec(dlg);
}

namespace ReportPrint {
namespace {
// Variables as a print button starts them: cleared, with the category.
Report::Variables startVariables()
{
    Report::Variables v;
    v.clear();
    v.addCategory(Templates::Category);
    return v;
}

// Pending edits are posted first: the report prints stored rows.
void postEdits(std::initializer_list<Cursor *> cursors)
{
    // Grid editors are committed before the cursors are checked, so that text still in an open
    // cell is posted with the rest. Closed cursors are passed over.
    CursorGridView::commitAllEditors();
    for (Cursor *c : cursors)
        if (c->isOpen())
            c->checkBrowseMode();
}

void show(QWidget *parent, const Templates::Template &t, const std::function<Report::DataSet()> &read)
{
    Report::DataSet rows;
    {
        WaitCursor wait;
        // All rows are read before the dialog opens, and the wait cursor ends with this block.
        // Because read is called at once, the callers' lambdas can capture their local variables
        // by reference.
        rows = read();
    }
    ReportPreviewDialog::preview(parent, t, std::move(rows));
}

// The fiscal year's text and the twelve month headings, quoted.
Report::Variables yearAndMonths(const QString &nendoText, const QStringList &captions)
{
    Report::Variables v = startVariables();
    v.add(QStringLiteral("vKaikeiNendo"), Report::Variables::quoted(nendoText));
    for (int m = 1; m <= 12; ++m)
        v.add(QStringLiteral("vKikan%1").arg(m), Report::Variables::quoted(captions.value(m - 1)));
    return v;
}

// The summary, budget and comparison ask the "確認" page first; closed without OK, nothing is printed.
void summaryReport(QWidget *parent, Cursor &rows, const Report::Variables &v, Templates::Template (*build)(const Report::Variables &, bool))
{
    postEdits({&rows});
    const std::optional<bool> hide = ZeroRowDialog::ask(parent);
    // Tests whether there was an answer, not what it was: false is a valid choice and goes on to
    // the template.
    if (!hide)
        return;
    const Templates::Template t = build(v, *hide);
    show(parent, t, [&] { return t.read(rows); });
}

void ledger(QWidget *parent, Cursor &rows, bool genkin)
{
    postEdits({&rows});
    // The question opens on the choice recorded last, unless the caller has just set it, as
    // dataGenkin() does.
    const QString kaipage = TFormKakunin::askKaipage(parent);
    if (kaipage.isEmpty())
        return; // cancelled
    Report::Variables v = startVariables();
    v.add(QStringLiteral("vIsKaipage"), kaipage);
    const Templates::Template t = genkin ? Templates::frxReportDataGenkin(v) : Templates::frxReportDataBank(v);
    show(parent, t, [&] { return t.read(rows); });
}
} // namespace

void kouzaList(QWidget *parent, Cursor &rows, const std::function<QString(bool)> &sisanHusaiText)
{
    postEdits({&rows});
    const Templates::Template t = Templates::frxReportKouzaList();
    show(parent, t, [&] {
        Report::DataSet d = t.read(rows);
        // The stored truth value is replaced by its display text before the preview sees the rows.
        // Empty values stay empty and are not shown as the text for false.
        d.mapField(QStringLiteral("SisanHusai"), [&](const QVariant &v) { return v.isNull() ? v : QVariant(sisanHusaiText(v.toBool())); });
        return d;
    });
}

void himokuUtiwake(QWidget *parent, Cursor &himoku, Cursor &utiwake, bool withUtiwake)
{
    postEdits({&himoku, &utiwake});
    Report::Variables v = startVariables();
    // True and False are passed without quotes; text() returns such expressions as written.
    v.add(QStringLiteral("vIsUtiwakePress"), withUtiwake ? QStringLiteral("True") : QStringLiteral("False"));
    const Templates::Template t = Templates::frxReportHimokuUtiwake(v);
    show(parent, t, [&] { return t.read(himoku, utiwake); });
}

void dataGenkin(QWidget *parent, Cursor &rows)
{
    // The cash list always offers printing together first.
    TFormKakunin::setMatometeInsatu(true);
    ledger(parent, rows, true);
}

// The recorded choice is not reset here, so the dialog starts with whatever was confirmed or set
// last, even for another report.
void dataBank(QWidget *parent, Cursor &rows) { ledger(parent, rows, false); }

void creditData(QWidget *parent, Cursor &master, Cursor &shousai)
{
    postEdits({&master, &shousai});
    // Set before the question, as the dialog's constructor reads the choice to preselect its radio
    // button.
    TFormKakunin::setMatometeInsatu(true);
    const QString kaipage = TFormKakunin::askKaipage(parent);
    if (kaipage.isEmpty())
        return; // cancelled
    Report::Variables v = startVariables();
    v.add(QStringLiteral("vIsKaipage"), kaipage);
    const Templates::Template t = Templates::frxReportCreditData(v);
    show(parent, t, [&] { return t.read(master, shousai); });
}

void loanData(QWidget *parent, Cursor &master, Cursor &shousai)
{
    postEdits({&master, &shousai});
    const Templates::Template t = Templates::frxReportLoanData(startVariables());
    show(parent, t, [&] { return t.read(master, shousai); });
}

void yoteihyou(QWidget *parent, Cursor &rows, bool nendoChecked)
{
    postEdits({&rows});
    Report::Variables v = startVariables();
    if (nendoChecked) {
        // With nendoChecked no question is asked and the value is the one for printing together.
        // Otherwise the user decides, and the first radio button is relabelled to speak of fiscal
        // years.
        v.add(QStringLiteral("vIsKaipage"), QStringLiteral("False"));
    } else {
        TFormKakunin::setMatometeInsatu(true);
        const QString kaipage = TFormKakunin::askKaipage(parent, QStringLiteral("年度別に印刷する"));
        if (kaipage.isEmpty())
            return; // cancelled
        v.add(QStringLiteral("vIsKaipage"), kaipage);
    }
    const Templates::Template t = Templates::frxReportYoteihyou(v);
    show(parent, t, [&] { return t.read(rows); });
}

void zandakaList(QWidget *parent, Cursor &rows)
{
    postEdits({&rows});
    const Templates::Template t = Templates::frxReportFileteredZandakaList();
    show(parent, t, [&] { return t.read(rows); });
}

void nenkanShuukei(QWidget *parent, Cursor &rows, const QString &nendoText, const QStringList &monthCaptions)
{
    summaryReport(parent, rows, yearAndMonths(nendoText, monthCaptions), Templates::frxReportNenkanShuukei);
}

void yosanJissekiMemory(QWidget *parent, Cursor &rows, const QString &nengetuText)
{
    Report::Variables v = startVariables();
    // Added before summaryReport() asks its question; if that is cancelled, the variables are
    // simply dropped.
    v.add(QStringLiteral("vYosanNengetu"), Report::Variables::quoted(nengetuText));
    summaryReport(parent, rows, v, Templates::frxReportYosanJissekiMemory);
}

void yosanJissekiTaihi(QWidget *parent, Cursor &rows, const QString &nendoText, const QStringList &bandCaptions)
{
    // The band captions travel in vKikan1 to vKikan12, the same variables that nenkanShuukei()
    // fills with month captions.
    summaryReport(parent, rows, yearAndMonths(nendoText, bandCaptions), Templates::frxReportYosanJissekiTaihi);
}

void kyuuyoMeisai(QWidget *parent, const QList<std::pair<QString, QString>> &scriptVariables)
{
    // Script variables hold plain text; quoted, they read back as the same text.
    Report::Variables v;
    for (const auto &[name, text] : scriptVariables)
        v.add(name, Report::Variables::quoted(text));
    // The data set is empty, so no master band is printed; the values reach the page through
    // variables, in bands that need no row.
    ReportPreviewDialog::preview(parent, Templates::frxReportKyuuyoMeisai(v), Report::DataSet());
}

void zeiHokenItiran(QWidget *parent, Cursor &rows)
{
    postEdits({&rows});
    const Templates::Template t = Templates::frxReportZeiHokenItiran();
    show(parent, t, [&] { return t.read(rows); });
}
void searchResults(QWidget *parent, Report::DataSet rows, const QString &jouken, const QString &goukei)
{
    Report::Variables v = startVariables();
    v.add(QStringLiteral("vJouken"), Report::Variables::quoted(jouken));
    v.add(QStringLiteral("vGoukei"), Report::Variables::quoted(goukei));
    // The rows come as a finished data set, so no cursor is posted or read here; they are moved on
    // to the dialog instead of being copied.
    ReportPreviewDialog::preview(parent, Templates::searchResults(v), std::move(rows));
}

void forecast(QWidget *parent, Report::DataSet rows, const QString &jouken)
{
    Report::Variables v = startVariables();
    // Quoting keeps apostrophes in the condition text intact, since text() undoes exactly what
    // quoted() adds.
    v.add(QStringLiteral("vJouken"), Report::Variables::quoted(jouken));
    ReportPreviewDialog::preview(parent, Templates::forecast(v), std::move(rows));
}
} // namespace ReportPrint
