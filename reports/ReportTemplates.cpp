// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportTemplates.h"

using namespace Report;

namespace Templates {
namespace {

constexpr double kPortraitWidth = 190, kLandscapeWidth = 277; // A4 less 10 mm margins
// Layout below is counted in this unit, so a change moves bands made from it. Bands with a fixed
// height, such as the title and footer bands, do not follow it.
constexpr double kLine = 6;                                   // mm per printed line at 10 pt

// A column: its heading and what the row prints under it.
struct Col {
    // Read as UTF-8 by L, R and C, because the headings are Japanese literals. It may be empty
    // where a list prints values without headings, as the sub-items of the category list do.
    QString header;
    // L, R and C put the brackets on, and fieldsOf() takes them off again to learn which fields a
    // row must supply.
    QString text; // "[Field]" or empty
    // Millimetres. The widths of a list should add up to no more than the printable width, as
    // nothing here scales or wraps columns. The cash ledger's nine, for example, add up to 277.
    double w;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    Format format = Format::Plain;
};
// Gives just three values, so alignment and format come from the defaults in Col: left and Plain.
// The field name goes through Latin-1, so it must be plain ASCII, while the heading may be any
// UTF-8 text.
Col L(const char *header, const char *field, double w) { return {QString::fromUtf8(header), QStringLiteral("[%1]").arg(QLatin1String(field)), w}; }
// Right-aligned, as used for amounts. The format stays Plain unless the caller passes one, so a
// column of sums is not formatted as money just because it is on the right.
Col R(const char *header, const char *field, double w, Format f = Format::Plain)
{
    return {QString::fromUtf8(header), QStringLiteral("[%1]").arg(QLatin1String(field)), w, Qt::AlignRight | Qt::AlignVCenter, f};
}
Col C(const char *header, const char *field, double w, Format f = Format::Plain)
{
    return {QString::fromUtf8(header), QStringLiteral("[%1]").arg(QLatin1String(field)), w, Qt::AlignHCenter | Qt::AlignVCenter, f};
}

// Heading cells (centred) and value cells of columns laid side by side from x0, on one line at y.
QVector<Cell> headings(const QVector<Col> &cols, double x0 = 0, double y = 0, double h = kLine)
{
    // Walks the columns with a running x, the same way values() does. Both must be given the same
    // columns and the same x0, or headings and values drift apart. A column's own alignment does
    // not count here, since headings are centred.
    QVector<Cell> out;
    double x = x0;
    for (const Col &c : cols) {
        out << cell(x, c.w, c.header).center().at(y, h);
        x += c.w;
    }
    return out;
}
// The counterpart of headings() for the row: it keeps each column's alignment and format. The
// cells still hold "[Field]" texts, not values, so one band serves for all the rows.
QVector<Cell> values(const QVector<Col> &cols, double x0 = 0, double y = 0, double h = kLine)
{
    QVector<Cell> out;
    double x = x0;
    for (const Col &c : cols) {
        Cell v = cell(x, c.w, c.text).at(y, h);
        v.align = c.align;
        v.format = c.format;
        out << v;
        x += c.w;
    }
    return out;
}
// Left edge of column i, the sum of the widths before it. For the cash ledger and i = 5 that is 24
// + 32 + 30 + 34 + 34 = 154. Passing cols.size() gives the full width of the list; a larger i
// would read past the end.
double leftOf(const QVector<Col> &cols, int i)
{
    double x = 0;
    for (int k = 0; k < i; ++k)
        x += cols[k].w;
    return x;
}

// The title takes the top 11 mm and the print date the 6 mm under it, which makes the 17 mm
// height. Callers that add lines below start from this height and then raise it.
Band titleBand(double width, const QString &title, bool bold = false)
{
    Band b;
    b.height = 17;
    Cell t = cell(0, width, title).center().size(16).at(0, 11);
    if (bold)
        t.boldFont();
    // The date cell ends at the right edge: with a width of 277 it runs from 217 to 277. The width
    // passed must therefore match the section's margins.
    b.cells << t << cell(width - 60, 60, QStringLiteral("印刷日：[DATE]")).right().at(11, 6);
    return b;
}

// The page number sits 2 mm down in a 6 mm cell, filling the 8 mm band. The text is a placeholder
// filled in when pages are made, so a caller can put words around it, as ledgerList() does.
Band footerBand(double width, const QString &text = QStringLiteral("[Page#]"))
{
    Band b;
    b.height = 8;
    b.cells << cell(width - 40, 40, text).right().at(2, 6);
    return b;
}

// The height is separate from the cells' own, so a band can be taller than its text. Callers pass
// kLine + 1 to leave a millimetre between the heading text and the line below.
Band lineBand(const QVector<Cell> &cells, double height = kLine, bool lineBelow = false)
{
    Band b;
    b.height = height;
    b.cells = cells;
    b.lineBelow = lineBelow;
    return b;
}

Section section(QPageLayout::Orientation o)
{
    Section s;
    s.orientation = o;
    return s;
}

// Compares with the exact text "True". Other spellings such as "true" or "1" count as off, so
// whoever sets these variables must write it this way.
bool isTrue(const Variables &v, const char *name) { return v.text(QLatin1String(name)) == QLatin1String("True"); }

// Group footer of two lines: the group's sums with label, and the sums from the first row.
Band sumsFooter(const QVector<Col> &cols, int firstSumCol, const QStringList &fields, const QString &groupLabel, const QString &totalLabel)
{
    // Two lines of kLine with 1 mm above and below: 14 mm. The group's sums are at y = 1 and the
    // running totals at y = 7.
    Band b;
    b.height = 2 * kLine + 2;
    // The labels end where the first summed column begins, so the columns left of it must be at
    // least 40 mm wide together. In the cash ledger that column starts at 154, and the labels fill
    // 114 to 154.
    const double labelW = 40, x = leftOf(cols, firstSumCol);
    b.cells << cell(x - labelW, labelW, groupLabel).right().at(1, kLine) << cell(x - labelW, labelW, totalLabel).right().at(1 + kLine, kLine);
    double cx = x;
    for (int i = 0; i < fields.size(); ++i) {
        // The i-th field is placed under column firstSumCol + i. The summed columns must therefore
        // stand side by side, in the same order as the fields, and not run past the last column.
        const double w = cols[firstSumCol + i].w;
        // SUM is the group's own sum and TOTAL the one kept from the first row on. The same names
        // must be listed in the section's sumFields, which groupWithSums() sees to.
        b.cells << cell(cx, w, QStringLiteral("[SUM(%1)]").arg(fields[i])).right().at(1, kLine);
        b.cells << cell(cx, w, QStringLiteral("[TOTAL(%1)]").arg(fields[i])).right().at(1 + kLine, kLine);
        cx += w;
    }
    return b;
}

// Turns "[Hizuke]" into "Hizuke" by dropping the first and last character. It expects a text to be
// one bracketed field and nothing else; a column with an empty text is passed over.
QStringList fieldsOf(const QVector<Col> &cols)
{
    QStringList out;
    for (const Col &c : cols)
        if (c.text.startsWith(QLatin1Char('[')))
            out << c.text.mid(1, c.text.size() - 2);
    return out;
}

// A template's name, its variables and the file name its PDF export offers (none: the export keeps its name).
Template named(const QString &name, const Variables &v, const QString &pdf = {})
{
    // Sections and field lists start out empty, and the caller fills them. The report name matters
    // beyond display: zeroRowFields() chooses its fields by it.
    Template t;
    t.report.name = name;
    t.report.variables = v;
    t.pdfFileName = pdf;
    return t;
}

// One section of columns: the title, the headings on every page, a line a row and the page number.
// The caller adds what its list has beyond them.
Template columnList(const QString &name, const Variables &v, const QString &pdf, QPageLayout::Orientation o, const QString &title,
                    const QVector<Col> &cols, bool boldTitle = false)
{
    // Makes exactly one section, which callers then change through sections[0]. The field list
    // holds just the columns' fields, so a caller that groups by or prints another field must
    // append it.
    Template t = named(name, v, pdf);
    const double width = o == QPageLayout::Landscape ? kLandscapeWidth : kPortraitWidth;
    Section s = section(o);
    s.title = titleBand(width, title, boldTitle);
    // One millimetre taller than the heading cells, so the line under the band stays clear of the
    // text.
    s.pageHeader = lineBand(headings(cols), kLine + 1, true);
    s.pageFooter = footerBand(width);
    s.master = lineBand(values(cols));
    t.report.sections << s;
    t.fields = fieldsOf(cols);
    return t;
}

// Rows grouped by field under a bold heading, each group on a new page while vIsKaipage is on, with
// the group's sums and the sums from the first row below it.
struct SumGroup {
    // The field decides where a group begins, the heading is what is printed. They can differ: the
    // payment schedule groups by "Nendo" but prints "[Nendo]年".
    QString field, heading;
    double headingW;
    // Index into the same columns the list was made from, counted from 0. Adding or moving a
    // column before the sums means changing this number too.
    int firstSumCol;
    QStringList sums;
    QString groupLabel, totalLabel;
};
// Works on the first section, so the template must already have one, as columnList() leaves it.
// The group field is appended to the fields because it is not one of the columns; without it the
// rows would not be asked for the value they are grouped by.
void groupWithSums(Template &t, const Variables &v, const QVector<Col> &cols, const SumGroup &g)
{
    Section &s = t.report.sections[0];
    s.groupField = g.field;
    s.groupNewPage = isTrue(v, "vIsKaipage");
    s.groupHeader = lineBand({cell(0, g.headingW, g.heading).boldFont()}, kLine + 1);
    s.groupFooter = sumsFooter(cols, g.firstSumCol, g.sums, g.groupLabel, g.totalLabel);
    // The same list feeds the footer above and the sums to be kept, so the placeholders in the
    // footer and the fields being added up cannot differ.
    s.sumFields = g.sums;
    t.fields << g.field;
}

// The ledger lists: columns, a month group starting a new page on request, monthly and running sums.
Template ledgerList(const QString &name, const Variables &v, const QString &pdf, const QString &title, const QVector<Col> &cols,
                    int firstSumCol, const QStringList &sumFields)
{
    Template t = columnList(name, v, pdf, QPageLayout::Landscape, title, cols);
    // Replaces the plain page number that columnList() put there.
    t.report.sections[0].pageFooter = footerBand(kLandscapeWidth, QStringLiteral("Page:[Page#]"));
    // Groups by the computed month, not by the date column. The footer's first line is the month's
    // sum and its second the sum from the first row on.
    groupWithSums(t, v, cols,
                  {QStringLiteral("CalcNenGetu"), QStringLiteral("[CalcNenGetu]"), 60, firstSumCol, sumFields, QStringLiteral("月合計："),
                   QStringLiteral("累計：")});
    return t;
}

// The instalment lines under a credit purchase or a loan.
const QVector<Col> &instalmentCols()
{
    // Built once and handed out by reference, so the headings in the master band, the values in
    // the detail band and the detail fields come from one list and stay lined up.
    static const QVector<Col> cols{R("分割何回目", "BunkatuBaraiNankaime", 26), R("ボーナス何回目", "BonusBaraiNankaime", 28),
                                   C("引落し日", "Hikiotosibi", 28), R("引落し額", "HikiotosiKingaku", 30, Format::Money),
                                   C("引落し", "Hikiotosizumika", 18, Format::Flag), R("残　高", "KariireZangaku", 32, Format::Money)};
    return cols;
}
// Headings and values of the instalments must both start here. The six columns are 162 mm wide, so
// they end at 182 mm.
constexpr double kInstalmentIndent = 20;

// A master row of three lines: headings, values, and the headings of the instalments.
Band creditMaster(const QVector<Col> &cols)
{
    Band b;
    // Three lines with 1 mm above the first, 1 mm before the third and 1 mm at the end: headings
    // at y = 1, values at 7, instalment headings at 14 to 20, in a band of 21 mm.
    b.height = 3 * kLine + 3;
    // A cell without text, as wide as all the columns together, gives the heading line its grey
    // ground in one piece.
    Cell back = cell(0, leftOf(cols, cols.size()), QString()).at(1, kLine);
    back.background = QColor(0xF0, 0xF0, 0xF0);
    b.cells << back << headings(cols, 0, 1) << values(cols, 0, 1 + kLine) << headings(instalmentCols(), kInstalmentIndent, 2 + 2 * kLine);
    return b;
}

// The headings are part of the master band, because each purchase or loan is followed by
// instalments with columns of their own. That is why no page header is set here. The title is left
// to the caller, as its width depends on the margins.
Template creditList(const QString &name, const Variables &v, const QString &pdf, const QVector<Col> &cols)
{
    Template t = named(name, v, pdf);
    t.fields = fieldsOf(cols);
    t.detailFields = fieldsOf(instalmentCols());
    Section s = section(QPageLayout::Landscape);
    s.pageFooter = footerBand(kLandscapeWidth);
    s.master = creditMaster(cols);
    s.detail = lineBand(values(instalmentCols(), kInstalmentIndent));
    t.report.sections << s;
    return t;
}

// Rows whose listed amounts are all 0 are left out while hide is on.
std::function<bool(const Context &)> zeroRowRule(bool hide, const QStringList &fields)
{
    // An empty function means there is no rule. It differs from a rule that lets rows through,
    // since whoever calls it can test for it.
    if (!hide)
        return {};
    // Takes a copy of the list, because the function is called long after this one has returned
    // and callers pass temporaries. One amount other than 0 keeps the row, a negative one too.
    // With an empty list the loop finds nothing and the row is dropped, so the list must have
    // fields.
    return [fields](const Context &c) {
        for (const QString &f : fields)
            if (!c.money(f).isZero())
                return true;
        return false;
    };
}

// Shades a row when its BackColor is exactly 1. Text that is not a number converts to 0 and leaves
// the row unshaded. Templates using this must list BackColor among their fields.
std::function<bool(const Context &)> backColorRule()
{
    return [](const Context &c) { return c.value(QStringLiteral("BackColor")).toInt() == 1; };
}

// A heading from a variable, or the design text while the variable is not set.
QString varOr(const Variables &v, const QString &name, const QString &design)
{
    // Returns the placeholder, not the variable's value, which is put in when the page is made.
    // The test is whether the variable is present, not whether it holds text.
    return v.contains(name) ? QStringLiteral("[%1]").arg(name) : design;
}

// Two-line headings over the money columns of the budget and comparison.
Cell head2(double x, double w, const QString &top, const QString &bottom, QVector<Cell> &cells)
{
    // Appends two cells, one per line, to the list passed in. An empty lower text still gets its
    // cell. The returned cell is a copy, so changing it does not change the one in the list.
    cells << cell(x, w, top).center().at(0, kLine) << cell(x, w, bottom).center().at(kLine, kLine);
    return cells.last();
}

// A sheet of the summary lists: the headings (of headLines lines) and a row begun with the category
// column; the caller adds the money columns to both before sheetSection() takes them.
struct Sheet {
    Band head, row;
};
// Starts both bands with the same name width, so the caller's money columns must begin at nameW in
// the head and in the row. The row is half a millimetre lower than a normal line, 5.5 mm, to fit
// more categories on a page.
Sheet sheet(int headLines, double nameW, const Cell &name)
{
    Sheet sh;
    sh.head.height = headLines * kLine + 1;
    sh.head.lineBelow = true;
    sh.row.height = kLine - 0.5;
    sh.head.cells << cell(0, nameW, QStringLiteral("費目")).center();
    sh.row.cells << name;
    return sh;
}
// Rows shaded as their BackColor says, and left out as printRow says.
Section sheetSection(QPageLayout::Orientation o, const QString &title, const Sheet &sh, const std::function<bool(const Context &)> &printRow)
{
    const double width = o == QPageLayout::Landscape ? kLandscapeWidth : kPortraitWidth;
    Section s = section(o);
    s.title = titleBand(width, title);
    s.pageHeader = sh.head;
    s.pageFooter = footerBand(width);
    s.master = sh.row;
    // Has to come after the row band is assigned, as that assignment replaces the whole band and
    // would wipe the shading rule.
    s.master.shaded = backColorRule();
    s.printRow = printRow;
    return s;
}

} // namespace

// Used twice by each summary template: for the rule that hides empty rows and for the fields its
// rows must supply. The names must match those given to named(); another name yields an empty
// list, which must not reach zeroRowRule() with hiding on.
QStringList zeroRowFields(const QString &name)
{
    QStringList f;
    if (name == QLatin1String("frxReportNenkanShuukei")) {
        // The yearly total is not in the list, so it does not keep a row whose twelve months are
        // all 0.
        for (int i = 1; i <= 12; ++i)
            f << QStringLiteral("K%1Jisseki").arg(i);
    } else if (name == QLatin1String("frxReportYosanJissekiMemory")) {
        f = QStringList{QStringLiteral("ZengetuYosan"),      QStringLiteral("ZengetuJisseki"),      QStringLiteral("SasihikiZandaka"),
                        QStringLiteral("TougetuYosan"),      QStringLiteral("TougetuJisseki"),      QStringLiteral("TuunenYosanGoukei"),
                        QStringLiteral("TuunenYosanHeikin"), QStringLiteral("TuunenJissekiGoukei"), QStringLiteral("TuunenJissekiHeikin")};
    } else if (name == QLatin1String("frxReportYosanJissekiTaihi")) {
        // Budget and result both count, 24 fields in all: a category with a budget but no spending
        // is still printed.
        for (int i = 1; i <= 12; ++i)
            f << QStringLiteral("K%1Yosan").arg(i) << QStringLiteral("K%1Jisseki").arg(i);
    }
    return f;
}

Template frxReportDataGenkin(const Variables &v)
{
    const QVector<Col> cols{C("日　付", "Hizuke", 24),         L("口座名", "LookKouzamei", 32), L("費　目", "LookHimoku", 30),
                            L("お店など", "Tenmei", 34),        L("内　訳", "Utiwake", 34),      R("収　入", "Shuunyuu", 26),
                            R("支　出", "Sishutu", 26),         R("残　高", "Zandaka", 28),      L("備　考", "Bikou", 43)};
    // The 5 is the index of "Shuunyuu", and "Sishutu" follows it. The balance column after them is
    // not summed, as adding up balances would mean nothing.
    return ledgerList(QStringLiteral("frxReportDataGenkin"), v, QStringLiteral("現金電子マネー一覧表.pdf"), QStringLiteral("現金・電子マネー入力データ一覧表"),
                      cols, 5, {QStringLiteral("Shuunyuu"), QStringLiteral("Sishutu")});
}

Template frxReportDataBank(const Variables &v)
{
    const QVector<Col> cols{C("日　付", "Hizuke", 24),   L("口座名", "LookKouzamei", 40), L("費　目", "LookHimoku", 34),
                            L("内　訳", "Utiwake", 40),  R("引　出", "Hikidasi", 28),     R("預　入", "Azukeire", 28),
                            R("残　高", "Zandaka", 30),  L("備　考", "Bikou", 53)};
    // Here the summed pair starts at index 4, "Hikidasi", because this list has one text column
    // fewer before it than the cash list.
    return ledgerList(QStringLiteral("frxReportDataBank"), v, QStringLiteral("銀行口座入力データ一覧表.pdf"), QStringLiteral("銀行口座入力データ一覧表"), cols,
                      4, {QStringLiteral("Hikidasi"), QStringLiteral("Azukeire")});
}

Template frxReportCreditData(const Variables &v)
{
    const QVector<Col> cols{C("利用年月日", "RiyouNengappi", 26), L("口座名", "LookCardName", 34),     L("費目名", "LookHimokumei", 30),
                            R("利用金額", "CreditKingaku", 28, Format::Money), R("分割回数", "BunkatuKaisuu", 20),
                            C("引落先ｺｰﾄﾞ", "HikiotosisakiKouzaCode", 22), L("引落し先口座名", "LookKouzamei", 40),
                            R("残　高", "Zandaka", 30, Format::Money), R("総支払額", "TotalSiharaigaku", 30, Format::Money)};
    Template t = creditList(QStringLiteral("frxReportCreditData"), v, QStringLiteral("クレジット入力データ一覧表.pdf"), cols);
    Section &s = t.report.sections[0];
    // With 15 mm at each side, A4 across leaves 297 - 30 = 267 mm. The title and footer below are
    // therefore made 10 mm narrower than kLandscapeWidth, and the footer from creditList() is
    // replaced. The columns take 260 mm.
    s.margins = QMarginsF(15, 10, 15, 10);
    s.title = titleBand(kLandscapeWidth - 10, QStringLiteral("クレジットデータ一覧"));
    s.pageFooter = footerBand(kLandscapeWidth - 10);
    // Groups by month with a heading but without a footer of sums, so the group is set up here and
    // not through groupWithSums().
    s.groupField = QStringLiteral("CalcNenGetu");
    s.groupNewPage = isTrue(v, "vIsKaipage");
    s.groupHeader = lineBand({cell(0, 60, QStringLiteral("[CalcNenGetu]")).boldFont()}, kLine + 1, true);
    t.fields << QStringLiteral("CalcNenGetu");
    return t;
}

Template frxReportLoanData(const Variables &v)
{
    const QVector<Col> cols{C("利用年月日", "RiyouNengappi", 24), L("ローン名", "LoanTitle", 32), L("費目名", "LookHimokumei", 24),
                            R("借入金額", "CreditKingaku", 24, Format::Money), R("ボーナス", "BonusHensaiKingaku", 20),
                            R("総支払額", "TotalSiharaigaku", 22), R("期間", "HensaiKikan", 10), C("単", "HensaiKikanTan-i", 8),
                            R("利率", "Nenriritu", 12), C("支払日", "Siharaibi", 14), L("引落し先口座名", "LookKouzamei", 31),
                            R("支払済合計", "SiharaizumiGoukeiKingaku", 26, Format::Money), R("残　高", "Zandaka", 30, Format::Money)};
    Template t = creditList(QStringLiteral("frxReportLoanData"), v, QStringLiteral("ローン入力データ一覧表.pdf"), cols);
    Section &s = t.report.sections[0];
    s.title = titleBand(kLandscapeWidth, QStringLiteral("ローンデータ一覧"));
    // Starts each loan on a new page, so its instalments stand under their own loan.
    s.masterNewPage = true;
    return t;
}

Template frxReportYoteihyou(const Variables &v)
{
    const QVector<Col> cols{C("引落し日", "Hikiotosibi", 24),   C("区", "Shubetu", 8),           L("口座名", "Kouzamei", 30),
                            L("費目名", "Himokumei", 28),       R("引落し額", "Hikiotosigaku", 26, Format::Money),
                            L("引落し先銀行口座名", "HikiotosisakiKouzamei", 36), C("利用日", "Hizuke", 24),
                            C("済み", "IsHikiotosizumi", 14, Format::Mark)};
    Template t = columnList(QStringLiteral("frxReportYoteihyou"), v, QStringLiteral("支払い予定表.pdf"), QPageLayout::Portrait,
                            QStringLiteral("クレジット・ローン支払い予定表"), cols, true);
    // Index 4 is the amount column, which starts at 90 mm, leaving 50 to 90 for the labels. The
    // group is a year here, so vIsKaipage breaks pages by year and not by month.
    groupWithSums(t, v, cols,
                  {QStringLiteral("Nendo"), QStringLiteral("[Nendo]年"), 40, 4, {QStringLiteral("Hikiotosigaku")}, QStringLiteral("年度合計："),
                   QStringLiteral("総合計：")});
    return t;
}

Template frxReportKouzaList(const Variables &v)
{
    const QVector<Col> cols{C("ｺｰﾄﾞ", "KouzaCode", 14),    L("口座種類", "KouzaShurui", 26), C("資産/負債", "SisanHusai", 18),
                            L("口座名", "Kouzamei", 40),    C("締日", "Simebi", 14),          C("支払月", "Siharaigetu", 14),
                            C("支払日", "Siharaibi", 14),   C("引落しｺｰﾄﾞ", "HikiotosiKouzaCode", 22),
                            L("支払日休日対応", "KyuujituTaiouHouhou", 28)};
    return columnList(QStringLiteral("frxReportKouzaList"), v, QStringLiteral("口座リスト.pdf"), QPageLayout::Portrait, QStringLiteral("口座リスト"), cols);
}

Template frxReportHimokuUtiwake(const Variables &v)
{
    const QVector<Col> cols{C("ｺｰﾄﾞ", "HimokuCode", 16), L("費目名", "Himokumei", 44), C("費目属性", "HimokuZokusei", 24),
                            C("対応ｺｰﾄﾞ", "TaiouKouzaCode", 20), L("口座名", "LookTaiouKouzamei", 50)};
    // The headings are empty because only values() is called on these columns. They serve to place
    // the two texts and to name the detail fields.
    const QVector<Col> sub{L("", "Utiwakemei", 50), L("", "Bikou", 80)};
    Template t = columnList(QStringLiteral("frxReportHimokuUtiwake"), v, QStringLiteral("費目リスト.pdf"), QPageLayout::Portrait,
                            QStringLiteral("費目一覧"), cols);
    // Sub-items are indented under the category name.
    if (isTrue(v, "vIsUtiwakePress"))
        t.report.sections[0].detail = lineBand(values(sub, 16 + 8), kLine - 0.5);
    // Filled whether or not the sub-items are printed, so the presence of detail fields does not
    // tell that a detail band exists.
    t.detailFields = fieldsOf(sub);
    return t;
}

Template frxReportFileteredZandakaList(const Variables &v)
{
    const QVector<Col> cols{C("口座コード", "KouzaCode", 22), L("口座種類", "LookKouzaShurui", 30), L("口　座　名", "LookKouzamei", 50),
                            C("年　度", "KaikeiNendo", 18),  R("期首残高", "KishuZandaka", 35),     R("期末残高", "KimatuZandaka", 35)};
    Template t = columnList(QStringLiteral("frxReportFileteredZandakaList"), v, QStringLiteral("残高リスト.pdf"), QPageLayout::Portrait,
                            QStringLiteral("残高リスト一覧"), cols);
    Section &s = t.report.sections[0];
    // Already one of the columns, so it need not be appended to the fields, unlike the group
    // fields of the other lists.
    s.groupField = QStringLiteral("KaikeiNendo"); // the group header is hidden
    s.sumFields = QStringList{QStringLiteral("KishuZandaka"), QStringLiteral("KimatuZandaka")};
    Band footer;
    footer.height = kLine + 3;
    // The 35 repeats the width of the last two columns, and 4 and 5 are their positions. All three
    // must follow when the columns change. There is just the sum per year; balances are not
    // totalled across years.
    footer.cells << cell(leftOf(cols, 4), 35, QStringLiteral("[SUM(KishuZandaka)]")).right().at(1, kLine)
                 << cell(leftOf(cols, 5), 35, QStringLiteral("[SUM(KimatuZandaka)]")).right().at(1, kLine);
    s.groupFooter = footer;
    return t;
}

Template frxReportNenkanShuukei(const Variables &v, bool hideZeroRows)
{
    // The total takes what the names and months leave: 277 - 33 - 12 × 18 = 28 mm. Widening the
    // months by 1 mm would take 12 mm from it.
    constexpr double nameW = 33, monthW = 18, totalW = kLandscapeWidth - nameW - 12 * monthW;
    Template t = named(QStringLiteral("frxReportNenkanShuukei"), v, QStringLiteral("年間集計表.pdf"));
    Sheet sh = sheet(1, nameW, cell(0, nameW, QStringLiteral("[Himokumei]")));
    for (int m = 1; m <= 12; ++m) {
        // Months count from 1, hence m - 1: the first starts at 33 mm, the twelfth at 231 and ends
        // at 249, where the total begins.
        const double x = nameW + (m - 1) * monthW;
        sh.head.cells << cell(x, monthW, varOr(v, QStringLiteral("vKikan%1").arg(m), QStringLiteral("実績%1").arg(m))).center().size(9);
        sh.row.cells << cell(x, monthW, QStringLiteral("[K%1Jisseki]").arg(m)).right().fmt(Format::MoneyOrEmpty).size(9);
    }
    sh.head.cells << cell(nameW + 12 * monthW, totalW, QStringLiteral("年間実績合計")).center().size(9);
    sh.row.cells << cell(nameW + 12 * monthW, totalW, QStringLiteral("[NenkanJissekiGoukei]")).right().fmt(Format::MoneyOrEmpty).size(9);
    t.report.sections << sheetSection(QPageLayout::Landscape,
                                      varOr(v, QStringLiteral("vKaikeiNendo"), QString()) + QStringLiteral("年度　年間集計表"), sh,
                                      zeroRowRule(hideZeroRows, zeroRowFields(t.report.name)));
    // Only what is printed or tested in a row is listed. The month captions and the year in the
    // title come from variables, not from the rows.
    t.fields = QStringList{QStringLiteral("Himokumei"), QStringLiteral("NenkanJissekiGoukei"), QStringLiteral("BackColor")}
               << zeroRowFields(t.report.name);
    return t;
}

Template frxReportYosanJissekiMemory(const Variables &v, bool hideZeroRows)
{
    struct M {
        const char *top, *bottom, *field;
    };
    // Printed from left to right in this order. The same nine fields stand in zeroRowFields(), so
    // a column changed here must be changed there as well, or its field will not be asked for.
    const M money[] = {{"前月予算", "", "ZengetuYosan"},        {"前月実績", "", "ZengetuJisseki"},   {"差引残高", "", "SasihikiZandaka"},
                       {"当月予算", "", "TougetuYosan"},        {"当月実績", "", "TougetuJisseki"},   {"通年予算", "合計", "TuunenYosanGoukei"},
                       {"当月まで", "平均", "TuunenYosanHeikin"}, {"通年実績", "合計", "TuunenJissekiGoukei"}, {"当月まで", "平均", "TuunenJissekiHeikin"}};
    // The nine columns share the rest evenly: (190 - 28) / 9 = 18 mm. The 9 here and in the loop
    // below must equal the number of entries in the table.
    constexpr double nameW = 28, w = (kPortraitWidth - nameW) / 9;
    Template t = named(QStringLiteral("frxReportYosanJissekiMemory"), v, QStringLiteral("予算表.pdf"));
    Sheet sh = sheet(2, nameW, cell(0, nameW, QStringLiteral("[Himokumei]")).size(9));
    for (int i = 0; i < 9; ++i) {
        const double x = nameW + i * w;
        head2(x, w, QString::fromUtf8(money[i].top), QString::fromUtf8(money[i].bottom), sh.head.cells);
        sh.row.cells << cell(x, w, QStringLiteral("[%1]").arg(QLatin1String(money[i].field))).right().fmt(Format::Money).size(9);
    }
    t.report.sections << sheetSection(QPageLayout::Portrait, varOr(v, QStringLiteral("vYosanNengetu"), QString()) + QStringLiteral("度　予算表"),
                                      sh, zeroRowRule(hideZeroRows, zeroRowFields(t.report.name)));
    t.fields = QStringList{QStringLiteral("Himokumei"), QStringLiteral("BackColor")} << zeroRowFields(t.report.name);
    return t;
}

Template frxReportYosanJissekiTaihi(const Variables &v, bool hideZeroRows)
{
    Template t = named(QStringLiteral("frxReportYosanJissekiTaihi"), v, QStringLiteral("予算実績対比表.pdf"));
    // One rule over all twelve months serves both halves, so they list the same categories. A row
    // with nothing but a budget in month 3 is printed in the second half too.
    const auto rule = zeroRowRule(hideZeroRows, zeroRowFields(t.report.name));
    for (int half = 0; half < 2; ++half) {
        constexpr double nameW = 37;
        // The first half gives six pairs 240 / 6 = 40 mm each. The second narrows them to 34 mm to
        // make room for the yearly totals.
        const double pairW = half == 0 ? (kLandscapeWidth - nameW) / 6 : 34, w = pairW / 2;
        Sheet sh = sheet(2, nameW, cell(0, nameW, QStringLiteral("[Himokumei]")));
        for (int k = 0; k < 6; ++k) {
            // Turns half and position into the month band: k = 0 in the second half is 6 + 0 + 1 =
            // 7.
            const int m = half * 6 + k + 1;
            const double x = nameW + k * pairW;
            sh.head.cells << cell(x, pairW, varOr(v, QStringLiteral("vKikan%1").arg(m), QStringLiteral("期間%1").arg(m))).center().at(0, kLine);
            sh.head.cells << cell(x, w, QStringLiteral("予算")).center().at(kLine, kLine) << cell(x + w, w, QStringLiteral("実績")).center().at(kLine, kLine);
            sh.row.cells << cell(x, w, QStringLiteral("[K%1Yosan]").arg(m)).right().fmt(Format::MoneyOrEmpty).size(9)
                         << cell(x + w, w, QStringLiteral("[K%1Jisseki]").arg(m)).right().fmt(Format::MoneyOrEmpty).size(9);
        }
        if (half == 1) {
            // The pairs end at 37 + 6 × 34 = 241 mm, which leaves 36 mm, or 18 mm for each of the
            // two totals.
            const double x = nameW + 6 * pairW, tw = (kLandscapeWidth - x) / 2;
            head2(x, tw, QStringLiteral("年間予算"), QStringLiteral("合計"), sh.head.cells);
            head2(x + tw, tw, QStringLiteral("年間実績"), QStringLiteral("合計"), sh.head.cells);
            sh.row.cells << cell(x, tw, QStringLiteral("[CalcNenkanYosanGoukei]")).right().fmt(Format::MoneyOrEmpty).size(9)
                         << cell(x + tw, tw, QStringLiteral("[NenkanJissekiGoukei]")).right().fmt(Format::MoneyOrEmpty).size(9);
        }
        t.report.sections << sheetSection(QPageLayout::Landscape,
                                          half == 0 ? QStringLiteral("[Nendo]年度 予算実績対比表（上半期）") : QStringLiteral("[Nendo]年度 予算実績対比表（下半期）"),
                                          sh, rule);
    }
    // Nendo is not a column but stands in both titles, so the rows have to supply it.
    t.fields = QStringList{QStringLiteral("Nendo"), QStringLiteral("Himokumei"), QStringLiteral("CalcNenkanYosanGoukei"),
                           QStringLiteral("NenkanJissekiGoukei"), QStringLiteral("BackColor")}
               << zeroRowFields(t.report.name);
    return t;
}

// A form, not a list: the whole slip is put in the title band and there is no row band. The texts
// come from the variables, so the field lists stay empty, and no PDF file name is offered.
Template frxReportKyuuyoMeisai(const Variables &scriptVariables)
{
    Template t = named(QStringLiteral("frxReportKyuuyoMeisai"), scriptVariables);
    t.report.pageNavigation = false; // one page
    Section s = section(QPageLayout::Portrait);
    Band page;
    double y = 0;
    // Returns the top of the next line and moves y below it. Call it once per printed line and
    // keep the result when several cells share that line; a second call would move them down.
    // Called alone, it leaves a gap.
    auto line = [&](double h = 8) {
        const double top = y;
        y += h;
        return top;
    };
    const double W = kPortraitWidth;
    page.cells << cell(W - 60, 60, QStringLiteral("印刷日：[DATE]")).right().at(line(), 6);
    line(4);
    page.cells << cell(30, W - 60, QStringLiteral("　給与・収入・税金等")).size(16).framed().at(line(14), 12);
    line(6);
    page.cells << cell(0, 80, QStringLiteral("総収入（税込み）")).boldFont().at(line(), 7);
    page.cells << cell(6, 80, QStringLiteral("日付： [Hizuke]")).at(line(), 7);
    {
        const double top = line();
        page.cells << cell(6, 60, QStringLiteral("費目： [InHimoku]")).at(top, 7) << cell(66, 60, QStringLiteral("内訳： [InUtiwake]")).at(top, 7)
                   << cell(126, 40, QStringLiteral("[InMoney] 円")).right().at(top, 7);
    }
    line(6);
    page.cells << cell(0, W, QStringLiteral("引き落とし（税金、社会保険、財形貯蓄等）")).boldFont().at(line(), 7);
    // Ten numbered lines, OutHimoku1 to OutHimoku10 and so on. The first is at 70 mm and the last
    // at 142 mm.
    for (int n = 1; n <= 10; ++n) {
        const double top = line();
        page.cells << cell(6, 50, QStringLiteral("費目： [OutHimoku%1]").arg(n)).at(top, 7)
                   << cell(56, 50, QStringLiteral("内訳： [OutUtiwake%1]").arg(n)).at(top, 7)
                   << cell(106, 36, QStringLiteral("[OutMoney%1] 円").arg(n)).right().at(top, 7)
                   << cell(146, 44, QStringLiteral("預け先： [OutZaikei%1]").arg(n)).at(top, 7);
    }
    line(6);
    {
        const double top = line(10);
        page.cells << cell(6, 60, QStringLiteral("手取額： [Tedorigaku] 円")).right().boldFont().at(top, 8)
                   << cell(80, 90, QStringLiteral("行き先： [Ikisaki]")).at(top, 8);
    }
    // Must come after the last line() call, since y has by then reached the full height, 166 mm,
    // which fits on an upright A4 page.
    page.height = y;
    s.title = page;
    t.report.sections << s;
    return t;
}

Template frxReportZeiHokenItiran(const Variables &v)
{
    // Margins of 15 and 10 mm leave 210 - 25 = 185 mm, which is also what the five columns add up
    // to. Title and footer are made anew for this width.
    constexpr double W = kPortraitWidth - 5; // left margin 15
    const QVector<Col> cols{C("日　付", "Hizuke", 26), C("費目コード", "HimokuCode", 24), L("費目名", "LookHimokumei", 44),
                            L("内　訳", "Utiwake", 56), R("金　額", "Sishutu", 35)};
    // The title is passed empty because the band is replaced below. The headings, the row and the
    // fields from columnList() are kept.
    Template t = columnList(QStringLiteral("frxReportZeiHokenItiran"), v, QString(), QPageLayout::Portrait, QString(), cols);
    Section &s = t.report.sections[0];
    s.margins = QMarginsF(15, 10, 10, 10);
    Band title;
    title.height = 20;
    title.cells << cell(20, W - 40, QStringLiteral("　給与明細・収入・税金等のデータ一覧")).size(14).framed(QColor(0xE0, 0xE0, 0xE0)).at(0, 12)
                << cell(W - 60, 60, QStringLiteral("印刷日：[DATE]")).right().at(13, 6);
    s.title = title;
    s.pageFooter = footerBand(W);
    // Groups by the date, which is also the first column, so nothing is appended to the fields.
    // The group has a heading but no sums.
    s.groupField = QStringLiteral("Hizuke");
    s.groupHeader = lineBand({cell(0, W, QStringLiteral("[Hizuke]")).boldFont()}, kLine + 1);
    return t;
}

Template searchResults(const Variables &v)
{
    const QVector<Col> cols{C("日　付", "Hizuke", 24),  L("種　類", "Shurui", 30), L("口座名", "Kouzamei", 34), L("費　目", "Himokumei", 30),
                            L("内　訳", "Utiwake", 30), L("店名・内容", "Tenmei", 44), R("収　入", "Shuunyuu", 26, Format::MoneyOrEmpty),
                            R("支　出", "Sishutu", 26, Format::MoneyOrEmpty), L("備　考", "Bikou", 33)};
    Template t = columnList(QStringLiteral("searchResults"), v, QStringLiteral("検索結果.pdf"), QPageLayout::Landscape, QStringLiteral("検索結果"), cols);
    // A reference, so the lines are added to the template itself and not to a copy.
    Band &title = t.report.sections[0].title;
    title.cells << cell(0, kLandscapeWidth, QStringLiteral("[vJouken]")).at(title.height, kLine)
                << cell(0, kLandscapeWidth, QStringLiteral("[vGoukei]")).at(title.height + kLine, kLine);
    // Raised only after both lines are placed, because they are positioned by the old height: 17
    // and 23 mm. The band then ends at 30 mm.
    title.height += 2 * kLine + 1;
    return t;
}

Template forecast(const Variables &v)
{
    const QVector<Col> cols{C("日　付", "Hizuke", 26), L("内　容", "Naiyou", 54), L("種　類", "Shurui", 24),
                            R("入　金", "Nyuukin", 28, Format::MoneyOrEmpty), R("出　金", "Shukkin", 28, Format::MoneyOrEmpty),
                            R("残　高", "Zandaka", 30, Format::MoneyOrEmpty)};
    Template t = columnList(QStringLiteral("forecast"), v, QStringLiteral("資金繰り.pdf"), QPageLayout::Portrait, QStringLiteral("資金繰り"), cols);
    Section &s = t.report.sections[0];
    // Placed at the old height of 17 mm, so the height has to be raised after this line, not
    // before.
    s.title.cells << cell(0, kPortraitWidth, QStringLiteral("[vJouken]")).at(s.title.height, kLine);
    s.title.height += kLine + 1;
    // Group decides where a new block starts, while Midasi is the text printed above it. Two
    // neighbouring blocks can thus have the same heading and still be kept apart.
    s.groupField = QStringLiteral("Group");
    s.groupHeader = lineBand({cell(0, kPortraitWidth, QStringLiteral("[Midasi]")).boldFont()}, kLine + 2);
    // A warning's row holds its text across the page and nothing in the columns.
    s.master.cells << cell(4, kPortraitWidth - 4, QStringLiteral("[Keikoku]")).at(0, kLine);
    // None of the three is a column, so columnList() has not listed them.
    t.fields << QStringLiteral("Group") << QStringLiteral("Midasi") << QStringLiteral("Keikoku");
    return t;
}

} // namespace Templates
