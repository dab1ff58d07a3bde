// SPDX-License-Identifier: GPL-3.0-or-later
// The budget sheet and the budget comparison without widgets: rounding, totals, the fill of a month,
// the two budget fills, saving in one transaction and the annual budget total.
#include "SummaryBook.h"
#include "summary/YosanRules.h"
#include "summary/YosanSheet.h"

namespace {
// Tests the budget rules first on plain values, then through the in-memory budget sheet and the
// stored summary table. The usual path is to enter cash, summarise the year, rebuild the sheet for
// a year, fill it with one month, type or derive budgets, and save them into that month's KnYosan
// column. Sheet months count from 0 while the columns count from 1, so in these April years index
// 0 is April and K1. Amounts are handled in ten-thousandths of a yen, and this helper rounds a
// double to the nearest such unit before the cast truncates.
Money yen(double y) { return Money::fromRaw(qint64(y * Money::Scale + (y < 0 ? -0.5 : 0.5))); }

// A household whose fiscal years start in April: 2008 and 2009 (the book's own 2026 stays).
struct AprilBook : Book {
    // Three consecutive years let a test on 2009 or 2010 look back one year. 2031 is deliberately
    // not among them.
    AprilBook()
    {
        addYear(2008, QDate(2008, 4, 1), QDate(2009, 3, 31));
        addYear(2009, QDate(2009, 4, 1), QDate(2010, 3, 31));
        addYear(2010, QDate(2010, 4, 1), QDate(2011, 3, 31));
    }
    void summarise(int y)
    {
        // nendo stays at y afterwards, so rowCount() and the annual summary table then refer to
        // this year.
        nendo = y;
        QVERIFY(run().done);
    }
    Cursor *sheet() { return shuukei.TableYosanJissekiMemory; }
    // Moves the sheet's current record. Checks of recNo() therefore have to come before any read
    // through raw() or yenOf().
    bool at(int block, int code) { return sheet()->locate({"Block", "HimokuCode"}, {block, code}); }
    // A field of a sheet line: its amount in ten-thousandths, or Empty.
    qint64 raw(int block, int code, const QString &field)
    {
        // A line that is not on the sheet gives -888888, so a test expecting Empty fails when the
        // line itself is missing.
        if (!at(block, code))
            return -888888;
        return sheet()->isNull(field) ? Empty : sheet()->asMoney(field).raw();
    }
    qint64 yenOf(int block, int code, const QString &field)
    {
        const qint64 r = raw(block, code, field);
        // The two markers are passed on undivided; -999999 divided by the scale would look like an
        // amount of -99. Real amounts lose their fraction here, so use raw() where it matters.
        return r == Empty || r == -888888 ? r : r / Money::Scale;
    }
    void type(int block, int code, double amount)
    {
        QVERIFY(at(block, code));
        // Writes to the memory sheet alone; the stored table changes when YosanSheet::save runs.
        sheet()->setMoney("TougetuYosan", yen(amount));
        sheet()->post();
    }
    QueryResult stored(int y, int block, int code)
    {
        // Reads the database and not the sheet, with the year given explicitly, so it shows what a
        // save really wrote.
        return db.select("SELECT * FROM NenkanShuukeihyou WHERE Nendo = :y AND Block = :b AND HimokuCode = :c",
                         {{"y", y}, {"b", block}, {"c", code}});
    }
    // The fixed order makes two snapshots comparable, which is how the tests show that a refused
    // action left the sheet alone.
    QList<QVector<QVariant>> sheetRows() { return db.select("SELECT * FROM MEMORY.YosanJissekihyou ORDER BY Block, HimokuCode").rows.toList(); }
};
} // namespace

// The tests share no state: those that need a database build their own AprilBook in a fresh
// folder, and the rounding and totals tests work on values alone.
class TstBudget : public QObject {
    Q_OBJECT
private slots:
    // Ties go to the even hundred: 12350 is 123.5 hundreds and becomes 124, while 12250 is 122.5
    // and becomes 122. Negative amounts mirror the positive ones. 12250.0001 is one smallest unit
    // above the tie and must round up.
    void roundingTo100_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("budget");
        QTest::newRow("down") << 12345.0 << 12300.0;
        QTest::newRow("half up to even") << 12350.0 << 12400.0;
        QTest::newRow("half down to even") << 12250.0 << 12200.0;
        QTest::newRow("150") << 150.0 << 200.0;
        QTest::newRow("250") << 250.0 << 200.0;
        QTest::newRow("-150") << -150.0 << -200.0;
        QTest::newRow("-250") << -250.0 << -200.0;
        QTest::newRow("-12345") << -12345.0 << -12300.0;
        QTest::newRow("just over half") << 12250.0001 << 12300.0;
        QTest::newRow("49.9999") << 49.9999 << 0.0;
    }
    void roundingTo100()
    {
        QFETCH(double, amount);
        QFETCH(double, budget);
        QCOMPARE(Yosan::roundTo100(yen(amount)), yen(budget));
    }

    // The year's sum is rounded to whole yen with ties to even: 1234.5 + 1235.5 - 0.5 = 2469.5
    // gives 2470. Code 0 has no annual budget at all, which differs from a category without
    // budgets, whose total is 0.
    void annualBudgetTotal_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<double>>("budgets");
        QTest::addColumn<qint64>("total"); // -1: none
        QTest::newRow("10,000 a month") << 110 << QList<double>(12, 10000.0) << qint64(120000);
        QTest::newRow("no budgets") << 310 << QList<double>() << qint64(0);
        QTest::newRow("half to even down") << 120 << QList<double>{1234.5} << qint64(1234);
        QTest::newRow("half to even up") << 120 << QList<double>{1235.5} << qint64(1236);
        QTest::newRow("both") << 120 << QList<double>{1234.5, 1235.5, -0.5} << qint64(2470);
        QTest::newRow("前月繰越 has none") << 0 << QList<double>{500.0} << qint64(-1);
        QTest::newRow("収入合計") << 11111 << QList<double>{500.0} << qint64(500);
        QTest::newRow("次月繰越") << 55555 << QList<double>() << qint64(0);
    }
    void annualBudgetTotal()
    {
        QFETCH(int, code);
        QFETCH(QList<double>, budgets);
        QFETCH(qint64, total);
        Yosan::Months m;
        // A row may list fewer than twelve budgets; the months after them keep their initial
        // state.
        for (int i = 0; i < budgets.size(); ++i)
            m[i] = yen(budgets[i]);
        const auto t = Yosan::annualBudgetTotal(code, m);
        // -1 stands for "no total", so no data row may use it as a real sum.
        QCOMPARE(t.value_or(-1), total);
    }

    void columnTotals()
    {
        // Only the five categories are passed in. The three block totals and the closing balance
        // line are added by sheetLines, each total directly after its block, and the check of the
        // names below fixes that order.
        QVector<Yosan::Line> lines = Yosan::sheetLines({{310, "給与"}, {610, "臨時収入"}, {110, "食費"}, {120, "日用品"}, {940, "カード引落し"}});
        QStringList names;
        for (const auto &l : lines)
            names << l.name;
        QCOMPARE(names, QStringList({"給与", "臨時収入", "収入合計", "食費", "日用品", "支出合計", "カード引落し", "支払い予定合計", "収支"}));
        auto set = [&](int code, double v) {
            for (auto &l : lines)
                if (l.code == code)
                    l.tougetuYosan = yen(v);
        };
        auto get = [&](int code) {
            for (auto &l : lines)
                if (l.code == code)
                    return l.tougetuYosan;
            return std::optional<Money>();
        };
        set(310, 100000);
        set(110, 50000);
        set(120, 30000);
        set(940, 10000);
        set(CodeShuunyuuGoukei, 999); // replaced, not added
        // The totals are computed from the category lines, so the 999 planted in the income total
        // must vanish.
        Yosan::columnTotals(lines);
        QCOMPARE(get(CodeShuunyuuGoukei), yen(100000)); // 610 empty counts as 0
        QCOMPARE(get(CodeSishutuGoukei), yen(80000));
        QCOMPARE(get(CodeSiharaiYoteiGoukei), yen(10000));
        // Income less spending less scheduled payments: 100,000 - 80,000 - 10,000.
        QCOMPARE(get(CodeShuusi), yen(10000));
        // Fractions and negative budgets add up exactly.
        set(110, 50000.25);
        set(120, -0.5);
        // The second call runs over lines that already hold totals, so it also shows that those
        // are not added in again.
        Yosan::columnTotals(lines);
        QCOMPARE(get(CodeSishutuGoukei), yen(49999.75));
        // 100,000 - 49,999.75 - 10,000 = 40,000.25.
        QCOMPARE(get(CodeShuusi), yen(40000.25));
    }

    void aprilStartFillsFromMonth12OfThePreviousYear()
    {
        AprilBook b;
        b.cash(QDate(2009, 3, 10), 110, 0, 12345);  // month 12 of 2008
        b.cash(QDate(2009, 3, 25), 310, 250000, 0);
        b.cash(QDate(2009, 2, 10), 110, 0, 700);    // month 11 of 2008
        b.cash(QDate(2009, 4, 2), 110, 0, 300);     // month 1 of 2009
        b.cash(QDate(2009, 5, 2), 110, 0, 300);
        b.cash(QDate(2009, 6, 2), 110, 0, 400);     // 1,000 in three months
        // Both years need stored rows: filling April 2009 takes its previous month from the row of
        // 2008 and its current month from the row of 2009.
        b.summarise(2008);
        b.summarise(2009);
        // Budgets of 2008's twelfth month, saved through the sheet.
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2008));
        YosanSheet::fillMonth(b.shuukei, 2008, 11);
        // Typed after fillMonth, and for index 11, which is March 2009. It comes back below as the
        // previous month's budget of April 2009.
        b.type(2, 110, 15000);
        QVERIFY(YosanSheet::save(b.shuukei, 2008, 11));

        // A category made after that save has no row in either year.
        b.db.exec("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, IsAppend) VALUES (185, '新しい費目', '支出－', 1)");
        // Rebuilt after category 185 was inserted, so the sheet has a line for it although no
        // summary row exists. The result holds the twelve month captions, starting with the first
        // month of the fiscal year.
        const auto texts = YosanSheet::rebuild(b.shuukei, 2009);
        QVERIFY(texts);
        QCOMPARE(texts->size(), 12);
        QCOMPARE(texts->first(), QString("2009年 4月"));
        QCOMPARE(texts->last(), QString("2010年 3月"));
        QCOMPARE(b.yenOf(2, 110, "ZengetuJisseki"), Empty); // lines without amounts until a month is chosen

        YosanSheet::fillMonth(b.shuukei, 2009, 0);
        // Checked right after the fill, because the reads below move the current record.
        QCOMPARE(b.sheet()->recNo(), 0);
        QCOMPARE(b.yenOf(2, 110, "ZengetuYosan"), 15000);
        QCOMPARE(b.yenOf(2, 110, "ZengetuJisseki"), 12345);
        // Last month's budget less last month's actual: 15,000 - 12,345.
        QCOMPARE(b.yenOf(2, 110, "SasihikiZandaka"), 2655);
        QCOMPARE(b.yenOf(2, 110, "TougetuJisseki"), 300);
        QCOMPARE(b.yenOf(2, 110, "TougetuYosan"), Empty);
        QCOMPARE(b.yenOf(1, 310, "ZengetuJisseki"), 250000);
        QCOMPARE(b.yenOf(1, 310, "ZengetuYosan"), 0); // saved as 0 with the rest of the sheet
        QCOMPARE(b.yenOf(1, 310, "TougetuJisseki"), Empty);
        // A category that never appeared in any summary: empty figures, difference 0.
        for (const char *f : {"ZengetuYosan", "ZengetuJisseki", "TougetuYosan", "TougetuJisseki", "TuunenYosanGoukei",
                              "TuunenYosanHeikin", "TuunenJissekiGoukei", "TuunenJissekiHeikin"})
            QCOMPARE(b.yenOf(2, 185, f), Empty);
        QCOMPARE(b.yenOf(2, 185, "SasihikiZandaka"), 0);

        // Month 3: running totals and averages of the three months.
        YosanSheet::fillMonth(b.shuukei, 2009, 2);
        // Index 2 is June, so the previous month is May with 300 and the current one June with
        // 400.
        QCOMPARE(b.yenOf(2, 110, "ZengetuJisseki"), 300);
        QCOMPARE(b.yenOf(2, 110, "TougetuJisseki"), 400);
        // 300 + 300 + 400 from April to June; the 12,345 of March belongs to 2008 and stays out.
        QCOMPARE(b.yenOf(2, 110, "TuunenJissekiGoukei"), 1000);
        QCOMPARE(b.raw(2, 110, "TuunenJissekiHeikin"), 3333333); // 333.3333, kept exactly
        QCOMPARE(b.sheet()->asMoney("TuunenJissekiHeikin").format(), QString("333"));
        QCOMPARE(b.yenOf(2, 110, "TuunenYosanGoukei"), 0);
        QCOMPARE(b.yenOf(2, CodeSishutuGoukei, "TuunenJissekiGoukei"), 1000);

        // Budgets from last month's actual amounts: month 1 reads month 12 of 2008, rounded.
        YosanSheet::fillMonth(b.shuukei, 2009, 0);
        YosanSheet::budgetsFromLastMonth(b.shuukei, 2009, 0);
        // 12,345 rounded to the hundred.
        QCOMPARE(b.yenOf(2, 110, "TougetuYosan"), 12300);
        QCOMPARE(b.yenOf(1, 310, "TougetuYosan"), 250000);
        QCOMPARE(b.yenOf(2, CodeSishutuGoukei, "TougetuYosan"), 12300); // from the stored total, not re-added
        QCOMPARE(b.yenOf(2, 185, "TougetuYosan"), Empty);
        // Month 2 reads month 1 of the same year.
        YosanSheet::budgetsFromLastMonth(b.shuukei, 2009, 1);
        // The sheet was not refilled for May, and its previous-month column still holds March's
        // 12,345. The 300 shows that the month passed in decides what is read.
        QCOMPARE(b.yenOf(2, 110, "TougetuYosan"), 300);
        // The 250,000 set by the fill before is cleared: a category without a figure in the source
        // month ends up empty and does not keep its old budget.
        QCOMPARE(b.yenOf(1, 310, "TougetuYosan"), Empty); // no income row in 2009
        QCOMPARE(b.yenOf(1, CodeShuunyuuGoukei, "TougetuYosan"), 0);
    }

    void budgetsFromTheSameMonthLastYear()
    {
        AprilBook b;
        // May 2008 is the second month of fiscal 2008, the counterpart of index 1 used below.
        b.cash(QDate(2008, 5, 10), 110, 0, 12250);
        b.cash(QDate(2008, 5, 25), 310, 200050, 0);
        b.summarise(2008);
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2009));
        YosanSheet::fillMonth(b.shuukei, 2009, 1);
        QVERIFY(YosanSheet::budgetsFromLastYear(b.shuukei, 2009, 1));
        // Both amounts are ties and go down to the even hundred: 12,250 to 12,200 and 200,050 to
        // 200,000.
        QCOMPARE(b.yenOf(2, 110, "TougetuYosan"), 12200);
        QCOMPARE(b.yenOf(1, 310, "TougetuYosan"), 200000);
        // Nothing was booked on 120 in May 2008, so its budget stays empty and is not set to 0.
        QCOMPARE(b.yenOf(2, 120, "TougetuYosan"), Empty);

        // 2010's previous year 2009 was never summarised: the warning, and the sheet as it was.
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2010));
        YosanSheet::fillMonth(b.shuukei, 2010, 1);
        // Puts a value on the sheet that a fill would overwrite or clear, so the comparison of the
        // snapshots can notice it.
        b.type(2, 110, 5000);
        const auto before = b.sheetRows();
        b.msgs.clear();
        // 2009 is in the list of years but has no summary rows; it is the missing rows that bring
        // the warning.
        QVERIFY(!YosanSheet::budgetsFromLastYear(b.shuukei, 2010, 1));
        QVERIFY(b.msgs.has("warning", "前年同月のデータがありません。"));
        QCOMPARE(b.sheetRows(), before);
    }

    void yearNotInTheListKeepsTheSheet()
    {
        AprilBook b;
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2009));
        const auto before = b.sheetRows();
        QVERIFY(!before.isEmpty());
        b.msgs.clear();
        // The year is checked before the old lines are given up, so a refused rebuild leaves the
        // lines of 2009 in place.
        QVERIFY(!YosanSheet::rebuild(b.shuukei, 2031));
        QVERIFY(b.msgs.has("plain", "年度が設定されていません。\r\n年度を[設定]→[初期設定]で作成してください。"));
        QCOMPARE(b.sheetRows(), before);
        b.msgs.clear();
        QVERIFY(!YosanSheet::save(b.shuukei, 2031, 0));
        QVERIFY(b.msgs.has("plain", "年度が設定されていません。\r\n年度を[設定]→[初期設定]で作成してください。"));
        // This book never ran a summary, so the table was empty before and any row would come from
        // the refused save.
        QCOMPARE(b.db.select("SELECT COUNT(*) AS n FROM NenkanShuukeihyou").toInt(0, "n"), 0);
    }

    void savingCreatesMissingRowsAndKeepsOtherMonths()
    {
        AprilBook b;
        // Neither category has bookings. Both exist before the rebuild, which gives them lines:
        // 610 under income in block 1 and 960 under scheduled payments in block 4.
        b.db.exec("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, IsAppend) VALUES (610, '臨時収入', '収入＋', 1), "
                  "(960, '積立引落し', '支出－', 1)");
        b.cash(QDate(2009, 4, 10), 110, 0, 5000);
        b.summarise(2009);
        const int rowsBefore = b.rowCount();
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2009));

        // No month chosen: refused, nothing written.
        b.type(1, 610, 30000);
        b.msgs.clear();
        // -1 is the index of a month list with nothing chosen. The 30,000 just typed must not
        // reach any month.
        QVERIFY(!YosanSheet::save(b.shuukei, 2009, -1));
        QCOMPARE(b.msgs.texts("warning"), QStringList{YosanSheet::noMonthMessage()});
        QCOMPARE(b.rowCount(), rowsBefore);

        // Month 1, then month 2 of the same rows.
        YosanSheet::fillMonth(b.shuukei, 2009, 0);
        // The fill for month 1 has dropped the 30,000 typed earlier, which is why K1Yosan of 610
        // is expected to be 0 further down.
        b.type(2, 110, 40000);
        QVERIFY(YosanSheet::save(b.shuukei, 2009, 0));
        YosanSheet::fillMonth(b.shuukei, 2009, 1);
        // April's budget has just been saved and now shows as the previous month's budget of May.
        QCOMPARE(b.yenOf(2, 110, "ZengetuYosan"), 40000);
        b.type(1, 610, 30000.5);
        b.type(4, 960, 8000);
        // Writes K2Yosan for the lines on the sheet. K1Yosan, saved a moment ago, has to survive,
        // as the 40,000 checked below shows.
        QVERIFY(YosanSheet::save(b.shuukei, 2009, 1));
        QCOMPARE(b.sheet()->recNo(), 0);

        QueryResult r = b.stored(2009, 1, 610);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.toMoney(0, "K2Yosan"), yen(30000.5)); // kept to the ten-thousandth
        QCOMPARE(r.toMoney(0, "K1Yosan"), Money());      // month 1 saved its empty budget as 0
        QCOMPARE(r.toString(0, "Himokumei"), QString("臨時収入"));
        // A row created by a save also needs the name and the first and last month of its fiscal
        // year.
        QCOMPARE(r.toString(0, "KaisiNengetu"), QString("200904"));
        QCOMPARE(r.toString(0, "ShuuryouNengetu"), QString("201003"));
        // Saving a budget makes no actual amount: the field stays NULL and does not become 0.
        QVERIFY(r.isNull(0, "K2Jisseki"));
        r = b.stored(2009, 4, 960);
        QCOMPARE(r.toMoney(0, "K2Yosan"), yen(8000));
        r = b.stored(2009, 2, 110);
        QCOMPARE(r.toMoney(0, "K1Yosan"), yen(40000));
        QCOMPARE(r.toMoney(0, "K2Yosan"), Money());
        QCOMPARE(r.toMoney(0, "K1Jisseki"), yen(5000)); // actual amounts untouched
        // The total and balance lines are stored with the categories, not just the lines that were
        // typed.
        QCOMPARE(b.stored(2009, 4, CodeShuusi).size(), 1);
        QCOMPARE(b.stored(2008, 2, 110).size(), 0);

        // The created rows stay through a summary run and show in the annual summary of the year.
        b.summarise(2009);
        Cursor *c = b.shuukei.TableNenkanShuukei;
        // The table was opened in the Book constructor for another year; closing and reopening it
        // loads the rows of 2009.
        c->close();
        c->open();
        QVERIFY(c->locate({"Block", "HimokuCode"}, {1, 610}));
        QCOMPARE(c->asMoney("K2Yosan"), yen(30000.5));
        // With a budget but no bookings, the summary run gives this row an annual actual of 0.
        QCOMPARE(c->asMoney("NenkanJissekiGoukei"), Money());
        QVERIFY(c->locate({"Block", "HimokuCode"}, {4, 960}));
        QCOMPARE(b.stored(2009, 2, 110).toMoney(0, "K1Yosan"), yen(40000));
    }

    void failedSaveWritesNothing()
    {
        AprilBook b;
        b.db.exec("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, IsAppend) VALUES (960, '積立引落し', '支出－', 1)");
        b.cash(QDate(2009, 4, 10), 110, 0, 5000);
        b.summarise(2009);
        QVERIFY(YosanSheet::rebuild(b.shuukei, 2009));
        YosanSheet::fillMonth(b.shuukei, 2009, 0);
        b.type(2, 110, 6000);
        b.type(4, 960, 700);
        // Taken after typing and before the trigger exists, so it holds exactly what the failed
        // save has to restore.
        const auto before = b.db.select("SELECT * FROM NenkanShuukeihyou ORDER BY RecordID").rows;
        // The row of block 4 is refused after the rows of blocks 1 and 2 were written.
        b.db.attach("NenkanShuukeihyou");
        // In the table's own file: a temporary trigger on an attached table outlives a detach badly.
        b.db.exec("CREATE TRIGGER \"NenkanShuukeihyou\".refuse BEFORE INSERT ON \"NenkanShuukeihyou\" "
                  "WHEN NEW.Block = 4 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(EngineError, YosanSheet::save(b.shuukei, 2009, 0));
        // RAISE(ABORT) undoes only the failing statement in SQLite. The rows already written for
        // blocks 1 and 2 disappear only if the save rolls back its whole transaction.
        QCOMPARE(b.db.select("SELECT * FROM NenkanShuukeihyou ORDER BY RecordID").rows, before);
        // A transaction left open would make the repeated save below run inside it.
        QVERIFY(!b.db.inTransaction());
        QCOMPARE(b.yenOf(2, 110, "TougetuYosan"), 6000); // the typed budgets are still on the sheet
        b.db.attach("NenkanShuukeihyou");
        // The trigger is named by its schema, so the table's file has to be attached under that
        // name at this point.
        b.db.exec("DROP TRIGGER \"NenkanShuukeihyou\".refuse");
        // Saved again without a new fill or typing, so the 700 found afterwards comes from the
        // sheet that survived the failure.
        QVERIFY(YosanSheet::save(b.shuukei, 2009, 0));
        QCOMPARE(b.stored(2009, 4, 960).toMoney(0, "K1Yosan"), yen(700));
    }

    void comparisonShowsTheYearWithAnnualBudgetTotals()
    {
        AprilBook b;
        b.cash(QDate(2009, 4, 10), 110, 0, 5000);
        b.summarise(2009);
        // Sets the budgets directly in the table, past the sheet, to get fractions whose sum is
        // exact: 1,234.5 + 1,235.5 = 2,470.
        b.db.exec("UPDATE NenkanShuukeihyou SET K1Yosan = :a, K2Yosan = :c WHERE Nendo = 2009 AND HimokuCode = 110",
                  {{"a", QVariant::fromValue(yen(1234.5))}, {"c", QVariant::fromValue(yen(1235.5))}});
        QString year = "2009";
        b.shuukei.YosanNendoTaihiText = [&year] { return year; };
        Cursor *c = b.shuukei.TableYosanJissekiTaihi;
        // The year text is read when the table opens, so it has to be closed and opened again
        // after the callback is set or the year changes.
        c->close();
        c->open();
        // The comparison lists all stored rows of the year, totals and carry-over lines included.
        QCOMPARE(c->recordCount(), b.db.select("SELECT COUNT(*) AS n FROM NenkanShuukeihyou WHERE Nendo = 2009").toInt(0, "n"));
        QVERIFY(c->locate({"Block", "HimokuCode"}, {2, 110}));
        QCOMPARE(c->asInt("CalcNenkanYosanGoukei"), 2470);
        QCOMPARE(c->asInt("BackColor"), 0);
        QVERIFY(c->locate({"Block", "HimokuCode"}, {0, 0}));
        // Code 0 is the line for which annualBudgetTotal gives no value, shown here as an empty
        // field. Its background value also differs from that of a category line.
        QVERIFY(c->isNull("CalcNenkanYosanGoukei"));
        QVERIFY(c->isNull("NenkanJissekiGoukei"));
        QCOMPARE(c->asInt("BackColor"), 1);
        QVERIFY(c->locate({"Block", "HimokuCode"}, {5, 55555}));
        // Unlike the line with code 0, this one does have an annual budget total, 0 without
        // budgets, while its annual actual stays empty.
        QCOMPARE(c->asInt("CalcNenkanYosanGoukei"), 0);
        QVERIFY(c->isNull("NenkanJissekiGoukei"));

        // No year chosen: no row, not the rows of some year.
        year.clear();
        c->close();
        c->open();
        // An empty year text must select nothing, even though the table still holds the rows of
        // 2009.
        QCOMPARE(c->recordCount(), 0);
    }
};

QTEST_MAIN(TstBudget)
#include "tst_budget.moc"
