// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatementReader.h"
#include "StatementColumns.h"
#include <QFile>
#include <algorithm>
#include <climits>
#include <QStringDecoder>
#include <uchardet.h>

namespace {
constexpr qint64 HeadBytes = 256 * 1024;
constexpr qint64 BlockBytes = 1024 * 1024;
constexpr int HeaderSearchRecords = 30;
constexpr int SampleRecords = 20;

// uchardet's names that QStringDecoder does not know under the same spelling.
QString decoderName(const QByteArray &detected)
{
    const QByteArray d = detected.toUpper();
    if (d.isEmpty())
        return {}; // no answer: short texts often get none
    if (d == "ASCII" || d == "UTF-8")
        return QStringLiteral("UTF-8");
    if (d == "SHIFT_JIS" || d == "WINDOWS-31J" || d == "CP932")
        return QStringLiteral("Shift_JIS"); // ICU's Shift_JIS takes the CP932 extensions (①, ～)
    return QString::fromLatin1(detected);
}

// Control bytes other than tab and line breaks do not occur in a text statement.
bool looksBinary(const QByteArray &head, const QString &encoding)
{
    if (encoding.startsWith(QLatin1String("UTF-16")))
        return false;
    int control = 0;
    for (char c : head) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            return true;
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != 0x1a)
            ++control;
    }
    return control > 8 && control * 100 > head.size();
}

QChar guessDelimiter(const QString &text)
{
    // The character that splits the first lines into the most fields, tab only when it beats comma.
    int commas = 0, tabs = 0, lines = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
        else if (!quoted && c == QLatin1Char('\n') && ++lines >= 40)
            break;
    }
    return tabs > commas ? QLatin1Char('\t') : QLatin1Char(',');
}

int nonEmptyCells(const QStringList &r)
{
    int n = 0;
    for (const QString &c : r)
        if (!c.trimmed().isEmpty())
            ++n;
    return n;
}
} // namespace

bool CsvParser::endRecord()
{
    m_fields << m_field;
    m_field.clear();
    m_fieldStarted = false;
    QStringList rec;
    rec.swap(m_fields);
    const int line = m_recordLine;
    m_recordLine = m_line;
    m_quoteLine = 0;
    // A blank line is no record.
    if (rec.size() == 1 && rec.first().isEmpty())
        return true;
    if (!m_onRecord(rec, line))
        m_stopped = true;
    return !m_stopped;
}

bool CsvParser::feed(QStringView text)
{
    if (m_stopped)
        return false;
    const QChar quote = QLatin1Char('"');
    for (const QChar c : text) {
        if (m_field.size() > MaxFieldChars) {
            m_tooLongAt = m_recordLine;
            if (m_quoted)
                m_unclosedAt = m_quoteLine;
            m_stopped = true;
            return false;
        }
        if (m_afterCr) {
            m_afterCr = false;
            if (c == QLatin1Char('\n'))
                continue; // the LF of a CRLF that ended a record
        }
        if (m_quoted) {
            if (m_quoteSeen) {
                m_quoteSeen = false;
                if (c == quote) {
                    m_field += quote; // "" inside quotes
                    continue;
                }
                m_quoted = false; // the closing quote; c is handled below as outside quotes
            } else if (c == quote) {
                m_quoteSeen = true;
                continue;
            } else {
                if (c == QLatin1Char('\n'))
                    ++m_line;
                m_field += c;
                continue;
            }
        }
        if (c == quote && !m_fieldStarted) {
            m_quoted = true;
            m_quoteLine = m_line;
            m_fieldStarted = true;
        } else if (c == m_delim) {
            m_fields << m_field;
            m_field.clear();
            m_fieldStarted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            m_afterCr = c == QLatin1Char('\r');
            ++m_line;
            if (!endRecord())
                return false;
        } else {
            // A stray quote in an unquoted field is kept as text, as spreadsheets do.
            m_field += c;
            m_fieldStarted = true;
        }
    }
    return true;
}

bool CsvParser::finish()
{
    if (m_stopped)
        return false;
    if (m_quoted && !m_quoteSeen) {
        // The text ended inside a quoted field: everything after its quote would be one cell.
        m_unclosedAt = m_quoteLine;
        m_stopped = true;
        return false;
    }
    m_quoted = false;
    m_quoteSeen = false;
    if (m_fieldStarted || !m_field.isEmpty() || !m_fields.isEmpty())
        return endRecord();
    return true;
}

QString StatementReader::detectEncoding(const QByteArray &head, int *bomBytes)
{
    *bomBytes = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        *bomBytes = 3;
        return QStringLiteral("UTF-8");
    }
    if (head.startsWith("\xFF\xFE")) {
        *bomBytes = 2;
        return QStringLiteral("UTF-16LE");
    }
    if (head.startsWith("\xFE\xFF")) {
        *bomBytes = 2;
        return QStringLiteral("UTF-16BE");
    }
    // Text that decodes as UTF-8 is taken as UTF-8 (uchardet sometimes names a single-byte set for
    // short UTF-8 text); otherwise ask uchardet.
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The head may end inside a character: leave the last three bytes out of the test.
        const QByteArray body = head.size() > 3 && head.size() == HeadBytes ? head.left(head.size() - 3) : head;
        (void)QString(utf8.decode(body));
        if (!utf8.hasError())
            return QStringLiteral("UTF-8");
    }
    uchardet_t ud = uchardet_new();
    QString name;
    if (uchardet_handle_data(ud, head.constData(), size_t(head.size())) == 0) {
        uchardet_data_end(ud);
        name = decoderName(QByteArray(uchardet_get_charset(ud)));
    }
    uchardet_delete(ud);
    // On a short file uchardet often names a Western single-byte set for Shift_JIS (a bank
    // statement of a few rows reads as ISO-8859-9). Statements here are Japanese: a Japanese
    // encoding that decodes every byte is taken before such a guess.
    static const QStringList japanese{QStringLiteral("Shift_JIS"), QStringLiteral("EUC-JP"), QStringLiteral("ISO-2022-JP")};
    if (!japanese.contains(name) && !name.startsWith(QLatin1String("UTF"))) {
        const QByteArray body = head.size() == HeadBytes ? head.left(head.size() - 3) : head;
        for (const QString &j : japanese.mid(0, 2)) {
            QStringDecoder dec(j.toLatin1().constData(), QStringDecoder::Flag::Stateless);
            (void)QString(dec.decode(body));
            if (dec.isValid() && !dec.hasError())
                return j;
        }
        // Text no one encoding reads whole (lines of two encodings): the encoding of most of its
        // lines, so that reading names the first line it does not read.
        QString best;
        int fewest = INT_MAX;
        for (const QString &e : {QStringLiteral("UTF-8"), QStringLiteral("Shift_JIS"), QStringLiteral("EUC-JP")}) {
            int bad = 0;
            for (const QByteArray &line : body.split('\n')) {
                QStringDecoder dec(e.toLatin1().constData(), QStringDecoder::Flag::Stateless);
                (void)QString(dec.decode(line));
                bad += dec.hasError() ? 1 : 0;
            }
            if (bad < fewest) {
                fewest = bad;
                best = e;
            }
        }
        const int lines = int(body.count('\n')) + 1;
        if (fewest * 2 < lines)
            return best;
    }
    return name;
}

int StatementReader::firstBadLine(const QByteArray &bytes, const QString &encoding)
{
    if (encoding.startsWith(QLatin1String("UTF-16")))
        return 0;
    int line = 0;
    for (const QByteArray &l : bytes.split('\n')) {
        ++line;
        QStringDecoder dec(encoding.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        (void)QString(dec.decode(l));
        if (dec.hasError())
            return line;
    }
    return 0;
}

namespace {
[[noreturn]] void undecodable(const QByteArray &bytes, const QString &encoding)
{
    const int line = StatementReader::firstBadLine(bytes, encoding);
    if (line > 0)
        throw StatementError(StatementTexts::BadLine.arg(line).arg(encoding));
    throw StatementError(StatementTexts::UnknownEncoding);
}
} // namespace

StatementSniff StatementReader::sniffBytes(const QByteArray &head, bool wholeFile)
{
    StatementSniff s;
    s.encoding = detectEncoding(head, &s.bomBytes);
    if (looksBinary(head, s.encoding))
        throw StatementError(StatementTexts::NotText);
    if (s.encoding.isEmpty())
        throw StatementError(StatementTexts::UnknownEncoding);
    QStringDecoder dec(s.encoding.toUtf8().constData());
    if (!dec.isValid())
        throw StatementError(StatementTexts::UnknownEncoding);
    QString text = dec.decode(head.mid(s.bomBytes));
    if (wholeFile)
        text += dec.decode(QByteArray()); // flush
    if (dec.hasError()) {
        // The head may end inside a character: a line that does not decode before its last one.
        const QByteArray body = head.mid(s.bomBytes);
        undecodable(wholeFile ? body : body.left(body.lastIndexOf('\n') + 1), s.encoding);
    }
    s.delimiter = guessDelimiter(text);

    QList<QStringList> records;
    QList<int> lines;
    CsvParser p(s.delimiter, [&](const QStringList &f, int line) {
        records << f;
        lines << line;
        return records.size() < HeaderSearchRecords + SampleRecords;
    });
    // Without the whole file the last record may be cut: leave it out.
    if (p.feed(text) && wholeFile)
        p.finish();
    if (p.unclosedQuoteAt())
        throw StatementError(StatementTexts::UnclosedQuote.arg(p.unclosedQuoteAt()));
    if (records.isEmpty() || std::all_of(records.begin(), records.end(), [](const QStringList &r) { return nonEmptyCells(r) == 0; }))
        throw StatementError(StatementTexts::Empty);

    for (int i = 0; i < records.size() && i < HeaderSearchRecords; ++i)
        if (StatementColumns::looksLikeHeader(records[i])) {
            s.headerRecord = i;
            break;
        }
    int first = s.headerRecord + 1;
    const bool named = s.headerRecord >= 0;
    if (named) {
        s.header = records[s.headerRecord];
    } else {
        // No header: title lines (fewer than two cells) are skipped; columns are numbered.
        first = 0;
        while (first < records.size() && nonEmptyCells(records[first]) < 2)
            ++first;
        int width = 0;
        for (int i = first; i < records.size(); ++i)
            width = std::max(width, int(records[i].size()));
        for (int c = 0; c < width; ++c)
            s.header << QStringLiteral("列%1").arg(c + 1);
        s.headerRecord = first - 1; // the records before the data
    }
    for (int i = first; i < records.size() && s.sample.size() < SampleRecords; ++i)
        s.sample << records[i];
    s.titles = records.mid(0, named ? s.headerRecord : first);
    s.periodTo = StatementValues::periodEndOf(s.titles);
    s.sampleFirstLine = first < lines.size() ? lines[first] : 0;
    return s;
}

StatementSniff StatementReader::sniff(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StatementError(StatementTexts::CannotRead);
    const QByteArray head = f.read(HeadBytes);
    if (head.isEmpty())
        throw StatementError(StatementTexts::Empty);
    return sniffBytes(head, f.atEnd());
}

void StatementReader::read(const QString &path, const StatementSniff &s, const CsvParser::RecordFn &onRecord, const Progress &progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StatementError(StatementTexts::CannotRead);
    const qint64 total = f.size();
    QStringDecoder dec(s.encoding.toUtf8().constData());
    int index = 0;
    CsvParser p(s.delimiter, [&](const QStringList &fields, int line) {
        if (index++ <= s.headerRecord)
            return true; // title lines and the header
        return onRecord(fields, line);
    });
    f.seek(s.bomBytes);
    qint64 done = s.bomBytes;
    while (!f.atEnd()) {
        const QByteArray block = f.read(BlockBytes);
        if (block.isEmpty())
            throw StatementError(StatementTexts::CannotRead);
        done += block.size();
        const QString text = dec.decode(block);
        if (dec.hasError()) {
            f.seek(s.bomBytes);
            undecodable(f.readAll(), s.encoding);
        }
        if (!p.feed(text)) {
            if (p.unclosedQuoteAt())
                throw StatementError(StatementTexts::UnclosedQuote.arg(p.unclosedQuoteAt()));
            if (p.tooLongAt())
                throw StatementError(StatementTexts::TooLong.arg(p.tooLongAt()));
            return;
        }
        if (progress && !progress(done, total))
            throw StatementError(StatementTexts::Cancelled);
    }
    p.feed(QString(dec.decode(QByteArray())));
    if (dec.hasError()) {
        f.seek(s.bomBytes);
        undecodable(f.readAll(), s.encoding);
    }
    if (!p.finish() && p.unclosedQuoteAt())
        throw StatementError(StatementTexts::UnclosedQuote.arg(p.unclosedQuoteAt()));
}
