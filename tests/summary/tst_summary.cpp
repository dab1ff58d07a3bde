// SPDX-License-Identifier: GPL-3.0-or-later
// The annual summary: month keys, the figures of each block, carried balances, stored rows.
#include "SummaryBook.h"
#include "summary/ShuukeiGraph.h"
#include <QtTest>

class TstSummary : public QObject {
    Q_OBJECT
private slots:
    void monthKeys_data()
    {
        QTest::addColumn<QDate>("kaisibi");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("21 April") << QDate(2009, 4, 21) << "200904" << "200905" << "201003" << "4月実績" << "3月実績";
        QTest::newRow("31 January") << QDate(2026, 1, 31) << "202601" << "202602" << "202612" << "1月実績" << "12月実績";
        QTest::newRow("31 August") << QDate(2025, 8, 31) << "202508" << "202509" << "202607" << "8月実績" << "7月実績";
    }
    void monthKeys()
    {
        QFETCH(QDate, kaisibi);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, last);
        QFETCH(QString, firstCaption);
        QFETCH(QString, lastCaption);
        const QStringList keys = NenkanShuukei::monthKeys(kaisibi);
        QCOMPARE(keys.size(), 12);
        QCOMPARE(keys.first(), first);
        QCOMPARE(keys[1], second);
        QCOMPARE(keys.last(), last);
        // Whole consecutive months: no month is skipped or repeated.
        for (int i = 1; i < 12; ++i) {
            const QDate a = QDate::fromString(keys[i - 1] + "01", "yyyyMMdd"), b = QDate::fromString(keys[i] + "01", "yyyyMMdd");
            QCOMPARE(a.addMonths(1), b);
        }
        const QStringList caps = monthCaptions(kaisibi);
        QCOMPARE(caps.first(), firstCaption);
        QCOMPARE(caps.last(), lastCaption);
    }

    void entriesBelongToCalendarMonths()
    {
        Book b;
        b.nendo = 2009;
        b.addYear(2009, QDate(2009, 4, 21), QDate(2010, 4, 20));
        b.cash(QDate(2009, 4, 20), 110, 0, 1000);  // before the first day, but in month 1's calendar month
        b.cash(QDate(2010, 3, 31), 110, 0, 300);   // month 12
        b.cash(QDate(2010, 4, 1), 110, 0, 50000);  // after the twelfth month
        b.cash(QDate(2009, 3, 31), 110, 0, 70000); // before
        const auto r = b.run();
        QVERIFY(r.done);
        QCOMPARE(r.keys.first(), QString("200904"));
        QCOMPARE(r.captions.first(), QString("4月実績"));
        QCOMPARE(b.cell(2, 110, 1), 1000);
        QCOMPARE(b.cell(2, 110, 12), 300);
        QCOMPARE(b.total(2, 110), 1300);
        QCOMPARE(b.total(2, CodeSishutuGoukei), 1300);
        const QueryResult row = b.row(2, 110);
        QCOMPARE(row.toString(0, "KaisiNengetu"), QString("200904"));
        QCOMPARE(row.toString(0, "ShuuryouNengetu"), QString("201003"));
        QCOMPARE(row.toString(0, "Himokumei"), QString("食費"));
    }

    void categoryFigures()
    {
        Book b;
        b.account(3010, "銀行");
        // Income: salary in cash and bank adds up in one row; a refund out of income is net.
        b.cash(QDate(2026, 1, 25), 310, 200000, 0);
        b.bank(QDate(2026, 1, 25), 310, 50000, 0);
        b.cash(QDate(2026, 1, 26), 310, 0, 10000);
        // An income category with only expenditure in a month: no amount, no row.
        b.cash(QDate(2026, 2, 3), 330, 0, 4000);
        // 10,000 spent and 3,000 refunded in cash: 7,000 in the row, 10,000 in the total.
        b.cash(QDate(2026, 1, 5), 110, 0, 10000);
        b.cash(QDate(2026, 1, 9), 110, 3000, 0);
        // Cash and bank expenditure of one category add up in one row.
        b.bank(QDate(2026, 1, 10), 140, 0, 8000);
        b.cash(QDate(2026, 1, 11), 140, 0, 2000);
        // A refund with no spending that month is not counted at all.
        b.cash(QDate(2026, 3, 1), 120, 500, 0);
        // Credit-card and loan rows of NyuuryokuData count; borrowings (6000-) do not.
        b.cash(QDate(2026, 1, 27), 150, 0, 600, 4010);
        b.cash(QDate(2026, 1, 27), 150, 0, 900, 6010);
        // Bank rows outside 3000-3999 are not read.
        b.bank(QDate(2026, 1, 12), 140, 0, 99999, 1010);
        // An unknown category is not counted.
        b.cash(QDate(2026, 1, 13), 177, 0, 12345);
        QVERIFY(b.run().done);

        QCOMPARE(b.cell(1, 310, 1), 240000);
        QCOMPARE(b.cell(1, CodeShuunyuuGoukei, 1), 240000);
        QVERIFY(!b.exists(1, 330));
        QCOMPARE(b.cell(1, CodeShuunyuuGoukei, 2), 0);
        QCOMPARE(b.cell(2, 110, 1), 7000);
        QCOMPARE(b.cell(2, 140, 1), 10000);
        QCOMPARE(b.cell(2, 150, 1), 600);
        QCOMPARE(b.cell(2, CodeSishutuGoukei, 1), 10000 + 10000 + 600);
        QVERIFY(!b.exists(2, 120));
        QCOMPARE(b.cell(2, 110, 2), Empty); // a month without entries stays empty
        QCOMPARE(b.cell(4, CodeShuusi, 1), 240000 - 20600);
        QCOMPARE(b.rowCount(), 4 + 7); // four categories and the seven summary rows
    }

    void scheduledWithdrawals()
    {
        Book b;
        b.schedule(QDate(2026, 5, 27), "一", 3000);
        b.schedule(QDate(2026, 5, 10), "ク", 1500);
        b.schedule(QDate(2026, 5, 10), "２", 700);
        b.schedule(QDate(2026, 5, 27), "ボ", 9000, true); // already withdrawn
        b.schedule(QDate(2026, 5, 26), "ロ", 40000);
        b.schedule(QDate(2026, 5, 26), "ロ", 1000, true);
        b.schedule(QDate(2027, 1, 26), "ロ", 40000); // next year
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(4, CodeCardYotei, 5), 5200);
        QCOMPARE(b.cell(4, CodeLoanYotei, 5), 40000);
        QCOMPARE(b.cell(4, CodeSiharaiYoteiGoukei, 5), 45200);
        QCOMPARE(b.cell(4, CodeShuusi, 5), -45200);
        QCOMPARE(b.cell(4, CodeCardYotei, 4), Empty);
        QCOMPARE(b.cell(4, CodeSiharaiYoteiGoukei, 4), 0);
        QCOMPARE(b.row(4, CodeCardYotei).toString(0, "Himokumei"), QString("カード引落し予定"));
        QCOMPARE(b.row(4, CodeLoanYotei).toString(0, "Himokumei"), QString("ローン引落し予定"));
        QCOMPARE(b.cell(5, CodeJigetuKurikosi, 12), -45200);
    }

    void deductions()
    {
        Book b;
        b.zei(QDate(2026, 6, 25), 220, 8000);
        b.zei(QDate(2026, 6, 25), 240, 12000);
        b.zei(QDate(2026, 6, 25), 310, 300000); // gross income is not a deduction
        b.zei(QDate(2026, 7, 25), 220, 0);      // counted whatever its amount
        b.cash(QDate(2026, 6, 25), 220, 0, 5000);
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(6, 220, 6), 8000);
        QCOMPARE(b.cell(6, 240, 6), 12000);
        QCOMPARE(b.cell(6, 220, 7), 0);
        QCOMPARE(b.cell(6, CodeHikiotosiGoukei, 6), 20000);
        QVERIFY(!b.exists(6, 310));
        // The same category as an expenditure is a separate row; deductions stay out of the balance.
        QCOMPARE(b.cell(2, 220, 6), 5000);
        QCOMPARE(b.cell(4, CodeShuusi, 6), -5000);
        QCOMPARE(b.total(6, 220), 8000);
    }

    void noEntriesCarriesTheOpeningBalance()
    {
        Book b;
        b.account(2010, "電子マネー");
        b.account(3010, "銀行");
        b.account(4010, "クレジットカード");
        b.kishu(1010, 2026, 30000);
        b.kishu(2010, 2026, 2000);
        b.kishu(3010, 2026, 500000);
        b.kishu(4010, 2026, -70000); // card balances are not part of the opening
        b.kishu(1010, 2025, 1);      // another year
        QVERIFY(b.run().done);
        for (int m = 1; m <= 12; ++m) {
            QCOMPARE(b.cell(0, CodeZengetuKurikosi, m), 532000);
            QCOMPARE(b.cell(5, CodeJigetuKurikosi, m), 532000);
            QCOMPARE(b.cell(1, CodeShuunyuuGoukei, m), 0);
            QCOMPARE(b.cell(2, CodeSishutuGoukei, m), 0);
            QCOMPARE(b.cell(4, CodeSiharaiYoteiGoukei, m), 0);
            QCOMPARE(b.cell(4, CodeShuusi, m), 0);
            QCOMPARE(b.cell(6, CodeHikiotosiGoukei, m), 0);
        }
        QCOMPARE(b.rowCount(), 7); // the seven summary rows, no category or scheduled-withdrawal row
        QVERIFY(!b.exists(4, CodeCardYotei));
        QCOMPARE(b.total(0, CodeZengetuKurikosi), Empty);
        QCOMPARE(b.total(5, CodeJigetuKurikosi), Empty);
        QCOMPARE(b.total(4, CodeShuusi), 0);
    }

    void balancesRunFromMonthToMonth()
    {
        Book b;
        b.kishu(1010, 2026, 10000);
        b.cash(QDate(2026, 1, 5), 310, 5000, 0);
        b.cash(QDate(2026, 1, 6), 110, 0, 2000);
        b.cash(QDate(2026, 2, 6), 110, 500, 7000); // net 6,500 in the row, 7,000 in the balance
        b.schedule(QDate(2026, 3, 27), "一", 1000);
        b.cash(QDate(2026, 12, 1), 310, 100, 0);
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(5, CodeJigetuKurikosi, 1), 13000);
        for (int m = 2; m <= 12; ++m)
            QCOMPARE(b.cell(0, CodeZengetuKurikosi, m), b.cell(5, CodeJigetuKurikosi, m - 1));
        qint64 sum = 0;
        for (int m = 1; m <= 12; ++m)
            sum += b.cell(4, CodeShuusi, m);
        QCOMPARE(sum, 5000 - 2000 - 7000 - 1000 + 100);
        QCOMPARE(b.cell(5, CodeJigetuKurikosi, 12), 10000 + sum);
        QCOMPARE(b.total(4, CodeShuusi), sum);
        QCOMPARE(b.total(2, 110), 8500);
        QCOMPARE(b.total(2, CodeSishutuGoukei), 9000);
        QCOMPARE(b.total(0, CodeZengetuKurikosi), Empty);
        QCOMPARE(b.total(5, CodeJigetuKurikosi), Empty);
    }

    // A slip's savings line books its amount into the bank as a deposit on "財形貯蓄等": it came in
    // with the pay, so the carried balance is the opening plus all the accounts took in and gave out.
    void savingsDepositMeetsTheBalances()
    {
        Book b;
        b.account(3010, "銀行");
        b.kishu(1010, 2026, 100000);
        b.cash(QDate(2026, 1, 25), 310, 290000, 0); // the net pay into the purse
        b.bank(QDate(2026, 1, 25), 250, 10000, 0);  // its savings part into the bank
        b.bank(QDate(2026, 2, 10), 250, 0, 3000);   // savings taken out again and spent
        b.bank(QDate(2026, 3, 10), 250, 4000, 1000); // both in one month
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(1, CodeZaikei, 1), 10000);
        QCOMPARE(b.row(1, CodeZaikei).toString(0, "Himokumei"), QString("財形貯蓄等"));
        QCOMPARE(b.cell(1, CodeShuunyuuGoukei, 1), 300000);
        QCOMPARE(b.cell(2, CodeZaikei, 2), 3000);
        QCOMPARE(b.cell(1, CodeZaikei, 3), 4000);
        QCOMPARE(b.cell(2, CodeZaikei, 3), 1000);
        QCOMPARE(b.cell(5, CodeJigetuKurikosi, 1), 100000 + 290000 + 10000);
        QCOMPARE(b.cell(5, CodeJigetuKurikosi, 12), 100000 + 290000 + 10000 - 3000 + 4000 - 1000);
    }

    void storedRowsLastAndKeepTheirNames()
    {
        Book b;
        b.cash(QDate(2026, 1, 5), 110, 0, 1000);
        b.cash(QDate(2026, 1, 6), 120, 0, 400);
        QVERIFY(b.run().done);
        // Budgets written by the budget sheet survive; a renamed category keeps the old name.
        b.db.exec("UPDATE NenkanShuukeihyou SET K1Yosan = :v WHERE Nendo = 2026 AND HimokuCode = 110",
                  {{"v", QVariant::fromValue(Money::yen(1500))}});
        b.db.exec("UPDATE HimokuList SET Himokumei = '食料品' WHERE HimokuCode = 110");
        const QueryResult before = b.db.select("SELECT * FROM NenkanShuukeihyou WHERE Nendo = 2026 ORDER BY Block, HimokuCode");
        QVERIFY(b.run().done);
        const QueryResult again = b.db.select("SELECT * FROM NenkanShuukeihyou WHERE Nendo = 2026 ORDER BY Block, HimokuCode");
        QCOMPARE(again.rows, before.rows);
        QCOMPARE(b.row(2, 110).toString(0, "Himokumei"), QString("食費"));
        QCOMPARE(b.row(2, 110).toMoney(0, "K1Yosan"), Money::yen(1500));

        // A category that no longer qualifies keeps its row with empty months and a total of 0.
        b.db.exec("DELETE FROM NyuuryokuData WHERE HimokuCode = 120");
        QVERIFY(b.run().done);
        QVERIFY(b.exists(2, 120));
        QCOMPARE(b.cell(2, 120, 1), Empty);
        QCOMPARE(b.total(2, 120), 0);

        // A deleted row comes back on the next run, under the name of today.
        Cursor *c = b.shuukei.TableNenkanShuukei;
        c->refresh();
        QVERIFY(c->locate({"Block", "HimokuCode"}, {2, 110}));
        c->deleteRecord();
        QVERIFY(!b.exists(2, 110));
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(2, 110, 1), 1000);
        QCOMPARE(b.row(2, 110).toString(0, "Himokumei"), QString("食料品"));
        QVERIFY(b.row(2, 110).isNull(0, "K1Yosan"));
    }

    void runTouchesOnlyItsYear()
    {
        Book b;
        b.addYear(2027, QDate(2027, 1, 1), QDate(2027, 12, 31));
        b.cash(QDate(2026, 1, 5), 110, 0, 1000);
        b.cash(QDate(2027, 1, 5), 110, 0, 2000);
        b.nendo = 2027;
        QVERIFY(b.run().done);
        b.nendo = 2026;
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(2, 110, 1), 1000);
        b.nendo = 2027;
        QCOMPARE(b.cell(2, 110, 1), 2000);
        // The page's cursor shows only the year of the box, in block order, summary rows shaded.
        Cursor *c = b.shuukei.TableNenkanShuukei;
        c->close();
        c->open();
        QCOMPARE(c->recordCount(), b.rowCount());
        c->first();
        QCOMPARE(c->asString("Himokumei"), QString("前月繰越"));
        QCOMPARE(c->asInt("BackColor"), 1);
        QVERIFY(c->locate({"Block", "HimokuCode"}, {2, 110}));
        QCOMPARE(c->asInt("BackColor"), 0);
        QCOMPARE(c->asInt("Nendo"), 2027);
        // Without a main window every row passes.
        b.shuukei.ShuukeihyouNendoText = nullptr;
        c->refresh();
        QCOMPARE(c->recordCount(), 2 * b.rowCount());
    }

    void yearThatIsNotAFiscalYear()
    {
        Book b;
        b.cash(QDate(2026, 1, 5), 110, 0, 1000);
        QVERIFY(b.run().done);
        b.db.exec("DELETE FROM NendoList WHERE KaikeiNendo = 2026");
        b.msgs.clear();
        QVERIFY(!b.run().done);
        QVERIFY(b.msgs.has("plain", "年度が設定されていません。\r\n年度を[設定]→[初期設定]で作成してください。"));
        QCOMPARE(b.cell(2, 110, 1), Empty); // cleared, as the run had begun
        QVERIFY(b.exists(2, 110));
        QCOMPARE(TDtmShuukei::nendoFromText("2026"), 2026);
        QCOMPARE(TDtmShuukei::nendoFromText("abc"), 1999);
    }

    void failedRunKeepsTheOldSummary()
    {
        // Only the summary's cursors, so that no table file is detached under the temporary trigger.
        Book b(false);
        b.cash(QDate(2026, 1, 5), 110, 0, 1000);
        b.cash(QDate(2026, 1, 6), 310, 3000, 0);
        QVERIFY(b.run().done);
        const QueryResult before = b.db.select("SELECT * FROM NenkanShuukeihyou ORDER BY RecordID");
        b.cash(QDate(2026, 2, 5), 110, 0, 5000);
        b.zei(QDate(2026, 2, 25), 220, 100);
        // The last row a run writes is refused: nothing of that run may stay.
        b.db.attach("NenkanShuukeihyou");
        // In the table's own file: a temporary trigger on an attached table outlives a detach badly.
        b.db.exec("CREATE TRIGGER \"NenkanShuukeihyou\".refuse BEFORE INSERT ON \"NenkanShuukeihyou\" "
                  "WHEN NEW.Block = 6 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(EngineError, b.run());
        QCOMPARE(b.db.select("SELECT * FROM NenkanShuukeihyou ORDER BY RecordID").rows, before.rows);
        QVERIFY(!b.db.inTransaction());
        Cursor *c = b.shuukei.TableNenkanShuukei;
        QVERIFY(!c->controlsDisabled());
        QCOMPARE(c->recNo(), 0);
        b.db.attach("NenkanShuukeihyou");
        b.db.exec("DROP TRIGGER \"NenkanShuukeihyou\".refuse");
        QVERIFY(b.run().done);
        QCOMPARE(b.cell(2, 110, 2), 5000);
    }

    void graphOffersPositiveRowsAndTicksTenCategories()
    {
        Book b;
        const QList<int> cats{110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220};
        for (int i = 0; i < cats.size(); ++i)
            b.cash(QDate(2026, 3, 1), cats[i], 0, 1000 + i);
        b.cash(QDate(2026, 3, 2), 230, 500, 100); // net refund: negative total
        b.cash(QDate(2026, 3, 2), 240, 500, 500); // zero total
        b.cash(QDate(2026, 3, 25), 310, 300000, 0);
        b.schedule(QDate(2026, 3, 27), "一", 2000); // block 4 is never offered
        QVERIFY(b.run().done);
        QCOMPARE(b.total(2, 230), -400);
        QCOMPARE(b.total(2, 240), 0);

        ShuukeiGraph::fill(b.shuukei, monthCaptions(QDate(2026, 1, 1)));
        Cursor *g = b.shuukei.TableShuukeiGraphMemory;
        QStringList names;
        QList<int> ticked;
        for (int i = 0; i < g->recordCount(); ++i) {
            names << g->rowValue(i, "Himokumei").toString();
            if (g->rowValue(i, "IsGraph").toLongLong())
                ticked << int(g->rowValue(i, "HimokuCode").toLongLong());
        }
        QCOMPARE(names.first(), QString("給与"));
        QCOMPARE(names[1], QString("収入合計"));
        QCOMPARE(names.last(), QString("支出合計"));
        QCOMPARE(names.size(), 2 + 12 + 1);
        QCOMPARE(ticked, cats.mid(0, 10));
        QCOMPARE(b.shuukei.ShuukeiGraphCaptions.first(), QString("1月実績"));
        // Months without amounts are 0, not empty.
        QCOMPARE(g->rowValue(0, "K1Jisseki").toLongLong(), 0);

        // An eleventh tick: only the first ten ticked rows, in list order, are drawn.
        QVERIFY(g->locate("HimokuCode", 310));
        g->setBool("IsGraph", true); // left in edit: the graph page posts it
        QVector<ShuukeiGraph::Line> lines = ShuukeiGraph::tickedLines(b.shuukei);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first().title, QString("給与"));
        QCOMPARE(lines.first().months[2], Money::yen(300000));
        QCOMPARE(lines.last().code, 190);
        QCOMPARE(lines[1].months[0], Money());
        QCOMPARE(g->recordCount(), 11);
        ShuukeiGraph::showAll(b.shuukei);
        QCOMPARE(g->recordCount(), 15);

        // Nothing ticked: nothing drawn; a new fill starts from the summary again.
        b.db.exec("UPDATE MEMORY.ShuukeiGraph1 SET IsGraph = 0");
        QVERIFY(ShuukeiGraph::tickedLines(b.shuukei).isEmpty());
        ShuukeiGraph::fill(b.shuukei, monthCaptions(QDate(2026, 1, 1)));
        QCOMPARE(g->recordCount(), 15);
        QCOMPARE(ShuukeiGraph::tickedLines(b.shuukei).size(), 10);
    }

    void workTablesAreMadeOnce()
    {
        Book b;
        QCOMPARE(b.shuukei.memoryTableCreations(), 2);
        Cursor *graph = b.shuukei.TableShuukeiGraphMemory;
        graph->append();
        graph->setString("Himokumei", "x");
        graph->post();
        b.shuukei.start();
        QCOMPARE(b.shuukei.memoryTableCreations(), 2);
        QCOMPARE(b.shuukei.TableShuukeiGraphMemory, graph);
        QCOMPARE(graph->recordCount(), 1);
        QVERIFY(b.shuukei.TableYosanJissekiMemory->isOpen());
        QVERIFY(b.shuukei.TableNenkanYosanJisseki->isOpen());
        QVERIFY(b.shuukei.TableYosanJissekiTaihi->isOpen());
    }
};

QTEST_MAIN(TstSummary)
#include "tst_summary.moc"
