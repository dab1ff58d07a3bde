// SPDX-License-Identifier: GPL-3.0-or-later
#include "DtmZeiHoken.h"

namespace {
// Holds the cursors and queries behind the tax and insurance entries and builds a work table of
// pay totals per pay date. The constructor creates the persistent cursors; start reopens them and
// adds the work table, so it has to run before CreateShuunyuuZeikinItiranData or rowsOfPayDate can
// deliver anything. NendoKaisibi and NendoShuuryoubi, set by choosePeriod, are shared by the list
// filters through inPeriod. Because filters see a new period when rows are read, choosePeriod
// reopens the lists after changing the dates.
const QString kHizuke = QStringLiteral("Hizuke");
const QString kHimokuCode = QStringLiteral("HimokuCode");

FieldDef field(const QString &name, FieldType type, const QString &caption)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.caption = caption;
    return f;
}

// Persistent tables by their own schema, as MEMORY may hold a table of the same name.
QString T(const char *table) { return QStringLiteral("\"%1\".\"%1\"").arg(QLatin1String(table)); }
} // namespace

// The table members are plain pointers to cursors owned by m_cursors, and the filters capture
// this, so both are valid only during the module's life.
TDtmZeiHoken::TDtmZeiHoken(TDtmMobu &mobu)
    : QueryMakeTable(mobu.DatabaseMobu), QueryShuunyuuZeikin(mobu.DatabaseMobu), QueryLastZeihokenItiran(mobu.DatabaseMobu),
      m_mobu(mobu)
{
    auto himoku = [this](const QString &filter) {
        Cursor *c = make(QStringLiteral("HimokuList"));
        c->setFilterSql(filter);
        return c;
    };
    auto utiwake = [this](Cursor *master) {
        Cursor *c = make(QStringLiteral("UtiwakeShousai"));
        c->setIndexName(QStringLiteral("HyoujiJunNdx"));
        // Ties the detail cursor to the category its master stands on: only rows with the same
        // HimokuCode are offered.
        c->setMaster(master, {kHimokuCode}, {kHimokuCode});
        return c;
    };
    TableHimokuTenbikiIn = himoku(QStringLiteral("HimokuCode BETWEEN 300 AND 399"));
    TableUtiwakeTenbikiIn = utiwake(TableHimokuTenbikiIn);
    // Each input line gets its own pair of cursors, so that moving to another category in one line
    // does not change the details offered in the others.
    for (int i = 0; i < LineCount; ++i) {
        TableHimokuTenbikiOut[i] = himoku(QStringLiteral("(HimokuCode BETWEEN 200 AND 299) OR (HimokuCode BETWEEN 400 AND 499)"));
        TableUtiwakeTenbikiOut[i] = utiwake(TableHimokuTenbikiOut[i]);
    }
    TableKouzaListBank = make(QStringLiteral("KouzaList"));
    TableKouzaListBank->setFilterSql(QStringLiteral("KouzaCode BETWEEN 3000 AND 3999"));
    TableKouzaListSisan = make(QStringLiteral("KouzaList"));
    TableKouzaListSisan->setFilterSql(QStringLiteral("(KouzaCode BETWEEN 1000 AND 1999) OR (KouzaCode BETWEEN 3000 AND 3999)"));
    TableDataZeiHoken = make(QStringLiteral("NyuuryokuDataZeiHoken"));
    TableDataZeiHoken->setLazy(true);

    TableDataZeiHokenItiran = make(QStringLiteral("NyuuryokuDataZeiHoken"));
    TableDataZeiHokenItiran->addLookupField(QStringLiteral("LookHimokumei"), kHimokuCode, QStringLiteral("HimokuList"), kHimokuCode,
                                            QStringLiteral("Himokumei"));
    // The code range always applies, the period only once the main window exists and NendoChecked
    // is set. With NendoChecked off, code 250 passes whatever its date, while code 450 is still
    // rejected.
    TableDataZeiHokenItiran->setFilterPredicate([this](Cursor &c) {
        const qint64 code = c.asInt(kHimokuCode);
        return code >= 200 && code <= 399 && (!m_mainWindow || !NendoChecked || inPeriod(c.asDate(kHizuke)));
    });
    TableZeiHokenIn = make(QStringLiteral("NyuuryokuDataZeiHoken"));
    // The same period rule as above, narrowed to the income codes 300 to 399.
    TableZeiHokenIn->setFilterPredicate([this](Cursor &c) {
        const qint64 code = c.asInt(kHimokuCode);
        return code >= 300 && code <= 399 && (!m_mainWindow || !NendoChecked || inPeriod(c.asDate(kHizuke)));
    });
    TableDataGenkinZeiItiran = make(QStringLiteral("NyuuryokuData"));
    TableDataGenkinZeiItiran->setFilterSql(QStringLiteral("HimokuCode BETWEEN 200 AND 299 AND KouzaCode BETWEEN 1000 AND 1999"));
    // The fixed code ranges are in the SQL filter; the period changes at run time, so it is tested
    // here against the current members.
    TableDataGenkinZeiItiran->setFilterPredicate([this](Cursor &c) { return !m_mainWindow || !NendoChecked || inPeriod(c.asDate(kHizuke)); });
    TableDataGenkinZeiItiran->setLazy(true);
    // The lists of the tax page read every tax row of the book: they read when the page first
    // looks at them, not at every start of the module (leaving the settings page is one).
    TableDataZeiHokenItiran->setLazy(true);
    TableZeiHokenIn->setLazy(true);
}

TDtmZeiHoken::~TDtmZeiHoken() = default;

// Each cursor is allocated separately, so the pointers handed out stay valid when the vector grows
// and moves its elements.
Cursor *TDtmZeiHoken::make(const QString &table)
{
    m_cursors.push_back(std::make_unique<Cursor>(m_mobu.DatabaseMobu, table));
    return m_cursors.back().get();
}

// Both end days belong to the period. For 2024-04-01 to 2025-03-31 the two dates themselves pass
// and 2025-04-01 does not; a row without a valid date never passes.
bool TDtmZeiHoken::inPeriod(const QDate &d) const
{
    // With no year chosen yet the period is empty.
    return NendoKaisibi.isValid() && NendoShuuryoubi.isValid() && d.isValid() && d >= NendoKaisibi && d <= NendoShuuryoubi;
}

// These field names are repeated in the SQL of CreateShuunyuuZeikinItiranData and in the filter on
// Sikyuubi, so a rename has to be made in all of them.
TableDef TDtmZeiHoken::shuunyuuZeikinItiranDef()
{
    TableDef t;
    t.name = QStringLiteral("ShuunyuuZeikinItiran");
    t.fields = {field(QStringLiteral("Sikyuubi"), FieldType::Date, QStringLiteral("支給日")),
                field(QStringLiteral("Sousikyuugaku"), FieldType::Money, QStringLiteral("総支給額")),
                field(QStringLiteral("Hikiotosigaku"), FieldType::Money, QStringLiteral("引落し額")),
                field(QStringLiteral("Tedorigaku"), FieldType::Money, QStringLiteral("手取り額"))};
    t.indexes = {IndexDef{QString(), {QStringLiteral("Sikyuubi"), QStringLiteral("RecordID")}, true}};
    return t;
}

// Safe to repeat for the work table: its cursor is made on the first run only, and later runs find
// the pointer set and just open it.
void TDtmZeiHoken::start()
{
    Database &db = database();
    // Run again after the settings page: the lists read anew offer the accounts and categories
    // added there.
    for (Cursor *c : cursors())
        if (c != TableShuunyuuZeikinItiran) {
            // Passes over the work table's cursor, which is opened separately below once its table
            // is certain to exist.
            c->close();
            c->open();
        }
    // The work table is made once per process; the engine creates it from its definition.
    m_memoryCreations += int(db.createMemoryTable(shuunyuuZeikinItiranDef()));
    if (!TableShuunyuuZeikinItiran) {
        m_cursors.push_back(std::make_unique<Cursor>(db, QStringLiteral("ShuunyuuZeikinItiran"), true));
        TableShuunyuuZeikinItiran = m_cursors.back().get();
        // Unlike the other lists, this one does not look at NendoChecked: once the main window
        // exists only pay dates within the period are shown, so without a chosen period it is
        // empty.
        TableShuunyuuZeikinItiran->setFilterPredicate(
            [this](Cursor &c) { return !m_mainWindow || inPeriod(c.asDate(QStringLiteral("Sikyuubi"))); });
    }
    TableShuunyuuZeikinItiran->open();
    // Only the text is set here; rowsOfPayDate supplies pInputDate and opens the query. The order
    // by Counter fixes the sequence in which a date's rows are returned.
    QueryLastZeihokenItiran.setSql(QStringLiteral("SELECT NyuuryokuDataZeiHoken.Hizuke, NyuuryokuDataZeiHoken.HimokuCode,\n"
                                                  "       NyuuryokuDataZeiHoken.Utiwake, NyuuryokuDataZeiHoken.Sishutu,\n"
                                                  "       NyuuryokuDataZeiHoken.Counter\n"
                                                  "FROM NyuuryokuDataZeiHoken.NyuuryokuDataZeiHoken\n"
                                                  "where NyuuryokuDataZeiHoken.Hizuke = :pInputDate\n"
                                                  "ORDER BY NyuuryokuDataZeiHoken.Counter"));
}

// Returns a copy of the pointers, so a caller may loop over it while m_cursors grows. The work
// table's cursor is included once start has made it.
std::vector<Cursor *> TDtmZeiHoken::cursors() const
{
    std::vector<Cursor *> out;
    for (const auto &c : m_cursors)
        out.push_back(c.get());
    return out;
}

void TDtmZeiHoken::openAll()
{
    for (Cursor *c : cursors())
        c->open();
}

void TDtmZeiHoken::closeAll()
{
    for (Cursor *c : cursors())
        c->close();
}

// Rebuilds the work table in three passes: income per date, deductions per date, then the
// difference. A date with 300,000 income and 60,000 deductions gets 240,000 take-home pay; a date
// with only 5,000 deductions gets -5,000. Before start has run there is no cursor and nothing is
// done.
void TDtmZeiHoken::CreateShuunyuuZeikinItiranData()
{
    Database &db = database();
    Cursor *c = TableShuunyuuZeikinItiran;
    if (!c)
        return;
    ControlsSuspended suspended(*c);
    {
        // One transaction: the list is rebuilt whole or left as it was.
        Transaction tx(db);
        // Emptied first, because the passes below insert one row per date and would otherwise add
        // to the rows of the previous run.
        db.exec(QStringLiteral("DELETE FROM MEMORY.ShuunyuuZeikinItiran"));
        // Income is summed from the column Sishutu too; in this table the category code, not the
        // column, separates income from deductions.
        QueryShuunyuuZeikin.setSql(QStringLiteral("Select NyuuryokuDataZeiHoken.Hizuke, SUM(NyuuryokuDataZeiHoken.Sishutu) AS Shuunyuu\n"
                                                  "FROM %1 AS NyuuryokuDataZeiHoken\n"
                                                  "WHERE NyuuryokuDataZeiHoken.HimokuCode BETWEEN 300 AND 399\n"
                                                  "GROUP BY NyuuryokuDataZeiHoken.Hizuke").arg(T("NyuuryokuDataZeiHoken")));
        QueryShuunyuuZeikin.open();
        for (int i = 0; i < QueryShuunyuuZeikin.recordCount(); ++i) {
            const QueryResult &r = QueryShuunyuuZeikin.result();
            db.exec(QStringLiteral("INSERT INTO MEMORY.ShuunyuuZeikinItiran (Sikyuubi, Sousikyuugaku) VALUES (:d, :s)"),
                    {{QStringLiteral("d"), r.value(i, kHizuke)}, {QStringLiteral("s"), r.value(i, QStringLiteral("Shuunyuu"))}});
        }
        // The alias Shuunyuu is kept for the deductions, so here the value read under that name
        // goes into Hikiotosigaku.
        QueryShuunyuuZeikin.setSql(QStringLiteral("Select NyuuryokuDataZeiHoken.Hizuke, SUM(NyuuryokuDataZeiHoken.Sishutu) AS Shuunyuu\n"
                                                  "FROM %1 AS NyuuryokuDataZeiHoken\n"
                                                  "WHERE (NyuuryokuDataZeiHoken.HimokuCode BETWEEN 200 AND 299) \n"
                                                  "   or (NyuuryokuDataZeiHoken.HimokuCode BETWEEN 400 AND 499) \n"
                                                  "GROUP BY NyuuryokuDataZeiHoken.Hizuke").arg(T("NyuuryokuDataZeiHoken")));
        QueryShuunyuuZeikin.open();
        for (int i = 0; i < QueryShuunyuuZeikin.recordCount(); ++i) {
            const QueryResult &r = QueryShuunyuuZeikin.result();
            const Params p{{QStringLiteral("d"), r.value(i, kHizuke)}, {QStringLiteral("s"), r.value(i, QStringLiteral("Shuunyuu"))}};
            db.exec(QStringLiteral("UPDATE MEMORY.ShuunyuuZeikinItiran SET Hikiotosigaku = :s WHERE Sikyuubi = :d"), p);
            // No row updated means the date had no income, so the row is created now with the
            // income left empty. The count must be read directly after the UPDATE, before another
            // statement replaces it.
            if (db.changes() == 0)
                db.exec(QStringLiteral("INSERT INTO MEMORY.ShuunyuuZeikinItiran (Sikyuubi, Hikiotosigaku) VALUES (:d, :s)"), p);
        }
        QueryShuunyuuZeikin.close();
        // An empty amount counts as 0.
        db.exec(QStringLiteral("UPDATE MEMORY.ShuunyuuZeikinItiran SET Tedorigaku = IFNULL(Sousikyuugaku, 0) - IFNULL(Hikiotosigaku, 0)"));
        tx.commit();
    }
    // The rows were changed by SQL and not through the cursor, so an open one must read them
    // again; a closed one is left closed.
    if (c->isOpen())
        c->refresh();
}

// If the year is not in NendoList, the previous period stays in force and false is returned; the
// lists are reopened in either case.
bool TDtmZeiHoken::choosePeriod(int nendo)
{
    const QueryResult r = database().select(QStringLiteral("SELECT NendoKaisibi, NendoShuuryoubi FROM %1 WHERE KaikeiNendo = :y").arg(T("NendoList")),
                                            {{QStringLiteral("y"), nendo}});
    const bool found = !r.isEmpty();
    if (found) {
        NendoKaisibi = r.toDate(0, QStringLiteral("NendoKaisibi"));
        NendoShuuryoubi = r.toDate(0, QStringLiteral("NendoShuuryoubi"));
    }
    // Must follow the assignment of the dates, as the filters compare against them while the lists
    // are read.
    reopenLists();
    return found;
}

void TDtmZeiHoken::reopenLists()
{
    // These are the cursors whose filters call inPeriod. The last pointer is null until start has
    // run, hence the test in the loop.
    for (Cursor *c : {TableDataZeiHokenItiran, TableDataGenkinZeiItiran, TableZeiHokenIn, TableShuunyuuZeikinItiran}) {
        if (!c)
            continue;
        c->checkBrowseMode(); // closing would drop a corrected row
        c->close();
        c->open();
    }
}

// The returned reference points into the shared query, so its contents last only until the next
// call; a caller that needs two dates at once has to copy the first.
const QueryResult &TDtmZeiHoken::rowsOfPayDate(const QDate &payDate)
{
    QueryLastZeihokenItiran.close();
    QueryLastZeihokenItiran.setParam(QStringLiteral("pInputDate"), payDate);
    QueryLastZeihokenItiran.open();
    return QueryLastZeihokenItiran.result();
}
