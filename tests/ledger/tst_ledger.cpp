// SPDX-License-Identifier: GPL-3.0-or-later
// The ledger rules without widgets: filters, counter-entries, running balances, the entry
// helpers' fills and the balance list with its carry-over.
#include "LedgerFixture.h"
#include "ledger/InputCurrencyRules.h"
#include "summary/ZandakaRules.h"
#include "engine/EngineError.h"
#include "master/RuleRefusal.h"

using namespace Fx;
using LK = LedgerKind;

// Tests the ledger rules, the entry helpers and the balance list on a real temporary data folder,
// without any window. A test builds its own Book and prepares it either by typing rows through a
// ledger cursor, where the rules run, or by inserting them with SQL, where they do not and the
// stored balance stays empty until a walk fills it. It then compares rows, balances and recorded
// messages with what is expected. A slot with a _data partner runs once per row of that table, and
// answers to confirmations are set before the step that asks.
class TstLedger : public QObject {
    Q_OBJECT
private slots:
    // cash and e-money ledger
    void filterByFiscalYear_data();
    void filterByFiscalYear();
    void filterByAccountChoice();
    void kouzaByNameTakesLowestCode();
    void balancesFromOpening_data();
    void balancesFromOpening();
    void sameDateKeepsInsertionOrder();
    void earlierRowChangesLaterBalances();
    void recalcStops_data();
    void recalcStops();
    void genkinCounterEntries_data();
    void genkinCounterEntries();
    void noCounterEntryOnLaterEdit();
    void counterEntryFollowsItsRow_data();
    void counterEntryFollowsItsRow();
    void counterEntryEditFailsWhole_data();
    void counterEntryEditFailsWhole();
    void cancelledNewRowDoesNotMakeNextEditNew();
    void rowWithoutDateIsRefusedWithoutCounterEntry();
    void failedEntryTakesItsCounterEntryAlong();
    void appendSetsLastCounterAndFlag();
    void balancesStayRightWithoutTheButton_data();
    void balancesStayRightWithoutTheButton();
    void rowLeavingTheYearAsksFirst_data();
    void rowLeavingTheYearAsksFirst();
    void overflowingBalanceWritesNothing();
    void amountBeyondTheLimitWritesNothing();
    // bank ledger
    void bankCounterEntries_data();
    void bankCounterEntries();
    void bankBalances();
    void transferAfterDataSetsReopened();
    // entry helpers
    void fillFromCategory_data();
    void fillFromCategory();
    void fillWithoutAttributeLeavesRowOpen();
    void categoryChangedInDialogDecidesColumn();
    void fillFromShop();
    void shopOnBankPageDoesNothing();
    void cancelledDialogAddsNothing();
    void dateCarriesToNextDialog();
    // balance list and carry-over
    void closingBalances();
    void chooseYearCreatesRows();
    void carryOverOverwritesOnlyOpening();
    void carryOverAllYearsTakesLatest();
    void carryOverDeclinedChangesNothing();
};

// ---------------------------------------------------------------- cash and e-money ledger

// Balances a page shows after a delete, a counter-entry or a post that no amount change
// refreshed are right without the button; the opening balance of the purse is 1,000.
void TstLedger::balancesStayRightWithoutTheButton_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kouza");
    QTest::addColumn<QStringList>("expected");
    // Without the 200 of 2 May the walk gives 1,000 - 100 = 900 and 900 - 500 = 400.
    QTest::newRow("delete: later rows follow") << "delete" << 1010 << QStringList{"900", "400"};
    QTest::newRow("cash to e-money: the card's row") << "charge" << 2010 << QStringList{"2000"};
    // The three purse rows leave 900, 700 and 200; the 5,000 from the bank makes 5,200 and the
    // last expense of 500 makes 4,700.
    QTest::newRow("bank to purse: the purse's row") << "withdraw" << 1010 << QStringList{"900", "700", "200", "5200", "4700"};
    // A deposit of 3,000 on 3010 is money leaving 3020, which has no opening balance: 0 - 3,000.
    QTest::newRow("bank to bank: the other bank's row") << "transfer" << 3020 << QStringList{"-3000"};
    QTest::newRow("saved after a refused post") << "refused" << 1010 << QStringList{"900", "700", "200", "100"};
    // The 500 now comes first, on 30 April: 1,000 - 500 = 500, then 400 and 200.
    QTest::newRow("date moved earlier") << "redate" << 1010 << QStringList{"500", "400", "200"};
}

// The action runs on a purse holding expenses of 100, 200 and 500. recalcZandaka() is not called
// anywhere here, so the balances compared at the end must have been stored by the deletes and
// posts themselves.
void TstLedger::balancesStayRightWithoutTheButton()
{
    QFETCH(QString, action);
    QFETCH(int, kouza);
    QFETCH(QStringList, expected);
    Book b;
    b.setOpening(1010, 2026, 1000);
    b.choose(1010, 2026);
    b.typeRow(LK::Genkin, QDate(2026, 5, 1), Shokuhi, 100);
    b.typeRow(LK::Genkin, QDate(2026, 5, 2), Shokuhi, 200);
    b.typeRow(LK::Genkin, QDate(2026, 5, 3), Shokuhi, 500);
    Cursor &g = b.genkin();
    if (action == QLatin1String("delete")) {
        QVERIFY(g.locate(QStringLiteral("Hizuke"), QDate(2026, 5, 2)));
        g.deleteRecord();
    } else if (action == QLatin1String("charge")) {
        b.typeRow(LK::Genkin, QDate(2026, 6, 1), ChargeSuica, 2000);
    } else if (action == QLatin1String("withdraw")) {
        // typeRow() is given no account, so the bank row lands on the one chosen here; the purse
        // is chosen again for the cash row after it.
        b.choose(3010, 2026);
        b.typeRow(LK::Bank, QDate(2026, 6, 1), ToPurse, 5000);
        b.choose(1010, 2026);
        b.typeRow(LK::Genkin, QDate(2026, 6, 2), Shokuhi, 500);
    } else if (action == QLatin1String("transfer")) {
        b.choose(3010, 2026);
        b.typeRow(LK::Bank, QDate(2026, 6, 1), ToBankB, 0, 3000);
    } else if (action == QLatin1String("refused")) {
        // The amount comes before the category: its post is refused, the row stays in edit.
        g.append();
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 5, 4));
        bool refused = false;
        try {
            g.setMoney(QStringLiteral("Sishutu"), Money::yen(100));
        } catch (const EngineError &) {
            refused = true;
        }
        QVERIFY(refused);
        // Setting the category does not post the row. The explicit post that follows is not
        // started by an amount change and still has to bring the balance to 200 - 100 = 100.
        g.setInt(QStringLiteral("HimokuCode"), Shokuhi);
        g.post(); // the navigator's "保存"
    } else if (action == QLatin1String("redate")) {
        QVERIFY(g.locate(QStringLiteral("Hizuke"), QDate(2026, 5, 3)));
        g.setDate(QStringLiteral("Hizuke"), QDate(2026, 4, 30));
        g.post();
    }
    // The split at 3000 fits the accounts used here: 1010 and 2010 lie in the cash table, 3020 in
    // the bank table. It would not fit borrowing 6010, whose rows are in the cash table.
    QCOMPARE(b.balances(kouza >= 3000 ? LK::Bank : LK::Genkin, kouza), expected);
    QCOMPARE(b.msgs.texts(), QStringList{});
}

// A row dated outside the fiscal year on screen would vanish from view on its post: asked first,
// naming where it goes; No keeps it in edit and writes nothing.
void TstLedger::rowLeavingTheYearAsksFirst_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("nextYearExists");
    // Text the question must contain; empty means that no question may be asked.
    QTest::addColumn<QString>("where");
    // The last day still belongs to the year. The answer has to be true although nobody asks,
    // because the test derives the refusal, the cursor state and the row count from it.
    QTest::newRow("inside the year: no question") << QDate(2026, 12, 31) << true << false << QString();
    QTest::newRow("next year missing, Yes") << QDate(2027, 1, 5) << true << false << QStringLiteral("この日付の会計年度はまだない");
    QTest::newRow("next year missing, No") << QDate(2027, 1, 5) << false << false << QStringLiteral("この日付の会計年度はまだない");
    QTest::newRow("next year exists, Yes") << QDate(2027, 1, 5) << true << true << QStringLiteral("2027年度を選ぶと表示されます");
}

// Types one expense of 980 with the given date and checks the question, then whether the row was
// written or is still open for input.
void TstLedger::rowLeavingTheYearAsksFirst()
{
    QFETCH(QDate, date);
    QFETCH(bool, answer);
    QFETCH(bool, nextYearExists);
    QFETCH(QString, where);
    // The year 2027 is added before the data module starts, so that the module finds it from the
    // beginning.
    Book b([&](Database &db) {
        if (nextYearExists)
            db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2027, '2027-01-01', '2027-12-31')"));
    });
    // The answer must be in place before the amount is set, since that posts the row and asks at
    // once.
    b.msgs.confirmAnswers = {answer};
    Cursor &g = b.genkin();
    g.append();
    g.setDate(QStringLiteral("Hizuke"), date);
    g.setInt(QStringLiteral("HimokuCode"), Shokuhi);
    bool refused = false;
    try {
        // A No arrives here as a RuleRefusal out of the amount's setter, because the post runs
        // inside it.
        g.setMoney(QStringLiteral("Sishutu"), Money::yen(980));
    } catch (const RuleRefusal &) {
        refused = true;
    }
    const QStringList asked = b.msgs.texts(QStringLiteral("confirm"));
    if (where.isEmpty()) {
        QCOMPARE(asked, QStringList{});
    } else {
        // One post may ask once only, even though several rules look at the same row.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(QStringLiteral("日付 2027/01/05 は表示中の 2026年度（2026/01/01～2026/12/31）の外です。")), qPrintable(asked[0]));
        QVERIFY2(asked[0].contains(where), qPrintable(asked[0]));
    }
    QCOMPARE(refused, !answer);
    // After a No the new row is still in insert state, so the user can correct the date without
    // typing the rest again.
    QCOMPARE(g.state(), answer ? Cursor::State::Browse : Cursor::State::Insert);
    QCOMPARE(b.count(QStringLiteral("NyuuryokuData")), answer ? 1 : 0);
}

// Two expenses near the engine's range: the sum would wrap into a plausible balance; it is refused
// with the engine's error and no balance is stored.
void TstLedger::overflowingBalanceWritesNothing()
{
    Book b;
    // Inserted with SQL to get past the limit on typed amounts. Stored in ten-thousandths of a
    // yen, each is 9 x 10^18, just inside a signed 64-bit number, which ends near 9.22 x 10^18;
    // the two together are 18 x 10^18.
    b.insertCash(QDate(2026, 5, 1), 1010, Shokuhi, 900'000'000'000'000);
    b.insertCash(QDate(2026, 5, 2), 1010, Shokuhi, 900'000'000'000'000);
    b.choose(1010, 2026);
    bool failed = false;
    try {
        // With false the walk starts as it does after an amount change, without the button's
        // question.
        b.rules->recalcZandaka(LK::Genkin, false);
    } catch (const EngineError &e) {
        failed = true;
        QCOMPARE(e.message(), QStringLiteral("金額が大きすぎて計算できません。"));
    }
    QVERIFY(failed);
    // The first row's balance would still have fitted, but it must stay empty too: a walk stores
    // all its balances or none.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"-", "-"}));
}

// The amount dialog's amount beyond 99,999,999,999 yen: a plain warning, no row.
void TstLedger::amountBeyondTheLimitWritesNothing()
{
    Book b;
    // The helper takes the category from the row on which this cursor stands.
    QVERIFY(b.dm->TableHimokuList->locate(QStringLiteral("HimokuCode"), Shokuhi));
    // Tries the highest amount allowed and the first one above it, on the same book.
    for (const qint64 yen : {qint64(99'999'999'999), qint64(100'000'000'000)}) {
        // Drops the messages of the previous round, so that the warning compared below belongs to
        // this amount.
        b.msgs.clear();
        // The callback takes the place of the amount dialog: it fills in date and amount, and true
        // means the user pressed OK.
        const bool added = InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, [&](InputCurrencyValues &v) {
            v.hizuke = QDate(2026, 5, 1);
            v.kingaku = Money::yen(yen);
            return true;
        });
        QCOMPARE(added, yen <= Money::MaxTypedYen);
        QCOMPARE(b.msgs.texts(QStringLiteral("warning")),
                 added ? QStringList{} : QStringList{QStringLiteral("金額は 99,999,999,999 円までで入力してください。")});
    }
    // The one row comes from the first round; the refused amount has left nothing behind.
    QCOMPARE(b.count(QStringLiteral("NyuuryokuData")), 1);
}

void TstLedger::filterByFiscalYear_data()
{
    QTest::addColumn<QDate>("date");
    // Whether the ledger lists the row once the year is chosen.
    QTest::addColumn<bool>("shown");
    // Fiscal year 2013 with closing month 3 runs 2013-04-01 .. 2014-03-31.
    QTest::newRow("day before first") << QDate(2013, 3, 31) << false;
    QTest::newRow("first day") << QDate(2013, 4, 1) << true;
    QTest::newRow("last day") << QDate(2014, 3, 31) << true;
    QTest::newRow("day after last") << QDate(2014, 4, 1) << false;
}

// The row is inserted with SQL, so the question about dates outside the year cannot get in the
// way. choose() then filters again, and the record count tells whether the row passed; both ends
// of the year are included.
void TstLedger::filterByFiscalYear()
{
    QFETCH(QDate, date);
    QFETCH(bool, shown);
    Book b;
    b.insertCash(date, 1010, Shokuhi, 100);
    b.choose(1010, 2013, 3);
    QCOMPARE(b.genkin().recordCount(), shown ? 1 : 0);
}

void TstLedger::filterByAccountChoice()
{
    Book b;
    // Four rows in the same cash table, one each for a purse, an e-money card, a borrowing and a
    // credit card, so that the filter has something to hold back.
    b.insertCash(QDate(2026, 5, 1), 1010, Shokuhi, 100);
    b.insertCash(QDate(2026, 5, 2), 2010, Shokuhi, 200);
    b.insertCash(QDate(2026, 5, 3), 6010, Shokuhi, 300);
    b.insertCash(QDate(2026, 5, 4), 4010, Shokuhi, 400);
    b.choose(1010, 2026);
    QCOMPARE(b.genkin().recordCount(), 1);
    b.rules->setKouzaShitei(LK::Genkin, false); // "指定しない": every cash and e-money account
    // The rows of 1010 and 2010. Those of 6010 and 4010 are in the table as well but do not count
    // as cash or e-money.
    QCOMPARE(b.genkin().recordCount(), 2);
    b.rules->setKouzaShitei(LK::Genkin, true);
    // Selecting by name sets the current account and filters again, with no further call needed.
    b.rules->selectKouzaByName(LK::Genkin, QStringLiteral("Suica"));
    QCOMPARE(b.dm->CurKouzaCode, 2010);
    QCOMPARE(b.genkin().recordCount(), 1);
    QCOMPARE(b.genkin().asInt("KouzaCode"), 2010);
    // The row holds only codes: the names are looked up in the account and category lists, and the
    // month text is worked out from 2026-05-02.
    QCOMPARE(b.genkin().asString("LookKouzamei"), QStringLiteral("Suica"));
    QCOMPARE(b.genkin().asString("LookHimoku"), QStringLiteral("食費"));
    QCOMPARE(b.genkin().asString("CalcNenGetu"), QStringLiteral("26年5月"));
}

void TstLedger::kouzaByNameTakesLowestCode()
{
    // Both purses have the same name, and the higher code is inserted first, so that 1020 cannot
    // win merely by coming first in the table.
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (1030, '現金', 1, '小銭'), (1020, '現金', 1, '小銭')"));
    });
    b.insertCash(QDate(2026, 2, 1), 1030, Shokuhi, 5);
    b.insertCash(QDate(2026, 2, 1), 1020, Shokuhi, 7);
    b.rules->selectKouzaByName(LK::Genkin, QStringLiteral("小銭"));
    QCOMPARE(b.dm->CurKouzaCode, 1020);
    QCOMPARE(b.genkin().recordCount(), 1);
    // The two rows differ in amount: 7 belongs to 1020, while 5 would mean that 1030 had been
    // chosen.
    QCOMPARE(b.genkin().asMoney("Sishutu"), Money::yen(7));
}

void TstLedger::balancesFromOpening_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QStringList>("expected");
    // 10,000 - 1,000 = 9,000, then 9,000 - 500 = 8,500.
    QTest::newRow("opening 10,000") << true << QStringList{"9000", "8500"};
    // An account without an opening row is no error; its walk begins at 0 and goes to -1,000 and
    // -1,500.
    QTest::newRow("no ZandakaList row starts from 0") << false << QStringList{"-1000", "-1500"};
}

// Types the same two expenses with and without an opening balance for 2026, with an opening of
// 2025 present in both cases.
void TstLedger::balancesFromOpening()
{
    QFETCH(bool, hasRow);
    QFETCH(QStringList, expected);
    Book b;
    if (hasRow)
        b.setOpening(2010, 2026, 10000);
    b.setOpening(2010, 2025, 777); // another year's opening plays no part
    b.choose(2010, 2026);
    b.typeRow(LK::Genkin, QDate(2026, 1, 10), Shokuhi, 1000);
    b.typeRow(LK::Genkin, QDate(2026, 1, 11), Shokuhi, 500);
    QCOMPARE(b.balances(LK::Genkin, 2010), expected);
}

// Rows of one day are walked in the order of their RecordID. From 1,000 that gives 1,500, 300 and
// 200; with the 1,200 first, the balances would start at -200.
void TstLedger::sameDateKeepsInsertionOrder()
{
    Book b;
    b.setOpening(1010, 2026, 1000);
    b.choose(1010, 2026);
    b.typeRow(LK::Genkin, QDate(2026, 3, 1), Kyuuyo, 0, 500);
    b.typeRow(LK::Genkin, QDate(2026, 3, 1), Shokuhi, 1200);
    b.typeRow(LK::Genkin, QDate(2026, 3, 1), Shokuhi, 100);
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"1500", "300", "200"}));
    // The ledger's own cursor must show the new balance as well, not just the table.
    QCOMPARE(b.genkin().asMoney("Zandaka"), Money::yen(200));
}

void TstLedger::earlierRowChangesLaterBalances()
{
    Book b;
    b.typeRow(LK::Genkin, QDate(2026, 4, 10), Shokuhi, 100);
    b.typeRow(LK::Genkin, QDate(2026, 4, 20), Shokuhi, 200);
    // No opening is set, so the purse starts from 0.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"-100", "-300"}));
    // The date first, then the amount: the amount posts the row and refreshes every balance.
    b.typeRow(LK::Genkin, QDate(2026, 4, 1), Kyuuyo, 0, 1000);
    // The income of 1 April was typed last but sorts first, which lifts both later rows by 1,000:
    // -100 becomes 900 and -300 becomes 700.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"1000", "900", "700"}));
    // The cursor rests on the last row after a new row.
    QCOMPARE(b.genkin().recNo(), 2);
    // Changing an old row's amount returns to that row.
    b.genkin().first();
    b.genkin().setMoney("Shuunyuu", Money::yen(2000));
    // The 1,000 more on the first row moves all three balances: 2,000, 1,900 and 1,700.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"2000", "1900", "1700"}));
    QCOMPARE(b.genkin().recNo(), 0);
    QVERIFY(b.msgs.shown.isEmpty());
}

void TstLedger::recalcStops_data()
{
    // True while the ledger is limited to the current account.
    QTest::addColumn<bool>("shitei");
    QTest::addColumn<int>("kouza");
    // True when the walk is asked for by the button, false when an amount change starts it.
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("answer");
    // What recalcZandaka() has to return, and whether the row has its balance afterwards.
    QTest::addColumn<bool>("walked");
    QTest::addColumn<QStringList>("shown");
    const QString info = QStringLiteral("information:") + LedgerTexts::GenkinOnly;
    const QString ask = QStringLiteral("confirm:") + LedgerTexts::AskRecalc;
    QTest::newRow("button, purse, Yes") << true << 1010 << true << true << true << QStringList{ask};
    QTest::newRow("button, purse, No") << true << 1010 << true << false << false << QStringList{ask};
    // The button refuses a bank account on the cash ledger with a notice, before any question, so
    // the prepared Yes is not used.
    QTest::newRow("button, bank account") << true << 3010 << true << true << false << QStringList{info};
    // The question comes first even here; in spite of the Yes nothing is walked, as no single
    // account is specified.
    QTest::newRow("button, not specified") << false << 1010 << true << true << false << QStringList{ask};
    // The same two obstacles stop a walk started by an amount change without a word, so typing is
    // not interrupted.
    QTest::newRow("amount, bank account") << true << 3010 << false << true << false << QStringList{};
    QTest::newRow("amount, not specified") << false << 1010 << false << true << false << QStringList{};
}

// The row is inserted with SQL and starts with an empty balance. At the end "-300" therefore
// proves a walk and "-" proves that none took place.
void TstLedger::recalcStops()
{
    QFETCH(bool, shitei);
    QFETCH(int, kouza);
    QFETCH(bool, button);
    QFETCH(bool, answer);
    QFETCH(bool, walked);
    QFETCH(QStringList, shown);
    Book b;
    b.insertCash(QDate(2026, 6, 1), 1010, Shokuhi, 300);
    b.choose(1010, 2026);
    // The account is set directly instead of through choose(), leaving the inserted row on purse
    // 1010, where the last check looks for its balance.
    b.dm->CurKouzaCode = kouza;
    b.rules->setKouzaShitei(LK::Genkin, shitei);
    b.msgs.confirmAnswers = {answer};
    QCOMPARE(b.rules->recalcZandaka(LK::Genkin, button), walked);
    QStringList got;
    for (const auto &s : b.msgs.shown)
        got << s.kind + QLatin1Char(':') + s.text;
    QCOMPARE(got, shown);
    QCOMPARE(b.balances(LK::Genkin, 1010), QStringList{walked ? "-300" : "-"});
}

void TstLedger::genkinCounterEntries_data()
{
    QTest::addColumn<int>("kouza");
    QTest::addColumn<int>("himoku");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    // The account whose rows are read for counter-entries, including cases in which none may be
    // found there.
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("counter");
    // The sides are swapped: 3,000 going out of the purse comes in on the card.
    QTest::newRow("purse charges e-money 2010") << 1010 << ChargeSuica << 3000 << 0 << 2010 << QStringList{"2026-07-01 510 +3000"};
    QTest::newRow("borrowed into purse from 6010") << 1010 << Borrow << 0 << 50000 << 6010 << QStringList{"2026-07-01 520 -50000"};
    // typeRow() holds the amount rule back until both amounts are set, so one post writes both
    // counter-entries. Posting at the first amount would leave the second to a later edit.
    QTest::newRow("both amounts: two, expenditure first")
        << 1010 << ChargeSuica << 1000 << 200 << 2010 << QStringList{"2026-07-01 510 +1000", "2026-07-01 510 -200"};
    QTest::newRow("e-money row tied to purse") << 2010 << ToPurse << 700 << 0 << 1010 << QStringList{};
    // The cash ledger writes no counter-entry for a category tied to a bank, although a bank row
    // tied to the purse does get one.
    QTest::newRow("purse row tied to a bank") << 1010 << ToBankB << 700 << 0 << 3020 << QStringList{};
    QTest::newRow("untied category") << 1010 << Shokuhi << 700 << 0 << 2010 << QStringList{};
}

// Posts one cash row and looks for counter-entries on the target account, in both tables and in
// the ledger's filtered view.
void TstLedger::genkinCounterEntries()
{
    QFETCH(int, kouza);
    QFETCH(int, himoku);
    QFETCH(int, out);
    QFETCH(int, in);
    QFETCH(int, target);
    QFETCH(QStringList, counter);
    Book b;
    b.choose(kouza, 2026);
    b.typeRow(LK::Genkin, QDate(2026, 7, 1), himoku, out, in);
    const QStringList own = b.rowsOf(LK::Genkin, kouza);
    QCOMPARE(own.size(), 1);
    // Counter-entries land in the cash table, never in the bank table, and are not shown here.
    QCOMPARE(b.rowsOf(LK::Genkin, target), counter);
    QCOMPARE(b.count("NyuuryokuDataBank"), 0);
    QCOMPARE(b.genkin().recordCount(), 1);
    if (!counter.isEmpty()) {
        b.rules->setKouzaShitei(LK::Genkin, false);
        // With the account filter off, the e-money counter-entries come into view: two of them
        // make 1 + 2 = 3 rows. One on a borrowing account stays hidden, which leaves 1.
        QCOMPARE(b.genkin().recordCount(), KouzaRange::isKariirekin(target) ? 1 : 1 + counter.size());
    }
    // The flag must be down again after the post, or the next edit would be handled as a new row.
    QVERIFY(!b.dm->IsNewGenkin);
}

void TstLedger::noCounterEntryOnLaterEdit()
{
    Book b;
    b.typeRow(LK::Genkin, QDate(2026, 7, 1), ChargeSuica, 3000);
    QCOMPARE(b.rowsOf(LK::Genkin, 2010).size(), 1);
    // The row is already posted, so this is an edit: the counter-entry of 3,000 has to become
    // 4,000 instead of getting a companion.
    b.genkin().setMoney("Sishutu", Money::yen(4000));
    b.genkin().checkBrowseMode();
    // A change that touches neither date, category, account nor amount must leave the
    // counter-entry as it is.
    b.genkin().setString("Bikou", QStringLiteral("changed"));
    b.genkin().post();
    // The counter-entry follows the amount; it is never written a second time.
    QCOMPARE(b.rowsOf(LK::Genkin, 2010), QStringList{"2026-07-01 510 +4000"});
    QCOMPARE(b.balances(LK::Genkin, 1010), QStringList{"-4000"});
    QCOMPARE(b.balances(LK::Genkin, 2010), QStringList{"4000"});
}

namespace {
// Every row of the book's cash and bank accounts: "<account>: <date> <category> ±amount".
QStringList wholeBook(Book &b)
{
    QStringList out;
    // Accounts missing from these two lists do not appear in the result, so a test that uses
    // another one has to add it here. Expected lists follow this order, cash codes first and then
    // bank codes, with an account's rows by RecordID.
    for (int k : {1010, 1020, 2010, 6010})
        for (const QString &r : b.rowsOf(LK::Genkin, k))
            out << QStringLiteral("%1: %2").arg(k).arg(r);
    for (int k : {3010, 3020})
        for (const QString &r : b.rowsOf(LK::Bank, k))
            out << QStringLiteral("%1: %2").arg(k).arg(r);
    return out;
}

// Every stored balance is what a walk from the opening balance gives.
void verifyBalancesWalked(Book &b)
{
    // Borrowing 6010 is not among them, so its balances are not checked here.
    const QList<QPair<LK, int>> accounts{{LK::Genkin, 1010}, {LK::Genkin, 1020}, {LK::Genkin, 2010}, {LK::Bank, 3010}, {LK::Bank, 3020}};
    for (const auto &[k, kouza] : accounts) {
        // Read before the walk, which overwrites the stored balances; read afterwards, the
        // comparison would always succeed.
        const QStringList stored = b.balances(k, kouza);
        // The date lies in 2026 and is not later than any row the calling test creates.
        b.rules->recalcZandakaOf(k, kouza, QDate(2026, 6, 1));
        QVERIFY2(b.balances(k, kouza) == stored, qPrintable(QStringLiteral("account %1: stored %2, walked %3")
                                                                .arg(kouza)
                                                                .arg(stored.join(QLatin1Char(' ')), b.balances(k, kouza).join(QLatin1Char(' ')))));
    }
}

void secondPurse(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (1020, '現金', 1, '小銭入れ')"));
}

// An edit as the grid makes it: "date", "amount", "category <code>", "account <code>" or "delete".
void changeRow(Cursor &c, LK k, const QString &change)
{
    // "category 520" splits into the word and the code 520. For "date" and "amount" there is no
    // second part and the code becomes 0, which those branches do not use.
    const QString what = change.section(QLatin1Char(' '), 0, 0);
    const int code = change.section(QLatin1Char(' '), 1, 1).toInt();
    if (what == QLatin1String("delete")) {
        c.deleteRecord();
        return;
    }
    // Nineteen days turn 1 July into 20 July, which is the date the expected rows carry.
    if (what == QLatin1String("date"))
        c.setDate("Hizuke", c.asDate("Hizuke").addDays(19));
    else if (what == QLatin1String("amount")) {
        // Takes the amount column that is already filled, so a deposit stays a deposit: 50,000
        // coming in becomes 51,000 and does not gain an expense beside it.
        const QString col = k == LK::Genkin ? (c.isNull("Sishutu") ? "Shuunyuu" : "Sishutu") : (c.isNull("Hikidasi") ? "Azukeire" : "Hikidasi");
        c.setMoney(col, c.asMoney(col) + Money::yen(1000)); // the amount's change posts the row
    } else if (what == QLatin1String("category"))
        c.setInt("HimokuCode", code);
    else
        c.setInt("KouzaCode", code);
    // Date, category and account changes are posted here, each in a post of its own. An amount has
    // already posted its row by this point.
    c.checkBrowseMode();
}
} // namespace

// A row that wrote a counter-entry, edited or deleted: its counter-entry becomes what the row's new
// values would write (moved, changed, deleted, or written on the account its new category or
// account gives) and every balance moved is walked, in the row's transaction. A row that wrote
// none gets none when edited.
void TstLedger::counterEntryFollowsItsRow_data()
{
    // Chooses the ledger as well as the account the row is typed on: 3010 for the bank, 1010 for
    // cash.
    QTest::addColumn<bool>("bank");
    QTest::addColumn<int>("himoku");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    QTest::addColumn<QString>("change");
    // The whole book after the change, apart from the three filler rows, in the order wholeBook()
    // gives.
    QTest::addColumn<QStringList>("book");
    // cash ledger, purse 1010 on 2026-07-01: a charge of the e-money card 2010, a borrowing from 6010
    QTest::newRow("cash, charge: date") << false << ChargeSuica << 3000 << 0 << "date"
                                        << QStringList{"1010: 2026-07-20 510 -3000", "2010: 2026-07-20 510 +3000"};
    QTest::newRow("cash, charge: amount") << false << ChargeSuica << 3000 << 0 << "amount"
                                          << QStringList{"1010: 2026-07-01 510 -4000", "2010: 2026-07-01 510 +4000"};
    // Category 520 is tied to 6010, so the row on the card goes away and the 3,000 comes in on the
    // borrowing account.
    QTest::newRow("cash, charge: category tied to a borrowing") << false << ChargeSuica << 3000 << 0 << "category 520"
                                                                << QStringList{"1010: 2026-07-01 520 -3000", "6010: 2026-07-01 520 +3000"};
    // Category 110 is tied to no account: the counter-entry is deleted and the row stands alone.
    QTest::newRow("cash, charge: category tied to nothing") << false << ChargeSuica << 3000 << 0 << "category 110"
                                                            << QStringList{"1010: 2026-07-01 110 -3000"};
    // The category still points to 2010, and 1020 is a purse like 1010, so the counter-entry stays
    // where it is.
    QTest::newRow("cash, charge: account another purse") << false << ChargeSuica << 3000 << 0 << "account 1020"
                                                         << QStringList{"1020: 2026-07-01 510 -3000", "2010: 2026-07-01 510 +3000"};
    // The row moves onto the very account its category is tied to. An account gets no
    // counter-entry from itself, so the +3,000 disappears.
    QTest::newRow("cash, charge: account the e-money card") << false << ChargeSuica << 3000 << 0 << "account 2010"
                                                            << QStringList{"2010: 2026-07-01 510 -3000"};
    QTest::newRow("cash, charge: deleted") << false << ChargeSuica << 3000 << 0 << "delete" << QStringList{};
    QTest::newRow("cash, borrowing: date") << false << Borrow << 0 << 50000 << "date"
                                           << QStringList{"1010: 2026-07-20 520 +50000", "6010: 2026-07-20 520 -50000"};
    QTest::newRow("cash, borrowing: amount") << false << Borrow << 0 << 50000 << "amount"
                                             << QStringList{"1010: 2026-07-01 520 +51000", "6010: 2026-07-01 520 -51000"};
    QTest::newRow("cash, borrowing: deleted") << false << Borrow << 0 << 50000 << "delete" << QStringList{};
    // The row wrote nothing when it was new, so a tied category given to it later does not create
    // a counter-entry.
    QTest::newRow("cash, untied row: category tied, still none") << false << Shokuhi << 700 << 0 << "category 510"
                                                                 << QStringList{"1010: 2026-07-01 510 -700"};
    QTest::newRow("cash, untied row: deleted") << false << Shokuhi << 700 << 0 << "delete" << QStringList{};
    // bank ledger, bank 3010 on 2026-07-01: to the purse, to bank 3020, a deposit from the e-money card
    QTest::newRow("bank, to purse: date") << true << ToPurse << 10000 << 0 << "date"
                                          << QStringList{"1010: 2026-07-20 530 +10000", "3010: 2026-07-20 530 -10000"};
    QTest::newRow("bank, to purse: amount") << true << ToPurse << 10000 << 0 << "amount"
                                            << QStringList{"1010: 2026-07-01 530 +11000", "3010: 2026-07-01 530 -11000"};
    // The counter-entry changes tables: it is deleted from the purse's cash rows and written among
    // the bank rows of 3020.
    QTest::newRow("bank, to purse: category tied to bank 3020") << true << ToPurse << 10000 << 0 << "category 540"
                                                                << QStringList{"3010: 2026-07-01 540 -10000", "3020: 2026-07-01 540 +10000"};
    QTest::newRow("bank, to purse: account 3020") << true << ToPurse << 10000 << 0 << "account 3020"
                                                  << QStringList{"1010: 2026-07-01 530 +10000", "3020: 2026-07-01 530 -10000"};
    QTest::newRow("bank, to purse: deleted") << true << ToPurse << 10000 << 0 << "delete" << QStringList{};
    QTest::newRow("bank, to bank: date") << true << ToBankB << 800 << 0 << "date"
                                         << QStringList{"3010: 2026-07-20 540 -800", "3020: 2026-07-20 540 +800"};
    // The opposite way, from the bank table to the cash table.
    QTest::newRow("bank, to bank: category tied to the purse") << true << ToBankB << 800 << 0 << "category 530"
                                                               << QStringList{"1010: 2026-07-01 530 +800", "3010: 2026-07-01 530 -800"};
    // Account 3020 is now both the row's own account and its target, so one row is left.
    QTest::newRow("bank, to bank: account its own target") << true << ToBankB << 800 << 0 << "account 3020"
                                                           << QStringList{"3020: 2026-07-01 540 -800"};
    QTest::newRow("bank, to bank: deleted") << true << ToBankB << 800 << 0 << "delete" << QStringList{};
    // A deposit swaps the other way: 10,000 coming in on 3010 goes out of the card at first, and
    // out of the purse after the change.
    QTest::newRow("bank, deposit from e-money: category tied to the purse") << true << ChargeSuica << 0 << 10000 << "category 530"
                                                                            << QStringList{"1010: 2026-07-01 530 -10000", "3010: 2026-07-01 530 +10000"};
    QTest::newRow("bank, deposit from e-money: amount") << true << ChargeSuica << 0 << 10000 << "amount"
                                                        << QStringList{"2010: 2026-07-01 510 -11000", "3010: 2026-07-01 510 +11000"};
    QTest::newRow("bank, untied row: category tied, still none") << true << Shokuhi << 900 << 0 << "category 540"
                                                                 << QStringList{"3010: 2026-07-01 540 -900"};
}

// Types one row, changes it the way the grid would, and compares the whole book with what the
// row's new values call for. Balances are verified before and after the change.
void TstLedger::counterEntryFollowsItsRow()
{
    QFETCH(bool, bank);
    QFETCH(int, himoku);
    QFETCH(int, out);
    QFETCH(int, in);
    QFETCH(QString, change);
    QFETCH(QStringList, book);
    Book b(secondPurse);
    b.setOpening(1010, 2026, 100000);
    b.setOpening(3010, 2026, 100000);
    // Rows before and after, whose balances the change moves.
    b.insertCash(QDate(2026, 6, 1), 2010, Shokuhi, 100);
    // The fillers of 1 December lie behind every date the typed row can have, so their balances
    // have to move with its counter-entry.
    b.insertCash(QDate(2026, 12, 1), 2010, Shokuhi, 100);
    b.insertBank(QDate(2026, 12, 1), 3020, Shokuhi, 100);
    // SQL rows have no balance yet. They are walked here, or the first check below would find
    // empty values where a walk gives numbers.
    for (int kouza : {2010, 3020})
        b.rules->recalcZandakaOf(kouza == 2010 ? LK::Genkin : LK::Bank, kouza, QDate(2026, 6, 1));
    const LK k = bank ? LK::Bank : LK::Genkin;
    b.choose(bank ? 3010 : 1010, 2026);
    b.typeRow(k, QDate(2026, 7, 1), himoku, out, in);
    // Checked before the change too, so that a difference found later must come from the change.
    verifyBalancesWalked(b);
    // The date is enough to find the typed row, since the ledger lists the chosen account alone.
    QVERIFY(b.rules->cursor(k).locate("Hizuke", QDate(2026, 7, 1)));
    changeRow(b.rules->cursor(k), k, change);
    QStringList got = wholeBook(b);
    // The fillers go by their exact text; they are the same in each case and would only repeat
    // themselves in the table above.
    got.removeAll(QStringLiteral("2010: 2026-06-01 110 -100"));
    got.removeAll(QStringLiteral("2010: 2026-12-01 110 -100"));
    got.removeAll(QStringLiteral("3020: 2026-12-01 110 -100"));
    QCOMPARE(got, book);
    // Covers the account the counter-entry has left as well as the one it went to.
    verifyBalancesWalked(b);
    QVERIFY(b.msgs.shown.isEmpty());
}

// The walk fails after the row and its counter-entry were written: neither the edit nor the
// delete is kept, nor any balance.
void TstLedger::counterEntryEditFailsWhole_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("date") << "date";
    QTest::newRow("category") << "category 540";
    QTest::newRow("delete") << "delete";
}

// Makes the last write of an edit or delete fail and checks that nothing of it remains, in either
// table.
void TstLedger::counterEntryEditFailsWhole()
{
    QFETCH(QString, change);
    Book b;
    // It lies after the row of 1 July on the same account, so a change to that row makes the walk
    // update this one and run into the trigger.
    b.insertBank(QDate(2026, 7, 10), 3010, Shokuhi, 500); // its balance moves with the row
    b.choose(3010, 2026);
    b.typeRow(LK::Bank, QDate(2026, 7, 1), ToPurse, 10000);
    const QStringList before = wholeBook(b);
    // The balances are kept apart because wholeBook() does not include them.
    const QStringList purse = b.balances(LK::Genkin, 1010), bank = b.balances(LK::Bank, 3010);
    // Created after the row was typed, since that post walks balances as well and would have
    // failed. The trigger fires when a bank balance is updated, by which time the row itself has
    // been written.
    b.db().exec(QStringLiteral("CREATE TRIGGER NyuuryokuDataBank.FailWalk BEFORE UPDATE OF Zandaka ON NyuuryokuDataBank "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QVERIFY(b.bank().locate("Hizuke", QDate(2026, 7, 1)));
    QVERIFY_THROWS_EXCEPTION(EngineError, changeRow(b.bank(), LK::Bank, change));
    // The purse's counter-entry has to be back too, although it lies in a different attached
    // database than the bank row: one transaction covers both.
    QCOMPARE(wholeBook(b), before);
    QCOMPARE(b.balances(LK::Genkin, 1010), purse);
    QCOMPARE(b.balances(LK::Bank, 3010), bank);
}

void TstLedger::cancelledNewRowDoesNotMakeNextEditNew()
{
    // A new row given up must not leave the next edit of an existing row looking new.
    Book b;
    b.typeRow(LK::Genkin, QDate(2026, 7, 1), ChargeSuica, 3000);
    b.genkin().append();
    QVERIFY(b.dm->IsNewGenkin);
    b.genkin().cancel();
    // If the flag stayed up, the memo posted below would count as a new row and book the charge of
    // 3,000 on the card a second time.
    QVERIFY(!b.dm->IsNewGenkin);
    b.genkin().first();
    b.genkin().setString("Bikou", QStringLiteral("memo"));
    b.genkin().post();
    QCOMPARE(b.rowsOf(LK::Genkin, 2010).size(), 1);
}

// The post is started by the amount and must be refused before anything is written, the
// counter-entry included.
void TstLedger::rowWithoutDateIsRefusedWithoutCounterEntry()
{
    Book b;
    Cursor &c = b.genkin();
    c.append();
    c.setInt("HimokuCode", ChargeSuica);
    bool refused = false;
    try {
        c.setMoney("Sishutu", Money::yen(3000)); // the amount posts the row, which has no date
    } catch (const EngineError &e) {
        // The message has to call the column by its caption, as the user sees it.
        refused = e.message().contains(QStringLiteral("日付"));
    }
    QVERIFY(refused);
    // The refusal keeps what was typed, so the date can be added to the same row instead of
    // starting over.
    QCOMPARE(c.state(), Cursor::State::Insert);
    QCOMPARE(b.count("NyuuryokuData"), 0);
    // Given its date, the row posts with its counter-entry.
    c.setDate("Hizuke", QDate(2026, 7, 2));
    // An explicit post, as the amount was set earlier and will not trigger another one.
    c.post();
    QCOMPARE(b.rowsOf(LK::Genkin, 2010), QStringList{"2026-07-02 510 +3000"});
    QCOMPARE(b.rowsOf(LK::Genkin, 1010).size(), 1);
}

void TstLedger::failedEntryTakesItsCounterEntryAlong()
{
    Book b;
    // The entry's own write fails after its counter-entry was written.
    b.db().exec(QStringLiteral("CREATE TRIGGER NyuuryokuData.FailOnMark BEFORE INSERT ON NyuuryokuData WHEN NEW.Bikou = 'fail' "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Cursor &c = b.genkin();
    c.append();
    c.setDate("Hizuke", QDate(2026, 7, 3));
    c.setInt("HimokuCode", ChargeSuica);
    // The mark must be in the row before the amount, whose change posts it at once.
    c.setString("Bikou", QStringLiteral("fail"));
    QVERIFY_THROWS_EXCEPTION(EngineError, c.setMoney("Sishutu", Money::yen(3000)));
    // Zero rows means that the counter-entry already written was undone together with the failed
    // insert.
    QCOMPARE(b.count("NyuuryokuData"), 0);
    // Unlike a row refused for a missing value, one whose write fails in the database does not
    // stay open.
    QVERIFY(!c.isEditing());
    // The failure must not leave this cursor in the middle of an insert either.
    QCOMPARE(b.dm->TableNyuuryokuData->state(), Cursor::State::Browse);
}

void TstLedger::appendSetsLastCounterAndFlag()
{
    Book b;
    b.typeRow(LK::Genkin, QDate(2026, 1, 5), Shokuhi, 10);
    b.typeRow(LK::Genkin, QDate(2026, 1, 6), ChargeSuica, 10); // writes a counter-entry too
    // The counter-entry has used up a number of its own, so the last number is asked of the
    // database and not derived from the two rows typed.
    const qint64 handedOut = b.db().lastAutoInc("NyuuryokuData", "Counter");
    b.genkin().append();
    QVERIFY(b.dm->IsNewGenkin);
    // The number is known as soon as the row is appended, before it is posted.
    QCOMPARE(b.dm->LastCounter, handedOut + 1);
    b.genkin().setDate("Hizuke", QDate(2026, 1, 7));
    b.genkin().setInt("HimokuCode", Shokuhi);
    b.genkin().post();
    // The number announced and the one the database gives must agree, or code using LastCounter
    // would point to another row.
    QCOMPARE(b.genkin().asInt("Counter"), b.dm->LastCounter);
    QVERIFY(!b.dm->IsNewGenkin);
}

// ---------------------------------------------------------------- bank ledger

void TstLedger::bankCounterEntries_data()
{
    QTest::addColumn<int>("himoku");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    QTest::addColumn<QStringList>("cash1010");
    QTest::addColumn<QStringList>("bank3020");
    QTest::newRow("withdrawal 10,000 to purse 1010") << ToPurse << 10000 << 0 << QStringList{"2026-08-01 530 +10000"} << QStringList{};
    // A deposit on 3010 is taken from 3020, hence the minus.
    QTest::newRow("deposit 5,000 tied to 3020") << ToBankB << 0 << 5000 << QStringList{} << QStringList{"2026-08-01 540 -5000"};
    QTest::newRow("withdrawal tied to 3020") << ToBankB << 800 << 0 << QStringList{} << QStringList{"2026-08-01 540 +800"};
    // The bank ledger differs from the cash ledger here: 700 is booked on 3020 and the deposit of
    // 300 gets no counter-entry.
    QTest::newRow("both amounts: the withdrawal only") << ToBankB << 700 << 300 << QStringList{} << QStringList{"2026-08-01 540 +700"};
    // The category is tied to 3010, the account the row is on, and an account is not its own
    // counterpart.
    QTest::newRow("own account: none") << ToBankA << 900 << 0 << QStringList{} << QStringList{};
    QTest::newRow("untied category") << Shokuhi << 900 << 0 << QStringList{} << QStringList{};
}

// Types one bank row and reads the possible targets in both tables, the purse and the second bank.
void TstLedger::bankCounterEntries()
{
    QFETCH(int, himoku);
    QFETCH(int, out);
    QFETCH(int, in);
    QFETCH(QStringList, cash1010);
    QFETCH(QStringList, bank3020);
    Book b;
    b.choose(3010, 2026);
    b.typeRow(LK::Bank, QDate(2026, 8, 1), himoku, out, in);
    QCOMPARE(b.rowsOf(LK::Bank, 3010).size(), 1);
    QCOMPARE(b.rowsOf(LK::Genkin, 1010), cash1010);
    QCOMPARE(b.rowsOf(LK::Bank, 3020), bank3020);
    QVERIFY(!b.dm->IsNewBank);
    // The counter-entry may go into the cash table, so the cash ledger's flag is checked as well.
    QVERIFY(!b.dm->IsNewGenkin);
    if (!cash1010.isEmpty()) {
        // The cash ledger was re-filtered: back on the purse, the transfer shows there.
        b.dm->CurKouzaCode = 1010;
        // Setting the account alone does not change what the ledger lists; the filter has to be
        // applied again.
        b.rules->refilter(LK::Genkin);
        QCOMPARE(b.genkin().recordCount(), 1);
        QCOMPARE(b.genkin().asMoney("Shuunyuu"), Money::yen(10000));
    }
}

// A password change or a backup closes every cursor, reconnects and reopens them; the first
// withdrawal to the purse afterwards must still book its counter-entry.
void TstLedger::transferAfterDataSetsReopened()
{
    Book b;
    b.choose(3010, 2026);
    // The order counts: cursors are closed before the database is opened again, and are reopened
    // on the new connection.
    b.dm->closeAll();
    b.dm->DatabaseMobu.open(b.dm->dataFolder());
    b.dm->openAll();
    b.choose(3010, 2026);
    // The other modules reopen their cursors too, which pushes older tables out of the attached set.
    for (const char *t : {"NenkanShuukeihyou", "NyuuryokuDataZeiHoken", "CreditMaster", "CreditShousai", "SiharaiYoteihyou",
                          "LoanSiharaiItiran", "KouzaList", "ZandakaList"})
        b.db().select(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t)));
    // This post needs the bank table and the cash table together, after the reads above have gone
    // through other tables.
    b.typeRow(LK::Bank, QDate(2026, 8, 1), ToPurse, 10000);
    // The recorded messages are printed on failure, as they would name the cause of a refused
    // transfer.
    QVERIFY2(b.msgs.shown.isEmpty(), qPrintable(b.msgs.texts().join(QLatin1Char('\n'))));
    QCOMPARE(b.rowsOf(LK::Bank, 3010).size(), 1);
    QCOMPARE(b.rowsOf(LK::Genkin, 1010), QStringList{"2026-08-01 530 +10000"});
}

// Follows bank balances through three situations: typed rows, a post while no account is
// specified, and the button.
void TstLedger::bankBalances()
{
    Book b;
    b.setOpening(3010, 2026, 100000);
    b.insertBank(QDate(2025, 12, 31), 3010, Shokuhi, 99999); // the year before
    b.choose(3010, 2026);
    // The later date is typed first. The row of 5 January then goes before it: 100,000 - 30,000 =
    // 70,000, and 70,000 + 250,000 = 320,000.
    b.typeRow(LK::Bank, QDate(2026, 1, 25), Kyuuyo, 0, 250000);
    b.typeRow(LK::Bank, QDate(2026, 1, 5), Shokuhi, 30000);
    // The row of 2025 keeps its empty balance, since a walk stays within the fiscal year.
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"-", "70000", "320000"}));
    // "指定しない": the button walks nothing, but a post walks its row's account in the post's
    // transaction, whatever the ledger lists.
    b.rules->setKouzaShitei(LK::Bank, false);
    b.bank().last();
    // The deposit of 250,000 becomes 1, so the last balance is 70,000 + 1.
    b.bank().setMoney("Azukeire", Money::yen(1));
    b.bank().post();
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"-", "70000", "70001"}));
    // Empties the balances, so that a walk by the button would be noticed.
    b.db().exec(QStringLiteral("UPDATE NyuuryokuDataBank SET Zandaka = NULL"));
    QVERIFY(!b.rules->recalcZandaka(LK::Bank, true));
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"-", "-", "-"}));
    // The bank button asks, whatever the account.
    b.rules->setKouzaShitei(LK::Bank, true);
    b.dm->CurKouzaCode = 3010;
    // Removes what the earlier button call may have recorded, leaving one question to compare.
    b.msgs.clear();
    QVERIFY(b.rules->recalcZandaka(LK::Bank, true));
    QCOMPARE(b.msgs.texts(), QStringList{LedgerTexts::AskRecalc});
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"-", "70000", "70001"}));
}

// ---------------------------------------------------------------- entry helpers

namespace {
// Answers the amount dialog: records what it was shown and confirms with the given amount.
struct Answer {
    // What the dialog was offered, one entry per call; an empty list means that it never opened.
    QList<InputCurrencyValues> seen;
    qint64 yen = 0;
    // With 0 the category stays as offered.
    int changeHimokuTo = 0;
    // False acts as a cancelled dialog.
    bool ok = true;
    // The callback keeps a pointer to this Answer, which must therefore live until the helper has
    // returned.
    AmountDialogRunner runner()
    {
        return [this](InputCurrencyValues &v) {
            // Copied before anything is changed, so the tests see the values offered and not the
            // answer.
            seen << v;
            // Set even when the dialog is cancelled; the helper has to ignore the amount then.
            v.kingaku = Money::yen(yen);
            if (changeHimokuTo)
                v.himokuCode = changeHimokuTo;
            return ok;
        };
    }
};
}

void TstLedger::fillFromCategory_data()
{
    QTest::addColumn<bool>("bankPage");
    QTest::addColumn<int>("himoku");
    // The caption and the column both follow from the page and from whether the category is income
    // or expenditure.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("column");
    QTest::newRow("cash, expenditure") << false << Shokuhi << "支出額" << "Sishutu";
    QTest::newRow("cash, income") << false << Kyuuyo << "収入額" << "Shuunyuu";
    QTest::newRow("bank, expenditure") << true << Shokuhi << "引出額" << "Hikidasi";
    QTest::newRow("bank, income") << true << Kyuuyo << "預入額" << "Azukeire";
}

// Runs the helper from the chosen category to the posted row and checks both what the dialog was
// offered and what was written.
void TstLedger::fillFromCategory()
{
    QFETCH(bool, bankPage);
    QFETCH(int, himoku);
    QFETCH(QString, caption);
    QFETCH(QString, column);
    Book b;
    const PageAccount acct = bankPage ? PageAccount{3010, QStringLiteral("A銀行")} : PageAccount{1010, QStringLiteral("財布")};
    b.choose(acct.kouzaCode, 2026);
    // The date the dialog offers. Answer leaves it alone, so the row has to carry it.
    b.dm->InputHizuke = QDate(2026, 4, 1);
    // Stands for the user's choice in the category list, from which the helper reads.
    b.dm->TableHimokuList->locate("HimokuCode", himoku);
    Answer a;
    a.yen = 1234;
    QVERIFY(InputFromHimokuList(*b.dm, bankPage ? InputPage::Bank : InputPage::Genkin, acct, a.runner()));
    QCOMPARE(a.seen.size(), 1);
    QCOMPARE(a.seen[0].caption, caption);
    QCOMPARE(a.seen[0].labelQuery, caption);
    QCOMPARE(a.seen[0].himokuCode, himoku);
    QCOMPARE(a.seen[0].kouzamei, acct.kouzamei);
    QVERIFY(!a.seen[0].showSiharaiHouhou);
    QVERIFY(a.seen[0].tenmei.isEmpty());
    // The amount posted the row in the chosen column and refreshed the balance.
    Cursor &c = b.rules->cursor(bankPage ? LK::Bank : LK::Genkin);
    QCOMPARE(c.state(), Cursor::State::Browse);
    QCOMPARE(c.recordCount(), 1);
    QCOMPARE(c.asMoney(column), Money::yen(1234));
    QCOMPARE(c.asInt("KouzaCode"), acct.kouzaCode);
    QCOMPARE(c.asInt("HimokuCode"), himoku);
    QCOMPARE(c.asDate("Hizuke"), QDate(2026, 4, 1));
    // It is the account's one row, with nothing carried in, so the balance is the amount itself:
    // minus for money going out, plus for money coming in.
    QCOMPARE(c.asMoney("Zandaka").toYen(), column == "Sishutu" || column == "Hikidasi" ? -1234 : 1234);
}

void TstLedger::fillWithoutAttributeLeavesRowOpen()
{
    Book b;
    b.dm->TableHimokuList->locate("HimokuCode", Transfer);
    Answer a;
    a.yen = 500;
    // True says that the dialog was confirmed and a row begun, not that the row has been posted.
    QVERIFY(InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, a.runner()));
    QCOMPARE(a.seen[0].caption, InputTexts::DefaultCaption);
    QCOMPARE(a.seen[0].labelQuery, InputTexts::DefaultQuery);
    Cursor &c = b.genkin();
    QCOMPARE(c.state(), Cursor::State::Insert);
    // The attribute names neither side, so the 500 is not written to either column; the user has
    // to decide.
    QVERIFY(c.isNull("Sishutu") && c.isNull("Shuunyuu"));
    QCOMPARE(c.asInt("HimokuCode"), Transfer);
    // A row without an amount can be posted, and the category is tied to no account, so one row is
    // all there is.
    c.post();
    QCOMPARE(b.count("NyuuryokuData"), 1);
}

void TstLedger::categoryChangedInDialogDecidesColumn()
{
    Book b;
    b.dm->TableHimokuList->locate("HimokuCode", Shokuhi);
    Answer a;
    a.yen = 300000;
    // The dialog opens for an expenditure and comes back with an income category.
    a.changeHimokuTo = Kyuuyo;
    QVERIFY(InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, a.runner()));
    QCOMPARE(a.seen[0].caption, QStringLiteral("支出額"));
    QCOMPARE(b.genkin().asInt("HimokuCode"), Kyuuyo);
    // The column is chosen by the category returned. Going by the one offered would have booked
    // the salary as an expense.
    QCOMPARE(b.genkin().asMoney("Shuunyuu"), Money::yen(300000));
    QVERIFY(b.genkin().isNull("Sishutu"));
    // The category list moves along to the category finally used.
    QCOMPARE(b.dm->TableHimokuList->asInt("HimokuCode"), Kyuuyo);
}

void TstLedger::fillFromShop()
{
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1, HimokuCode2) VALUES (110, 'イオン', 110, 120)"));
        db.exec(QStringLiteral("INSERT INTO OmiseListSelect (TenmeiCode, HimokuCode) VALUES (110, 110), (110, 120)"));
    });
    Cursor &o = *b.dm->TableOmiseListSelect;
    // The shop is listed with two categories; the second pair is chosen, so that a helper taking
    // the first one would be noticed.
    QVERIFY(o.locate({"TenmeiCode", "HimokuCode"}, {110, 120}));
    QCOMPARE(o.asString("LookTenmei"), QStringLiteral("イオン"));
    QCOMPARE(o.asString("LookHimokumei"), QStringLiteral("日用品"));
    b.dm->InputHizuke = QDate(2026, 9, 9);
    Answer a;
    a.yen = 980;
    QVERIFY(InputFromOmiseHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, a.runner()));
    QCOMPARE(a.seen[0].caption, QStringLiteral("支出額"));
    // From the shop list the label ends in a full-width colon, whereas from the category list it
    // equals the caption.
    QCOMPARE(a.seen[0].labelQuery, QStringLiteral("支出額："));
    QCOMPARE(a.seen[0].tenmei, QStringLiteral("イオン"));
    QCOMPARE(a.seen[0].himokuCode, 120);
    QCOMPARE(a.seen[0].hizuke, QDate(2026, 9, 9));
    QCOMPARE(b.dm->TableHimokuList->asInt("HimokuCode"), 120); // the sub-items follow the pair's category
    QCOMPARE(b.genkin().state(), Cursor::State::Browse);
    QCOMPARE(b.genkin().asString("Tenmei"), QStringLiteral("イオン"));
    QCOMPARE(b.genkin().asMoney("Sishutu"), Money::yen(980));
    // The shop is remembered in the data module besides being written to the row.
    QCOMPARE(b.dm->InputTenmei, QStringLiteral("イオン"));
}

void TstLedger::shopOnBankPageDoesNothing()
{
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT INTO OmiseList (TenmeiCode, Tenmei, HimokuCode1) VALUES (110, 'イオン', 110)"));
        db.exec(QStringLiteral("INSERT INTO OmiseListSelect (TenmeiCode, HimokuCode) VALUES (110, 110)"));
    });
    b.choose(3010, 2026);
    Answer a;
    // The helper gives up before the dialog opens, which is why nothing has been recorded in seen.
    QVERIFY(!InputFromOmiseHimokuList(*b.dm, InputPage::Bank, {3010, QStringLiteral("A銀行")}, a.runner()));
    QVERIFY(a.seen.isEmpty());
    QCOMPARE(b.bank().state(), Cursor::State::Browse);
    // Both tables are counted, so a row that went to the cash ledger by mistake would show as
    // well.
    QCOMPARE(b.count("NyuuryokuDataBank") + b.count("NyuuryokuData"), 0);
}

void TstLedger::cancelledDialogAddsNothing()
{
    Book b;
    b.dm->TableHimokuList->locate("HimokuCode", Shokuhi);
    const QDate before(2026, 1, 1);
    b.dm->InputHizuke = before;
    Answer a;
    a.ok = false;
    // A cancelled dialog must leave no open row, no message and no changed date, since the row is
    // begun only after the OK.
    QVERIFY(!InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, a.runner()));
    QCOMPARE(a.seen.size(), 1);
    QCOMPARE(b.genkin().state(), Cursor::State::Browse);
    QCOMPARE(b.count("NyuuryokuData"), 0);
    QCOMPARE(b.dm->InputHizuke, before);
    QVERIFY(b.msgs.shown.isEmpty());
}

void TstLedger::dateCarriesToNextDialog()
{
    Book b;
    b.dm->TableHimokuList->locate("HimokuCode", Shokuhi);
    b.dm->InputHizuke = QDate(1899, 12, 30); // never set: today
    // Answers the first dialog with a date of its own, which Answer cannot do.
    AmountDialogRunner first = [](InputCurrencyValues &v) {
        v.hizuke = QDate(2026, 3, 5);
        v.kingaku = Money::yen(10);
        return true;
    };
    QVERIFY(InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, first));
    Answer a;
    a.yen = 20;
    QVERIFY(InputFromHimokuList(*b.dm, InputPage::Genkin, {1010, QStringLiteral("財布")}, a.runner()));
    // The date confirmed in the first dialog is offered in the second, so several receipts of one
    // day need it typed once.
    QCOMPARE(a.seen[0].hizuke, QDate(2026, 3, 5));
    // Both rows have the same date and keep their order: -10, then -10 - 20 = -30.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"-10", "-30"}));
    // Without a date ever set, the dialog offers today.
    b.dm->InputHizuke = QDate();
    // The current day is passed in as an argument, so the check does not depend on the clock.
    QCOMPARE(InputCurrency::create(*b.dm, {1010, QStringLiteral("財布")}, QDate(2026, 6, 1)).hizuke, QDate(2026, 6, 1));
}

// ---------------------------------------------------------------- balance list and carry-over

void TstLedger::closingBalances()
{
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, Zandaka) VALUES "
                               "(4010, '2019-05-01', 110, 30000 * 10000, 12000 * 10000), (4010, '2027-02-01', 110, 8000 * 10000, 8000 * 10000), "
                               "(5010, '2020-01-01', 160, 900000 * 10000, 500000 * 10000)"));
    });
    ZandakaRules &z = ZandakaRules::install(*b.dm);
    z.setMainWindowExists(true);
    b.setOpening(1010, 2026, 50000);
    b.setOpening(2010, 2026, 1500); // no entries: closing = opening
    b.setOpening(4010, 2026, 999);  // a card's opening plays no part
    const QDate first(2026, 1, 1), last(2026, 12, 31);
    // The rows of the days just outside the year have odd amounts, so that counting either by
    // mistake would show in the result.
    b.insertCash(first.addDays(-1), 1010, Kyuuyo, 0, 7777);
    // Purse: 50,000 + 300,000 - 280,000 = 70,000, with both boundary days counted.
    b.insertCash(first, 1010, Kyuuyo, 0, 300000);
    b.insertCash(last, 1010, Shokuhi, 280000);
    b.insertCash(last.addDays(1), 1010, Shokuhi, 6666);
    b.insertBank(first, 3010, Kyuuyo, 0, 200000);
    b.insertBank(last, 3010, Shokuhi, 50000);
    b.insertCash(QDate(2026, 5, 1), 6010, Borrow, 40000);
    z.chooseYear(true, 2026); // rows with opening 0 for every account lacking one
    // Carrying over is blocked until the closing balances have been computed, as it copies them
    // into the next year.
    QVERIFY(!z.carryOverEnabled());
    QVERIFY(z.calcKimatuZandaka());
    QVERIFY(z.carryOverEnabled());
    // Read straight from the table, to see what was stored and not what the list cursor holds.
    const QueryResult r = b.db().select("SELECT KouzaCode, KishuZandaka, KimatuZandaka FROM ZandakaList WHERE KaikeiNendo = 2026 ORDER BY KouzaCode");
    QStringList got;
    for (int i = 0; i < r.size(); ++i)
        got << QStringLiteral("%1:%2:%3").arg(r.toInt(i, "KouzaCode")).arg(r.toMoney(i, "KishuZandaka").toYen()).arg(r.toMoney(i, "KimatuZandaka").toYen());
    // Cards and loans: minus what their registrations still owe, whatever the dates.
    QCOMPARE(got, (QStringList{"1010:50000:70000", "2010:1500:1500", "3010:0:150000", "3020:0:0", "4010:999:-20000", "5010:0:-500000",
                               "6010:0:-40000"}));
    // After the computation the list is back on its first row.
    QCOMPARE(b.dm->TableFilteredZandakaList->recNo(), 0);
}

void TstLedger::chooseYearCreatesRows()
{
    Book b([](Database &db) { db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2027, '2027-01-01', '2027-12-31')")); });
    ZandakaRules &z = ZandakaRules::install(*b.dm);
    z.setMainWindowExists(true);
    b.insertCash(QDate(2027, 3, 1), 2010, Kyuuyo, 0, 100);
    // No row for 2027 yet: the computation passes the accounts by.
    z.chooseYear(false, 2027);
    const int before = b.count("ZandakaList");
    // The book has seven accounts: the purse and the six that seed() adds.
    QCOMPARE(before, 8); // 1010/2026 plus 7 rows made for 2027
    // Deleted behind the cursor's back, which is why the list has to be refreshed before the
    // computation.
    b.db().exec("DELETE FROM ZandakaList WHERE KaikeiNendo = 2027 AND KouzaCode = 2010");
    b.dm->TableFilteredZandakaList->refresh();
    QVERIFY(z.calcKimatuZandaka());
    // The computation updates existing rows and makes none, so the e-money account is passed by
    // although it has an entry in 2027.
    QCOMPARE(b.db().select("SELECT COUNT(*) AS n FROM ZandakaList WHERE KouzaCode = 2010").toInt(0, "n"), 0);
    // Choosing the year (ticked) shows only its rows and gives the missing account its row.
    z.chooseYear(true, 2027);
    QCOMPARE(b.dm->TableFilteredZandakaList->recordCount(), 7);
    QVERIFY(b.dm->TableFilteredZandakaList->locate({"KouzaCode", "KaikeiNendo"}, {2010, 2027}));
    QCOMPARE(b.dm->TableFilteredZandakaList->asMoney("KishuZandaka"), Money());
    // The closing balance of a new row is empty and not 0, which tells "not computed yet" apart
    // from a real zero.
    QVERIFY(b.dm->TableFilteredZandakaList->isNull("KimatuZandaka"));
    QCOMPARE(b.dm->TableFilteredZandakaList->asString("LookKouzamei"), QStringLiteral("Suica"));
    QCOMPARE(b.dm->TableFilteredZandakaList->asString("LookKouzaShurui"), QStringLiteral("電子マネー"));
}

void TstLedger::carryOverOverwritesOnlyOpening()
{
    Book b([](Database &db) {
        db.exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2009, '2009-01-01', '2009-12-31')");
        // The closing balances 111 and 222 of 2010 are recognisable marks: they must come through
        // the carry-over unchanged.
        db.exec("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka, KimatuZandaka) VALUES "
                "(1010, 2009, 1000 * 10000, NULL), (3010, 2009, 5000 * 10000, NULL), (1010, 2010, 1 * 10000, 111 * 10000), "
                "(2010, 2010, 2 * 10000, 222 * 10000)");
        db.exec("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2010, '2010-01-01', '2010-12-31')");
    });
    b.insertCash(QDate(2009, 6, 1), 1010, Shokuhi, 400);
    b.insertCash(QDate(2010, 3, 1), 1010, Shokuhi, 100);
    ZandakaRules &z = ZandakaRules::install(*b.dm);
    z.setMainWindowExists(true);
    // Reduces the book to three accounts, so that the result has three rows to follow.
    b.db().exec("DELETE FROM KouzaList WHERE KouzaCode NOT IN (1010, 2010, 3010)");
    z.chooseYear(true, 2009); // 2010 (e-money) gets its 2009 row with opening 0
    QVERIFY(z.calcKimatuZandaka());
    QVERIFY(z.carryOver());
    // One computation allows one carry-over; the next needs the balances computed again.
    QVERIFY(!z.carryOverEnabled());
    const QueryResult r = b.db().select("SELECT KouzaCode, KishuZandaka, KimatuZandaka FROM ZandakaList WHERE KaikeiNendo = 2010 ORDER BY KouzaCode");
    QStringList got;
    for (int i = 0; i < r.size(); ++i)
        got << QStringLiteral("%1:%2:%3").arg(r.toInt(i, "KouzaCode")).arg(r.toMoney(i, "KishuZandaka").toYen())
                   .arg(r.isNull(i, "KimatuZandaka") ? QStringLiteral("-") : QString::number(r.toMoney(i, "KimatuZandaka").toYen()));
    // Purse: 1,000 - 400 = 600 replaces the opening of 1. E-money closes 2009 at 0, which replaces
    // the 2. Bank 3010 had no row for 2010 and gets one with 5,000 and an empty closing balance.
    QCOMPARE(got, (QStringList{"1010:600:111", "2010:0:222", "3010:5000:-"}));
    QCOMPARE(b.msgs.texts("confirm"), QStringList{ZandakaTexts::AskCarryOver});
    // The next year's balances walked from the opening balance carried, with it.
    QCOMPARE(b.balances(LK::Genkin, 1010), (QStringList{"-", "500"}));
}

void TstLedger::carryOverAllYearsTakesLatest()
{
    Book b([](Database &db) {
        db.exec("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka, KimatuZandaka) VALUES "
                "(2010, 2024, 0, 100 * 10000), (2010, 2025, 0, 200 * 10000), (3010, 2025, 0, 300 * 10000)");
        db.exec("UPDATE ZandakaList SET KimatuZandaka = 9000000 * 10000 WHERE KouzaCode = 1010 AND KaikeiNendo = 2026");
    });
    ZandakaRules &z = ZandakaRules::install(*b.dm);
    z.setMainWindowExists(true);
    // With false the list is not limited to 2024, and the carry-over goes by the rows listed.
    z.chooseYear(false, 2024); // every year shown; 2024 rows made for the other accounts
    // The closing balances of 2024 are computed; every row shown is then carried to 2025.
    QVERIFY(z.calcKimatuZandaka());
    QVERIFY(z.carryOver());
    const QueryResult r = b.db().select("SELECT KouzaCode, KishuZandaka FROM ZandakaList WHERE KaikeiNendo = 2025 ORDER BY KouzaCode");
    QStringList got;
    for (int i = 0; i < r.size(); ++i)
        got << QStringLiteral("%1:%2").arg(r.toInt(i, "KouzaCode")).arg(r.toMoney(i, "KishuZandaka").toYen());
    // 1010: its 2026 row is last in key order; 2010 and 3010: their 2025 rows themselves.
    QVERIFY(got.contains("1010:9000000"));
    QVERIFY(got.contains("2010:200"));
    QVERIFY(got.contains("3010:300"));
}

void TstLedger::carryOverDeclinedChangesNothing()
{
    Book b;
    ZandakaRules &z = ZandakaRules::install(*b.dm);
    z.setMainWindowExists(true);
    z.chooseYear(true, 2026);
    QVERIFY(z.calcKimatuZandaka());
    // Counted after the year was chosen, since choosing it may add rows of its own.
    const int rows = b.count("ZandakaList");
    b.msgs.confirmAnswers = {false};
    QVERIFY(!z.carryOver());
    QCOMPARE(b.count("ZandakaList"), rows);
    // After a No the computed balances still stand, so the carry-over can be started again without
    // a new computation.
    QVERIFY(z.carryOverEnabled());
    // Without a chosen year there is nothing to compute or carry.
    z.chooseYear(true, std::nullopt);
    QVERIFY(!z.calcKimatuZandaka());
    // Ticked without a year, the list shows nothing instead of falling back to all years.
    QCOMPARE(b.dm->TableFilteredZandakaList->recordCount(), 0);
}

// Runs without a GUI application, so no widget may be created here; that is why the dialog is
// replaced by callbacks and messages are recorded.
QTEST_GUILESS_MAIN(TstLedger)
#include "tst_ledger.moc"
