// Copying entries without widgets: a ledger row multiplied in the work table and written back in one
// transaction, and a saved salary slip read back into the slip's lines.
#include "tests/ledger/LedgerFixture.h"
#include "tests/tax/TaxBook.h"
#include "tools/DataCopy.h"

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
