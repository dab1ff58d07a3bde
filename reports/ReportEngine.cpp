// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportEngine.h"
#include "engine/Cursor.h"
#include "engine/Dates.h"
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace Report {

// --- variables ---

void Variables::clear()
{
    m_categories.clear();
    m_values.clear();
}

void Variables::addCategory(const QString &name) { m_categories << name; }

// Adding a name a second time replaces its expression.
void Variables::add(const QString &name, const QString &expression) { m_values.insert(name, expression); }

QString Variables::quoted(const QString &text)
{
    // Inner quotes are doubled so that text() can restore them: it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString Variables::text(const QString &name) const
{
    // An unknown name gives an empty text. Only a value with quotes at both ends is unwrapped, so
    // True comes back as written; the length check keeps a lone quote from counting as both ends.
    const QString e = m_values.value(name).trimmed();
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        return e.mid(1, e.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return e;
}

// --- formats ---

QString formatMoney(Money m) { return m.format(); }

namespace {
// An amount in a data set: stored amounts arrive as Money; any other number is in yen (whole-number
// calculated fields such as the annual budget total).
Money toMoney(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // A fraction of a yen survives here: 1.5 becomes 1.5 times Scale as the raw value. Rounding,
    // rather than truncating, absorbs the binary error of the double.
    if (v.typeId() == QMetaType::Double)
        return Money::fromRaw(qRound64(v.toDouble() * Money::Scale));
    return Money::yen(v.toLongLong());
}
} // namespace

QString formatValue(const QVariant &v, Format f)
{
    // The formats treat an empty field differently: Money prints it as zero, MoneyOrEmpty as
    // nothing, and Flag and Mark as false. Plain leaves the switch and goes by the type of the
    // value.
    switch (f) {
    case Format::Money:
        return formatMoney(v.isNull() ? Money() : toMoney(v));
    case Format::MoneyOrEmpty:
        return v.isNull() ? QString() : formatMoney(toMoney(v));
    case Format::Flag:
        return v.toBool() ? QStringLiteral("済み") : QStringLiteral("未");
    case Format::Mark:
        return v.toBool() ? QStringLiteral("X") : QStringLiteral("-");
    case Format::Plain:
        break;
    }
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return formatMoney(v.value<Money>());
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    return v.toString();
}

// --- data sets ---

DataSet::DataSet(const QStringList &fields) : m_fields(fields)
{
    // Keys are in lower case because column() looks them up that way. Of two names that differ
    // only in case, the later one is found.
    for (int i = 0; i < fields.size(); ++i)
        m_columns.insert(fields[i].toLower(), i);
}

void DataSet::append(const QVariantList &values, const DataSet &details)
{
    m_rows.append(values);
    // One entry is added for each row, null when the details have no fields, so m_details keeps
    // the same indexes as m_rows. The details are copied; later changes to the caller's set do not
    // reach the row.
    m_details.append(details.fields().isEmpty() ? nullptr : std::make_shared<DataSet>(details));
}

QVariant DataSet::value(int row, const QString &field) const
{
    const int c = column(field);
    // An unknown field or a row out of range gives an invalid value instead of failing, and so
    // does a row with fewer values than there are fields.
    if (c < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(c);
}

Money DataSet::money(int row, const QString &field) const
{
    const QVariant v = value(row, field);
    return v.isNull() ? Money() : toMoney(v);
}

const DataSet *DataSet::details(int row) const { return row >= 0 && row < m_details.size() ? m_details[row].get() : nullptr; }

void DataSet::mapField(const QString &field, const std::function<QVariant(const QVariant &)> &f)
{
    const int c = column(field);
    if (c < 0)
        return;
    // The function also receives empty values, so it must cope with them.
    for (QVariantList &r : m_rows)
        r[c] = f(r.value(c));
}

namespace {
QVariant natural(const QVariant &v, FieldType t)
{
    // Empty stays empty instead of becoming 0 or false; otherwise MoneyOrEmpty could not tell a
    // missing amount from zero.
    if (v.isNull())
        return {};
    switch (t) {
    case FieldType::Money: { // a stored whole number holds four decimals
        // Integers are taken as raw amounts here, unlike in toMoney(), which reads them as yen: a
        // stored 1230000 is 123 yen. Money and double values already carry their scale and go
        // through toMoney().
        const bool raw = v.metaType() != QMetaType::fromType<Money>() && v.typeId() != QMetaType::Double;
        return QVariant::fromValue(raw ? Money::fromRaw(v.toLongLong()) : toMoney(v));
    }
    case FieldType::Date: return v.typeId() == QMetaType::QDate ? v : QVariant(Dates::fromSql(v.toString()));
    case FieldType::Boolean: return QVariant(v.toLongLong() != 0);
    default: return v;
    }
}
} // namespace

DataSet fromCursor(const Cursor &c, const QStringList &fields)
{
    DataSet d(fields);
    // Presence and type are looked up once per field, not once per row. A missing field still gets
    // its column, filled with empty values, so that the values stay in line with the field names.
    QVector<FieldType> types;
    QVector<bool> present;
    for (const QString &f : fields) {
        present << c.hasField(f);
        types << (present.last() ? c.fieldType(f) : FieldType::VarChar);
    }
    const int n = c.recordCount();
    for (int i = 0; i < n; ++i) {
        QVariantList row;
        row.reserve(fields.size());
        for (int k = 0; k < fields.size(); ++k)
            row << (present[k] ? natural(c.rowValue(i, fields[k]), types[k]) : QVariant());
        d.append(row);
    }
    return d;
}

DataSet fromCursors(Cursor &master, const QStringList &masterFields, Cursor &detail, const QStringList &detailFields)
{
    DataSet d(masterFields);
    const DataSet rows = fromCursor(master, masterFields);
    const int saved = master.recNo();
    for (int i = 0; i < rows.size(); ++i) {
        // The move has to come before the detail cursor is read, since fromCursor() takes whatever
        // rows that cursor shows at that moment.
        master.moveTo(i);
        QVariantList values;
        for (const QString &f : masterFields)
            values << rows.value(i, f);
        d.append(values, fromCursor(detail, detailFields));
    }
    // The saved position may be no valid row, for example when the cursor is empty; then no move
    // is made.
    if (saved >= 0 && saved < master.recordCount())
        master.moveTo(saved);
    return d;
}

// --- layout ---

QPageLayout Report::pageLayout(int section) const
{
    // An index past the end falls back to a default section, portrait with 10 mm margins, so a
    // report without sections still has a layout.
    const Section s = section < sections.size() ? sections[section] : Section();
    return QPageLayout(QPageSize(QPageSize::A4), s.orientation, s.margins, QPageLayout::Millimeter);
}

PdfExport &pdfExport()
{
    // Created at the first call and the same object ever after, so a file name set by one caller
    // is seen by the next.
    static PdfExport e;
    return e;
}

// --- rendering ---

namespace {
// Lays bands out from top to bottom in millimetres and converts to device dots when painting.
// run() goes through the sections; section() walks the rows and passes their bands to place(),
// which changes pages as needed; draw() paints at m_y and moves it down by the band's height. The
// page number and the cancelled state run on through all sections, while sums and positions start
// afresh in each. Report, data and progress are held by reference and must outlive the renderer.
class Renderer {
public:
    Renderer(const Report &r, const DataSet &d, QPagedPaintDevice &dev, QPainter &p, const Progress &progress, const QDate &date)
        : m_report(r), m_data(d), m_dev(dev), m_p(p), m_progress(progress), m_date(date)
    {
    }

    RenderResult run()
    {
        for (int s = 0; s < m_report.sections.size() && !m_cancelled; ++s) {
            // The first page is there once painting has begun, so only later sections ask for one.
            // The layout is set before newPage() because it takes effect with the page started
            // next.
            if (s > 0) {
                m_dev.setPageLayout(m_report.pageLayout(s));
                newPhysicalPage();
            }
            section(m_report.sections[s]);
        }
        return {m_page, m_cancelled, {}};
    }

private:
    Context context(const DataSet *data, int row) const
    {
        Context c;
        c.data = data;
        c.row = row;
        c.variables = &m_report.variables;
        // The page number is copied while the sums are pointers to the live totals. A context made
        // before a page break therefore holds the old number and has to be made again.
        c.page = m_page;
        c.printDate = m_date;
        c.groupSums = &m_groupSums;
        c.totalSums = &m_totalSums;
        return c;
    }

    void measure()
    {
        // The printable area, page less margins: A4 portrait with 10 mm margins gives 190 x 277.
        // Each section measures again, as its orientation and margins may differ.
        const QRectF paint = m_dev.pageLayout().paintRect(QPageLayout::Millimeter);
        m_width = paint.width();
        m_height = paint.height();
        // Dots per millimetre, from 25.4 mm to the inch: 600 dpi gives about 23.6.
        m_dotsX = m_dev.logicalDpiX() / 25.4;
        m_dotsY = m_dev.logicalDpiY() / 25.4;
    }

    void section(const Section &s)
    {
        m_sec = &s;
        measure();
        m_groupSums.clear();
        m_totalSums.clear();
        m_y = 0;
        // The title sees the first row, as a title naming the row's year does.
        draw(s.title, context(&m_data, m_data.isEmpty() ? -1 : 0));
        pageHeader();
        QString lastKey;
        int lastRow = -1;
        bool anyMaster = false;
        const int n = m_data.size();
        for (int i = 0; i < n && !m_cancelled; ++i) {
            // Progress is reported at rows 0, 256, 512 and so on, which keeps the callback cheap
            // on long lists.
            if ((i & 255) == 0 && !ask(i))
                return;
            const Context ctx = context(&m_data, i);
            // Skipped before grouping and summing, so a hidden row neither opens a group nor
            // counts in a sum.
            if (s.printRow && !s.printRow(ctx))
                continue;
            if (!s.groupField.isEmpty()) {
                // Groups are runs of neighbouring rows with the same formatted text, so the rows
                // must arrive ordered by this field: A, A, B, A makes three groups.
                const QString key = formatValue(m_data.value(i, s.groupField), Format::Plain);
                if (lastRow < 0 || key != lastKey) {
                    if (lastRow >= 0) {
                        // The old group's footer is placed before its sums are cleared, and with
                        // that group's last row, since row i already belongs to the next group.
                        place(s.groupFooter, context(&m_data, lastRow));
                        if (s.groupNewPage)
                            breakPage();
                    }
                    m_groupSums.clear();
                    place(s.groupHeader, ctx);
                    lastKey = key;
                }
            }
            lastRow = i;
            // Summed before the master band is placed, so a [SUM()] there is a running sum that
            // includes its own row: amounts 100 and 50 show 100, then 150.
            for (const QString &f : s.sumFields) {
                const Money m = m_data.money(i, f);
                m_groupSums[f] += m;
                m_totalSums[f] += m;
            }
            if (s.masterNewPage && anyMaster)
                breakPage();
            anyMaster = true;
            place(s.master, context(&m_data, i));
            // A detail band's context points at the detail rows, so its cells find detail fields
            // but not those of the master row.
            if (const DataSet *d = m_data.details(i); d && s.detail.enabled())
                for (int j = 0; j < d->size(); ++j)
                    place(s.detail, context(d, j));
        }
        if (m_cancelled)
            return;
        if (!s.groupField.isEmpty() && lastRow >= 0)
            place(s.groupFooter, context(&m_data, lastRow));
        pageFooter();
        // The closing call reports all rows as done; a false answer still marks the result as
        // cancelled.
        ask(n);
    }

    bool ask(int rowsDone)
    {
        // Without a callback the work simply goes on. Once false has been returned, m_cancelled
        // stays set for the rest of the run. A rowsDone of -1 means that only the page count has
        // changed.
        if (m_progress && !m_progress(rowsDone, m_data.size(), m_page))
            m_cancelled = true;
        return !m_cancelled;
    }

    // The footer's height is kept free: 277 mm with an 8 mm footer leaves 269 for the flow.
    double bottom() const { return m_height - (m_sec->pageFooter.enabled() ? m_sec->pageFooter.height : 0); }

    void pageHeader()
    {
        // Row -1 leaves fields empty, while variables, date and page number still print. The
        // position reached here becomes m_bodyTop, by which breakPage() and place() know that the
        // page holds only headers.
        draw(m_sec->pageHeader, context(&m_data, -1));
        m_bodyTop = m_y;
    }

    void pageFooter()
    {
        const Band &f = m_sec->pageFooter;
        if (!f.enabled())
            return;
        // The footer has a fixed place, so this gives up the flow position; newPhysicalPage() or
        // the next section sets m_y again.
        m_y = m_height - f.height;
        draw(f, context(&m_data, -1));
    }

    void newPhysicalPage()
    {
        m_dev.newPage();
        ++m_page;
        m_y = 0;
    }

    // A new page unless nothing but the headers is on this one.
    void breakPage()
    {
        if (m_y <= m_bodyTop)
            return;
        // The footer goes out before the page number rises, so it carries the number of the page
        // it closes.
        pageFooter();
        newPhysicalPage();
        ask(-1);
        pageHeader();
    }

    // Prints a band where the flow is, first moving to a new page when it does not fit.
    void place(const Band &b, const Context &ctx)
    {
        if (!b.enabled() || (b.visible && !b.visible(ctx)))
            return;
        // The small tolerance keeps rounding in the added heights from pushing out a band that
        // just fits. On a page with only headers the band is drawn in any case, as a new page
        // would offer no more room.
        if (m_y + b.height > bottom() + 1e-6 && m_y > m_bodyTop)
            breakPage();
        // The context is made anew because breakPage() may have raised the page number.
        draw(b, context(ctx.data, ctx.row));
    }

    void draw(const Band &b, const Context &ctx)
    {
        // Checked again because title, page header and page footer come here without place(). A
        // hidden band takes no height, so what follows moves up.
        if (!b.enabled() || (b.visible && !b.visible(ctx)))
            return;
        if (b.shaded && b.shaded(ctx))
            m_p.fillRect(rect(0, m_y, m_width, b.height), backColor());
        for (const Cell &c : b.cells)
            drawCell(c, b, ctx);
        if (b.lineBelow) {
            m_p.setPen(QPen(Qt::black, 0.25 * m_dotsY));
            m_p.drawLine(QPointF(0, (m_y + b.height) * m_dotsY), QPointF(m_width * m_dotsX, (m_y + b.height) * m_dotsY));
        }
        m_y += b.height;
    }

    QRectF rect(double x, double y, double w, double h) const { return QRectF(x * m_dotsX, y * m_dotsY, w * m_dotsX, h * m_dotsY); }

    const QFont &font(double pt, bool bold)
    {
        // Size in tenths of a point, with the lowest bit for bold: 10.5 bold gives 105 * 2 + 1 =
        // 211. The returned reference holds until the next call, as an insertion may move the
        // entries.
        const int key = int(pt * 10) * 2 + (bold ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f(QString::fromLatin1(FontFamily));
            f.setPointSizeF(pt);
            f.setBold(bold);
            f.setStyleHint(QFont::SansSerif);
            it = m_fonts.insert(key, f);
        }
        return it.value();
    }

    void drawCell(const Cell &c, const Band &b, const Context &ctx)
    {
        // A cell without a height reaches the band's lower edge: y 2 in a band of 8 gives 6.
        const double h = c.h > 0 ? c.h : b.height - c.y;
        const QRectF r = rect(c.x, m_y + c.y, c.w, h);
        if (c.background.isValid())
            m_p.fillRect(r, c.background);
        if (c.frame) {
            m_p.setPen(QPen(Qt::black, 0.25 * m_dotsY));
            m_p.drawRect(r);
        }
        QString t = text(c, ctx);
        // Tested after background and frame are drawn, so an empty cell keeps its box.
        if (t.isEmpty())
            return;
        const QFont &f = font(c.pointSize, c.bold);
        m_p.setFont(f);
        m_p.setPen(Qt::black);
        const QRectF inner = r.adjusted(0.6 * m_dotsX, 0, -0.6 * m_dotsX, 0);
        // Measured for the output device, since the widths are compared with a rectangle in that
        // device's dots.
        const QFontMetricsF fm(f, &m_dev);
        if (fm.horizontalAdvance(t) > inner.width())
            t = fm.elidedText(t, Qt::ElideRight, inner.width());
        m_p.drawText(inner, int(c.align) | Qt::TextSingleLine | Qt::TextDontClip, t);
    }

    QString text(const Cell &c, const Context &ctx) const
    {
        const QString &t = c.text;
        if (!t.contains(QLatin1Char('[')))
            return t;
        QString out;
        int i = 0;
        while (i < t.size()) {
            const int a = t.indexOf(QLatin1Char('['), i);
            const int b = a < 0 ? -1 : t.indexOf(QLatin1Char(']'), a);
            // With no complete bracket pair left, the rest is printed as it stands, including an
            // unmatched opening bracket.
            if (b < 0) {
                out += QStringView(t).mid(i);
                break;
            }
            out += QStringView(t).mid(i, a - i);
            out += resolve(t.mid(a + 1, b - a - 1), c.format, ctx);
            i = b + 1;
        }
        return out;
    }

    QString resolve(const QString &name, Format f, const Context &ctx) const
    {
        // Date and page number come first, then sums, then variables and last the row's fields, so
        // a variable hides a field of the same name.
        if (name == QLatin1String("DATE"))
            return ctx.printDate.toString(QStringLiteral("yyyy/MM/dd"));
        if (name == QLatin1String("Page#"))
            return QString::number(ctx.page);
        auto sumOf = [&](const char *fn, const QHash<QString, Money> *sums) -> std::optional<QString> {
            const QString prefix = QLatin1String(fn) + QLatin1Char('(');
            if (!name.startsWith(prefix) || !name.endsWith(QLatin1Char(')')))
                return std::nullopt;
            // "SUM(Shuunyuu)" has 13 characters; less the prefix of 4 and the closing bracket, the
            // 8 of the field name remain. The spelling must match sumFields exactly, and a field
            // that is not summed prints as zero. The cell's format plays no part here.
            return formatMoney(sums->value(name.mid(prefix.size(), name.size() - prefix.size() - 1)));
        };
        if (auto s = sumOf("SUM", ctx.groupSums))
            return *s;
        if (auto s = sumOf("TOTAL", ctx.totalSums))
            return *s;
        if (ctx.variables && ctx.variables->contains(name))
            return ctx.variables->text(name);
        return formatValue(ctx.value(name), f);
    }

    const Report &m_report;
    const DataSet &m_data;
    QPagedPaintDevice &m_dev;
    QPainter &m_p;
    const Progress &m_progress;
    QDate m_date;
    const Section *m_sec = nullptr;
    int m_page = 1;
    double m_y = 0, m_bodyTop = 0, m_width = 0, m_height = 0, m_dotsX = 1, m_dotsY = 1;
    bool m_cancelled = false;
    QHash<QString, Money> m_groupSums, m_totalSums;
    QHash<int, QFont> m_fonts;
};
} // namespace

RenderResult render(const Report &report, const DataSet &data, QPagedPaintDevice &device, const Progress &progress, const QDate &printDate)
{
    QPainter p;
    if (!p.begin(&device))
        return {0, false, QStringLiteral("paint device")};
    Renderer r(report, data, device, p, progress, printDate);
    const RenderResult result = r.run();
    p.end();
    return result;
}

QString documentTitle(const Report &report)
{
    for (const Section &s : report.sections) {
        if (!s.title.enabled())
            continue;
        // Only a strictly larger size replaces the candidate, so the first of several equal cells
        // wins.
        const Cell *largest = nullptr;
        for (const Cell &c : s.title.cells)
            if (!c.text.trimmed().isEmpty() && (!largest || c.pointSize > largest->pointSize))
                largest = &c;
        if (!largest)
            continue;
        // "[vNendo]年度" with its variable; fields and functions have no value outside a page.
        static const QRegularExpression token(QStringLiteral("\\[([^\\]]*)\\]"));
        QString title = largest->text;
        QRegularExpressionMatch m;
        while ((m = token.match(title)).hasMatch())
            title.replace(m.capturedStart(), m.capturedLength(), report.variables.contains(m.captured(1)) ? report.variables.text(m.captured(1)) : QString());
        title = title.trimmed();
        while (title.startsWith(QChar(0x3000)))
            title.remove(0, 1);
        if (!title.isEmpty())
            return title;
    }
    return report.name;
}

RenderResult writePdf(const Report &report, const DataSet &data, const QString &path, const Progress &progress, const QDate &printDate)
{
    // Written aside and renamed at the end, so a cancelled export keeps an older file of that name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {0, false, file.errorString()};
    RenderResult result;
    {
        // The inner block destroys the writer before the file is committed, so its output is
        // complete by then. The layout is set here because render() leaves that of the first
        // section to the device.
        QPdfWriter w(&file);
        w.setPageLayout(report.pageLayout(0));
        w.setResolution(600);
        w.setCreator(QStringLiteral("Mobuly"));
        w.setTitle(documentTitle(report));
        result = render(report, data, w, progress, printDate);
    }
    if (result.cancelled)
        file.cancelWriting();
    else if (!file.commit())
        result.error = file.errorString();
    return result;
}

} // namespace Report
