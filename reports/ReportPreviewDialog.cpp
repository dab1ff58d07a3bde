#include "ReportPreviewDialog.h"
#include "data/DtmMobu.h"
#include "widgets/Dialogs.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

ReportProgress::ReportProgress(QWidget *parent, const QString &label)
    : m_dialog(new QProgressDialog(label, QStringLiteral("キャンセル"), 0, 100, parent))
{
    m_dialog->setWindowTitle(QStringLiteral("印刷"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(400);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

ReportProgress::~ReportProgress() { delete m_dialog; }

Report::Progress ReportProgress::callback()
{
    return [d = m_dialog](int rows, int total, int pages) {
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

ReportPreviewDialog::ReportPreviewDialog(const Report::Report &report, Report::DataSet data, QWidget *parent)
    : QPrintPreviewDialog(parent), m_report(report), m_data(std::move(data))
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(QStringLiteral("プレビュー"));
    printer()->setPageLayout(m_report.pageLayout(0));
    printer()->setDocName(m_report.name);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paint);
    m_pdfAction = new QAction(QStringLiteral("PDF出力"), this);
    m_pdfAction->setObjectName(QStringLiteral("ActionPdfExport"));
    m_pdfAction->setToolTip(QStringLiteral("PDF ファイルに出力"));
    connect(m_pdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    if (QToolBar *bar = findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(m_pdfAction);
    }
    resize(1100, 800);
}

void ReportPreviewDialog::paint(QPrinter *printer)
{
    ReportProgress progress(this, QStringLiteral("ページを作成しています…"));
    Report::render(m_report, m_data, *printer, progress.callback());
}

bool ReportPreviewDialog::exportPdf()
{
    const Report::PdfExport &e = Report::pdfExport();
    Dialogs &d = Dialogs::instance();
    const QString offered = QDir(TDtmMobu::getMyDocumentsPath()).filePath(e.fileName);
    const QString path = d.saveFileName(this, QStringLiteral("PDF ファイルに出力"), offered, QStringLiteral("PDF ファイル (*.pdf)"), false);
    if (path.isEmpty())
        return false;
    if (e.overwritePrompt && QFileInfo::exists(path) &&
        !d.confirm(QStringLiteral("%1 は既に存在します。\r\n上書きしますか？").arg(QFileInfo(path).fileName())))
        return false;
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
    return !r.cancelled;
}

int ReportPreviewDialog::preview(QWidget *parent, const Templates::Template &t, Report::DataSet data)
{
    if (!t.pdfFileName.isEmpty())
        Report::pdfExport().fileName = t.pdfFileName;
    ReportPreviewDialog dlg(t.report, std::move(data), parent ? parent->window() : nullptr);
    return Dialogs::instance().exec(dlg);
}
