// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvExport.h"
#include "engine/EngineError.h"
#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringEncoder>

namespace {
// Accepts an optional minus, digits either plain or grouped in threes, and an optional fraction:
// "1,234.5" and "-500" pass, while "1,23", "+5" and "" do not. Both plainNumber() and field() rest
// on this test, so widening it also widens what is written without an apostrophe.
bool isFigure(const QString &t)
{
    static const QRegularExpression figure(QStringLiteral("^-?\\d{1,3}(,\\d{3})*(\\.\\d+)?$|^-?\\d+(\\.\\d+)?$"));
    return figure.match(t).hasMatch();
}

// Collects the text and writes it once, through a temporary file renamed at the end.
class Writer {
public:
    Writer(const QString &path, CsvExport::Encoding enc)
        : m_file(path), m_enc(enc == CsvExport::Encoding::Utf8Bom ? QStringEncoder(QStringEncoder::Utf8)
                                                                  : QStringEncoder("Shift_JIS"))
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
        // The byte-order mark goes straight to the file, ahead of any flush, because the encoder
        // is set up to produce none itself.
        if (enc == CsvExport::Encoding::Utf8Bom)
            m_file.write("\xEF\xBB\xBF");
    }
    void add(const QString &line)
    {
        // Lines gather in memory and go out in chunks of a little over 256 × 1024 characters, so a
        // long list never sits in memory whole. Each line is added complete with its CRLF.
        m_buf += line;
        m_buf += QLatin1String("\r\n");
        if (m_buf.size() > 256 * 1024)
            flush();
    }
    // Must be the last call. Without the commit, QSaveFile drops its temporary file and the target
    // keeps its former content.
    bool finish()
    {
        flush();
        if (!m_file.commit())
            fail();
        return !m_lost;
    }

private:
    void flush()
    {
        const QByteArray bytes = m_enc.encode(m_buf);
        // Once set, the flag stays set, so a character lost in an early chunk is still reported by
        // finish().
        m_lost = m_lost || m_enc.hasError();
        if (m_file.write(bytes) != bytes.size())
            fail();
        m_buf.clear();
    }
    // Cancelling before the throw makes sure that no commit can put a partial file in the target's
    // place.
    [[noreturn]] void fail()
    {
        const QString text = QStringLiteral("ファイル %1 に書き込めませんでした。").arg(m_file.fileName());
        m_file.cancelWriting();
        throw EngineError(text + QStringLiteral(" ") + m_file.errorString(), text);
    }
    QSaveFile m_file;
    QStringEncoder m_enc;
    QString m_buf;
    bool m_lost = false;
};
} // namespace

// "-1,234.50" becomes "-1234.50"; "1,23" is no figure and keeps its comma.
QString CsvExport::plainNumber(const QString &text)
{
    if (!isFigure(text))
        return text;
    QString t = text;
    t.remove(QLatin1Char(','));
    return t;
}

QString CsvExport::field(const QString &text)
{
    QString t = text;
    // A figure is a figure ("-500"); any other text that a spreadsheet would take for a formula is
    // kept as text by a leading apostrophe.
    if (!t.isEmpty() && !isFigure(t)) {
        const QChar c = t.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') || c == QLatin1Char('\t')
            || c == QLatin1Char('\r'))
            t.prepend(QLatin1Char('\''));
    }
    // Quoting comes after the apostrophe, so that the apostrophe lands inside the quotes: =A1,B1
    // ends as "'=A1,B1". Inner quotes are doubled before the outer pair is added, or the outer
    // pair would be doubled too.
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

QString CsvExport::line(const QStringList &cells)
{
    QString out;
    for (int i = 0; i < cells.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += field(cells[i]);
    }
    return out;
}

// The order of the tests decides: a check state wins over a date, and a date over a figure.
QString CsvExport::cellText(const QAbstractItemModel &m, int row, int column)
{
    const QModelIndex i = m.index(row, column);
    const QVariant check = m.data(i, Qt::CheckStateRole);
    // A cell with a check state is written as its tick alone; whatever text it shows is left out.
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("○") : QString();
    const QVariant edit = m.data(i, Qt::EditRole);
    if (edit.typeId() == QMetaType::QDate)
        return edit.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    // Figures of a number column are written plain; a text that looks like one ("1,234" as a
    // note) stays the text it is. A list shows its numbers right-aligned.
    const QString shown = m.data(i, Qt::DisplayRole).toString();
    const QVariant align = m.data(i, Qt::TextAlignmentRole);
    // The model's alignment decides when it gives one; otherwise every edit value that is not a
    // string counts as a number. Text caught by this wide test comes to no harm, as plainNumber()
    // changes figures only.
    const bool number = align.isValid() ? (align.toInt() & Qt::AlignRight) != 0 : edit.typeId() != QMetaType::QString;
    return number ? plainNumber(shown) : shown;
}

bool CsvExport::writeModel(const QAbstractItemModel &m, QList<int> columns, const QString &path, Encoding enc)
{
    if (columns.isEmpty())
        for (int c = 0; c < m.columnCount(); ++c)
            columns << c;
    Writer w(path, enc);
    QStringList cells;
    for (int c : std::as_const(columns))
        cells << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
    // simplified() turns a caption broken over several lines into a single line.
    w.add(line(cells));
    const int rows = m.rowCount();
    for (int r = 0; r < rows; ++r) {
        cells.clear();
        for (int c : std::as_const(columns))
            cells << cellText(m, r, c);
        w.add(line(cells));
    }
    return w.finish();
}

// Cells are taken as given, without plainNumber(): "1,234" keeps its comma and is therefore
// quoted.
bool CsvExport::writeRows(const QStringList &header, const QList<QStringList> &rows, const QString &path, Encoding enc)
{
    Writer w(path, enc);
    w.add(line(header));
    for (const QStringList &r : rows)
        w.add(line(r));
    return w.finish();
}

// Takes the apostrophe off only before a character that field() guards: '-abc gives -abc, while
// 'abc and a lone apostrophe stay as they are.
QString CsvExport::unguarded(const QString &cell)
{
    if (cell.size() >= 2 && cell.front() == QLatin1Char('\'')) {
        const QChar c = cell.at(1);
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') || c == QLatin1Char('\t')
            || c == QLatin1Char('\r'))
            return cell.mid(1);
    }
    return cell;
}
