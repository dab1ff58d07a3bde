// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview of a report: print, zoom, page setup, page navigation, and the PDF export with the
// file name the print button chose. Pages are made anew from the rows each time it is shown.
#include "ReportTemplates.h"
#include <QPrintPreviewDialog>
#include <utility>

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

// What each print button does, start to end: the PDF file name, the variables, the questions asked
// first, and the preview over the rows the page's cursors show. Pages call the one for their button.
namespace ReportPrint {
// ButtonKouzaInsatuClick. Codes print as the page shows them (SisanHusai as "資産"/"負債").
void kouzaList(QWidget *parent, Cursor &rows, const std::function<QString(bool)> &sisanHusaiText);
// ButtonHimokuInsatuClick; withUtiwake: "内訳も印刷する" is ticked.
void himokuUtiwake(QWidget *parent, Cursor &himoku, Cursor &utiwake, bool withUtiwake);
// cxButtonGenkinPrintClick (the question starts from "まとめて") and cxButtonBankPrintClick (the
// previous choice stands).
void dataGenkin(QWidget *parent, Cursor &rows);
void dataBank(QWidget *parent, Cursor &rows);
// cxButtonCreditPrintClick and cxButtonLoanPrintClick: the edit views and their instalments.
void creditData(QWidget *parent, Cursor &master, Cursor &shousai);
void loanData(QWidget *parent, Cursor &master, Cursor &shousai);
// BitBtnSiharaiYoteihyouInsatuClick; nendoChecked: the page's "年度：" box.
void yoteihyou(QWidget *parent, Cursor &rows, bool nendoChecked);
// ButtonZandakaInsatuClick.
void zandakaList(QWidget *parent, Cursor &rows);
// ButtonNenkanShuukeiPrintClick: the year box's text and the month captions of the grid.
void nenkanShuukei(QWidget *parent, Cursor &rows, const QString &nendoText, const QStringList &monthCaptions);
// ButtonYosanhyouPressClick: the month box's text.
void yosanJissekiMemory(QWidget *parent, Cursor &rows, const QString &nengetuText);
// ButtonYosanJissekiPrintClick: the year box's text and the captions of bands 1 to 12.
void yosanJissekiTaihi(QWidget *parent, Cursor &rows, const QString &nendoText, const QStringList &bandCaptions);
// LMDButtonPrintClick, after the page's own check: the slip's texts by script variable name
// (Hizuke, InHimoku, InMoney, OutHimoku1 ... Tedorigaku, Ikisaki).
void kyuuyoMeisai(QWidget *parent, const QList<std::pair<QString, QString>> &scriptVariables);
// LMDButton1Click.
void zeiHokenItiran(QWidget *parent, Cursor &rows);
// The search's "印刷…": the rows found (fields of Templates::searchResults), what was searched and the sums.
void searchResults(QWidget *parent, Report::DataSet rows, const QString &jouken, const QString &goukei);
// The forecast page's "印刷…": the rows of Templates::forecast and the period.
void forecast(QWidget *parent, Report::DataSet rows, const QString &jouken);
} // namespace ReportPrint
