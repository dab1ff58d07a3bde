// SPDX-License-Identifier: GPL-3.0-or-later
#include "YosanSheet.h"
#include "DtmShuukei.h"
#include "engine/Dates.h"

using namespace Yosan;

namespace YosanSheet {

namespace {
const QString kSheet = QStringLiteral("MEMORY.\"YosanJissekihyou\"");

// This pair keeps an empty amount apart from 0: an empty optional goes out as an invalid QVariant,
// and a null column comes back as an empty optional.
QVariant money(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }
std::optional<Money> money(const QueryResult &r, int row, const QString &col)
{
    return r.isNull(row, col) ? std::nullopt : std::optional<Money>(r.toMoney(row, col));
}

// Ties a column name to the member of Line that holds its amount, so that reading and writing can
// loop over the same table.
struct Field {
    const char *name;
    std::optional<Money> Line::*member;
};
// Both writeLines and lines() run through this table. An amount missing here would be lost at the
// next rewrite, since the sheet is deleted and inserted afresh each time. The names serve as
// column names and as parameter names.
const Field kMoneyFields[] = {
    {"ZengetuYosan", &Line::zengetuYosan},         {"ZengetuJisseki", &Line::zengetuJisseki},
    {"SasihikiZandaka", &Line::sasihikiZandaka},   {"TougetuYosan", &Line::tougetuYosan},
    {"TougetuJisseki", &Line::tougetuJisseki},     {"TuunenYosanGoukei", &Line::tuunenYosanGoukei},
    {"TuunenYosanHeikin", &Line::tuunenYosanHeikin}, {"TuunenJissekiGoukei", &Line::tuunenJissekiGoukei},
    {"TuunenJissekiHeikin", &Line::tuunenJissekiHeikin},
};

// Rewrites the whole sheet (a few dozen lines of MEMORY) and puts its cursor on the first line.
void writeLines(TDtmShuukei &shuukei, const QVector<Line> &lines)
{
    Database &db = shuukei.database();
    Cursor *c = shuukei.TableYosanJissekiMemory;
    ControlsSuspended suspended(*c);
    // An edit still open on the cursor is given up, as its row is about to be deleted. Callers
    // that need the typed values have read them through lines() beforehand.
    c->cancel();
    {
        // Deleting and inserting form one transaction, and its block ends before the cursor reads
        // the table again.
        Transaction tx(db); // MEMORY only
        db.exec(QStringLiteral("DELETE FROM %1").arg(kSheet));
        QStringList cols{QStringLiteral("Block"), QStringLiteral("HimokuCode"), QStringLiteral("Himokumei")};
        QStringList marks{QStringLiteral(":b"), QStringLiteral(":c"), QStringLiteral(":n")};
        for (const Field &f : kMoneyFields) {
            cols << QLatin1String(f.name);
            marks << QLatin1Char(':') + QLatin1String(f.name);
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kSheet, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const Line &l : lines) {
            // Names are cut to 20 characters, here and again when save inserts a row.
            Params p{{QStringLiteral("b"), l.block}, {QStringLiteral("c"), l.code}, {QStringLiteral("n"), l.name.left(20)}};
            for (const Field &f : kMoneyFields)
                p.insert(QLatin1String(f.name), money(l.*f.member));
            db.exec(insert, p);
        }
        tx.commit();
    }
    // The cursor may not have been opened yet; otherwise it must be refreshed to show the rows
    // just inserted.
    if (c->isOpen())
        c->refresh();
    else
        c->open();
    c->first();
}
} // namespace

QString nendoMissingMessage() { return QStringLiteral("年度が設定されていません。\r\n年度を[設定]→[初期設定]で作成してください。"); }
QString noMonthMessage() { return QStringLiteral("予算の月が選ばれていません。\r\n月を選んでから保存してください。"); }
QString noLastYearMessage() { return QStringLiteral("前年同月のデータがありません。"); }

QDate kaisibiOf(TDtmShuukei &shuukei, int nendo)
{
    const QueryResult r = shuukei.database().select(QStringLiteral("SELECT NendoKaisibi FROM NendoList WHERE KaikeiNendo = :y"),
                                                    {{QStringLiteral("y"), nendo}});
    // An unknown year gives a null date, so callers need a single isValid() test for a missing
    // year and a missing start date.
    return r.isEmpty() ? QDate() : r.toDate(0, QStringLiteral("NendoKaisibi"));
}

QVector<Line> lines(TDtmShuukei &shuukei)
{
    // The cursor has to settle a row in edit before the SELECT, which reads the table and not the
    // cursor.
    shuukei.TableYosanJissekiMemory->checkBrowseMode();
    // The order matters beyond display: columnTotals adds line by line and expects each total
    // after the categories of its block.
    const QueryResult r = shuukei.database().select(QStringLiteral("SELECT * FROM %1 ORDER BY Block, HimokuCode").arg(kSheet));
    QVector<Line> out;
    for (int i = 0; i < r.size(); ++i) {
        Line l{int(r.toInt(i, QStringLiteral("Block"))), int(r.toInt(i, QStringLiteral("HimokuCode"))), r.toString(i, QStringLiteral("Himokumei"))};
        for (const Field &f : kMoneyFields)
            l.*f.member = money(r, i, QLatin1String(f.name));
        out.append(l);
    }
    return out;
}

SummaryRows summaryRows(TDtmShuukei &shuukei, int nendo)
{
    // A year without summary rows gives an empty result, not an error; the lookups then find
    // nothing.
    const QueryResult r = shuukei.database().select(QStringLiteral("SELECT * FROM NenkanShuukeihyou WHERE Nendo = :y"), {{QStringLiteral("y"), nendo}});
    SummaryRows out;
    for (int i = 0; i < r.size(); ++i) {
        SummaryRow row;
        for (int m = 0; m < 12; ++m) {
            // The array index is 0-11 but the field names count from 1, so index 0 is K1Yosan, the
            // first month of the fiscal year.
            row.yosan[m] = money(r, i, yosanField(m + 1));
            row.jisseki[m] = money(r, i, NenkanShuukei::jissekiField(m + 1));
        }
        out.insert(int(r.toInt(i, QStringLiteral("Block"))), int(r.toInt(i, QStringLiteral("HimokuCode"))), row);
    }
    return out;
}

std::optional<QStringList> rebuild(TDtmShuukei &shuukei, int nendo)
{
    const QDate kaisibi = kaisibiOf(shuukei, nendo);
    // Checked before anything is written, so a refused year leaves the present sheet untouched.
    if (!kaisibi.isValid()) {
        shuukei.mobu().messages().plain(nendoMissingMessage());
        return std::nullopt;
    }
    const QueryResult r = shuukei.database().select(QStringLiteral("SELECT HimokuCode, Himokumei FROM HimokuList ORDER BY HimokuCode"));
    QVector<Category> categories;
    for (int i = 0; i < r.size(); ++i)
        categories.append({int(r.toInt(i, QStringLiteral("HimokuCode"))), r.toString(i, QStringLiteral("Himokumei"))});
    // The new lines carry no amounts; those arrive with fillMonth once a month is chosen.
    writeLines(shuukei, sheetLines(categories));
    return monthTexts(kaisibi);
}

void clear(TDtmShuukei &shuukei) { writeLines(shuukei, {}); }

void fillMonth(TDtmShuukei &shuukei, int nendo, int m)
{
    QVector<Line> l = lines(shuukei);
    // Only the first month looks back into the previous year, for its twelfth month, so the other
    // months skip that query and pass an empty set.
    Yosan::fillMonth(l, m, summaryRows(shuukei, nendo), m == 0 ? summaryRows(shuukei, nendo - 1) : SummaryRows());
    writeLines(shuukei, l);
}

void budgetsFromLastMonth(TDtmShuukei &shuukei, int nendo, int m)
{
    QVector<Line> l = lines(shuukei);
    // As in fillMonth, the previous year is read only for m = 0, where last month is month 12 of
    // nendo - 1.
    Yosan::budgetsFromLastMonth(l, m, summaryRows(shuukei, nendo), m == 0 ? summaryRows(shuukei, nendo - 1) : SummaryRows());
    writeLines(shuukei, l);
}

bool budgetsFromLastYear(TDtmShuukei &shuukei, int nendo, int m)
{
    QVector<Line> l = lines(shuukei);
    // On false the lines were not changed, so the sheet is not rewritten and the cursor stays
    // where it is.
    if (!Yosan::budgetsFromLastYear(l, m, summaryRows(shuukei, nendo - 1))) {
        shuukei.mobu().messages().warning(noLastYearMessage());
        return false;
    }
    writeLines(shuukei, l);
    return true;
}

void columnTotals(TDtmShuukei &shuukei)
{
    // Works on the sheet alone, without stored rows, so budgets typed but not yet saved are
    // included in the totals.
    QVector<Line> l = lines(shuukei);
    Yosan::columnTotals(l);
    writeLines(shuukei, l);
}

bool save(TDtmShuukei &shuukei, int nendo, int m)
{
    Database &db = shuukei.database();
    // The sheet is read and the year and month are checked before the transaction starts, so a
    // refusal writes nothing.
    const QVector<Line> sheet = lines(shuukei);
    const QueryResult year = db.select(QStringLiteral("SELECT NendoKaisibi, NendoShuuryoubi FROM NendoList WHERE KaikeiNendo = :y"),
                                       {{QStringLiteral("y"), nendo}});
    const QDate kaisibi = year.isEmpty() ? QDate() : year.toDate(0, QStringLiteral("NendoKaisibi"));
    if (!kaisibi.isValid()) {
        shuukei.mobu().messages().plain(nendoMissingMessage());
        return false;
    }
    // The month names the budget field to write; without one nothing can be stored.
    if (m < 0 || m > 11) {
        shuukei.mobu().messages().warning(noMonthMessage());
        return false;
    }
    QDate shuuryoubi = year.toDate(0, QStringLiteral("NendoShuuryoubi"));
    // A year stored without a valid end date gets one derived from its start date, as inserted
    // rows need both ends of the year.
    if (!shuuryoubi.isValid())
        shuuryoubi = NenkanShuukei::lastDay(kaisibi);

    // Only this one month's budget column is written. An update leaves the other eleven budgets
    // and all actual amounts of the row alone.
    const QString field = yosanField(m + 1);
    {
        Transaction tx(db);
        const QueryResult existing = db.select(QStringLiteral("SELECT RecordID, Block, HimokuCode FROM NenkanShuukeihyou WHERE Nendo = :y"),
                                               {{QStringLiteral("y"), nendo}});
        QHash<qint64, qint64> ids;
        // Block and code are packed into one key: block 2 with code 100 gives 2 * 4294967296 + 100
        // = 8589934692. The quint32 cast keeps a negative code from spilling into the block half.
        // If a pair occurs twice, the later row wins.
        for (int i = 0; i < existing.size(); ++i)
            ids.insert(existing.toInt(i, QStringLiteral("Block")) << 32 | quint32(existing.toInt(i, QStringLiteral("HimokuCode"))),
                       existing.toInt(i, QStringLiteral("RecordID")));
        const QString update = QStringLiteral("UPDATE NenkanShuukeihyou SET %1 = :v WHERE RecordID = :rid").arg(field);
        const QString insert = QStringLiteral("INSERT INTO NenkanShuukeihyou (Nendo, KaisiNengetu, ShuuryouNengetu, Block, HimokuCode, Himokumei, %1) "
                                              "VALUES (:y, :ks, :ss, :b, :c, :n, :v)").arg(field);
        // Total lines are stored as they stand on the sheet; nothing is added up again here.
        for (const Line &l : sheet) {
            // An empty budget is stored as 0.
            const QVariant v = QVariant::fromValue(l.tougetuYosan.value_or(Money()));
            // The key must be built exactly as above. 0 stands for "no row yet" and leads to the
            // insert, so a RecordID of 0 would not be recognised.
            const qint64 id = ids.value(qint64(l.block) << 32 | quint32(l.code), 0);
            if (id)
                db.exec(update, {{QStringLiteral("v"), v}, {QStringLiteral("rid"), id}});
            else
                db.exec(insert, {{QStringLiteral("y"), nendo}, {QStringLiteral("ks"), Dates::yearMonthKey(kaisibi)},
                                 {QStringLiteral("ss"), Dates::yearMonthKey(shuuryoubi)}, {QStringLiteral("b"), l.block},
                                 {QStringLiteral("c"), l.code}, {QStringLiteral("n"), l.name.left(20)}, {QStringLiteral("v"), v}});
        }
        tx.commit();
    }
    // Done after the commit, so that the summary cursors pick up the stored budgets.
    shuukei.refreshSummaryCursors();
    shuukei.TableYosanJissekiMemory->first();
    return true;
}

} // namespace YosanSheet
