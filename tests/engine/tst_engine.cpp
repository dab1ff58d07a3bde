// SPDX-License-Identifier: GPL-3.0-or-later
// The table engine: ordering, keys, required fields, sequences, filters, links, events,
// encryption, transactions across files and crash safety.
#include "TestSupport.h"
#include "data/Tables.h"
#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/DatabaseShared.h"
#include "engine/Dates.h"
#include "engine/EngineError.h"
#include <sqlcipher/sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>

// Exercises the table engine on real table files in a temporary folder, from money and date
// parsing up to cursors, transactions, encryption and recovery after a killed process. QtTest runs
// init() before and cleanup() after each test function and each of its data rows, so rows written
// by one case don't reach the next. A function ending in _data fills the table that the function
// of the same name fetches from. Many cases write through one path (SQL, a second cursor, another
// connection, a child process) and then compare the cursor under test with a new read. A case that
// needs a session without remembered passwords or attached files calls reopen(), which replaces
// the shared connection, so cursors built on the old one must be gone by then.
class TestEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataFolder> folder;
    // Declared after the folder, so the connection is also destroyed first when the object goes
    // away: members are destroyed in reverse order, and the files must outlast the connection that
    // uses them.
    std::unique_ptr<Database> db;

    // Starts a new session on the same folder. Whatever belonged to the old connection, such as
    // added passwords, the password prompt and MEMORY tables, has to be set up again by the
    // caller.
    void reopen()
    {
        // The assignment destroys the previous Database before open() runs below, so the folder
        // isn't opened by the new object while the old one still exists.
        db = std::make_unique<Database>();
        db->registerTables(Tables::all());
        db->open(folder->path());
    }

private Q_SLOTS:
    void init()
    {
        // The folder must exist before reopen(), which takes its path from it.
        folder = std::make_unique<TempDataFolder>();
        reopen();
    }
    void cleanup()
    {
        // The connection goes before the folder, so the temporary files are not removed under an
        // open database. Tests that reset db themselves are fine here, as resetting an empty
        // pointer does nothing.
        db.reset();
        folder.reset();
    }

    // Raw amounts count ten-thousandths of a yen: 12345 is held as 12345 × 10000 = 123450000.
    // Formatting shows whole yen with separators, so raw 5000, half a yen, is rounded up and
    // printed as 1.
    void money_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("plain") << "12345" << qint64(123450000) << "12,345";
        QTest::newRow("separators") << "1,234,567" << qint64(12345670000) << "1,234,567";
        QTest::newRow("negative") << "-500" << qint64(-5000000) << "-500";
        QTest::newRow("full-width") << "１２３" << qint64(1230000) << "123";
        QTest::newRow("fraction rounds half up") << "0.5" << qint64(5000) << "1";
        QTest::newRow("zero") << "0" << qint64(0) << "0";
    }
    void money()
    {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QFETCH(QString, formatted);
        Money m;
        QVERIFY(Money::parse(text, &m));
        QCOMPARE(m.raw(), raw);
        QCOMPARE(m.format(), formatted);
        // The whole text has to be a number: "12a" must not be taken as 12, nor a null string as
        // zero. Callers learn of it from the returned false.
        QVERIFY(!Money::parse(QStringLiteral("12a"), &m));
        QVERIFY(!Money::parse(QString(), &m));
    }

    // Sums, differences and products outside the range fail instead of wrapping into a plausible figure.
    void moneyRangeIsChecked()
    {
        // The limits are those of the signed 64-bit raw value, and one is a single raw unit, the
        // smallest step. Negating the bottom must fail too, because in two's complement the lowest
        // number has no positive counterpart.
        const Money top = Money::fromRaw(INT64_MAX), bottom = Money::fromRaw(INT64_MIN), one = Money::fromRaw(1);
        QVERIFY_THROWS_EXCEPTION(EngineError, top + one);
        QVERIFY_THROWS_EXCEPTION(EngineError, bottom - one);
        QVERIFY_THROWS_EXCEPTION(EngineError, -bottom);
        // 900'000'000'000'000 yen is raw 9.0e18, just below the limit of about 9.22e18, so the
        // amount itself is valid and the doubling is what fails.
        QVERIFY_THROWS_EXCEPTION(EngineError, Money::yen(900'000'000'000'000) * 2);
        // Here the conversion from yen overflows: INT64_MAX / 1000 is about 9.2e15, and times
        // 10000 that is ten times the range. yen() has to check before it multiplies.
        QVERIFY_THROWS_EXCEPTION(EngineError, Money::yen(INT64_MAX / 1000));
        Money m = Money::yen(900'000'000'000'000);
        QVERIFY_THROWS_EXCEPTION(EngineError, m += m);
        QCOMPARE(m, Money::yen(900'000'000'000'000)); // unchanged by the failed sum
        // Evaluated from the left, this goes one unit below the limit and back onto it. The
        // largest value itself is legal; a check that refused it would be one too strict.
        QCOMPARE((top - one + one).raw(), INT64_MAX);
        // Typable amounts have at most eleven digits of yen, in either sign. The last of the three
        // checks adds one ten-thousandth to 99,999,999,999, so the bound must be tested on the raw
        // value; comparing whole yen would let it through.
        QVERIFY(Money::yen(-99'999'999'999).isTypable());
        QVERIFY(!Money::yen(100'000'000'000).isTypable());
        QVERIFY(!(Money::yen(99'999'999'999) + Money::fromRaw(1)).isTypable());
    }

    // Rows come back by date, and rows of one date in the order they were entered. The row dated a
    // day earlier is added third, so plain insertion order would give a, b, earlier, c and fail.
    void equalDatesKeepInsertionOrder()
    {
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        auto add = [&](const char *date, const char *note) {
            c.append();
            c.setDate(QStringLiteral("Hizuke"), Dates::fromSql(QString::fromLatin1(date)));
            c.setInt(QStringLiteral("HimokuCode"), 110);
            c.setString(QStringLiteral("Bikou"), QString::fromLatin1(note));
            c.post();
        };
        add("2026-05-02", "a");
        add("2026-05-02", "b");
        add("2026-05-01", "earlier");
        add("2026-05-02", "c");
        QCOMPARE(c.asString(QStringLiteral("Bikou")), QStringLiteral("c")); // a posted row stays current
        QStringList order;
        // Closing and opening makes the cursor read the rows again, so the order checked is that
        // of a read and not that of the appends.
        c.close();
        c.open();
        for (c.first(); !c.eof(); c.next())
            order << c.asString(QStringLiteral("Bikou"));
        QCOMPARE(order, (QStringList{"earlier", "a", "b", "c"}));
    }

    // Each case gives two rows that agree in the key of their table and says whether the second
    // may be stored. The one accepted case shows that the key of UtiwakeShousai is category and
    // name together: the same name under 500 and 510 is no duplicate.
    void uniqueKeys_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("first");
        QTest::addColumn<QVariantMap>("second");
        QTest::addColumn<bool>("accepted");
        const QVariantMap kz{{"KouzaCode", 2010}, {"KouzaShurui", "電子マネー"}, {"SisanHusai", true}, {"Kouzamei", "A"}};
        // The second account differs from the first in its name alone, so a refusal can't be
        // avoided by the name and must come from KouzaCode.
        QVariantMap kz2 = kz;
        kz2["Kouzamei"] = "B";
        QTest::newRow("account code") << "KouzaList" << kz << kz2 << false;
        QTest::newRow("category code") << "HimokuList" << QVariantMap{{"HimokuCode", 500}, {"Himokumei", "x"}, {"HimokuZokusei", "支出－"}}
                                       << QVariantMap{{"HimokuCode", 500}, {"Himokumei", "y"}, {"HimokuZokusei", "支出－"}} << false;
        QTest::newRow("shop code") << "OmiseList" << QVariantMap{{"TenmeiCode", 110}, {"Tenmei", "a"}}
                                   << QVariantMap{{"TenmeiCode", 110}, {"Tenmei", "b"}} << false;
        QTest::newRow("sub-item in one category") << "UtiwakeShousai" << QVariantMap{{"HimokuCode", 500}, {"Utiwakemei", "米"}}
                                                  << QVariantMap{{"HimokuCode", 500}, {"Utiwakemei", "米"}} << false;
        QTest::newRow("sub-item in two categories") << "UtiwakeShousai" << QVariantMap{{"HimokuCode", 500}, {"Utiwakemei", "米"}}
                                                    << QVariantMap{{"HimokuCode", 510}, {"Utiwakemei", "米"}} << true;
        QTest::newRow("balance per account and year") << "ZandakaList" << QVariantMap{{"KouzaCode", 1020}, {"KaikeiNendo", 2013}}
                                                      << QVariantMap{{"KouzaCode", 1020}, {"KaikeiNendo", 2013}} << false;
        QTest::newRow("fiscal year") << "NendoList" << QVariantMap{{"KaikeiNendo", 2013}} << QVariantMap{{"KaikeiNendo", 2013}} << false;
        QTest::newRow("shop and category") << "OmiseListSelect" << QVariantMap{{"TenmeiCode", 1}, {"HimokuCode", 110}}
                                           << QVariantMap{{"TenmeiCode", 1}, {"HimokuCode", 110}} << false;
    }
    void uniqueKeys()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, first);
        QFETCH(QVariantMap, second);
        QFETCH(bool, accepted);
        Cursor c(*db, table);
        c.open();
        // Counted first because a new folder already has rows in some tables, HimokuList for one.
        const int before = c.recordCount();
        for (int n = 0; n < 2; ++n) {
            const QVariantMap &row = n == 0 ? first : second;
            c.append();
            for (auto it = row.begin(); it != row.end(); ++it)
                c.setValue(it.key(), it.value());
            // The refusal is caught by hand, since the message has to be examined: it must name
            // the table so the user can tell which one refused.
            if (n == 1 && !accepted) {
                try {
                    c.post();
                    QFAIL("duplicate key accepted");
                } catch (const EngineError &e) {
                    QVERIFY2(e.message().contains(table), qPrintable(e.message()));
                    // A refused post leaves the new row pending. The cancel() after it drops that
                    // row, so the close and count below start from a cursor at rest.
                    QVERIFY(c.state() == Cursor::State::Insert);
                    c.cancel();
                }
            } else {
                c.post();
            }
        }
        // The count is taken after a new read, so it speaks of stored rows: two more than before
        // when both were accepted, one more when the second was refused.
        c.close();
        c.open();
        QCOMPARE(c.recordCount(), before + (accepted ? 2 : 1));
    }

    // Leaves out Kouzamei on purpose. The error must carry both the field's name and its Japanese
    // label, so that it helps the maintainer as well as the user.
    void requiredFieldRefusesPost()
    {
        Cursor c(*db, QStringLiteral("KouzaList"));
        c.open();
        c.append();
        c.setInt(QStringLiteral("KouzaCode"), 3010);
        c.setString(QStringLiteral("KouzaShurui"), QStringLiteral("銀行口座"));
        c.setBool(QStringLiteral("SisanHusai"), true);
        try {
            c.post();
            QFAIL("post without Kouzamei accepted");
        } catch (const EngineError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Kouzamei")) && e.message().contains(QStringLiteral("口座名")), qPrintable(e.message()));
        }
        // Still in Insert, the row keeps the three values already given. Filling in the missing
        // one and posting again succeeds without a second append().
        QVERIFY(c.state() == Cursor::State::Insert);
        c.setString(QStringLiteral("Kouzamei"), QStringLiteral("ゆうちょ"));
        c.post();
        QVERIFY(c.state() == Cursor::State::Browse);
    }

    // Text that is too long is shortened without an error, while a number outside its field's
    // range is refused.
    void textCutToFieldSize()
    {
        Cursor c(*db, QStringLiteral("KouzaList"));
        c.open();
        c.append();
        c.setInt(QStringLiteral("KouzaCode"), 3020);
        c.setString(QStringLiteral("KouzaShurui"), QStringLiteral("銀行口座"));
        c.setBool(QStringLiteral("SisanHusai"), true);
        // 25 kana go in and the first 20 come back, ending at と. The four characters given to
        // Simebi fit and come back whole.
        c.setString(QStringLiteral("Kouzamei"), QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの"));
        c.setString(QStringLiteral("Simebi"), QStringLiteral("月末です"));
        c.post();
        QCOMPARE(c.asString(QStringLiteral("Kouzamei")), QStringLiteral("あいうえおかきくけこさしすせそたちつてと"));
        QCOMPARE(c.asString(QStringLiteral("Simebi")), QStringLiteral("月末です"));
        c.edit();
        // A 16-bit field ends at 32767. The error comes from setInt() itself, before any post, and
        // the row stays in edit until cancel().
        QVERIFY_THROWS_EXCEPTION(EngineError, c.setInt(QStringLiteral("HyoujiJunjo"), 40000)); // SMALLINT
        c.cancel();
    }

    void autoIncSurvivesDeletesAndReopen()
    {
        // The expected numbers are counted from the sequence as found, so the case doesn't depend
        // on where a new folder starts.
        const qint64 start = db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter"));
        {
        // The block ends the cursor's life before reopen() destroys the connection it refers to.
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.open();
        QList<qint64> counters;
        for (int i = 0; i < 3; ++i) {
            c.append();
            c.setDate(QStringLiteral("Hizuke"), QDate(2026, 1, 1));
            c.setInt(QStringLiteral("HimokuCode"), 110);
            c.post();
            counters << c.asInt(QStringLiteral("Counter"));
        }
        QCOMPARE(counters, (QList<qint64>{start + 1, start + 2, start + 3}));
        // The three rows share one date, so the last in order is also the last entered, with the
        // highest number, start + 3. Numbering from the highest row left would hand out start + 3
        // a second time.
        c.last();
        c.deleteRecord();
        }
        reopen();
        // Read from the new connection before anything is inserted, so the sequence must have been
        // stored in the folder and not just held in memory.
        QCOMPARE(db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")), start + 3);
        Cursor d(*db, QStringLiteral("NyuuryokuData"));
        d.open();
        d.append();
        d.setDate(QStringLiteral("Hizuke"), QDate(2026, 1, 2));
        d.setInt(QStringLiteral("HimokuCode"), 110);
        d.post();
        QCOMPARE(d.asInt(QStringLiteral("Counter")), start + 4); // never reused
    }

    void filtersAndReopen()
    {
        // The six rows alternate between accounts: 2010 gets 100, 300 and 500 yen, 1010 gets 200,
        // 400 and 600.
        for (int i = 0; i < 6; ++i)
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES (:d, 110, :k, :s)"),
                     {{"d", QDate(2026, 1, 1 + i)}, {"k", i % 2 ? 1010 : 2010}, {"s", QVariant::fromValue(Money::yen(100 * (i + 1)))}});
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        int limit = 300;
        // Two filters work together: the SQL condition picks the three rows of account 2010, and
        // the predicate, called with the cursor on a row, drops those above the limit. With 300
        // that leaves 100 and 300.
        c.setFilterSql(QStringLiteral("KouzaCode = :k"), {{"k", 2010}});
        // limit is captured by reference, so raising it below changes what the predicate would
        // answer. The count stays at 2 until the cursor is closed and opened, and then becomes 3
        // as the 500 yen row passes.
        c.setFilterPredicate([&](Cursor &r) { return r.asMoney(QStringLiteral("Sishutu")) <= Money::yen(limit); });
        c.open();
        QCOMPARE(c.recordCount(), 2); // 100 and 300 of account 2010
        limit = 10000;
        QCOMPARE(c.recordCount(), 2); // a filter is re-evaluated only by reopening
        c.close();
        c.open();
        QCOMPARE(c.recordCount(), 3);
        // Switches off the SQL filter and the predicate together. Like the filters themselves it
        // acts at the next open, which then shows all six rows.
        c.setFiltered(false);
        c.close();
        c.open();
        QCOMPARE(c.recordCount(), 6);
    }

    // A detail cursor shows the rows whose link field equals that of the master's current row, so
    // moves of the master change what the detail holds.
    void masterDetailLocateBookmarks()
    {
        // b is inserted before a but has the higher HyoujiJunjo, so finding a first below proves
        // that the named index sets the order, not the insertion.
        db->exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (290, 'b', 2), (290, 'a', 1), (200, 'z', 1)"));
        Cursor master(*db, QStringLiteral("HimokuList"));
        Cursor detail(*db, QStringLiteral("UtiwakeShousai"));
        detail.setIndexName(QStringLiteral("HyoujiJunNdx"));
        detail.setMaster(&master, {"HimokuCode"}, {"HimokuCode"});
        master.open();
        detail.open();
        QVERIFY(master.locate(QStringLiteral("HimokuCode"), 290));
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.asString(QStringLiteral("Utiwakemei")), QStringLiteral("a")); // display order
        detail.append();
        QCOMPARE(detail.asInt(QStringLiteral("HimokuCode")), 290); // link fields filled in
        detail.setString(QStringLiteral("Utiwakemei"), QStringLiteral("c"));
        detail.setInt(QStringLiteral("HyoujiJunjo"), 3);
        detail.post();
        // Category 200 has the single row z. The failed search for 999 that follows must report
        // false and leave the detail on that one row, which the next count relies on.
        QVERIFY(master.locate(QStringLiteral("HimokuCode"), 200));
        QCOMPARE(detail.recordCount(), 1);
        QVERIFY(!master.locate(QStringLiteral("HimokuCode"), 999));

        // While the master's controls are suspended its details stay put, then catch up.
        master.disableControls();
        QVERIFY(master.locate(QStringLiteral("HimokuCode"), 290));
        QCOMPARE(detail.recordCount(), 1);
        // The detail re-reads here for the row the master moved to meanwhile: a, b and the
        // appended c, three rows for category 290.
        master.enableControls();
        QCOMPARE(detail.recordCount(), 3);

        // With several fields, locate() needs a row that matches all of them. It lands on category
        // 290, as the check after the bookmark shows.
        QVERIFY(master.locate({"Himokumei", "HimokuZokusei"}, {"雑費", "支出－"}));
        const Cursor::Bookmark bm = master.bookmark();
        master.first();
        // The bookmark returns to the row from elsewhere, and the detail has to follow this move
        // just as it follows locate().
        QVERIFY(master.gotoBookmark(bm));
        QCOMPARE(master.asInt(QStringLiteral("HimokuCode")), 290);
        QCOMPARE(detail.recordCount(), 3);
    }

    // A lazy cursor reads nothing on opening; its first use reads the rows, lands where a loaded
    // cursor would, and brings its details along.
    void lazyCursorReadsOnFirstUse()
    {
        db->exec(QStringLiteral("INSERT INTO UtiwakeShousai (HimokuCode, Utiwakemei, HyoujiJunjo) VALUES (220, 'x', 1), (230, 'y', 1)"));
        Cursor master(*db, QStringLiteral("HimokuList"));
        master.setIndexFields({QStringLiteral("HimokuCode")});
        master.setFilterSql(QStringLiteral("HimokuCode IN (220, 230)"));
        master.setLazy(true);
        Cursor detail(*db, QStringLiteral("UtiwakeShousai"));
        detail.setMaster(&master, {"HimokuCode"}, {"HimokuCode"});
        detail.open();
        master.open();
        master.last(); // the row count is known only after the read
        QCOMPARE(master.asInt(QStringLiteral("HimokuCode")), 230);
        QCOMPARE(detail.asString(QStringLiteral("Utiwakemei")), QStringLiteral("y"));
        master.close();
        master.open();
        master.moveTo(1);
        QCOMPARE(master.recNo(), 1);
        master.close();
        master.open();
        QCOMPARE(detail.asString(QStringLiteral("Utiwakemei")), QStringLiteral("x")); // read with the master's first row
    }

    // Lookup and calculated fields are derived for the row at hand: the lookup takes Himokumei
    // from the HimokuList row whose code matches, and the calculation runs in onCalcFields.
    void lookupAndCalcFields()
    {
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Shuunyuu, Sishutu) VALUES ('2026-01-01', 110, 1010, 0, 300)"));
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        c.addLookupField(QStringLiteral("HimokuName"), QStringLiteral("HimokuCode"), QStringLiteral("HimokuList"), QStringLiteral("HimokuCode"), QStringLiteral("Himokumei"));
        c.addCalcField(QStringLiteral("Net"), FieldType::Money);
        c.onCalcFields = [](Cursor &r) {
            r.setMoney(QStringLiteral("Net"), r.asMoney(QStringLiteral("Shuunyuu")) - r.asMoney(QStringLiteral("Sishutu")));
        };
        c.open();
        QCOMPARE(c.asString(QStringLiteral("HimokuName")), QStringLiteral("食費"));
        // A number written by SQL is already in raw units, so the 300 inserted above is raw 300
        // and not 300 yen; hence fromRaw here and yen() for the value set through the cursor
        // below.
        QCOMPARE(c.asMoney(QStringLiteral("Net")), Money::fromRaw(-300));
        c.edit();
        c.setInt(QStringLiteral("HimokuCode"), 140);
        c.setMoney(QStringLiteral("Sishutu"), Money::yen(50));
        // Both derived fields follow the edit before it is posted: code 140 brings the other name,
        // and 0 minus 50 yen gives -50.
        QCOMPARE(c.asString(QStringLiteral("HimokuName")), QStringLiteral("水道光熱費"));
        QCOMPARE(c.asMoney(QStringLiteral("Net")), Money::yen(-50));
        c.post();
        // Field names are found in any case: stored, lookup and calculated fields and the row id.
        const std::pair<const char *, const char *> spellings[] = {
            {"Sishutu", "sIshUtu"}, {"HimokuName", "himokuname"}, {"Net", "NET"}, {"RecordID", "recordid"}, {"KouzaCode", "KOUZACODE"}};
        for (const auto &[name, other] : spellings) {
            QVERIFY2(c.hasField(QLatin1String(other)), other);
            QCOMPARE(c.value(QLatin1String(other)), c.value(QLatin1String(name)));
            QCOMPARE(c.rowValue(0, QLatin1String(other)), c.rowValue(0, QLatin1String(name)));
        }
        // A name that merely begins with a known field must not be found, and reading it is an
        // error instead of an empty value.
        QVERIFY(!c.hasField(QStringLiteral("Sishutu2")));
        QVERIFY_THROWS_EXCEPTION(EngineError, c.value(QStringLiteral("Sishutu2")));
    }

    // Stored dates are read by a fast path; it must agree with the general parser on any text.
    void datesFromStoredText_data()
    {
        // Several cases are ten characters long like a real date but wrong at one place: a slash,
        // letters, a sign where a digit belongs, or "2026-03-9 " with a space at the end. Others
        // have the right shape but name no day, such as 2025-02-29, while 2024-02-29 is a valid
        // leap day.
        QTest::addColumn<QString>("text");
        for (const char *t : {"2026-03-09", "2024-02-29", "2025-02-29", "2026-13-01", "2026-00-10", "2026-1-09", "2026-03-9 ", "2026/03/09",
                              "abcd-ef-gh", "-026-03-09", ""})
            QTest::newRow(t) << QString::fromLatin1(t);
        QTest::newRow("full-width digits") << QStringLiteral("２０２６-03-09");
    }
    void datesFromStoredText()
    {
        QFETCH(QString, text);
        // Qt's parser is the measure. For text that is no date both sides must give an invalid
        // QDate, so refusing is compared as well as reading.
        QCOMPARE(Dates::fromSql(text), QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
    }

    // Values the caller wrote to the table itself are taken by the rows read, calculated fields
    // with them, so the cursor shows what a new read shows; also when the field filters the rows.
    void storedValuesTaken_data()
    {
        // In the second case the write itself takes the row out of the filter: Zandaka is no
        // longer NULL, so a new read finds two rows where the cursor had three.
        QTest::addColumn<QString>("filter");
        QTest::newRow("other field filters") << QStringLiteral("KouzaCode = 1010");
        QTest::newRow("the field filters") << QStringLiteral("Zandaka IS NULL");
    }
    void storedValuesTaken()
    {
        QFETCH(QString, filter);
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES "
                                "('2026-01-01', 110, 1010, 100), ('2026-01-02', 110, 1010, 200), ('2026-01-03', 110, 1010, 300)"));
        // Both cursors are set up by the same code, so a difference found later can only come from
        // how their rows were obtained.
        auto make = [&](Cursor &c) {
            c.setFilterSql(filter);
            c.addCalcField(QStringLiteral("Twice"), FieldType::Money);
            c.onCalcFields = [](Cursor &r) { r.setMoney(QStringLiteral("Twice"), r.asMoney(QStringLiteral("Zandaka")) + r.asMoney(QStringLiteral("Zandaka"))); };
            c.open();
        };
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        make(c);
        c.last();
        // The middle row is changed while the cursor stands on the last one, so the values must be
        // placed by row id and not on the current row.
        const qint64 mid = c.rowId(1);
        db->exec(QStringLiteral("UPDATE NyuuryokuData SET Zandaka = 500 WHERE RecordID = :id"), {{"id", mid}});
        // The table is written first and the cursor told afterwards, with the same raw 500. Where
        // the row stays, Twice must become raw 1000 although no read took place.
        c.takeStoredValues(QStringLiteral("Zandaka"), {{mid, QVariant::fromValue(Money::fromRaw(500))}});
        Cursor fresh(*db, QStringLiteral("NyuuryokuData"));
        make(fresh);
        QCOMPARE(c.recordCount(), fresh.recordCount());
        for (int i = 0; i < c.recordCount(); ++i)
            for (const char *f : {"RecordID", "Zandaka", "Twice"})
                QCOMPARE(c.rowValue(i, QString::fromLatin1(f)), fresh.rowValue(i, QString::fromLatin1(f)));
        // When the middle row drops out, the old position 2 would lie past the two rows left, so
        // the position must be brought back into range.
        QVERIFY(c.recNo() >= 0 && c.recNo() < c.recordCount());
    }

    // A cursor keeps the rows of its last read, and of the read before (another filter), while
    // nothing it reads was written: after any change of its table or of its lookup table, by any
    // path (another connection too), it shows exactly what a new cursor reads; with no change it
    // reads nothing again.
    void rowsKeptOnlyWhileUnwritten_data()
    {
        // Three ways back to the rows times ten changes make thirty cases. "nothing" is the one in
        // which the kept rows must be used; in the others they are compared with what a new cursor
        // reads.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("how"); // refresh(), close() and open(), or back from another filter
        for (const char *how : {"refresh", "reopen", "back from another filter"})
            for (const char *change : {"nothing", "post by another cursor", "delete by another cursor", "update by SQL", "whole table deleted",
                                       "lookup table written", "rolled back", "file detached", "written by another connection",
                                       "lookup written by another connection"})
                QTest::addRow("%s, %s", how, change) << QString::fromLatin1(change) << QString::fromLatin1(how);
    }
    void rowsKeptOnlyWhileUnwritten()
    {
        QFETCH(QString, change);
        QFETCH(QString, how);
        const bool refresh = how == QLatin1String("refresh");
        const bool back = how == QLatin1String("back from another filter");
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES "
                                "('2026-01-01', 110, 1010, 100), ('2026-01-02', 120, 1010, 200), ('2026-01-03', 110, 1010, 300), "
                                "('2026-01-04', 110, 1020, 400)"));
        // The account is a bound parameter, so the filter text is the same for 1010 and 1020. Rows
        // kept for one must be told apart from the other by the parameter's value.
        auto filterOn = [](Cursor &c, int kouza) { c.setFilterSql(QStringLiteral("KouzaCode = :k"), {{QStringLiteral("k"), kouza}}); };
        auto make = [&](Cursor &c) {
            filterOn(c, 1010);
            c.addLookupField(QStringLiteral("HimokuName"), QStringLiteral("HimokuCode"), QStringLiteral("HimokuList"),
                             QStringLiteral("HimokuCode"), QStringLiteral("Himokumei"));
            c.open();
        };
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        make(c);
        QCOMPARE(c.recordCount(), 3);
        const QString file = QStringLiteral("NyuuryokuData");
        // Reading account 1020 in between makes the rows of 1010 those of the read before last,
        // the older of the two that a cursor keeps.
        if (back) {
            filterOn(c, 1020);
            c.close();
            c.open();
            QCOMPARE(c.recordCount(), 1);
        }
        if (!refresh)
            c.close();
        // Reads of the ledger table from here on.
        int reads = 0;
        // SQLite calls this function as a statement starts to run. It has to be a plain C
        // function, so the lambda captures nothing and gets the counter through the context
        // pointer. Only statements containing the quoted, qualified table name followed by WHERE
        // are counted, the form of a filtered cursor's read.
        sqlite3_trace_v2(
            db->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *stmt, void *) {
                if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).contains("FROM \"NyuuryokuData\".\"NyuuryokuData\" WHERE"))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &reads);
        // A second Database on the same folder, gone again when the lambda returns. Its writes
        // don't pass through db, so notifications inside db's own connection can't report them.
        auto otherConnection = [&](const QString &sql) {
            Database o;
            o.registerTables(Tables::all());
            o.open(folder->path());
            o.exec(sql);
        };
        if (change == QLatin1String("post by another cursor")) {
            Cursor other(*db, file);
            other.open();
            other.append();
            other.setDate(QStringLiteral("Hizuke"), QDate(2026, 1, 4));
            other.setInt(QStringLiteral("HimokuCode"), 110);
            other.setInt(QStringLiteral("KouzaCode"), 1010);
            other.post();
        } else if (change == QLatin1String("delete by another cursor")) {
            // Opened without a filter it stands on the first row by date, that of 2026-01-01,
            // which belongs to account 1010 and so must vanish from the cursor under test.
            Cursor other(*db, file);
            other.open();
            other.deleteRecord();
        } else if (change == QLatin1String("update by SQL")) {
            db->exec(QStringLiteral("UPDATE NyuuryokuData SET Sishutu = 999 WHERE Hizuke = '2026-01-02'"));
        } else if (change == QLatin1String("whole table deleted")) {
            // SQLite may clear a whole table without visiting its rows, and then its update hook
            // is not called for them. Watching changes through that hook alone would miss this.
            db->exec(QStringLiteral("DELETE FROM NyuuryokuData"));
        } else if (change == QLatin1String("lookup table written")) {
            // The ledger itself is untouched. Two of the three rows held have category 110 and
            // must show the new name all the same.
            db->exec(QStringLiteral("UPDATE HimokuList SET Himokumei = '外食' WHERE HimokuCode = 110"));
        } else if (change == QLatin1String("rolled back")) {
            // Rows read inside a transaction that is then rolled back are gone.
            if (refresh)
                c.close();
            // From here the cursor reads inside the transaction and sees 4 rows, one of which is
            // about to disappear. The transaction ends uncommitted at the end of this branch,
            // after the cursor was closed or, for refresh, opened again, so the rows it kept are
            // out of date by then.
            filterOn(c, 1010);
            Transaction tx(*db);
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode) VALUES ('2026-01-05', 110, 1010)"));
            c.open();
            QCOMPARE(c.recordCount(), 4);
            c.close();
            // Puts another filter's read after the one of 1010, so that the older kept rows are
            // the ones that stem from the rolled-back transaction.
            if (back) {
                filterOn(c, 1020);
                c.open();
                QCOMPARE(c.recordCount(), 1);
                c.close();
            }
            if (refresh)
                c.open();
        } else if (change == QLatin1String("file detached")) {
            // What comes back after a detach may be another file (a restore, a password change).
            TempDataFolder elsewhere;
            {
                // Another folder supplies a valid table file with a single row of raw 7. The block
                // closes this connection before the file is copied.
                Database o;
                o.registerTables(Tables::all());
                o.open(elsewhere.path());
                o.exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES ('2026-02-01', 110, 1010, 7)"));
            }
            // Detaching comes before the file is replaced, so the connection lets go of the old
            // file first and attaches the new one at its next use.
            db->detachAll();
            QVERIFY(QFile::remove(db->tableFile(file)));
            QVERIFY(QFile::copy(QDir(elsewhere.path()).filePath(file + QStringLiteral(".dat")), db->tableFile(file)));
        } else if (change == QLatin1String("written by another connection")) {
            otherConnection(QStringLiteral("UPDATE NyuuryokuData SET Sishutu = 999 WHERE Hizuke = '2026-01-02'"));
        } else if (change == QLatin1String("lookup written by another connection")) {
            otherConnection(QStringLiteral("UPDATE HimokuList SET Himokumei = '外食' WHERE HimokuCode = 110"));
        }
        filterOn(c, 1010);
        if (refresh) {
            c.refresh();
        } else {
            c.open();
        }
        // Noted before the comparison cursor is made, because its own read runs through the same
        // trace.
        const int readsBefore = reads;
        Cursor fresh(*db, file);
        make(fresh);
        // The new cursor must add exactly one read. This also proves that the trace recognises
        // such reads; otherwise the zero expected at the end could come from a counter that
        // matches nothing.
        QCOMPARE(reads, readsBefore + 1);
        // The trace holds a pointer to the local counter, so it is switched off before the
        // function returns.
        sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
        QCOMPARE(c.recordCount(), fresh.recordCount());
        for (int i = 0; i < c.recordCount(); ++i)
            for (const char *f : {"RecordID", "Sishutu", "HimokuName"})
                QCOMPARE(c.rowValue(i, QString::fromLatin1(f)), fresh.rowValue(i, QString::fromLatin1(f)));
        if (change == QLatin1String("nothing"))
            QCOMPARE(readsBefore, 0); // the rows held were taken
    }

    // A lazy cursor re-filtered behind a hidden page goes to its last row without reading; whatever
    // asks for it first (a rule, an edit) finds the rows of the new filter as they are by then.
    void refilteredWithoutReading_data()
    {
        QTest::addColumn<QString>("then");
        for (const char *then : {"read by a rule", "edited", "row deleted by another cursor", "rolled back"})
            QTest::newRow(then) << QString::fromLatin1(then);
    }
    void refilteredWithoutReading()
    {
        QFETCH(QString, then);
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES "
                                "('2026-01-01', 110, 1010, 100), ('2026-01-02', 110, 1010, 200), "
                                "('2026-01-01', 110, 1020, 300), ('2026-01-03', 110, 1020, 400)"));
        // make() hands this variable to beforeClose by reference. Changing it and closing the
        // cursor is therefore enough to install the new filter, which the next open() uses.
        int kouza = 1010;
        auto make = [&](Cursor &c) {
            c.setLazy(true);
            c.setIndexFields({QStringLiteral("Hizuke")});
            c.beforeClose = [&](Cursor &self) { self.setFilterSql(QStringLiteral("KouzaCode = :k"), {{QStringLiteral("k"), kouza}}); };
            c.setFilterSql(QStringLiteral("KouzaCode = :k"), {{QStringLiteral("k"), kouza}});
            c.open();
        };
        Cursor c(*db, QStringLiteral("NyuuryokuData"));
        make(c);
        QCOMPARE(c.recordCount(), 2);
        kouza = 1020;
        // Held in an optional so that the rollback can be triggered at a chosen moment by reset(),
        // between last() and the first use of the rows.
        std::optional<Transaction> tx;
        if (then == QLatin1String("rolled back")) {
            tx.emplace(*db);
            // This row has the latest date of account 1020, so it would be the last one for a
            // cursor that read inside the transaction. After the rollback the last must be the 400
            // row again.
            db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu) VALUES ('2026-01-09', 110, 1020, 900)"));
        }
        c.close();
        c.open();
        // The cursor notes that it is to stand on the last row but doesn't look for it yet, which
        // the next check confirms.
        c.last();
        QVERIFY(!c.isLoaded());
        if (then == QLatin1String("row deleted by another cursor")) {
            // Removes the row that was last when last() was called. The cursor must work out its
            // position at the read, and so arrives at the 300 row.
            Cursor other(*db, QStringLiteral("NyuuryokuData"));
            other.setFilterSql(QStringLiteral("Sishutu = 400"));
            other.open();
            other.deleteRecord();
        } else if (then == QLatin1String("rolled back")) {
            tx.reset();
            QVERIFY(!c.isLoaded());
        } else if (then == QLatin1String("edited")) {
            // edit() needs a real row, so it brings on the read and must land on the last row of
            // the new filter. The query below finds the note on the row of 400, not on the first
            // row or on one of account 1010.
            c.edit();
            c.setString(QStringLiteral("Bikou"), QStringLiteral("edited"));
            c.post();
            QCOMPARE(db->select(QStringLiteral("SELECT Sishutu FROM NyuuryokuData WHERE Bikou = 'edited'")).toMoney(0, QStringLiteral("Sishutu")),
                     Money::fromRaw(400));
        }
        Cursor fresh(*db, QStringLiteral("NyuuryokuData"));
        make(fresh);
        fresh.last();
        QCOMPARE(c.recordCount(), fresh.recordCount());
        QCOMPARE(c.recNo(), fresh.recNo());
        QVERIFY(c.eof());
        QCOMPARE(c.asMoney(QStringLiteral("Sishutu")), fresh.asMoney(QStringLiteral("Sishutu")));
        // Besides matching the new cursor, the amount is checked against a fixed figure, so an
        // error that both cursors share would still be noticed.
        QCOMPARE(c.asMoney(QStringLiteral("Sishutu")), then == QLatin1String("row deleted by another cursor") ? Money::fromRaw(300) : Money::fromRaw(400));
    }

    // Fixes the order in which a cursor calls its handlers; rules hung on these events depend on
    // it.
    void eventOrder()
    {
        Cursor c(*db, QStringLiteral("NendoList"));
        QStringList log;
        c.beforeInsert = [&](Cursor &) { log << "beforeInsert"; };
        // The row's key is set in onNewRecord, so append() and post() succeed with no further
        // input. It logs no "change", because the change handler is bound to NendoKaisibi alone.
        c.onNewRecord = [&](Cursor &r) { log << "onNewRecord"; r.setInt(QStringLiteral("KaikeiNendo"), 2030); };
        c.afterInsert = [&](Cursor &) { log << "afterInsert"; };
        c.beforeEdit = [&](Cursor &) { log << "beforeEdit"; };
        c.afterEdit = [&](Cursor &) { log << "afterEdit"; };
        c.beforePost = [&](Cursor &) { log << "beforePost"; };
        c.afterPost = [&](Cursor &) { log << "afterPost"; };
        c.beforeDelete = [&](Cursor &) { log << "beforeDelete"; };
        c.afterDelete = [&](Cursor &) { log << "afterDelete"; };
        c.beforeScroll = [&](Cursor &) { log << "beforeScroll"; };
        c.afterScroll = [&](Cursor &) { log << "afterScroll"; };
        c.setOnFieldChange(QStringLiteral("NendoKaisibi"), [&](Cursor &) { log << "change"; });
        c.open();
        c.append();
        c.post();
        c.edit();
        c.setDate(QStringLiteral("NendoKaisibi"), QDate(2030, 1, 1));
        c.setDate(QStringLiteral("NendoKaisibi"), QDate(2030, 1, 1)); // same value: no change event
        c.post();
        // first() and locate() each add one beforeScroll and afterScroll pair, also with the
        // cursor already on the only candidate row, while open, append, post and delete add none.
        c.first();
        c.locate(QStringLiteral("KaikeiNendo"), 2030);
        c.deleteRecord();
        QCOMPARE(log, (QStringList{"beforeInsert", "onNewRecord", "afterInsert", "beforePost", "afterPost", "beforeEdit",
                                   "afterEdit", "change", "beforePost", "afterPost", "beforeScroll", "afterScroll",
                                   "beforeScroll", "afterScroll", "beforeDelete", "afterDelete"}));
        // A rule that refuses a post keeps the row in edit.
        c.beforePost = [](Cursor &) { throw EngineError(QStringLiteral("refused")); };
        // append() still passes, since the new handler acts on posting alone. The thrown error
        // must reach the caller of post() and leave the row in Insert.
        c.append();
        QVERIFY_THROWS_EXCEPTION(EngineError, c.post());
        QVERIFY(c.state() == Cursor::State::Insert);
    }

    // Attaching a file that doesn't exist makes SQLite create an empty one by default. The engine
    // must report the missing table instead, on both the cursor and the SQL path, and the last
    // check makes sure neither left a file behind.
    void missingTableIsAnErrorAndNeverCreated()
    {
        // The connection is closed first so the file is not removed while in use; the engine then
        // meets the gap on a new session.
        db.reset();
        QVERIFY(QFile::remove(folder->file(QStringLiteral("HimokuList.dat"))));
        reopen();
        Cursor c(*db, QStringLiteral("HimokuList"));
        try {
            c.open();
            QFAIL("opened a missing table");
        } catch (const EngineError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("HimokuList")), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(EngineError, db->select(QStringLiteral("SELECT * FROM HimokuList")));
        QVERIFY(!QFile::exists(folder->file(QStringLiteral("HimokuList.dat"))));
    }

    void memoryCopyKeepsItsOwnName()
    {
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode) VALUES ('2026-01-01', 110)"));
        // Returns true when it made the table and false when it was there already, so the second
        // call is harmless and tells the caller so.
        QVERIFY(db->createMemoryTable(Tables::memoryNyuuryokuData()));
        QVERIFY(!db->createMemoryTable(Tables::memoryNyuuryokuData()));
        // The third argument selects the work table. Without it the same name means the table in
        // the folder, which holds one row while this one is still empty.
        Cursor mem(*db, QStringLiteral("NyuuryokuData"), true);
        mem.open();
        QCOMPARE(mem.recordCount(), 0);
        for (int i = 0; i < 2; ++i) {
            mem.append();
            mem.setDate(QStringLiteral("Hizuke"), QDate(2026, 2, 1));
            mem.setInt(QStringLiteral("HimokuCode"), 120);
            mem.post();
        }
        // The work table counts for itself: its two rows get 1 and 2, although the folder's table
        // has already given out a number of its own.
        QCOMPARE(mem.asInt(QStringLiteral("Counter")), 2);
        // Unqualified names mean the folder's table; MEMORY.<name> the work table.
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuData")).value(0, 0).toInt(), 1);
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM MEMORY.NyuuryokuData WHERE HimokuCode = 120")).value(0, 0).toInt(), 2);
        QCOMPARE(db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter"), true), 2);
        Cursor disk(*db, QStringLiteral("NyuuryokuData"));
        disk.open();
        QCOMPARE(disk.recordCount(), 1);
    }

    // The work tables' names in statements are rewritten by a scanner; the regular expression it
    // replaced is kept here as the measure of what it must do.
    void memoryNamesRewritten_data()
    {
        // Quotes, letter case, blanks and line breaks around the dot may vary, while a longer name
        // such as NyuuryokuDataBank or NyuuryokuData_x must stay as it is.
        QTest::addColumn<QString>("sql");
        for (const char *sql : {"SELECT * FROM MEMORY.NyuuryokuData", "SELECT * FROM \"MEMORY\".\"NyuuryokuData\" n",
                                "SELECT * FROM memory . nyuuryokudata, MEMORY.NyuuryokuDataBank", "DELETE FROM MEMORY.NyuuryokuData_x",
                                "SELECT MEMORY.NyuuryokuData.Hizuke FROM MEMORY.NyuuryokuData\nJOIN MEMORY.\n  NyuuryokuData b",
                                "SELECT 1 FROM \"MEMORY\".\"NyuuryokuData\"x", "SELECT 'MEMORY' || MEMORYNyuuryokuData FROM t",
                                "INSERT INTO MEMORY.NyuuryokuData SELECT * FROM NyuuryokuData; SELECT * FROM MEMORY.\"NyuuryokuData\"",
                                "SELECT * FROM MEMORY.", "XMEMORY.NyuuryokuData", "MEMORY.Nyuuryoku", ""})
            QTest::newRow(sql) << QString::fromUtf8(sql);
    }
    void memoryNamesRewritten()
    {
        QFETCH(QString, sql);
        const QString name = QStringLiteral("NyuuryokuData"), to = QStringLiteral("\"MEMORY\".\"__mem_NyuuryokuData\"");
        // The pattern's odd results count too. It asks for no word boundary on the left, so
        // XMEMORY.NyuuryokuData is rewritten after the X. A closing quote followed by a letter is
        // left out of the match, so that quote stays in the text behind the new name.
        const QRegularExpression was(QStringLiteral("\"?MEMORY\"?\\s*\\.\\s*\"?%1\"?(?![A-Za-z0-9_])").arg(name),
                                     QRegularExpression::CaseInsensitiveOption);
        // Replaces in a copy, because QString::replace() changes the string it is called on and
        // the scanner needs the original text.
        QCOMPARE(DatabaseShared::replaceMemoryName(sql, name, to), QString(sql).replace(was, to));
    }

    void manyTablesInTurn()
    {
        // More tables than SQLite attaches at once, read in turn and then twice over.
        for (int round = 0; round < 2; ++round)
            for (const TableDef &t : Tables::all())
                db->select(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdent(t.name)));
        // After the rounds through all tables, one that was attached long ago must still give its
        // full content, the 25 categories of a new folder.
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM HimokuList")).value(0, 0).toInt(), 25);
        // With no file attached, the DROP INDEX below names its table just as a schema prefix. The
        // engine has to recognise it there and attach the file first.
        db->detachAll();
        db->exec(QStringLiteral("DROP INDEX \"KouzaList\".\"RecordIDNdx\"")); // qualified statements attach too
        QCOMPARE(db->indexNames(QStringLiteral("KouzaList")), QStringList{"KouzaList_Primary"});
    }

    // The connection keeps statements compiled between uses: the same text must work again after it
    // failed, after its file was detached or re-keyed, after the schema changed and after a rollback.
    void keptStatementsStayUsable()
    {
        // The same two texts are used throughout, so later calls meet the statements compiled by
        // earlier ones. Codes from 90000 up keep the rows counted apart from a new folder's
        // accounts.
        const QString insert = QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (:c, '現金', 1, :n)");
        const QString count = QStringLiteral("SELECT count(*) FROM KouzaList WHERE KouzaCode >= :c");
        auto rows = [&] { return db->select(count, {{"c", 90000}}).value(0, 0).toInt(); };
        db->exec(insert, {{"c", 90000}, {"n", "A"}});
        QVERIFY_THROWS_EXCEPTION(EngineError, db->exec(insert, {{"c", 90000}, {"n", "B"}})); // duplicate key
        // Earlier runs of this statement had a value for :n. The call must fail instead of quietly
        // reusing the name bound last time.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->exec(insert, {{"c", 90001}}));            // no value for :n
        // Code 90001 is still free, which shows that the failed call before stored nothing.
        db->exec(insert, {{"c", 90001}, {"n", "B"}});
        QCOMPARE(rows(), 2);
        // Every other table in turn pushes KouzaList out of the attached files and back.
        for (const TableDef &t : Tables::all())
            db->select(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdent(t.name)));
        // Detaching ends the use of the file that the kept statements were compiled against, so
        // the count right after it needs a statement that works on the newly attached file.
        db->detachAll();
        QCOMPARE(rows(), 2);
        // Dropping an index changes the schema under the compiled insert, which must still run
        // afterwards.
        db->exec(QStringLiteral("DROP INDEX \"KouzaList\".\"RecordIDNdx\""));
        db->exec(insert, {{"c", 90002}, {"n", "C"}});
        QCOMPARE(rows(), 3);
        {
            // Inside the transaction its own row is visible, making four; after the block the
            // count is back to three and code 90003 is free for the insert further down.
            Transaction tx(*db);
            db->exec(insert, {{"c", 90003}, {"n", "D"}});
            QCOMPARE(rows(), 4);
        } // rolled back
        QCOMPARE(rows(), 3);
        // Encrypting replaces the content of the file and its key while the statements are kept.
        // The insert after it must go into the encrypted table, as the count on the new session
        // confirms.
        db->encryptTable(QStringLiteral("KouzaList"), QStringLiteral("pw"));
        db->exec(insert, {{"c", 90003}, {"n", "D"}});
        QCOMPARE(rows(), 4);
        reopen();
        db->addPassword(QStringLiteral("pw"));
        QCOMPARE(rows(), 4);
    }

    // Writes to two table files in one transaction, one through a cursor and one by SQL, and lets
    // it end without commit. Both files must be as before.
    void transactionAcrossFilesRollsBack()
    {
        Cursor genkin(*db, QStringLiteral("NyuuryokuData"));
        genkin.open();
        const int before = genkin.recordCount();
        {
            Transaction tx(*db);
            genkin.append();
            genkin.setDate(QStringLiteral("Hizuke"), QDate(2026, 2, 1));
            genkin.setInt(QStringLiteral("HimokuCode"), 110);
            genkin.post();
            db->exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode) VALUES ('2026-02-01', 110)"));
            // A statement that fails in the middle, here for missing required fields, raises an
            // error without ending the transaction; the rollback still happens at the end of the
            // block.
            QVERIFY_THROWS_EXCEPTION(EngineError, db->exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode) VALUES (1)")));
        } // not committed
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuDataBank")).value(0, 0).toInt(), 0);
        QCOMPARE(genkin.recordCount(), before); // the cursor no longer shows the rolled-back row
    }

    // Follows one table from plain to encrypted and back, checking the bytes in the file, the
    // prompt, the rows and the record number sequence on the way.
    void encryption()
    {
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei) VALUES ('2026-01-01', 110, 'ひみつのお店XYZ')"));
        QVERIFY(!db->isEncrypted(QStringLiteral("NyuuryokuData")));
        db->encryptTable(QStringLiteral("NyuuryokuData"), QStringLiteral("abc123"));
        QVERIFY(db->isEncrypted(QStringLiteral("NyuuryokuData")));
        QFile f(folder->file(QStringLiteral("NyuuryokuData.dat")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains(QStringLiteral("ひみつのお店XYZ").toUtf8()));
        // An unencrypted SQLite file holds its table's name in readable form in the schema. Its
        // absence shows that the schema is encrypted along with the rows.
        QVERIFY(!bytes.contains("NyuuryokuData"));
        f.close();

        // A new session without the password: refused, after asking.
        RecordingMessages msgs;
        // The first answer is wrong and the second, empty one stands for a cancelled prompt. The
        // table is therefore asked for twice, and the select then fails.
        msgs.passwordAnswers = {QString("wrong"), std::nullopt};
        reopen();
        // The prompt belongs to the connection, so it is set again after reopen().
        db->setPasswordPrompt([&](const QString &t) { return msgs.password(t); });
        QVERIFY_THROWS_EXCEPTION(EngineError, db->select(QStringLiteral("SELECT * FROM NyuuryokuData")));
        QCOMPARE(msgs.texts(QStringLiteral("password")), (QStringList{"NyuuryokuData", "NyuuryokuData"}));
        // With it: readable, and the sequence came along.
        msgs.passwordAnswers = {QString("abc123")};
        const QueryResult r = db->select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData"));
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("ひみつのお店XYZ"));
        // The sequence stands at 1 as before the encryption, and the next insert gets 2. Had it
        // been left behind, numbering would start over.
        QCOMPARE(db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")), 1);
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode) VALUES ('2026-01-02', 110)"));
        QCOMPARE(db->lastAutoInc(QStringLiteral("NyuuryokuData"), QStringLiteral("Counter")), 2);

        db->decryptTable(QStringLiteral("NyuuryokuData"));
        QVERIFY(!db->isEncrypted(QStringLiteral("NyuuryokuData")));
        // The new session has neither password nor prompt, so the count below works only if the
        // file is really plain again.
        reopen();
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuData")).value(0, 0).toInt(), 2);
        db->checkTable(QStringLiteral("NyuuryokuData"));
    }

    // A table's key is HMAC-SHA256 of its name under PBKDF2-HMAC-SHA512 of the password (256,000
    // rounds, the folder's salt), made here by OpenSSL's own functions: passwords around the
    // SHA-512 block of 128 bytes, where the HMAC hashes a longer one first, and not ASCII.
    void tableKeysAreTheStandardStretch_data()
    {
        // The lengths that matter are those of the UTF-8 bytes, as these go into the HMAC: the
        // last case has 100 characters but 300 bytes.
        QTest::addColumn<QString>("password");
        QTest::newRow("short") << QStringLiteral("abc123");
        QTest::newRow("japanese") << QStringLiteral("家計簿のひみつ2026");
        QTest::newRow("127 bytes") << QString(127, QLatin1Char('p'));
        QTest::newRow("128 bytes") << QString(128, QLatin1Char('p'));
        QTest::newRow("129 bytes") << QString(129, QLatin1Char('p'));
        QTest::newRow("300 bytes") << QString(100, QChar(0x5BB6)); // three bytes each in UTF-8
    }
    void tableKeysAreTheStandardStretch()
    {
        QFETCH(QString, password);
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray pw = password.toUtf8();
        unsigned char master[32];
        QVERIFY(PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                  Database::KdfIterations, EVP_sha512(), sizeof master, master));
        // The label carries the table name in lower case although the key is requested for
        // NyuuryokuData, so the spelling of the name doesn't change the key.
        const QByteArray label = QByteArrayLiteral("mobuly table key\nnyuuryokudata");
        unsigned char mac[32];
        unsigned int len = sizeof mac;
        QVERIFY(HMAC(EVP_sha256(), master, sizeof master, reinterpret_cast<const unsigned char *>(label.constData()), size_t(label.size()), mac, &len));
        // SQLCipher takes a key written as x'…' with 64 hex digits as the raw 32 bytes and runs no
        // password derivation of its own. The comparison is on text, so the upper-case digits are
        // part of what is expected.
        const QString expected = QStringLiteral("x'%1'").arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), int(len)).toHex().toUpper()));
        TableKeys keys;
        QCOMPARE(keys.tableKeyFor(QStringLiteral("NyuuryokuData"), password, salt), expected);
        // Stretched ahead on another thread: the same key.
        TableKeys ahead;
        // Folder and salt are set before the stretch starts, as the key depends on the salt.
        // tableKey() is called at once, with no wait here, so it must give the right key even if
        // the other thread hasn't finished.
        ahead.setFolder(folder->path());
        ahead.setSalt(salt);
        ahead.stretchAhead(password);
        QCOMPARE(ahead.tableKey(QStringLiteral("NyuuryokuData"), password), expected);
    }

    // The password asked ahead (the start asks it before it opens the tables and goes on while it
    // is stretched) is the prompt's first answer: what follows is as if it had been asked at the
    // table's first use. Each answer is asked with the wrong passwords given so far.
    void passwordAskedAheadIsThePromptsFirstAnswer_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<int>>("wrongBefore");
        // An optional without a value stands for a prompt the user cancelled.
        const std::optional<QString> none;
        // wrongBefore lists, for each prompt, how many wrong passwords came before it. For "wrong,
        // then right" that is 0 at the prompt ahead and 1 at the second, which attach() raises on
        // finding the first answer wrong.
        QTest::newRow("right") << QList<std::optional<QString>>{QString("abc123")} << true << QString() << QList<int>{0};
        QTest::newRow("wrong, then right") << QList<std::optional<QString>>{QString("x"), QString("abc123")} << true << QString() << QList<int>{0, 1};
        QTest::newRow("three wrong") << QList<std::optional<QString>>{QString("x"), QString("y"), QString("z")} << false
                                     << QStringLiteral("パスワードが違います") << QList<int>{0, 1, 2};
        QTest::newRow("cancelled ahead") << QList<std::optional<QString>>{none} << false << QStringLiteral("入力されませんでした") << QList<int>{0};
        QTest::newRow("wrong, then cancelled") << QList<std::optional<QString>>{QString("x"), none} << false
                                               << QStringLiteral("入力されませんでした") << QList<int>{0, 1};
    }
    void passwordAskedAheadIsThePromptsFirstAnswer()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(bool, opens);
        QFETCH(QString, error);
        QFETCH(QList<int>, wrongBefore);
        db->setTablesPassword({QStringLiteral("NyuuryokuData"), QStringLiteral("KouzaList")}, QStringLiteral("abc123"));
        reopen();
        RecordingMessages msgs;
        msgs.passwordAnswers = answers;
        QList<int> wrong;
        db->setPasswordPrompt([&](const QString &t) {
            // Read inside the prompt, so it records the count as it stands while the user is being
            // asked, before the answer is judged.
            wrong << db->wrongPasswords();
            return msgs.password(t);
        });
        // Asks once and returns without reporting whether the answer was right. Even a wrong or
        // cancelled answer shows its effect at attach() below.
        db->promptAhead(QStringLiteral("NyuuryokuData"));
        QCOMPARE(msgs.texts(QStringLiteral("password")).size(), 1);
        if (opens) {
            db->attach(QStringLiteral("NyuuryokuData"));
            db->attach(QStringLiteral("KouzaList")); // opened with it, not asked again
        } else {
            try {
                db->attach(QStringLiteral("NyuuryokuData"));
                QFAIL("opened");
            } catch (const EngineError &e) {
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
        }
        QCOMPARE(wrong, wrongBefore);
        // All prepared answers have been used up, so the number of prompts is exactly that of the
        // case.
        QCOMPARE(msgs.passwordAnswers.size(), 0);
        // Nothing is asked ahead for a plain table, or for one that is open.
        db->promptAhead(QStringLiteral("ShokiSettei"));
        // Asked again only where the table was opened; in the failing cases it is still closed and
        // encrypted, so promptAhead() could rightly ask once more.
        if (opens)
            db->promptAhead(QStringLiteral("NyuuryokuData"));
        QCOMPARE(wrong, wrongBefore);
    }

    // A connection closed after the password was asked ahead (its stretch still under way) drops the
    // answer: the next connection asks again.
    void answerAheadGoesWithTheConnection()
    {
        // Encrypts the table before reopen(), so the new connection knows no password and has to
        // ask.
        db->setTablesPassword({QStringLiteral("NyuuryokuData")}, QStringLiteral("abc123"));
        reopen();
        int asked = 0;
        db->setPasswordPrompt([&](const QString &) {
            ++asked;
            return std::optional<QString>(QStringLiteral("abc123"));
        });
        db->promptAhead(QStringLiteral("NyuuryokuData"));
        // The same Database object is closed and opened again. Its prompt function stays set, but
        // the answer given through it must not, or the second promptAhead() would not ask.
        db->close();
        db->open(folder->path());
        db->promptAhead(QStringLiteral("NyuuryokuData"));
        QCOMPARE(asked, 2);
        // The answer of the second prompt serves here, so the count stays at 2.
        db->attach(QStringLiteral("NyuuryokuData"));
        QCOMPARE(asked, 2);
    }

    // A table the folder lacks is made keyed like the table named, from the key that opened that
    // one: the password itself is not needed once the folder is open. Unopened, nothing is made.
    void missingTableKeyedLikeTheOthers()
    {
        const QString pw = QStringLiteral("abc123");
        const QString entries = QStringLiteral("NyuuryokuData"), added = QStringLiteral("TeikiNyuushukkin");
        // Both tables get the password first, so the folder looks like an encrypted one before the
        // file of one table is taken away.
        db->setTablesPassword({entries, added}, pw);
        db.reset();
        QVERIFY(QFile::remove(folder->file(added + QStringLiteral(".dat"))));

        reopen();
        // The table to copy the key from has not been opened, so there is no key to use. The call
        // must fail before it makes a file, as a plain table in an encrypted folder would expose
        // its rows.
        QVERIFY_THROWS_EXCEPTION(EngineError, db->createMissingTables({added}, entries));
        QVERIFY(!db->tableFileExists(added));

        RecordingMessages msgs;
        msgs.passwordAnswers = {pw};
        reopen();
        db->setPasswordPrompt([&](const QString &t) { return msgs.password(t); });
        db->attach(entries);
        // With the passwords forgotten, the key can only come from what opened the first table, so
        // the success below shows that no password is needed.
        db->forgetPasswords();
        // The list also names a table that exists, which must be accepted. No leftover working
        // file may remain either.
        db->createMissingTables({added, entries}, entries);
        QVERIFY(db->isEncrypted(added));
        QVERIFY(!QFileInfo::exists(folder->file(QStringLiteral(".adding"))));
        QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM TeikiNyuushukkin")).value(0, 0).toInt(), 0);
        // Though made without the password, the new table opens with it, because its key comes
        // from the same stretched password as the others.
        QVERIFY(db->opensWith(added, pw));
        db->checkTable(added);
    }

    // A writer killed inside a transaction leaves a journal holding the pages it was changing, in
    // the clear. A hot one is rolled back on the next open; one whose header never reached the
    // disk is ignored by SQLite and would stay beside the encrypted file.
    void encryptingRemovesOldJournal_data()
    {
        QTest::addColumn<bool>("headerSynced");
        QTest::newRow("hot journal") << true;
        QTest::newRow("header never synced") << false;
    }
    void encryptingRemovesOldJournal()
    {
        QFETCH(bool, headerSynced);
        // Two marker texts, one plain ASCII and one Japanese, are searched for as bytes, so the
        // readable content is looked for in both kinds of text.
        const QByteArray ascii = "SecretShopXYZ", japanese = QStringLiteral("秘密の八百屋").toUtf8();
        db->exec(QStringLiteral("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, Tenmei, Bikou) VALUES ('2026-01-01', 110, :a, :j)"),
                 {{QStringLiteral("a"), QString::fromLatin1(ascii)}, {QStringLiteral("j"), QString::fromUtf8(japanese)}});
        // Closed so that the child process has the folder to itself while it writes and is killed.
        db->close();
        QProcess p;
        p.start(QStringLiteral(CRASH_WRITER), {folder->path(), QStringLiteral("hold")});
        QVERIFY(p.waitForStarted());
        // The child prints after its update has run, so when this returns the transaction is open
        // and the old pages are in the journal.
        QVERIFY(p.waitForReadyRead(20000));
        killChild(p);
        p.waitForFinished();
        const QString journal = folder->file(QStringLiteral("NyuuryokuData.dat-journal"));
        QFile j(journal);
        QVERIFY(j.open(QIODevice::ReadWrite));
        QVERIFY(j.readAll().contains(ascii)); // the fixture shows the danger
        // SQLite recognises a journal by its header. With the first 28 bytes zeroed it no longer
        // sees one to roll back and would not delete the file by itself, so the encryption has to
        // remove it.
        if (!headerSynced) {
            j.seek(0);
            j.write(QByteArray(28, '\0'));
        }
        j.close();

        reopen();
        db->encryptTable(QStringLiteral("NyuuryokuData"), QStringLiteral("abc123"));
        QVERIFY(!QFileInfo::exists(journal));
        const QDir dir(folder->path());
        // Looks through all files left in the folder, not just the table, since a copy or a
        // journal under any name would give the texts away.
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(ascii) && !bytes.contains(japanese), qPrintable(name));
        }
        // The killed change never happened.
        db->checkTable(QStringLiteral("NyuuryokuData"));
        // The child had set the name to 'changed' without committing, so the name read after
        // encryption must be the one stored before.
        QCOMPARE(db->select(QStringLiteral("SELECT Tenmei FROM NyuuryokuData")).value(0, 0).toString(), QString::fromLatin1(ascii));
    }

    // A start killed while it probed the folder leaves ".mobuly-write-test-<pid>"; the next open
    // removes it (also one whose pid is this process's, which would make the probe fail), never the
    // probe of a process that lives.
    void probeLeftoversRemoved()
    {
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // Taken while the process is running, because QProcess reports 0 once it has finished.
        // After waitForFinished() the number belongs to a process that is gone.
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QProcess alive;
        alive.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(alive.waitForStarted());
        const auto probe = [&](qint64 pid) { return folder->file(QStringLiteral(".mobuly-write-test-%1").arg(pid)); };
        db.reset();
        // One probe file each for a dead process, this process and a living one. The first two
        // must be removed on opening and the third kept.
        for (qint64 pid : {deadPid, QCoreApplication::applicationPid(), alive.processId()}) {
            QFile f(probe(pid));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        reopen();
        QVERIFY(!QFile::exists(probe(deadPid)));
        QVERIFY(!QFile::exists(probe(QCoreApplication::applicationPid())));
        QVERIFY(QFile::exists(probe(alive.processId())));
        // Ended here, so the test doesn't wait for the 30 seconds to run out.
        alive.kill();
        alive.waitForFinished();
    }

    // Kills a writer that commits batch after batch across three files. Whatever the moment, each
    // batch must be in all three files or in none.
    void crashLeavesAllOrNothing()
    {
        for (int run = 0; run < 4; ++run) {
            QProcess p;
            p.start(QStringLiteral(CRASH_WRITER), {folder->path()});
            QVERIFY(p.waitForStarted());
            QVERIFY(p.waitForReadyRead(20000)); // first batch committed
            // Waits 30, 67, 104 and 141 ms in the four runs, so the kill falls at different points
            // of a batch.
            QTest::qWait(30 + run * 37);
            killChild(p);
            p.waitForFinished();
            reopen();
            for (const char *t : {"NyuuryokuData", "NyuuryokuDataBank", "ZandakaList"})
                db->checkTable(QString::fromLatin1(t));
            // Each batch adds a single row with year 3000 here, so this count is the number of
            // batches that survived. With 7 of them the other two tables must hold 7 × 50 = 350
            // rows each; any other figure means a batch was stored in part.
            const int batches = db->select(QStringLiteral("SELECT count(*) FROM ZandakaList WHERE KaikeiNendo = 3000")).value(0, 0).toInt();
            QVERIFY(batches >= 1);
            QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuData WHERE Bikou = 'batch'")).value(0, 0).toInt(), batches * 50);
            QCOMPARE(db->select(QStringLiteral("SELECT count(*) FROM NyuuryokuDataBank WHERE Bikou = 'batch'")).value(0, 0).toInt(), batches * 50);
            // Clears the rows for the next run. The child numbers its batches from 1 again, and a
            // leftover row for account 1 and year 3000 would break the unique key on its first
            // insert.
            db->exec(QStringLiteral("DELETE FROM ZandakaList WHERE KaikeiNendo = 3000"));
            db->exec(QStringLiteral("DELETE FROM NyuuryokuData WHERE Bikou = 'batch'"));
            db->exec(QStringLiteral("DELETE FROM NyuuryokuDataBank WHERE Bikou = 'batch'"));
        }
    }
};

// Runs the tests with a QCoreApplication and no GUI, so no display is needed. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
