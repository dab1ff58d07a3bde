// SPDX-License-Identifier: GPL-3.0-or-later
// Copying entries without widgets: a ledger row multiplied in the work table and written back in one
// transaction, and a saved salary slip read back into the slip's lines.
#include "tests/ledger/LedgerFixture.h"
#include "tests/tax/TaxBook.h"
#include "tools/DataCopy.h"
#include "master/RuleRefusal.h"

using namespace Fx;
using LK = LedgerKind;

class TstDataCopy : public QObject {
    Q_OBJECT
private slots:
    void copyThreeTimesWritesFourRows();
    void bankWithdrawalComesBackAsWithdrawal();
    void oneAmountPerRow_data();
    void oneAmountPerRow();
    void emptyWorkTableWarns();
    void refusedRowLeavesNoneOfTheCopy();
    void failedBalanceWalkLeavesNoneOfTheCopy();
    void amountsBeyondTheTypedLimit_data();
    void amountsBeyondTheTypedLimit();
    void copyToADateInNoFiscalYear();
    void slipOfTwelveWithholdingsFillsTenLines();
    void slipWithoutAmounts();
};

namespace {
int workRows(Book &b) { return b.dm->TableDataMemory->recordCount(); }
}

void TstDataCopy::copyThreeTimesWritesFourRows()
{
    Book b;
    b.setOpening(1010, 2026, 10000);
    b.typeRow(LK::Genkin, QDate(2026, 5, 10), Shokuhi, 1200);
    b.genkin().edit();
    b.genkin().setString("Tenmei", QStringLiteral("イオン"));
    b.genkin().setString("Bikou", QStringLiteral("毎週"));
    b.genkin().post();
    DataCopy::copySelectedRow(*b.dm, LK::Genkin);
    QCOMPARE(workRows(b), 1);
    QVERIFY(DataCopy::multiply(*b.dm, 3));
    QCOMPARE(workRows(b), 4);
    // The user moves one copy to the next week in the dialog's grid.
    Cursor &w = *b.dm->TableDataMemory;
    w.last();
    w.setDate("Hizuke", QDate(2026, 5, 17));
    DataCopy::writeToLedger(*b.dm, LK::Genkin);
    QCOMPARE(workRows(b), 0);
    const QueryResult r = b.db().select("SELECT Hizuke, Tenmei, Bikou, Sishutu, Shuunyuu, KouzaCode FROM NyuuryokuData.NyuuryokuData ORDER BY RecordID");
    QCOMPARE(r.size(), 5);
    for (int i = 1; i < 5; ++i) {
        QCOMPARE(r.toString(i, "Tenmei"), QStringLiteral("イオン"));
        QCOMPARE(r.toString(i, "Bikou"), QStringLiteral("毎週"));
        QCOMPARE(r.toMoney(i, "Sishutu"), Money::yen(1200));
        QVERIFY(r.isNull(i, "Shuunyuu"));
        QCOMPARE(r.toInt(i, "KouzaCode"), 1010);
    }
    QCOMPARE(r.toString(4, "Hizuke"), QStringLiteral("2026-05-17"));
    // The balances are those of typed entries, in date order.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"8800", "7600", "6400", "5200", "4000"}));
    QCOMPARE(b.genkin().recordCount(), 5);
}

void TstDataCopy::bankWithdrawalComesBackAsWithdrawal()
{
    Book b;
    b.choose(3010, 2026);
    b.typeRow(LK::Bank, QDate(2026, 4, 1), Shokuhi, 10000);
    DataCopy::copySelectedRow(*b.dm, LK::Bank);
    Cursor &w = *b.dm->TableDataMemory;
    QCOMPARE(w.asMoney("Shuunyuu"), Money::yen(10000)); // shown under "引出"
    QVERIFY(w.isNull("Sishutu"));
    DataCopy::writeToLedger(*b.dm, LK::Bank);
    QCOMPARE(b.rowsOf(LK::Bank, 3010), (QStringList{"2026-04-01 110 -10000", "2026-04-01 110 -10000"}));
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"-10000", "-20000"}));
}

void TstDataCopy::oneAmountPerRow_data()
{
    QTest::addColumn<qint64>("shuunyuu");
    QTest::addColumn<qint64>("sishutu");
    QTest::addColumn<QString>("written");
    QTest::newRow("both 0: no amount") << qint64(0) << qint64(0) << QStringLiteral("2026-03-01 110");
    QTest::newRow("both filled: income only") << qint64(500) << qint64(300) << QStringLiteral("2026-03-01 110 +500");
    QTest::newRow("expenditure only") << qint64(0) << qint64(300) << QStringLiteral("2026-03-01 110 -300");
}

void TstDataCopy::oneAmountPerRow()
{
    QFETCH(qint64, shuunyuu);
    QFETCH(qint64, sishutu);
    QFETCH(QString, written);
    Book b;
    Cursor &w = *b.dm->TableDataMemory;
    w.append();
    w.setDate("Hizuke", QDate(2026, 3, 1));
    w.setInt("HimokuCode", Shokuhi);
    w.setInt("KouzaCode", 1010);
    if (shuunyuu)
        w.setMoney("Shuunyuu", Money::yen(shuunyuu));
    if (sishutu)
        w.setMoney("Sishutu", Money::yen(sishutu));
    w.post();
    DataCopy::writeToLedger(*b.dm, LK::Genkin);
    QCOMPARE(b.rowsOf(LK::Genkin, 1010), QStringList{written});
}

void TstDataCopy::emptyWorkTableWarns()
{
    Book b;
    DataCopy::copySelectedRow(*b.dm, LK::Genkin); // an empty ledger gives nothing to copy
    QVERIFY(!DataCopy::multiply(*b.dm, 2));
    QCOMPARE(b.msgs.texts("warning"), QStringList{DataCopyTexts::NothingToCopy});
    QCOMPARE(workRows(b), 0);
}

void TstDataCopy::refusedRowLeavesNoneOfTheCopy()
{
    Book b;
    b.typeRow(LK::Genkin, QDate(2026, 6, 1), ChargeSuica, 3000); // a charge with its counter-entry
    DataCopy::copySelectedRow(*b.dm, LK::Genkin);
    QVERIFY(DataCopy::multiply(*b.dm, 2));
    Cursor &w = *b.dm->TableDataMemory;
    w.last();
    w.setString("Bikou", QStringLiteral("fail"));
    w.post();
    b.db().exec(QStringLiteral("CREATE TRIGGER NyuuryokuData.FailOnMark BEFORE INSERT ON NyuuryokuData WHEN NEW.Bikou = 'fail' "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const int before = b.count("NyuuryokuData");
    try {
        DataCopy::writeToLedger(*b.dm, LK::Genkin);
        QFAIL("the refused row was not reported");
    } catch (const EngineError &e) {
        QVERIFY(e.message().startsWith(DataCopyTexts::rowRefused(3, QString())));
        QVERIFY(e.message().contains(QStringLiteral("disk full")));
    }
    // Neither the first two copies nor their counter-entries stay; the dialog keeps its rows.
    QCOMPARE(b.count("NyuuryokuData"), before);
    QCOMPARE(b.rowsOf(LK::Genkin, 2010).size(), 1);
    QCOMPARE(workRows(b), 3);
    QCOMPARE(b.genkin().state(), Cursor::State::Browse);
    QVERIFY(b.rules->amountRecalcEnabled(LK::Genkin));
}

// The balances the copy changes are part of it: a walk that fails leaves no copy, no counter-entry
// and no balance written, and the dialog's rows stay for another try, which then writes them once.
void TstDataCopy::failedBalanceWalkLeavesNoneOfTheCopy()
{
    Book b;
    b.setOpening(1010, 2026, 10000);
    b.typeRow(LK::Genkin, QDate(2026, 6, 1), ChargeSuica, 3000); // a charge with its counter-entry
    b.typeRow(LK::Genkin, QDate(2026, 9, 1), Shokuhi, 500);      // a later balance the copies change
    b.genkin().first();
    DataCopy::copySelectedRow(*b.dm, LK::Genkin);
    QVERIFY(DataCopy::multiply(*b.dm, 1));
    const QStringList cash = b.balances(LK::Genkin, 1010), suica = b.balances(LK::Genkin, 2010);
    QCOMPARE(cash, (QStringList{"7000", "6500"}));
    const int before = b.count("NyuuryokuData");
    b.db().exec(QStringLiteral("CREATE TRIGGER NyuuryokuData.FailOnWalk BEFORE UPDATE OF Zandaka ON NyuuryokuData "
                               "WHEN NEW.KouzaCode = 1010 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QVERIFY_THROWS_EXCEPTION(EngineError, DataCopy::writeToLedger(*b.dm, LK::Genkin));
    QCOMPARE(b.count("NyuuryokuData"), before);
    QCOMPARE(b.balances(LK::Genkin, 1010), cash);
    QCOMPARE(b.balances(LK::Genkin, 2010), suica);
    QCOMPARE(workRows(b), 2);
    QCOMPARE(b.genkin().recordCount(), 2);
    QCOMPARE(b.genkin().state(), Cursor::State::Browse);
    QVERIFY(b.rules->amountRecalcEnabled(LK::Genkin));

    b.db().exec(QStringLiteral("DROP TRIGGER NyuuryokuData.FailOnWalk"));
    DataCopy::writeToLedger(*b.dm, LK::Genkin);
    QCOMPARE(b.count("NyuuryokuData"), before + 4);
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"7000", "4000", "1000", "500"}));
    QCOMPARE(b.balances(LK::Genkin, 2010), (QStringList{"3000", "6000", "9000"}));
    QCOMPARE(workRows(b), 0);
}

// Whatever the dialog's grid let through, no amount beyond what can be typed is written: the copy
// is refused with the editors' message, naming the row, before anything is written.
void TstDataCopy::amountsBeyondTheTypedLimit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("shuunyuu");
    QTest::addColumn<qint64>("sishutu");
    QTest::addColumn<bool>("refused");
    QTest::newRow("cash expenditure at the limit") << int(LK::Genkin) << qint64(0) << qint64(Money::MaxTypedYen) << false;
    QTest::newRow("cash expenditure beyond it") << int(LK::Genkin) << qint64(0) << qint64(Money::MaxTypedYen + 1) << true;
    QTest::newRow("900 trillion, as two copies") << int(LK::Genkin) << qint64(0) << qint64(900'000'000'000'000) << true;
    QTest::newRow("a negative income beyond it") << int(LK::Genkin) << qint64(-Money::MaxTypedYen - 1) << qint64(0) << true;
    QTest::newRow("bank withdrawal beyond it") << int(LK::Bank) << qint64(Money::MaxTypedYen + 1) << qint64(0) << true;
    // Only the first amount is written, so only it counts.
    QTest::newRow("an unwritten second amount") << int(LK::Genkin) << qint64(500) << qint64(Money::MaxTypedYen + 1) << false;
}

void TstDataCopy::amountsBeyondTheTypedLimit()
{
    QFETCH(int, kind);
    QFETCH(qint64, shuunyuu);
    QFETCH(qint64, sishutu);
    QFETCH(bool, refused);
    const LK k = LK(kind);
    const int kouza = k == LK::Bank ? 3010 : 1010;
    Book b;
    b.choose(kouza, 2026);
    Cursor &w = *b.dm->TableDataMemory;
    for (int i = 0; i < 2; ++i) {
        w.append();
        w.setDate("Hizuke", QDate(2026, 3, 1));
        w.setInt("HimokuCode", Shokuhi);
        w.setInt("KouzaCode", kouza);
        if (shuunyuu)
            w.setMoney("Shuunyuu", Money::yen(shuunyuu));
        if (sishutu)
            w.setMoney("Sishutu", Money::yen(sishutu));
        w.post();
    }
    if (!refused) {
        DataCopy::writeToLedger(*b.dm, k);
        QCOMPARE(b.rowsOf(k, kouza).size(), 2);
        QCOMPARE(b.msgs.texts(), QStringList{});
        return;
    }
    QVERIFY_THROWS_EXCEPTION(RuleRefusal, DataCopy::writeToLedger(*b.dm, k));
    QCOMPARE(b.msgs.texts(), QStringList{DataCopyTexts::rowRefused(1, QStringLiteral("金額は 99,999,999,999 円までで入力してください。"))});
    QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("warning"));
    QCOMPARE(b.rowsOf(k, kouza), QStringList{});
    QCOMPARE(workRows(b), 2);
}

// A copy dated in no fiscal year would be shown in no ledger and get no balance: it is asked about
// as a typed row dated outside the year on screen, once per date and before anything is written.
// The question is the rule's own, also where no ledger page filters by year.
void TstDataCopy::copyToADateInNoFiscalYear()
{
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2024, '2024-01-01', '2024-12-31')"));
    });
    b.rules->setMainWindowExists(false);
    b.typeRow(LK::Genkin, QDate(2026, 5, 10), Shokuhi, 1200);
    DataCopy::copySelectedRow(*b.dm, LK::Genkin);
    QVERIFY(DataCopy::multiply(*b.dm, 2));
    Cursor &w = *b.dm->TableDataMemory;
    for (w.first(); !w.eof(); w.next()) {
        w.edit();
        w.setDate("Hizuke", QDate(2025, 6, 15));
        w.post();
    }
    const QString question = b.rules->outsideYearQuestion(LK::Genkin, QDate(2025, 6, 15));
    QVERIFY(question.contains(QStringLiteral("この日付の会計年度はまだない")));

    b.msgs.clear();
    b.msgs.confirmAnswers << false;
    QVERIFY_THROWS_EXCEPTION(RuleRefusal, DataCopy::writeToLedger(*b.dm, LK::Genkin));
    QCOMPARE(b.msgs.texts(), QStringList{question});
    QCOMPARE(b.rowsOf(LK::Genkin, 1010).size(), 1);
    QCOMPARE(workRows(b), 3);

    b.msgs.clear();
    DataCopy::writeToLedger(*b.dm, LK::Genkin);
    QCOMPARE(b.msgs.texts(), QStringList{question});
    QCOMPARE(b.rowsOf(LK::Genkin, 1010).size(), 4);
    QCOMPARE(workRows(b), 0);
}

void TstDataCopy::slipOfTwelveWithholdingsFillsTenLines()
{
    TaxBook t;
    const QDate pay(2026, 6, 25);
    const Lines six{{220, 1}, {230, 2}, {240, 3}, {260, 4}, {270, 5}, {280, 6}};
    SalarySlip first = TaxBook::slip(pay, 300000, six);
    SalarySlip second = TaxBook::slip(pay, 120000, six);
    second.gross.utiwake = QStringLiteral("残業手当");
    QVERIFY(SalarySlipRules::save(*t.zei, first));
    QVERIFY(SalarySlipRules::save(*t.zei, second));
    const DataCopy::SlipCopy c = DataCopy::slipOfPayDate(*t.zei, pay, true);
    QCOMPARE(c.lines.size(), 10);
    QList<int> codes;
    for (const SlipLine &l : c.lines)
        codes << l.himokuCode;
    QCOMPARE(codes, (QList<int>{220, 230, 240, 260, 270, 280, 220, 230, 240, 260}));
    QCOMPARE(c.lines[9].amount, Money::yen(4));
    // The gross line ends with the later gross row.
    QVERIFY(c.hasGross);
    QCOMPARE(c.gross.himokuCode, 310);
    QCOMPARE(c.gross.utiwake, QStringLiteral("残業手当"));
    QCOMPARE(c.gross.amount, Money::yen(120000));
}

void TstDataCopy::slipWithoutAmounts()
{
    TaxBook t;
    const QDate pay(2026, 6, 25);
    QVERIFY(SalarySlipRules::save(*t.zei, TaxBook::slip(pay, 300000, {{220, 9000}, {410, 1000}})));
    const DataCopy::SlipCopy c = DataCopy::slipOfPayDate(*t.zei, pay, false);
    QCOMPARE(c.lines.size(), 2);
    QCOMPARE(c.lines[1].himokuCode, 410);
    SalarySlip s;
    s.gross = c.gross;
    for (int i = 0; i < c.lines.size(); ++i)
        s.lines[i] = c.lines[i];
    QCOMPARE(s.gross.amount, Money());
    QCOMPARE(s.tedorigaku(), Money());
    QCOMPARE(s.gross.utiwake, QStringLiteral("基本給"));
}

QTEST_GUILESS_MAIN(TstDataCopy)
#include "tst_datacopy.moc"
