// SPDX-License-Identifier: GPL-3.0-or-later
#include "BookSearch.h"
#include "engine/Database.h"
#include "engine/Dates.h"
#include "engine/EngineError.h"
#include <QElapsedTimer>
#include <algorithm>
#include <tuple>
#include <limits>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace BookSearch {
namespace {

// ---------------------------------------------------------------- normalising UTF-8

// Half-width katakana and signs U+FF61..U+FF9F as their full-width forms.
constexpr char16_t kHalfWidth[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
static_assert(sizeof(kHalfWidth) / sizeof(kHalfWidth[0]) == 0xFF9F - 0xFF61 + 1);

// A katakana joined with the voicing mark that follows it (カ + ﾞ = ガ); 0 when they do not join.
char32_t voiced(char32_t k)
{
    if ((k >= 0x30AB && k <= 0x30C2 && (k - 0x30AB) % 2 == 0) || k == 0x30C4 || k == 0x30C6 || k == 0x30C8)
        return k + 1;
    if (k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0)
        return k + 1;
    switch (k) {
    case 0x30A6: return 0x30F4; // ヴ
    case 0x30EF: return 0x30F7; // ヷ
    case 0x30F2: return 0x30FA; // ヺ
    default: return 0;
    }
}
char32_t semiVoiced(char32_t k) { return k >= 0x30CF && k <= 0x30DB && (k - 0x30CF) % 3 == 0 ? k + 2 : 0; }

// One code point of well-formed UTF-8 (SQLite and QString give nothing else); a stray byte as itself.
inline char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p++;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
    for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

inline void encode(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// A code point as it is compared (marks are joined by the caller).
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xFF01 && c <= 0xFF5E) { // full-width ASCII
        c -= 0xFF01 - 0x21;
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if (c >= 0xFF61 && c <= 0xFF9F)
        return kHalfWidth[c - 0xFF61];
    if (c >= 0x3041 && c <= 0x3096) // hiragana
        return c + 0x60;
    switch (c) {
    case 0x3000: return ' ';     // ideographic space
    case 0x301C: return '~';     // wave dash, typed for the full-width tilde
    case 0x309D: return 0x30FD;  // ゝ
    case 0x309E: return 0x30FE;  // ゞ
    case 0xFFE5: return 0x00A5;  // ￥
    default: break;
    }
    if (c < 0x3000)
        return QChar::toCaseFolded(c);
    return c;
}

void normalizeUtf8(const unsigned char *p, const unsigned char *end, std::string &out)
{
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) { // most bytes of shop names typed in ASCII, and every separator
            out.push_back(char(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++p;
            continue;
        }
        char32_t c;
        if ((b & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            // Three bytes: kana, kanji and the full-width forms, nearly every other character of a book.
            c = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | char32_t(p[2] & 0x3F);
            p += 3;
            if (c >= 0x4E00 && c <= 0x9FFF) { // kanji compare as they are, and no mark joins them
                out.append(reinterpret_cast<const char *>(p - 3), 3);
                continue;
            }
        } else {
            c = decode(p, end);
        }
        c = fold(c);
        // A voicing mark joins the kana before it: U+3099/U+309A (E3 82 99/9A) or the half-width
        // U+FF9E/U+FF9F (EF BE 9E/9F).
        if (c >= 0x30A6 && c <= 0x30FA && end - p >= 3
            && ((p[0] == 0xE3 && p[1] == 0x82 && (p[2] == 0x99 || p[2] == 0x9A)) || (p[0] == 0xEF && p[1] == 0xBE && (p[2] == 0x9E || p[2] == 0x9F)))) {
            const bool semi = p[2] == 0x9A || p[2] == 0x9F;
            if (const char32_t joined = semi ? semiVoiced(c) : voiced(c)) {
                c = joined;
                p += 3;
            }
        }
        encode(c, out);
    }
}

std::string normalizeUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    normalizeUtf8(p, p + s.size(), out);
    return out;
}

// ---------------------------------------------------------------- the SQL function

constexpr char kWordSeparator = '\x1f'; // between the words of the pattern
constexpr char kFieldSeparator = '\x1e'; // between the fields of a row: no word spans two

std::vector<std::string> splitPattern(std::string_view pattern)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= pattern.size()) {
        const size_t end = std::min(pattern.find(kWordSeparator, start), pattern.size());
        if (end > start)
            out.emplace_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// mobuly_match(pattern, field, ...): 1 when every word of the pattern (normalised words joined by
// U+001F) is in one of the fields once they are normalised.
void matchFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    std::vector<std::string> local;
    auto *needles = static_cast<std::vector<std::string> *>(sqlite3_get_auxdata(ctx, 0));
    if (!needles) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        local = splitPattern(std::string_view(text ? text : "", size_t(sqlite3_value_bytes(argv[0]))));
        sqlite3_set_auxdata(ctx, 0, new std::vector<std::string>(local), [](void *v) { delete static_cast<std::vector<std::string> *>(v); });
        needles = &local;
    }
    thread_local std::string row;
    row.clear();
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto *t = sqlite3_value_text(argv[i]);
        normalizeUtf8(t, t + sqlite3_value_bytes(argv[i]), row);
        row.push_back(kFieldSeparator);
    }
    for (const std::string &n : *needles)
        if (row.find(n) == std::string::npos) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    sqlite3_result_int(ctx, 1);
}

// ---------------------------------------------------------------- the tables searched

struct Table {
    Source source;
    const char *name;
    const char *date, *in, *out, *kouza; // column expressions; "NULL" when the table has none
    const char *shop, *utiwake, *bikou;
};
// Card purchases and loans share CreditMaster: its rows are told apart by the account (loans 5000-5999).
const Table kTables[] = {
    {Source::Genkin, "NyuuryokuData", "Hizuke", "Shuunyuu", "Sishutu", "KouzaCode", "Tenmei", "Utiwake", "Bikou"},
    {Source::Bank, "NyuuryokuDataBank", "Hizuke", "Azukeire", "Hikidasi", "KouzaCode", "Tenmei", "Utiwake", "Bikou"},
    {Source::Credit, "CreditMaster", "RiyouNengappi", "NULL", "CreditKingaku", "KouzaCode", "LoanTitle", "NULL", "Bikou"},
    // Gross income (categories 300-399) comes in; the withheld amounts go out.
    {Source::ZeiHoken, "NyuuryokuDataZeiHoken", "Hizuke", "CASE WHEN HimokuCode BETWEEN 300 AND 399 THEN Sishutu END",
     "CASE WHEN HimokuCode BETWEEN 300 AND 399 THEN NULL ELSE Sishutu END", "NULL", "NULL", "Utiwake", "NULL"},
};

constexpr bool isLoanAccount(int k) { return k >= 5000 && k <= 5999; }

} // namespace

struct SearchRun::Part {
    const Table *table = nullptr;
    QString sql;
    qint64 lo = 0, hi = -1; // rows still to read: RecordID lo..hi, read from the top down
    bool done() const { return hi < lo; }
};

QString sourceName(Source s)
{
    switch (s) {
    case Source::Genkin: return QStringLiteral("現金・電子マネー");
    case Source::Bank: return QStringLiteral("銀行口座");
    case Source::Credit: return QStringLiteral("クレジット");
    case Source::Loan: return QStringLiteral("ローン");
    case Source::ZeiHoken: return QStringLiteral("給与・税金");
    }
    return {};
}

QString normalized(const QString &text)
{
    const QByteArray u = text.toUtf8();
    return QString::fromStdString(normalizeUtf8(std::string_view(u.constData(), size_t(u.size()))));
}

QStringList words(const QString &text) { return normalized(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

bool parseAmount(const QString &text, std::optional<Money> *min, std::optional<Money> *max)
{
    const QString t = normalized(text).trimmed();
    if (t.isEmpty()) {
        *min = std::nullopt;
        *max = std::nullopt;
        return true;
    }
    // The separator: a tilde, or a hyphen that does not start the text (a leading one is a sign).
    qsizetype sep = t.indexOf(QLatin1Char('~'));
    if (sep < 0)
        sep = t.indexOf(QLatin1Char('-'), 1);
    auto amount = [](const QString &s, std::optional<Money> *out) {
        const QString v = s.trimmed();
        if (v.isEmpty()) {
            *out = std::nullopt;
            return true;
        }
        Money m;
        if (!Money::parse(v, &m))
            return false;
        *out = m;
        return true;
    };
    std::optional<Money> a, b;
    if (sep < 0) {
        if (!amount(t, &a) || !a)
            return false;
        b = a;
    } else if (!amount(t.left(sep), &a) || !amount(t.mid(sep + 1), &b) || (!a && !b) || (a && b && *a > *b)) {
        return false;
    }
    *min = a;
    *max = b;
    return true;
}

bool Criteria::isEmpty() const
{
    return words(text).isEmpty() && !from.isValid() && !to.isValid() && !amountMin && !amountMax && himokuCode == 0 && kouzaCode == 0 &&
           direction == Direction::Both;
}

Sums sumsOf(const QVector<Hit> &hits)
{
    Sums s;
    s.count = int(hits.size());
    for (const Hit &h : hits) {
        s.in += h.in;
        s.out += h.out;
    }
    return s;
}

namespace {
// The order of the list: newest first; one day's rows by where they live, the last written first.
qint64 dayOf(const Hit &h) { return h.date.isValid() ? h.date.toJulianDay() : std::numeric_limits<qint64>::min(); }
bool hitBefore(const Hit &a, const Hit &b)
{
    const qint64 da = dayOf(a), db = dayOf(b);
    return std::tie(db, a.source, b.recordId) < std::tie(da, b.source, a.recordId);
}
} // namespace

bool sortHits(QVector<Hit> &hits)
{
    if (std::is_sorted(hits.cbegin(), hits.cend(), hitBefore))
        return false;
    // The places sorted, then the rows moved once into them.
    std::vector<qsizetype> order(size_t(hits.size()));
    for (qsizetype i = 0; i < hits.size(); ++i)
        order[size_t(i)] = i;
    const QVector<Hit> &h = hits;
    std::sort(order.begin(), order.end(), [&h](qsizetype a, qsizetype b) { return hitBefore(h[a], h[b]); });
    QVector<Hit> out;
    out.reserve(hits.size());
    for (const qsizetype i : order)
        out.push_back(std::move(hits[i]));
    hits = std::move(out);
    return true;
}

bool keepFirst(QVector<Hit> &hits, qsizetype n)
{
    if (hits.size() <= n)
        return false;
    std::nth_element(hits.begin(), hits.begin() + n, hits.end(), hitBefore);
    hits.resize(n);
    return true;
}

void registerFunctions(Database &db)
{
    // Once per connection: registering again would make every statement the connection keeps be
    // compiled anew.
    if (!db.select(QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = 'mobuly_match'")).isEmpty())
        return;
    sqlite3_create_function_v2(db.handle(), "mobuly_match", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, matchFunction, nullptr, nullptr,
                               nullptr);
}

SearchRun::SearchRun(Database &db, const Criteria &criteria) : m_db(db), m_criteria(criteria)
{
    if (criteria.isEmpty())
        return;
    registerFunctions(db);
    m_pattern = words(criteria.text).join(QChar(kWordSeparator));
    const auto names = [&db](const char *sql, QHash<int, QString> &into) {
        const QueryResult r = db.select(QString::fromLatin1(sql));
        for (int i = 0; i < r.size(); ++i)
            into.insert(int(r.value(i, 0).toLongLong()), r.value(i, 1).toString());
    };
    names("SELECT KouzaCode, Kouzamei FROM \"KouzaList\".\"KouzaList\"", m_kouza);
    names("SELECT HimokuCode, Himokumei FROM \"HimokuList\".\"HimokuList\"", m_himoku);

    for (const Table &t : kTables) {
        const bool hasKouza = QLatin1String(t.kouza) != QLatin1String("NULL");
        const bool hasIn = QLatin1String(t.in) != QLatin1String("NULL");
        if ((criteria.kouzaCode != 0 && !hasKouza) || (criteria.direction == Direction::In && !hasIn))
            continue;
        const QString in = QString::fromLatin1(t.in), out = QString::fromLatin1(t.out), date = QString::fromLatin1(t.date);
        QStringList where{QStringLiteral("RecordID BETWEEN :lo AND :hi")};
        if (criteria.from.isValid())
            where << date + QStringLiteral(" >= :from");
        if (criteria.to.isValid())
            where << date + QStringLiteral(" <= :to");
        if (criteria.himokuCode != 0)
            where << QStringLiteral("HimokuCode = :himoku");
        if (criteria.kouzaCode != 0)
            where << QString::fromLatin1(t.kouza) + QStringLiteral(" = :kouza");
        if (criteria.direction == Direction::In)
            where << QStringLiteral("COALESCE(%1, 0) <> 0").arg(in);
        if (criteria.direction == Direction::Out)
            where << QStringLiteral("COALESCE(%1, 0) <> 0").arg(out);
        if (criteria.amountMin || criteria.amountMax) {
            // A side holding 0 is no amount of the row (rows keep 0 on the side they do not use).
            const QString side = QStringLiteral("(NULLIF(%1, 0) BETWEEN :amin AND :amax)");
            QStringList sides;
            if (hasIn && criteria.direction != Direction::Out)
                sides << side.arg(in);
            if (criteria.direction != Direction::In)
                sides << side.arg(out);
            where << QLatin1Char('(') + sides.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        if (!m_pattern.isEmpty())
            where << QStringLiteral("mobuly_match(:pattern, %1, %2, %3)").arg(QLatin1String(t.shop), QLatin1String(t.utiwake), QLatin1String(t.bikou));
        auto part = std::make_shared<Part>();
        part->table = &t;
        const QString from = QStringLiteral("\"%1\".\"%1\"").arg(QLatin1String(t.name));
        part->sql = QStringLiteral("SELECT RecordID, %1, %2, HimokuCode, %3, %4, %5, %6, %7 FROM %8 WHERE %9")
                        .arg(date, QLatin1String(t.kouza), QLatin1String(t.shop), QLatin1String(t.utiwake), QLatin1String(t.bikou), in, out, from,
                             where.join(QStringLiteral(" AND ")));
        // Each bound a query of its own: SQLite reads a lone MIN or MAX of the row id off the end of
        // the table, but both in one query from every row.
        const QueryResult range = db.select(QStringLiteral("SELECT (SELECT MIN(RecordID) FROM %1), (SELECT MAX(RecordID) FROM %1)").arg(from));
        if (range.isEmpty() || range.value(0, 0).isNull())
            continue;
        part->lo = range.value(0, 0).toLongLong();
        part->hi = range.value(0, 1).toLongLong();
        m_parts << part;
    }
}

SearchRun::~SearchRun() = default;

bool SearchRun::done() const
{
    return std::none_of(m_parts.begin(), m_parts.end(), [](const std::shared_ptr<Part> &p) { return !p->done(); });
}

QVector<Hit> SearchRun::readPiece(Part &p)
{
    const qint64 lo = std::max(p.lo, p.hi - RowsPerPiece + 1);
    Params params{{QStringLiteral("lo"), lo}, {QStringLiteral("hi"), p.hi}};
    p.hi = lo - 1;
    if (m_criteria.from.isValid())
        params.insert(QStringLiteral("from"), Dates::toSql(m_criteria.from));
    if (m_criteria.to.isValid())
        params.insert(QStringLiteral("to"), Dates::toSql(m_criteria.to));
    if (m_criteria.himokuCode != 0)
        params.insert(QStringLiteral("himoku"), m_criteria.himokuCode);
    if (m_criteria.kouzaCode != 0)
        params.insert(QStringLiteral("kouza"), m_criteria.kouzaCode);
    if (m_criteria.amountMin || m_criteria.amountMax) {
        params.insert(QStringLiteral("amin"), qint64(m_criteria.amountMin ? m_criteria.amountMin->raw() : std::numeric_limits<qint64>::min()));
        params.insert(QStringLiteral("amax"), qint64(m_criteria.amountMax ? m_criteria.amountMax->raw() : std::numeric_limits<qint64>::max()));
    }
    if (!m_pattern.isEmpty())
        params.insert(QStringLiteral("pattern"), m_pattern);
    const QueryResult r = m_db.select(p.sql, params);
    QVector<Hit> out;
    out.reserve(r.size());
    for (int i = 0; i < r.size(); ++i) {
        const QVector<QVariant> &v = r.rows[i];
        Hit h;
        h.source = p.table->source;
        h.recordId = v[0].toLongLong();
        h.date = Dates::fromSql(v[1].toString());
        h.kouzaCode = int(v[2].toLongLong());
        h.himokuCode = int(v[3].toLongLong());
        h.shop = v[4].toString();
        h.utiwake = v[5].toString();
        h.bikou = v[6].toString();
        h.in = Money::fromRaw(v[7].toLongLong());
        h.out = Money::fromRaw(v[8].toLongLong());
        if (h.source == Source::Credit && isLoanAccount(h.kouzaCode))
            h.source = Source::Loan;
        h.kouzamei = m_kouza.value(h.kouzaCode);
        h.himokumei = m_himoku.value(h.himokuCode);
        out << h;
    }
    return out;
}

QVector<Hit> SearchRun::step(double budgetMs)
{
    QElapsedTimer t;
    t.start();
    QVector<Hit> out;
    // The tables take turns, each piece the newest rows not yet read; another piece is read only
    // when one as long as the longest so far still fits into the budget.
    double longest = 0;
    while (!done()) {
        const double before = t.nsecsElapsed() / 1e6;
        for (int n = 0; n < m_parts.size(); ++n) {
            Part &p = *m_parts[m_next];
            m_next = (m_next + 1) % int(m_parts.size());
            if (!p.done()) {
                out += readPiece(p);
                break;
            }
        }
        const double now = t.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - before);
        if (now + longest >= budgetMs)
            break;
    }
    return out;
}

QVector<Hit> SearchRun::runAll()
{
    QVector<Hit> out;
    while (!done())
        out += step(std::numeric_limits<double>::max());
    return out;
}

QVector<Hit> find(Database &db, const Criteria &criteria)
{
    SearchRun run(db, criteria);
    QVector<Hit> hits = run.runAll();
    sortHits(hits);
    return hits;
}

} // namespace BookSearch
