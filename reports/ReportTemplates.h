// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report templates of the program's lists. Each is built from the variables its print button
// sets and names the fields it reads; it prints whatever rows it is given, so a page hands it the
// rows its cursor shows (read()) and a test hands it rows of its own.
//
//     Report::Variables v;
//     v.addCategory(Templates::Category);
//     v.add("vIsKaipage", "False");
//     const Templates::Template t = Templates::frxReportDataGenkin(v);
//     Report::writePdf(t.report, t.read(*dm.TableDataGenkin), path);
#include "ReportEngine.h"

namespace Templates {

// The category the print buttons list their variables under (the leading blank marks a category).
inline const QString Category = QStringLiteral(" MyReportCategory");

struct Template {
    Report::Report report;
    QStringList fields;       // fields of the rows
    QStringList detailFields; // fields of each row's detail rows, when the template has them
    QString pdfFileName;      // offered by the PDF export; empty: the export keeps its name

    Report::DataSet read(const Cursor &rows) const { return Report::fromCursor(rows, fields); }
    Report::DataSet read(Cursor &master, Cursor &detail) const { return Report::fromCursors(master, fields, detail, detailFields); }
};

// Main data module.
Template frxReportDataGenkin(const Report::Variables &v);        // vIsKaipage
Template frxReportDataBank(const Report::Variables &v);          // vIsKaipage
Template frxReportCreditData(const Report::Variables &v);        // vIsKaipage; rows with instalments
Template frxReportLoanData(const Report::Variables &v);          // rows with instalments
Template frxReportYoteihyou(const Report::Variables &v);         // vIsKaipage
Template frxReportKouzaList(const Report::Variables &v = {});
Template frxReportHimokuUtiwake(const Report::Variables &v);     // vIsUtiwakePress; rows with sub-items
Template frxReportFileteredZandakaList(const Report::Variables &v = {});
// Summary data module. hideZeroRows is the check box of the "確認" page asked before them.
Template frxReportNenkanShuukei(const Report::Variables &v, bool hideZeroRows); // vKaikeiNendo, vKikan1..12
Template frxReportYosanJissekiMemory(const Report::Variables &v, bool hideZeroRows); // vYosanNengetu
Template frxReportYosanJissekiTaihi(const Report::Variables &v, bool hideZeroRows); // vKikan1..12
// Tax data module. The salary slip has no rows: its texts are script variables (plain texts).
Template frxReportKyuuyoMeisai(const Report::Variables &scriptVariables);
Template frxReportZeiHokenItiran(const Report::Variables &v = {});
// The rows a search of the book found; vJouken (what was searched) and vGoukei (count and sums) under the title.
Template searchResults(const Report::Variables &v);

// The cash-flow forecast: the days an account ends short (rows with Keikoku), then every account under a
// heading (Midasi) with what moves it and the balance after each; rows are grouped by Group. vJouken
// (the period) under the title.
Template forecast(const Report::Variables &v);

// The amounts the zero-row rule looks at.
QStringList zeroRowFields(const QString &templateName);

} // namespace Templates
