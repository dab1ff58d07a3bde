#pragma once
// The preview of a report: print, zoom, page setup, page navigation, and the PDF export with the
// file name the print button chose. Pages are made anew from the rows each time it is shown.
#include "ReportTemplates.h"
#include <QPrintPreviewDialog>

class QAction;

class ReportPreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const Report::Report &report, Report::DataSet data, QWidget *parent = nullptr);

    // Asks for the file (offering the export's file name in the documents folder), asks before
    // replacing a file, and writes the PDF with a progress that can be cancelled. True when written.
    bool exportPdf();
    QAction *pdfAction() const { return m_pdfAction; }
    const Report::Report &report() const { return m_report; }
    const Report::DataSet &data() const { return m_data; }

    // Shows the preview of a template over rows; the template's PDF file name, when it has one,
    // becomes the export's. Returns the dialog's result.
    static int preview(QWidget *parent, const Templates::Template &t, Report::DataSet data);

private:
    void paint(QPrinter *printer);

    Report::Report m_report;
    Report::DataSet m_data;
    QAction *m_pdfAction = nullptr;
};

// A progress window for making pages, shown when it takes a while; its button cancels.
class ReportProgress {
public:
    ReportProgress(QWidget *parent, const QString &label);
    ~ReportProgress();
    Report::Progress callback();

private:
    class QProgressDialog *m_dialog;
};
