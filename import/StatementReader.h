// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a statement file: the encoding (byte-order mark, else detected), the delimiter, the records
// as RFC 4180 has them (quoted commas, quotes and line breaks), and the header row among leading
// title lines. The file is read in blocks, so only the records a caller keeps stay in memory.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace StatementTexts {
inline const QString NotText = QStringLiteral("CSVファイルではありません（文字以外のデータが含まれています）。");
inline const QString Empty = QStringLiteral("ファイルにデータがありません。");
inline const QString UnknownEncoding = QStringLiteral("ファイルの文字コードを判別できません。");
inline const QString CannotRead = QStringLiteral("ファイルを読めません。");
inline const QString Cancelled = QStringLiteral("取り込みを中止しました。");
inline const QString TooLong = QStringLiteral("%1 行目の項目が長すぎます。明細のCSVファイルではないようです。");
inline const QString UnclosedQuote =
    QStringLiteral("%1 行目で始まる引用符（\"）が閉じられていません。ファイルが途中で切れているか、壊れています。");
inline const QString BadLine = QStringLiteral("%1 行目の文字が %2 として読めません。文字コードの混ざったファイルは取り込めません。");
}

// Thrown for a file that cannot be taken in; text() is what the user sees.
class StatementError {
public:
    explicit StatementError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Splits text into records by RFC 4180, block by block; line numbers count physical lines from 1.
class CsvParser {
public:
    // Called per record with the line its first field began on; returning false stops the parse.
    using RecordFn = std::function<bool(const QStringList &fields, int line)>;
    CsvParser(QChar delimiter, RecordFn onRecord) : m_delim(delimiter), m_onRecord(std::move(onRecord)) {}
    // Feeds the next block; false once the callback asked to stop.
    bool feed(QStringView text);
    // Ends the text: the last record without a line break is delivered.
    bool finish();
    // A field beyond any statement's (a binary or runaway quote) stops the parse; the line it began on.
    static constexpr int MaxFieldChars = 64 * 1024;
    int tooLongAt() const { return m_tooLongAt; }
    // A quoted field still open at the end of the text: the line its quote opened on.
    int unclosedQuoteAt() const { return m_unclosedAt; }

private:
    bool endRecord();
    QChar m_delim;
    RecordFn m_onRecord;
    QStringList m_fields;
    QString m_field;
    bool m_quoted = false;      // inside a quoted field
    bool m_quoteSeen = false;   // a quote inside a quoted field: an escaped quote or the field's end
    bool m_fieldStarted = false;
    bool m_afterCr = false;
    bool m_stopped = false;
    int m_line = 1, m_recordLine = 1;
    int m_tooLongAt = 0;
    int m_quoteLine = 0, m_unclosedAt = 0;
};

struct StatementSniff {
    QString encoding;        // a name QStringDecoder takes: "UTF-8", "UTF-16LE", "UTF-16BE", "Shift_JIS", ...
    int bomBytes = 0;
    QChar delimiter = QLatin1Char(',');
    int headerRecord = -1;   // index of the header among the records; -1 when the file has none
    QStringList header;      // the header's cells, or "列1", "列2", ... without one
    QList<QStringList> sample; // the first records after the header (for the mapping's look)
    int sampleFirstLine = 0;
    QList<QStringList> titles; // the records before the header
    QDate periodTo;            // the last day of the period the title lines name; invalid when none
    int year = 0;              // the year the user chose for dates without one
};

namespace StatementReader {
// Looks at the beginning of the file: encoding, delimiter, header. Throws StatementError for a file
// that is not text, is empty or whose encoding cannot be told.
StatementSniff sniff(const QString &path);
StatementSniff sniffBytes(const QByteArray &head, bool wholeFile);
// The encoding of the bytes by their byte-order mark, else by detection ("UTF-8" for plain ASCII).
QString detectEncoding(const QByteArray &head, int *bomBytes);
// The first line (from 1) of the bytes that does not decode in the encoding; 0 when all do.
int firstBadLine(const QByteArray &bytes, const QString &encoding);

// Reads every record after the header. progress(done, total) in bytes; returning false cancels,
// and read() throws StatementError(Cancelled).
using Progress = std::function<bool(qint64 done, qint64 total)>;
void read(const QString &path, const StatementSniff &s, const CsvParser::RecordFn &onRecord, const Progress &progress = {});
}
