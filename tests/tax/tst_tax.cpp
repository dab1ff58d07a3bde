// SPDX-License-Identifier: GPL-3.0-or-later
// Salary slips and the tax list without widgets: the checks of a save in their order, the rows a
// slip writes, one transaction per slip, the balances it leaves, and the list with its period.
#include "TaxBook.h"
#include "data/Tables.h"




namespace {
// Some expected rows and one SQL check spell this date out as 2026-06-25, so a change here has to
// be made there too.
const QDate kPay(2026, 6, 25);
}

// Each test builds its own TaxBook, with its own data folder and message recorder, so no rows or
// answers carry over from one test or data row to the next. A slot ending in _data feeds the slot
// of the same name, which runs once per row. A save with no queued answer counts as confirmed,
// which is why most tests queue none.
class TstTax : public QObject {
    Q_OBJECT
private slots:
    void refusedSlips_data();
    void refusedSlips();
    void savedSlips_data();
    void savedSlips();
    void failureInTheMiddleWritesNothing();
    void failedBalanceWalkWritesNothing();
    void amountsBeyondTheTypedLimit_data();
    void amountsBeyondTheTypedLimit();
    void balancesFollowTheSlip();
    void pickListsAndCursors();
    void listSumsOnePayDate();
    void withholdingsOf400sCountInListOnly();
    void periodOfTheLists();
};

// ---------------------------------------------------------------- saving a slip

void TstTax::refusedSlips_data()
{
    // The rows pin down the order of the checks: the gross category, then the question, then the
    // destination, and after it the deposit account. A slip with two faults must report just the
    // one that is checked first.
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("ikisaki");
    QTest::addColumn<int>("grossCode");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no gross category, before the question") << qint64(300000) << Lines{} << 1010 << 0 << true << ZeiHokenTexts::NoGrossHimoku;
    QTest::newRow("question declined") << qint64(300000) << Lines{} << 1010 << 310 << false << QString();
    QTest::newRow("take-home without destination") << qint64(300000) << Lines{{220, 10000}} << 0 << 310 << true << ZeiHokenTexts::NoIkisaki;
    // Two things are missing here: the destination is 0 and the 250 line has no deposit account,
    // since TaxBook::slip leaves that unset. The destination message alone is expected.
    QTest::newRow("destination check comes before the deposit check")
        << qint64(300000) << Lines{{250, 5000}} << 0 << 310 << true << ZeiHokenTexts::NoIkisaki;
    QTest::newRow("savings line of 0 still needs a deposit account")
        << qint64(300000) << Lines{{220, 10000}, {250, 0}} << 1010 << 310 << true << ZeiHokenTexts::NoAzukesaki;
    // 10,000 less 10,000 leaves nothing to pay out, yet the destination is still asked for,
    // because a ledger row of 0 is written for it.
    QTest::newRow("take-home 0 still needs a destination") << qint64(10000) << Lines{{220, 10000}} << 0 << 310 << true << ZeiHokenTexts::NoIkisaki;
    QTest::newRow("amount without category names its line")
        << qint64(300000) << Lines{{220, 10000}, {0, 0}, {0, 700}} << 1010 << 310 << true << ZeiHokenTexts::noLineHimoku(3);
}

void TstTax::refusedSlips()
{
    QFETCH(qint64, gross);
    QFETCH(Lines, lines);
    QFETCH(int, ikisaki);
    QFETCH(int, grossCode);
    QFETCH(bool, confirmed);
    QFETCH(QString, message);
    TaxBook b;
    SalarySlip s = TaxBook::slip(kPay, gross, lines, ikisaki);
    // TaxBook::slip sets the gross category to 310, so the row's own code, 0 in one case, is put
    // in afterwards.
    s.gross.himokuCode = grossCode;
    b.msgs.confirmAnswers << confirmed;
    QVERIFY(!SalarySlipRules::save(*b.zei, s));
    QStringList expected;
    // Without a gross category the save stops before the question, and the answer queued above
    // stays unused.
    if (grossCode)
        expected << ZeiHokenTexts::AskSave;
    if (!message.isEmpty())
        expected << message;
    // The whole list is compared, so a second message after the first refusal would fail the test
    // as well.
    QCOMPARE(b.msgs.texts(), expected);
    if (!message.isEmpty())
        QCOMPARE(b.msgs.shown.last().kind, QStringLiteral("information"));
    QVERIFY(b.zeiRows().isEmpty());
    QVERIFY(b.cashRows().isEmpty());
    QVERIFY(b.bankRows().isEmpty());
}

void TstTax::savedSlips_data()
{
    // Expected rows use the TaxBook formats: "code amount" for tax rows, "account category +in
    // -out" for ledger rows. The take-home pay goes to the cash ledger for the purse 1010 and to
    // the bank ledger for 3010.
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("ikisaki");
    QTest::addColumn<int>("azukesaki");
    QTest::addColumn<QStringList>("zei");
    QTest::addColumn<QStringList>("cash");
    QTest::addColumn<QStringList>("bank");
    QTest::newRow("nothing withheld: gross row and one ledger row")
        << qint64(250000) << Lines{} << 1010 << 0 << QStringList{"310 250000"} << QStringList{"1010 310 +250000 -0"} << QStringList{};
    // 0 less 8,000 gives -8,000, which is written as negative income and not turned into an
    // expense. The gross row of 0 is written too.
    QTest::newRow("gross 0: negative take-home written")
        << qint64(0) << Lines{{220, 8000}} << 1010 << 0 << QStringList{"220 8000", "310 0"} << QStringList{"1010 310 +-8000 -0"} << QStringList{};
    QTest::newRow("take-home 0 writes a ledger row of 0")
        << qint64(8000) << Lines{{220, 8000}} << 3010 << 0 << QStringList{"220 8000", "310 8000"} << QStringList{} << QStringList{"3010 310 +0 -0"};
    // A withholding of 0 leaves neither a tax row nor a deposit, although the line must name a
    // deposit account for the save to go through.
    QTest::newRow("savings line of 0 writes nothing for the line")
        << qint64(200000) << Lines{{250, 0}} << 1010 << 3001 << QStringList{"310 200000"} << QStringList{"1010 310 +200000 -0"} << QStringList{};
    // 200,000 - 6,000 - 5,000 = 189,000 goes to 3010. Bank rows are read in insertion order, so
    // the take-home row has to be written before the deposit.
    QTest::newRow("savings 5,000 to 3001: tax row and deposit")
        << qint64(200000) << Lines{{220, 6000}, {250, 5000}} << 3010 << 3001 << QStringList{"220 6000", "250 5000", "310 200000"}
        << QStringList{} << QStringList{"3010 310 +189000 -0", "3001 250 +5000 -0"};
    // 300,000 - 15,000 - 9,000 - 1,000 = 275,000. The tax rows keep the order of the slip's lines,
    // not that of the category codes, and 410 is withheld like the others.
    QTest::newRow("line order, empty line skipped, gross last")
        << qint64(300000) << Lines{{240, 15000}, {0, 0}, {220, 9000}, {410, 1000}} << 1010 << 0
        << QStringList{"240 15000", "220 9000", "410 1000", "310 300000"} << QStringList{"1010 310 +275000 -0"} << QStringList{};
}

void TstTax::savedSlips()
{
    QFETCH(qint64, gross);
    QFETCH(Lines, lines);
    QFETCH(int, ikisaki);
    QFETCH(int, azukesaki);
    QFETCH(QStringList, zei);
    QFETCH(QStringList, cash);
    QFETCH(QStringList, bank);
    TaxBook b;
    SalarySlip s = TaxBook::slip(kPay, gross, lines, ikisaki);
    // Only lines that ask for a deposit account get one; the data rows with account 0 have no such
    // line.
    for (SlipLine &l : s.lines)
        if (l.needsAzukesaki())
            l.azukesaki = azukesaki;
    QVERIFY(SalarySlipRules::save(*b.zei, s));
    QCOMPARE(b.msgs.texts(), QStringList{ZeiHokenTexts::AskSave});
    QCOMPARE(b.zeiRows(), zei);
    QCOMPARE(b.cashRows(), cash);
    QCOMPARE(b.bankRows(), bank);
    // Every row carries the pay date; the gross row its sub-item.
    QCOMPARE(b.db().select("SELECT COUNT(*) AS n FROM NyuuryokuDataZeiHoken.NyuuryokuDataZeiHoken WHERE Hizuke <> '2026-06-25'").toInt(0, "n"), 0);
    QCOMPARE(b.db().select("SELECT Utiwake FROM NyuuryokuDataZeiHoken.NyuuryokuDataZeiHoken WHERE HimokuCode = 310").toString(0, "Utiwake"),
             QStringLiteral("基本給"));
}

void TstTax::failureInTheMiddleWritesNothing()
{
    TaxBook b;
    // The gross row is the last write of a slip: fail there, after the ledger, tax and deposit rows.
    b.db().exec("CREATE TRIGGER NyuuryokuDataZeiHoken.FailGross BEFORE INSERT ON NyuuryokuDataZeiHoken WHEN NEW.Utiwake = 'fail' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SalarySlip s = TaxBook::slip(kPay, 200000, {{220, 6000}, {250, 5000}}, 1010);
    // Without this account the save would end with a message and return false, and the trigger
    // would not be reached.
    s.lines[1].azukesaki = 3001;
    s.gross.utiwake = QStringLiteral("fail");
    // A database error reaches the caller as an exception; a return value of false is kept for
    // refused or declined slips.
    QVERIFY_THROWS_EXCEPTION(EngineError, SalarySlipRules::save(*b.zei, s));
    QVERIFY(b.zeiRows().isEmpty());
    QVERIFY(b.cashRows().isEmpty());
    QVERIFY(b.bankRows().isEmpty());
    // The same cursors serve the next save, so none may be left in the middle of an insert or edit
    // after the rollback.
    for (Cursor *c : {b.zei->TableDataZeiHoken, b.mobu.TableNyuuryokuData, b.mobu.TableNyuuryokuDataBank})
        QCOMPARE(c->state(), Cursor::State::Browse);
    // The next slip is saved whole.
    s.gross.utiwake = QStringLiteral("基本給");
    // The trigger is still in place but fires only on the sub-item 'fail', so the same slip now
    // passes.
    QVERIFY(SalarySlipRules::save(*b.zei, s));
    QCOMPARE(b.zeiRows(), (QStringList{"220 6000", "250 5000", "310 200000"}));
}

// The balances a slip changes are part of it: a walk that fails leaves no row of the slip.
void TstTax::failedBalanceWalkWritesNothing()
{
    TaxBook b;
    // This entry is later than the pay date, so the slip must change its balance: the take-home
    // pay of 189,000 would move it from -3,000 to 186,000. That update is what the trigger below
    // stops. Amounts are stored as yen times 10,000.
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu, Zandaka) VALUES ('2026-07-01', 110, 1010, 3000 * 10000, -3000 * 10000)");
    b.db().exec("CREATE TRIGGER NyuuryokuData.FailOnWalk BEFORE UPDATE OF Zandaka ON NyuuryokuData BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SalarySlip s = TaxBook::slip(kPay, 200000, {{220, 6000}, {250, 5000}}, 1010);
    s.lines[1].azukesaki = 3001;
    QVERIFY_THROWS_EXCEPTION(EngineError, SalarySlipRules::save(*b.zei, s));
    QVERIFY(b.zeiRows().isEmpty());
    // The entry made by hand is the one row left, and its balance below is the old one.
    QCOMPARE(b.cashRows(), QStringList{"1010 110 +0 -3000"});
    QVERIFY(b.bankRows().isEmpty());
    QCOMPARE(b.db().select("SELECT Zandaka FROM NyuuryokuData.NyuuryokuData").toMoney(0, "Zandaka"), Money::yen(-3000));
}

// Whatever fills the slip (typing, a copied slip), no amount beyond what the editors take is
// written: the editors' message, before the question.
void TstTax::amountsBeyondTheTypedLimit_data()
{
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<bool>("refused");
    QTest::newRow("gross of a trillion") << qint64(1'000'000'000'000) << Lines{} << true;
    // The limit itself is allowed; one yen more, as in the next row, is refused.
    QTest::newRow("gross at the limit") << qint64(Money::MaxTypedYen) << Lines{{220, 1}} << false;
    QTest::newRow("a withholding beyond it") << qint64(300000) << Lines{{220, 10000}, {240, qint64(Money::MaxTypedYen + 1)}} << true;
    // The size of the amount counts, not its sign: a large negative value is refused too.
    QTest::newRow("a negative withholding beyond it") << qint64(300000) << Lines{{220, qint64(-Money::MaxTypedYen - 1)}} << true;
}

void TstTax::amountsBeyondTheTypedLimit()
{
    QFETCH(qint64, gross);
    QFETCH(Lines, lines);
    QFETCH(bool, refused);
    TaxBook b;
    const SalarySlip s = TaxBook::slip(kPay, gross, lines, 3010);
    QCOMPARE(SalarySlipRules::save(*b.zei, s), !refused);
    if (!refused) {
        QCOMPARE(b.msgs.texts(), QStringList{ZeiHokenTexts::AskSave});
        // One tax row per withholding and one for the gross; this count holds because no line of
        // the accepted row is 0.
        QCOMPARE(b.zeiRows().size(), lines.size() + 1);
        return;
    }
    // The question is missing from the list, so the limit is checked before it.
    QCOMPARE(b.msgs.texts(), QStringList{QStringLiteral("金額は 99,999,999,999 円までで入力してください。")});
    QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("warning"));
    QVERIFY(b.zeiRows().isEmpty());
    QVERIFY(b.bankRows().isEmpty());
}

void TstTax::balancesFollowTheSlip()
{
    TaxBook b;
    b.db().exec("UPDATE ZandakaList SET KishuZandaka = 10000 * 10000 WHERE KouzaCode = 1010");
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu, Zandaka) VALUES ('2026-07-01', 110, 1010, 3000 * 10000, 7000 * 10000)");
    // The purse opens with 10,000. The take-home pay is 100,000 - 20,000 = 80,000, so June ends at
    // 90,000 and the July expense of 3,000 brings it to 87,000.
    SalarySlip s = TaxBook::slip(kPay, 100000, {{250, 20000}}, 1010);
    s.lines[0].azukesaki = 3001;
    QVERIFY(SalarySlipRules::save(*b.zei, s));
    auto balances = [&](const QString &sql) {
        const QueryResult r = b.db().select(sql);
        QStringList out;
        for (int i = 0; i < r.size(); ++i)
            out << QString::number(r.toMoney(i, "Zandaka").toYen());
        return out;
    };
    // The purse: the take-home row of June comes before the July entry, which moves on.
    QCOMPARE(balances("SELECT Zandaka FROM NyuuryokuData.NyuuryokuData WHERE KouzaCode = 1010 ORDER BY Hizuke, RecordID"),
             (QStringList{"90000", "87000"}));
    QCOMPARE(balances("SELECT Zandaka FROM NyuuryokuDataBank.NyuuryokuDataBank WHERE KouzaCode = 3001"), QStringList{"20000"});
}

// ---------------------------------------------------------------- the data module

void TstTax::pickListsAndCursors()
{
    TaxBook b;
    QList<qint64> in, out;
    for (b.zei->TableHimokuTenbikiIn->first(); !b.zei->TableHimokuTenbikiIn->eof(); b.zei->TableHimokuTenbikiIn->next())
        in << b.zei->TableHimokuTenbikiIn->asInt("HimokuCode");
    // Each withholding line has its own category cursor; the third stands for them here. Its list
    // runs from 200 up to 410, the category TaxBook adds, and leaves out the income codes.
    Cursor &out3 = *b.zei->TableHimokuTenbikiOut[2];
    for (out3.first(); !out3.eof(); out3.next())
        out << out3.asInt("HimokuCode");
    QCOMPARE(in, (QList<qint64>{310, 320, 330, 390}));
    QCOMPARE(out.first(), 200);
    QCOMPARE(out.last(), 410);
    QVERIFY(out.contains(250) && !out.contains(310));
    // Each line's sub-items follow its own category.
    b.zei->TableHimokuTenbikiIn->locate("HimokuCode", 310);
    QCOMPARE(b.zei->TableUtiwakeTenbikiIn->recordCount(), 3);
    QCOMPARE(b.zei->TableUtiwakeTenbikiIn->asString("Utiwakemei"), QStringLiteral("基本給"));
    b.zei->TableHimokuTenbikiOut[0]->locate("HimokuCode", 210);
    b.zei->TableHimokuTenbikiOut[1]->locate("HimokuCode", 220);
    // The two lines stand on different categories at once: 210 has two sub-items and 220 has none.
    // A cursor shared between the lines would give the same count twice.
    QCOMPARE(b.zei->TableUtiwakeTenbikiOut[0]->recordCount(), 2);
    QCOMPARE(b.zei->TableUtiwakeTenbikiOut[1]->recordCount(), 0);
    QCOMPARE(b.zei->TableKouzaListBank->recordCount(), 2);
    QCOMPARE(b.zei->TableKouzaListSisan->recordCount(), 3); // 1010, 3001, 3010; not Suica
    // A second start keeps the work table and its cursor.
    b.zei->start();
    // TaxBook has already called start once, so a count of 1 means the second call created
    // nothing.
    QCOMPARE(b.zei->memoryTableCreations(), 1);
}

void TstTax::listSumsOnePayDate()
{
    TaxBook b;
    SalarySlip s1 = TaxBook::slip(kPay, 300000, {{220, 10000}, {240, 15000}});
    SalarySlip s2 = TaxBook::slip(kPay, 50000, {{220, 2000}});
    SalarySlip s3 = TaxBook::slip(QDate(2026, 7, 25), 300000, {});
    for (const SalarySlip &s : {s1, s2, s3})
        QVERIFY(SalarySlipRules::save(*b.zei, s));
    b.zei->setMainWindowExists(true);
    b.zei->CreateShuunyuuZeikinItiranData();
    QVERIFY(b.zei->choosePeriod(2026));
    // The two June slips become one line: 300,000 + 50,000 gross, 10,000 + 15,000 + 2,000
    // withheld, 323,000 left. July has no withheld rows, so that amount is empty and not 0.
    QCOMPARE(b.listLines(), (QStringList{"2026-06-25 350000 27000 323000", "2026-07-25 300000 - 300000"}));
    // A date with withheld rows only: empty gross, negative take-home.
    b.db().exec("INSERT INTO NyuuryokuDataZeiHoken (Hizuke, HimokuCode, Sishutu) VALUES ('2026-08-01', 230, 4000 * 10000)");
    // The row was inserted by SQL, past the slip rules, so the list is built again before it is
    // read.
    b.zei->CreateShuunyuuZeikinItiranData();
    QCOMPARE(b.listLines().last(), QStringLiteral("2026-08-01 - 4000 -4000"));
}

void TstTax::withholdingsOf400sCountInListOnly()
{
    TaxBook b;
    QVERIFY(SalarySlipRules::save(*b.zei, TaxBook::slip(kPay, 100000, {{410, 3000}})));
    b.zei->setMainWindowExists(true);
    b.zei->CreateShuunyuuZeikinItiranData();
    b.zei->choosePeriod(2026);
    QCOMPARE(b.listLines(), QStringList{"2026-06-25 100000 3000 97000"});
    Cursor &check = *b.zei->TableDataZeiHokenItiran;
    // The slip wrote two tax rows, 410 and 310, but the check rows hold just the gross one. The
    // list above still takes the 3,000 off the take-home pay.
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.asInt("HimokuCode"), 310);
    QCOMPARE(check.asString("LookHimokumei"), QStringLiteral("給与"));
}

void TstTax::periodOfTheLists()
{
    TaxBook b;
    // One slip in each fiscal year, each with a withheld and a gross row: two list lines and four
    // check rows when no period applies.
    QVERIFY(SalarySlipRules::save(*b.zei, TaxBook::slip(QDate(2025, 12, 25), 200000, {{220, 5000}})));
    QVERIFY(SalarySlipRules::save(*b.zei, TaxBook::slip(kPay, 300000, {{220, 9000}})));
    TDtmZeiHoken &z = *b.zei;
    // Before the main window every row passes; with it and before a year is chosen, none.
    z.CreateShuunyuuZeikinItiranData();
    QCOMPARE(b.listLines().size(), 2);
    z.setMainWindowExists(true);
    // The lists are reopened after the flag changes, so that the counts below are read under the
    // new filter.
    z.reopenLists();
    QCOMPARE(b.listLines().size(), 0);
    QCOMPARE(z.TableDataZeiHokenItiran->recordCount(), 0);
    QVERIFY(z.choosePeriod(2025));
    QCOMPARE(b.listLines(), QStringList{"2025-12-25 200000 5000 195000"});
    QCOMPARE(z.TableDataZeiHokenItiran->recordCount(), 2);
    // A year not in NendoList keeps the period.
    QVERIFY(!z.choosePeriod(2031));
    QCOMPARE(b.listLines().size(), 1);
    // Unticked: the check rows of every year; the list stays with its year.
    z.NendoChecked = false;
    z.reopenLists();
    // Both years pass now, two rows for each slip, while the list still shows the single line of
    // 2025.
    QCOMPARE(z.TableDataZeiHokenItiran->recordCount(), 4);
    QCOMPARE(b.listLines().size(), 1);
}

// Runs the tests on a core application without widgets, so no display is needed.
QTEST_GUILESS_MAIN(TstTax)
#include "tst_tax.moc"
