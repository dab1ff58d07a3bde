// SPDX-License-Identifier: GPL-3.0-or-later
#include "DtmShuukei.h"
#include "YosanRules.h"
#include "engine/Dates.h"
#include <QHash>

using namespace NenkanShuukei;

namespace {
// Persistent tables are named with their own schema: MEMORY may hold a table of the same name
// (the copy of NyuuryokuData), and an unqualified name would reach that one.
QString T(const char *table) { return QStringLiteral("\"%1\".\"%1\"").arg(QLatin1String(table)); }

// Builds one column definition; the defaults make it an optional column with no caption and size
// 0. In the two tables below only the Himokumei text column passes a size.
FieldDef field(const QString &name, FieldType type, bool required = false, const QString &caption = {}, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.required = required;
    f.caption = caption;
    f.size = size;
    return f;
}

// Gives the position of a month key within the fiscal year, 0 to 11, or -1 for a key outside it.
// The -1 is not an error here: compute() drops such sums when it sorts them into months.
int monthOf(const QHash<QString, int> &keys, const QString &nengetu) { return keys.value(nengetu, -1); }
} // namespace

// The queries are declared before m_mobu in the class and so are initialised first, which is why
// they take the database from the parameter and not from m_mobu. The three cursors made here stand
// on one stored table, each with its own filter and position. The cursors on the work tables wait
// for start(), which creates those tables first.
TDtmShuukei::TDtmShuukei(TDtmMobu &mobu)
    : QueryNenkanShuukei(mobu.DatabaseMobu), QueryNenkanBank(mobu.DatabaseMobu), QueryNenkanKoujo(mobu.DatabaseMobu),
      QueryNenkanSiharai(mobu.DatabaseMobu), QuerySumKishuZandaka(mobu.DatabaseMobu), m_mobu(mobu)
{
    Database &db = mobu.DatabaseMobu;
    // m_cursors owns every cursor, and the public pointers only borrow them. Because the vector
    // holds unique_ptrs, a cursor stays at its address when the vector grows.
    auto make = [&](const QString &table) {
        m_cursors.push_back(std::make_unique<Cursor>(db, table));
        return m_cursors.back().get();
    };
    TableNenkanShuukei = make(QStringLiteral("NenkanShuukeihyou"));
    TableNenkanYosanJisseki = make(QStringLiteral("NenkanShuukeihyou"));
    TableYosanJissekiTaihi = make(QStringLiteral("NenkanShuukeihyou"));

    // The box text is asked for again on each row tested, so the filter follows the box without
    // being set anew. Text that is not a number selects the rows of 1999 here, unlike the next
    // filter, which shows nothing for an empty box.
    TableNenkanShuukei->setFilterPredicate([this](Cursor &c) {
        return !ShuukeihyouNendoText || c.asInt(QStringLiteral("Nendo")) == nendoFromText(ShuukeihyouNendoText());
    });
    TableYosanJissekiTaihi->setFilterPredicate([this](Cursor &c) {
        if (!YosanNendoTaihiText)
            return true;
        // No year chosen: nothing is shown rather than the rows of the year 1999 stands for.
        const QString text = YosanNendoTaihiText();
        return !text.isEmpty() && c.asInt(QStringLiteral("Nendo")) == nendoFromText(text);
    });
    // These calls assign onCalcFields outright, so they have to come before the handler below that
    // wraps it. In the other order the yearly budget total would no longer be calculated.
    installBackColor(TableNenkanShuukei);
    installBackColor(TableYosanJissekiTaihi);
    TableYosanJissekiTaihi->addCalcField(QStringLiteral("CalcNenkanYosanGoukei"), FieldType::Integer);
    // The handler already installed is copied into the capture and called first, so BackColor is
    // still set on this cursor. Assigning a plain new handler would leave that field without a
    // value.
    TableYosanJissekiTaihi->onCalcFields = [backColor = TableYosanJissekiTaihi->onCalcFields](Cursor &c) {
        backColor(c);
        // Only months with a stored budget are filled in; a null month keeps the state Months
        // starts with, so that it is not passed on as an entered 0.
        Yosan::Months yosan;
        for (int m = 0; m < 12; ++m)
            if (!c.isNull(Yosan::yosanField(m + 1)))
                yosan[m] = c.asMoney(Yosan::yosanField(m + 1));
        const auto total = Yosan::annualBudgetTotal(int(c.asInt(QStringLiteral("HimokuCode"))), yosan);
        // Without a total the field is set to null, so the cell stays empty and does not show 0.
        c.setValue(QStringLiteral("CalcNenkanYosanGoukei"), total ? QVariant(qlonglong(*total)) : QVariant());
    };
}

TDtmShuukei::~TDtmShuukei() = default;

// Blanks around the number are ignored: " 2009 " gives 2009, while an empty text or "abc" gives
// 1999. A caller that must tell "no year" from 1999 has to test the text itself, as the filter of
// TableYosanJissekiTaihi does.
int TDtmShuukei::nendoFromText(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1999;
}

// Marks the rows whose name is a summary label with 1 and the others with 0. It replaces any calc
// handler the cursor had, so further calculated fields must be chained on afterwards.
void TDtmShuukei::installBackColor(Cursor *c)
{
    c->addCalcField(QStringLiteral("BackColor"), FieldType::SmallInt);
    c->onCalcFields = [](Cursor &c) {
        c.setInt(QStringLiteral("BackColor"), isSummaryLabel(c.asString(QStringLiteral("Himokumei"))) ? 1 : 0);
    };
}

// Two columns share the caption "当月まで平均", one for the budget and one for the actual amounts, so
// code must find a column by its name and never by its caption. The key is block and category
// code, the same pair that identifies a category row in the stored summary.
TableDef TDtmShuukei::yosanJissekihyouDef()
{
    TableDef t;
    t.name = QStringLiteral("YosanJissekihyou");
    t.fields = {field(QStringLiteral("Block"), FieldType::SmallInt, true),
                field(QStringLiteral("HimokuCode"), FieldType::Integer, true),
                field(QStringLiteral("Himokumei"), FieldType::VarChar, true, QStringLiteral("費目"), 20),
                field(QStringLiteral("ZengetuYosan"), FieldType::Money, false, QStringLiteral("前月予算")),
                field(QStringLiteral("ZengetuJisseki"), FieldType::Money, false, QStringLiteral("前月実績")),
                field(QStringLiteral("SasihikiZandaka"), FieldType::Money, false, QStringLiteral("差引残高")),
                field(QStringLiteral("TougetuYosan"), FieldType::Money, false, QStringLiteral("当月予算")),
                field(QStringLiteral("TougetuJisseki"), FieldType::Money, false, QStringLiteral("当月実績")),
                field(QStringLiteral("TuunenYosanGoukei"), FieldType::Money, false, QStringLiteral("通年予算合計")),
                field(QStringLiteral("TuunenYosanHeikin"), FieldType::Money, false, QStringLiteral("当月まで平均")),
                field(QStringLiteral("TuunenJissekiGoukei"), FieldType::Money, false, QStringLiteral("通年実績合計")),
                field(QStringLiteral("TuunenJissekiHeikin"), FieldType::Money, false, QStringLiteral("当月まで平均"))};
    t.indexes = {IndexDef{QString(), {QStringLiteral("Block"), QStringLiteral("HimokuCode")}, true}};
    return t;
}

// The month columns take their names from jissekiField(), so they are called the same as in the
// stored summary. They get no captions here because the month they stand for changes with the
// fiscal year; ShuukeiGraphCaptions holds the headers.
TableDef TDtmShuukei::shuukeiGraph1Def()
{
    TableDef t;
    t.name = QStringLiteral("ShuukeiGraph1");
    t.fields = {field(QStringLiteral("IsGraph"), FieldType::Boolean, false, QStringLiteral("表示？")),
                field(QStringLiteral("HimokuCode"), FieldType::SmallInt),
                field(QStringLiteral("Himokumei"), FieldType::VarChar, false, QStringLiteral("費目名"), 20)};
    for (int i = 1; i <= 12; ++i)
        t.fields << field(jissekiField(i), FieldType::Money);
    // Rows stay in the order they were added.
    t.indexes = {IndexDef{QString(), {QStringLiteral("RecordID")}, true}};
    return t;
}

// The month key is cut out of the date text: "2009-04-15" becomes "200904", the form monthKeys()
// produces, and readInputs() matches the two. The three ledger queries use the same four parameter
// names so that one helper can run them all. The inner join leaves out entries whose category code
// is not in HimokuList.
void TDtmShuukei::setupQueries()
{
    // One query per source for the whole year, grouped by month and category: the same sums as
    // one query per calendar month, since the twelve months are consecutive whole months.
    QueryNenkanShuukei.setSql(QStringLiteral(
        "SELECT d.HimokuCode AS HimokuCode, h.Himokumei AS Himokumei,\n"
        "  substr(d.Hizuke, 1, 4) || substr(d.Hizuke, 6, 2) AS Nengetu,\n"
        "  SUM(d.Sishutu) AS SishutuGoukei, SUM(d.Shuunyuu) AS ShuunyuuGoukei\n"
        "FROM %1 AS d\n"
        "  INNER JOIN %2 AS h ON (d.HimokuCode = h.HimokuCode)\n"
        "WHERE d.HimokuCode BETWEEN :StartCode AND :EndCode AND\n"
        "  d.Hizuke BETWEEN :ShuukeiKaisi AND :ShuukeiShuuryou\n"
        "  AND d.KouzaCode < 6000\n"
        "GROUP BY Nengetu, d.HimokuCode\n"
        "ORDER BY Nengetu, d.HimokuCode").arg(T("NyuuryokuData"), T("HimokuList")));
    // The bank ledger is limited to accounts 3000 to 3999, and deposits and withdrawals are summed
    // apart because compute() treats the two directions differently.
    QueryNenkanBank.setSql(QStringLiteral(
        "SELECT b.HimokuCode AS HimokuCode, h.Himokumei AS Himokumei,\n"
        "  substr(b.Hizuke, 1, 4) || substr(b.Hizuke, 6, 2) AS Nengetu,\n"
        "  SUM(b.Azukeire) AS AzukeireGoukei, SUM(b.Hikidasi) AS HikidasiGoukei\n"
        "FROM %1 AS b\n"
        "  INNER JOIN %2 AS h ON (b.HimokuCode = h.HimokuCode)\n"
        "WHERE b.HimokuCode BETWEEN :StartCode AND :EndCode AND\n"
        "  b.Hizuke BETWEEN :ShuukeiKaisi AND :ShuukeiShuuryou\n"
        "  AND b.KouzaCode BETWEEN 3000 AND 3999\n"
        "GROUP BY Nengetu, b.HimokuCode\n"
        "ORDER BY Nengetu, b.HimokuCode").arg(T("NyuuryokuDataBank"), T("HimokuList")));
    // Deductions have only an outgoing sum and no condition on the account.
    QueryNenkanKoujo.setSql(QStringLiteral(
        "SELECT z.HimokuCode AS HimokuCode, h.Himokumei AS Himokumei,\n"
        "  substr(z.Hizuke, 1, 4) || substr(z.Hizuke, 6, 2) AS Nengetu,\n"
        "  SUM(z.Sishutu) AS SishutuGoukei\n"
        "FROM %1 AS z\n"
        "  INNER JOIN %2 AS h ON (z.HimokuCode = h.HimokuCode)\n"
        "WHERE z.HimokuCode BETWEEN :StartCode AND :EndCode AND\n"
        "  z.Hizuke BETWEEN :ShuukeiKaisi AND :ShuukeiShuuryou\n"
        "GROUP BY Nengetu, z.HimokuCode\n"
        "ORDER BY Nengetu, z.HimokuCode").arg(T("NyuuryokuDataZeiHoken"), T("HimokuList")));
    // Only withdrawals not yet marked as done (IsHikiotosizumi = 0) are summed. They are grouped
    // by kind, not by category, so this query has no StartCode and EndCode.
    QueryNenkanSiharai.setSql(QStringLiteral(
        "SELECT SUM(s.Hikiotosigaku) AS TotalHikiotosi, s.Shubetu AS Shubetu,\n"
        "  substr(s.Hikiotosibi, 1, 4) || substr(s.Hikiotosibi, 6, 2) AS Nengetu\n"
        "FROM %1 AS s\n"
        "WHERE s.Hikiotosibi BETWEEN :ShuukeiKaisi AND :ShuukeiShuuryou AND\n"
        "  s.IsHikiotosizumi = 0\n"
        "GROUP BY Nengetu, s.Shubetu\n"
        "ORDER BY Nengetu, s.Shubetu").arg(T("SiharaiYoteihyou")));
    // A SUM without GROUP BY returns one row even when no account matches, with NULL as its value;
    // readInputs() relies on that reading as 0.
    QuerySumKishuZandaka.setSql(QStringLiteral(
        "SELECT SUM(ZandakaList.KishuZandaka) AS TotalKishuZandaka\n"
        "FROM %1 AS ZandakaList\n"
        "WHERE ZandakaList.KaikeiNendo = :pKaikeiNendo and\n"
        "      ZandakaList.KouzaCode between 1000 and 3999").arg(T("ZandakaList")));
}

// Has to run before the first NenkanShuukeiExec(), because the queries get their SQL here. A
// repeated call sets the same SQL again but makes no second cursor, since the pointers are tested
// first. m_memoryCreations grows only when createMemoryTable() reports true.
void TDtmShuukei::start()
{
    setupQueries();
    Database &db = database();
    // The work tables are made once; their definitions, and so the cursors on them, last.
    m_memoryCreations += int(db.createMemoryTable(yosanJissekihyouDef()));
    m_memoryCreations += int(db.createMemoryTable(shuukeiGraph1Def()));
    if (!TableYosanJissekiMemory) {
        m_cursors.push_back(std::make_unique<Cursor>(db, QStringLiteral("YosanJissekihyou"), true));
        TableYosanJissekiMemory = m_cursors.back().get();
        installBackColor(TableYosanJissekiMemory);
    }
    if (!TableShuukeiGraphMemory) {
        m_cursors.push_back(std::make_unique<Cursor>(db, QStringLiteral("ShuukeiGraph1"), true));
        TableShuukeiGraphMemory = m_cursors.back().get();
        // The condition is prepared but switched off, so the cursor shows unticked rows too until
        // a caller turns the filter on.
        TableShuukeiGraphMemory->setFilterSql(QStringLiteral("IsGraph = 1"));
        TableShuukeiGraphMemory->setFiltered(false);
    }
    // TableNenkanShuukei is not opened here, which is why the code that refreshes it tests
    // isOpen() first.
    for (Cursor *c : {TableYosanJissekiMemory, TableNenkanYosanJisseki, TableYosanJissekiTaihi, TableShuukeiGraphMemory})
        c->open();
}

// Collects all sums compute() needs, each tagged with its month index. For a year starting in
// April 2009 the key "200904" maps to 0 and "201003" to 11.
NenkanShuukei::Inputs TDtmShuukei::readInputs(int nendo, const QDate &kaisibi)
{
    Inputs in;
    QHash<QString, int> months;
    const QStringList keys = monthKeys(kaisibi);
    for (int i = 0; i < keys.size(); ++i)
        months.insert(keys[i], i);
    // Whole calendar months are read even if kaisibi is not the first of its month, so each month
    // key covers a complete month.
    const QDate from = firstDay(kaisibi), to = lastDay(kaisibi);

    // Parameters are cleared before each run, so none is left over from the last year computed. A
    // negative startCode means the query has no category range. The returned reference points at
    // the query's own result, so it must be used before that same query is run again.
    auto run = [&](Query &q, int startCode, int endCode) -> const QueryResult & {
        q.close();
        q.clearParams();
        if (startCode >= 0) {
            q.setParam(QStringLiteral("StartCode"), startCode);
            q.setParam(QStringLiteral("EndCode"), endCode);
        }
        q.setParam(QStringLiteral("ShuukeiKaisi"), from);
        q.setParam(QStringLiteral("ShuukeiShuuryou"), to);
        q.open();
        return q.result();
    };

    // Opening balance of the first month over cash, e-money and bank accounts; none reads as 0.
    QuerySumKishuZandaka.close();
    QuerySumKishuZandaka.clearParams();
    QuerySumKishuZandaka.setParam(QStringLiteral("pKaikeiNendo"), nendo);
    QuerySumKishuZandaka.open();
    if (!QuerySumKishuZandaka.result().isEmpty())
        in.kishuZandaka = QuerySumKishuZandaka.result().toMoney(0, QStringLiteral("TotalKishuZandaka"));

    // Income (300-499) and expenditure (100-299) share one pass over each ledger.
    const QueryResult &cash = run(QueryNenkanShuukei, 100, 499);
    // The order of the values matters: income goes into the "in" place and expenditure into the
    // "out" place.
    for (int i = 0; i < cash.size(); ++i)
        in.cash.append({monthOf(months, cash.toString(i, QStringLiteral("Nengetu"))), int(cash.toInt(i, QStringLiteral("HimokuCode"))),
                        cash.toString(i, QStringLiteral("Himokumei")), cash.toMoney(i, QStringLiteral("ShuunyuuGoukei")),
                        cash.toMoney(i, QStringLiteral("SishutuGoukei"))});
    // A deposit takes the place of income and a withdrawal that of expenditure, so compute() can
    // treat both ledgers alike.
    const QueryResult &bank = run(QueryNenkanBank, 100, 499);
    for (int i = 0; i < bank.size(); ++i)
        in.bank.append({monthOf(months, bank.toString(i, QStringLiteral("Nengetu"))), int(bank.toInt(i, QStringLiteral("HimokuCode"))),
                        bank.toString(i, QStringLiteral("Himokumei")), bank.toMoney(i, QStringLiteral("AzukeireGoukei")),
                        bank.toMoney(i, QStringLiteral("HikidasiGoukei"))});
    const QueryResult &siharai = run(QueryNenkanSiharai, -1, -1);
    for (int i = 0; i < siharai.size(); ++i)
        in.siharai.append({monthOf(months, siharai.toString(i, QStringLiteral("Nengetu"))), siharai.toString(i, QStringLiteral("Shubetu")),
                           siharai.toMoney(i, QStringLiteral("TotalHikiotosi"))});
    // Only codes 200 to 299 are asked for, the same range compute() accepts for deductions.
    const QueryResult &koujo = run(QueryNenkanKoujo, 200, 299);
    for (int i = 0; i < koujo.size(); ++i)
        in.koujo.append({monthOf(months, koujo.toString(i, QStringLiteral("Nengetu"))), int(koujo.toInt(i, QStringLiteral("HimokuCode"))),
                         koujo.toString(i, QStringLiteral("Himokumei")), koujo.toMoney(i, QStringLiteral("SishutuGoukei"))});
    return in;
}

// Stores the computed months into the rows of the year, updating a row that exists and inserting
// one that does not. Rows that are not in the list are left alone, so the caller must have cleared
// the old amounts first. An update touches the month amounts only: name, block and the budget
// columns of the same table survive.
void TDtmShuukei::writeRows(int nendo, const QStringList &keys, const QVector<Row> &rows)
{
    Database &db = database();
    const QString table = T("NenkanShuukeihyou");
    // The sort order decides which row wins when a code occurs more than once: byCode keeps the
    // first row, so the one in the lowest block.
    const QueryResult existing = db.select(
        QStringLiteral("SELECT RecordID, Block, HimokuCode FROM %1 WHERE Nendo = :y ORDER BY Block, HimokuCode, RecordID").arg(table),
        {{QStringLiteral("y"), nendo}});
    QHash<qint64, qint64> byBlockCode; // category rows: found by block and code
    QHash<qint64, qint64> byCode;      // total rows: found by code alone, the first in index order
    for (int i = 0; i < existing.size(); ++i) {
        const qint64 id = existing.toInt(i, QStringLiteral("RecordID"));
        const qint64 code = existing.toInt(i, QStringLiteral("HimokuCode"));
        // Block and code are packed into one number, the block in the upper 32 bits: block 2 with
        // code 101 gives 8589934693. The cast to quint32 keeps a negative code from spilling into
        // the block's bits. Should two rows share block and code, the later RecordID replaces the
        // earlier.
        byBlockCode.insert(existing.toInt(i, QStringLiteral("Block")) << 32 | quint32(code), id);
        if (!byCode.contains(code))
            byCode.insert(code, id);
    }

    // Columns and parameters are numbered by position in the fiscal year, not by calendar month:
    // in a year starting in April, K1Jisseki and :m1 are April and K12Jisseki and :m12 are March.
    QStringList monthCols, monthMarks, monthSets;
    for (int m = 1; m <= 12; ++m) {
        monthCols << jissekiField(m);
        monthMarks << QStringLiteral(":m%1").arg(m);
        monthSets << QStringLiteral("%1 = :m%2").arg(jissekiField(m)).arg(m);
    }
    const QString updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE RecordID = :rid").arg(table, monthSets.join(QStringLiteral(", ")));
    const QString insertSql = QStringLiteral("INSERT INTO %1 (Nendo, KaisiNengetu, ShuuryouNengetu, Block, HimokuCode, Himokumei, %2) "
                                             "VALUES (:y, :ks, :ss, :b, :c, :n, %3)")
                                  .arg(table, monthCols.join(QStringLiteral(", ")), monthMarks.join(QStringLiteral(", ")));
    for (const Row &r : rows) {
        Params p;
        // A month without an amount is stored as NULL, which keeps "nothing entered" apart from a
        // total that came to 0.
        for (int m = 0; m < 12; ++m)
            p.insert(QStringLiteral("m%1").arg(m + 1), r.months[m] ? QVariant::fromValue(*r.months[m]) : QVariant());
        // 0 stands for "no such row" and leads to the insert below.
        const qint64 id = r.fixed ? byCode.value(r.code, 0) : byBlockCode.value(qint64(r.block) << 32 | quint32(r.code), 0);
        if (id) {
            p.insert(QStringLiteral("rid"), id);
            db.exec(updateSql, p);
        } else {
            p.insert(QStringLiteral("y"), nendo);
            p.insert(QStringLiteral("ks"), keys.value(0));
            p.insert(QStringLiteral("ss"), keys.value(11));
            p.insert(QStringLiteral("b"), r.block);
            p.insert(QStringLiteral("c"), r.code);
            // Names are cut to 20 characters, the size Himokumei has in the work tables.
            p.insert(QStringLiteral("n"), r.name.left(20));
            db.exec(insertSql, p);
        }
    }

    // Yearly totals of every row of the year, including rows this run left empty.
    QStringList sum;
    // In SQL a sum with one NULL in it is NULL, so each empty month is turned into 0 first. A row
    // without any amount thus gets a yearly total of 0.
    for (int m = 1; m <= 12; ++m)
        sum << QStringLiteral("IFNULL(%1, 0)").arg(jissekiField(m));
    // The two carried-over rows get no yearly total: their months are balances, and adding up
    // twelve balances would mean nothing.
    db.exec(QStringLiteral("UPDATE %1 SET NenkanJissekiGoukei = CASE WHEN Himokumei IN (:z, :j) THEN NULL ELSE %2 END WHERE Nendo = :y")
                .arg(table, sum.join(QStringLiteral(" + "))),
            {{QStringLiteral("z"), labelZengetuKurikosi()}, {QStringLiteral("j"), labelJigetuKurikosi()}, {QStringLiteral("y"), nendo}});
}

void TDtmShuukei::refreshSummaryCursors()
{
    // Every cursor on the table re-reads, so that none posts stale amounts back later.
    for (Cursor *c : {TableNenkanShuukei, TableNenkanYosanJisseki, TableYosanJissekiTaihi})
        if (c->isOpen())
            c->refresh();
}

// Clears the year's amounts, looks up its first day, computes and writes the rows, commits, and
// only then lets the cursors re-read. The stored rows are emptied, not deleted, because they also
// carry the budget columns.
TDtmShuukei::ShuukeiResult TDtmShuukei::NenkanShuukeiExec(int nendo)
{
    Database &db = database();
    Cursor *c = TableNenkanShuukei;
    ShuukeiResult result;
    // Used on success and after an error alike, since the cursors have to match the table in both
    // cases.
    auto finish = [&] {
        refreshSummaryCursors();
        if (c->isOpen())
            c->first();
    };
    // Each way out below calls enableControls() once to match this; a new early return would have
    // to do so too.
    c->disableControls();
    try {
        // One transaction for the whole run: after an error the stored summary is the old one.
        Transaction tx(db);
        // Without this step a category whose entries were all removed would keep its old amounts,
        // as compute() returns no row for it.
        QStringList clears;
        for (int m = 1; m <= 12; ++m)
            clears << jissekiField(m) + QStringLiteral(" = NULL");
        clears << QStringLiteral("NenkanJissekiGoukei = NULL");
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE Nendo = :y").arg(T("NenkanShuukeihyou"), clears.join(QStringLiteral(", "))),
                {{QStringLiteral("y"), nendo}});

        const QueryResult year = db.select(QStringLiteral("SELECT NendoKaisibi FROM %1 WHERE KaikeiNendo = :y").arg(T("NendoList")),
                                           {{QStringLiteral("y"), nendo}});
        // An unknown year and a year without a valid first day end up the same way: kaisibi is
        // invalid and done stays false.
        const QDate kaisibi = year.isEmpty() ? QDate() : year.toDate(0, QStringLiteral("NendoKaisibi"));
        if (kaisibi.isValid()) {
            result.keys = monthKeys(kaisibi);
            result.captions = monthCaptions(kaisibi);
            writeRows(nendo, result.keys, compute(readInputs(nendo, kaisibi)));
            result.done = true;
        }
        // A year that is not a fiscal year keeps its cleared amounts.
        tx.commit();
        finish();
    } catch (...) {
        // tx has already been destroyed when this handler runs, so after a failure before the
        // commit the cursors re-read the old rows. A second error from the refresh is swallowed so
        // that the first one is what the caller receives from the rethrow.
        try {
            finish();
        } catch (...) {
        }
        c->enableControls();
        throw;
    }
    c->enableControls();
    // The message comes after the commit and after the controls are enabled again, so neither the
    // transaction nor the display is held while it is shown.
    if (!result.done)
        m_mobu.messages().plain(QStringLiteral("年度が設定されていません。\r\n年度を[設定]→[初期設定]で作成してください。"));
    return result;
}
