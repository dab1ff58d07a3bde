// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small band report engine. A report is data: sections of bands (title, page header, group header
// and footer with sums, master and detail rows, page footer) whose cells print literal text, fields
// of the rows and a few placeholders. It is rendered page by page onto any QPagedPaintDevice, so the
// preview, the printer and a PDF file get the same pages.
//
// Cell texts follow the report designer's bracket convention:
//     "[Hizuke]"           a field of the current row, formatted by the cell's format
//     "[vKaikeiNendo]"     a report variable (its expression's value)
//     "[SUM(Shuunyuu)]"    the group's sum of a field; "[TOTAL(Shuunyuu)]" the sum from the first row
//     "[DATE]", "[Page#]"  the print date and the page number
#include "engine/Money.h"
#include <QColor>
#include <QDate>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Cursor;
class QPagedPaintDevice;

namespace Report {

inline constexpr const char *FontFamily = "IPAPGothic";
// The shading of summary rows (BackColor 1): 14215660, RGB 236, 233, 216.
inline QColor backColor() { return QColor(236, 233, 216); }

// Report variables. A value is an expression, so a text is passed quoted ('4月実績'); variables are
// listed under categories, as the report designer shows them.
class Variables {
public:
    void clear();
    void addCategory(const QString &name);
    void add(const QString &name, const QString &expression);
    bool contains(const QString &name) const { return m_values.contains(name); }
    QString expression(const QString &name) const { return m_values.value(name); }
    // The expression's value: a quoted text without its quotes, anything else as written.
    QString text(const QString &name) const;
    QStringList categories() const { return m_categories; }
    static QString quoted(const QString &text);

private:
    QStringList m_categories;
    QHash<QString, QString> m_values;
};

enum class Format {
    Plain, // amounts with thousands separators, dates yyyy/MM/dd, texts as they are
    Money, // "%2.0n": thousands separators, no decimals; empty counts as 0
    MoneyOrEmpty, // as Money, but an empty field prints empty, as the summary grids show it
    Flag,  // "未,済み"
    Mark,  // "X" when true, "-" otherwise
};
QString formatMoney(Money m);
QString formatValue(const QVariant &v, Format f);

// The rows a report prints: named fields and, per row, the rows of a detail data set.
class DataSet {
public:
    DataSet() = default;
    explicit DataSet(const QStringList &fields);

    const QStringList &fields() const { return m_fields; }
    int column(const QString &field) const { return m_columns.value(field.toLower(), -1); }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void append(const QVariantList &values, const DataSet &details = {});
    QVariant value(int row, const QString &field) const;
    Money money(int row, const QString &field) const;
    const DataSet *details(int row) const;
    // Replaces every value of a field by what f makes of it (display texts of coded fields).
    void mapField(const QString &field, const std::function<QVariant(const QVariant &)> &f);

private:
    QStringList m_fields;
    QHash<QString, int> m_columns;
    QVector<QVariantList> m_rows;
    QVector<std::shared_ptr<DataSet>> m_details;
};

// The rows a cursor shows, in its order and with its filter; the cursor does not move.
// Amounts become Money, dates QDate and booleans bool; a field the cursor lacks stays empty.
DataSet fromCursor(const Cursor &c, const QStringList &fields);
// The master cursor's rows, each with the rows its detail cursor shows for it. The master is walked
// (its detail follows) and put back on the row it was on.
DataSet fromCursors(Cursor &master, const QStringList &masterFields, Cursor &detail, const QStringList &detailFields);

// What a cell sees while it is printed.
struct Context {
    const DataSet *data = nullptr; // the band's rows (master rows, or a master row's details)
    int row = -1;
    const Variables *variables = nullptr;
    int page = 1;
    QDate printDate;
    const QHash<QString, Money> *groupSums = nullptr, *totalSums = nullptr;

    QVariant value(const QString &field) const { return data && row >= 0 ? data->value(row, field) : QVariant(); }
    Money money(const QString &field) const { return data && row >= 0 ? data->money(row, field) : Money(); }
};

struct Cell {
    double x = 0, y = 0, w = 0, h = 0; // mm inside the band; h 0 = the band's height less y
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    Format format = Format::Plain;
    double pointSize = 10;
    bool bold = false;
    bool frame = false;
    QColor background; // invalid: none

    Cell &right() { align = Qt::AlignRight | Qt::AlignVCenter; return *this; }
    Cell &center() { align = Qt::AlignHCenter | Qt::AlignVCenter; return *this; }
    Cell &fmt(Format f) { format = f; return *this; }
    Cell &size(double pt) { pointSize = pt; return *this; }
    Cell &boldFont() { bold = true; return *this; }
    Cell &framed(const QColor &back = {}) { frame = true; background = back; return *this; }
    Cell &at(double top, double height) { y = top; h = height; return *this; }
};
inline Cell cell(double x, double w, const QString &text) { Cell c; c.x = x; c.w = w; c.text = text; return c; }

struct Band {
    double height = 0; // mm; 0 = the band is not printed
    QVector<Cell> cells;
    bool lineBelow = false;
    std::function<bool(const Context &)> visible;  // unset: always
    std::function<bool(const Context &)> shaded;   // the whole band on backColor()

    bool enabled() const { return height > 0; }
};

// One page design: it starts on a new page and prints every row of the data set.
struct Section {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // mm: left, top, right, bottom
    Band title;       // first page of the section
    Band pageHeader;  // every page, under the title on the first
    Band pageFooter;  // bottom of every page
    QString groupField;           // empty: no groups
    bool groupNewPage = false;    // every group but the first starts a new page
    Band groupHeader, groupFooter;
    QStringList sumFields;        // fields summed for [SUM()] and [TOTAL()]
    Band master;
    bool masterNewPage = false;   // every master row but the first starts a new page
    std::function<bool(const Context &)> printRow; // unset: every row
    Band detail;      // once per detail row of a master row
};

struct Report {
    QString name;
    QVector<Section> sections;
    Variables variables;
    bool pageNavigation = true; // the preview offers page navigation
    QPageLayout pageLayout(int section = 0) const;
};

// Called while pages are made; returning false cancels.
using Progress = std::function<bool(int rowsDone, int rowsTotal, int pages)>;
struct RenderResult {
    int pages = 0;
    bool cancelled = false;
    QString error; // the file could not be written
};

// Renders onto a device whose painting has not begun; the device's own page layout is used for
// the first section (so a page setup made in the preview counts), later sections set theirs.
RenderResult render(const Report &report, const DataSet &data, QPagedPaintDevice &device, const Progress &progress = {},
                    const QDate &printDate = QDate::currentDate());
// The title a reader shows for the report: the largest text of the first title band, its variables
// filled in (the template's name when it has none).
QString documentTitle(const Report &report);
// Writes a PDF file (fonts embedded, text extractable, titled documentTitle); a cancelled export
// leaves no file.
RenderResult writePdf(const Report &report, const DataSet &data, const QString &path, const Progress &progress = {},
                      const QDate &printDate = QDate::currentDate());

// The PDF export of the preview, one for the program; each print button sets the file name it offers.
struct PdfExport {
    QString fileName = QStringLiteral("MobuPrint.pdf");
    bool overwritePrompt = true;
    bool showProgress = true;
    int quality = 95;
};
PdfExport &pdfExport();

} // namespace Report
