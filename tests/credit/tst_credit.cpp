// SPDX-License-Identifier: GPL-3.0-or-later
// Registering card purchases, loans and instalment purchases: the rows written, the checks and
// questions in their order, and all-or-nothing saving.
#include "TestSupport.h"
#include "credit/CreditDates.h"
#include "credit/CreditListRules.h"
#include "credit/CreditRegistration.h"
#include "credit/LoanSiharaiItiran.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"

#include <QtTest>
#include <memory>

namespace {
// Checks that registering a purchase, loan or instalment purchase writes matching rows to
// CreditMaster, CreditShousai and SiharaiYoteihyou, or none at all. Tests that need data build
// their own Book, which seeds a temporary folder and starts the data module on it, so they share
// no rows. Purchases go straight to saveCredit2Kaimade; loans and instalment purchases need
// makePlan first, because the save refuses terms without a fitting stored plan. Messages are
// recorded and compared, and write failures are forced with triggers. Money columns hold
// ten-thousandths of a yen, hence the / 10000 in the queries.
constexpr int Bank = 3010;
constexpr int Card = 4010;        // closes on the 15th, pays on the 10th of the next month from Bank
constexpr int CardNoDays = 4020;  // no closing day set
constexpr int CardNoBank = 4030;  // days set, no paying account
constexpr int Loan = 5010;
constexpr int Suica = 2010;
constexpr int ChargeSuica = 510;  // category tied to Suica
// Tied to no purse, so a purchase under it leaves the ledger empty.
constexpr int Shokuhi = 110;
constexpr int Kuruma = 160;

// The creator's folder with a bank, three cards, a loan account and an e-money card, and the main
// data module started on it with a recording message responder.
class Book {
public:
    // Seeds the folder through a plain Database first, then lets the data module open the finished
    // files. A failed start ends the program, as no test could run on it.
    Book()
    {
        {
            // This connection is closed and gone before the data module opens the same folder.
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            // Cards 4020 and 4030 each lack one thing, the days or the paying account, so that
            // each of them trips a single check. Card 4010 is complete.
            db.exec(QStringLiteral(
                "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
                "(3010, '銀行口座', 1, 'A銀行', NULL, NULL, NULL, NULL, NULL), "
                "(4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '10日', 3010, '当日'), "
                "(4020, 'クレジットカード', 0, 'Bカード', NULL, NULL, NULL, 3010, NULL), "
                "(4030, 'クレジットカード', 0, 'Cカード', '月末', '翌月', '27日', NULL, '当日'), "
                "(5010, 'ローン', 0, '車ローン', NULL, NULL, NULL, NULL, NULL), "
                "(2010, '電子マネー', 1, 'Suica', NULL, NULL, NULL, NULL, NULL)"));
            db.exec(QStringLiteral("INSERT INTO HimokuList (HimokuCode, Himokumei, HimokuZokusei, TaiouKouzaCode) "
                                   "VALUES (510, 'Suicaチャージ', '支出－', 2010)"));
            db.close();
        }
        // The module reports to msgs, which is where the tests read what the user would have been
        // shown or asked.
        dm = std::make_unique<TDtmMobu>(msgs);
        if (dm->start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("the data module did not start");
    }

    Database &db() { return dm->DatabaseMobu; }
    int count(const QString &table) { return int(db().select("SELECT COUNT(*) AS n FROM " + table).toInt(0, "n")); }
    // One string per row with the columns joined by spaces, which is the form of the expected
    // values in the tests.
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }

    // "計算開始" and "支払一覧作成" of a page with these terms; the terms take the amounts and total.
    void makePlan(LoanTerms &t)
    {
        // The monthly amounts have to be in the terms before repaymentInputOf takes them. The
        // terms must then stay as they are until the save: a period changed afterwards makes it
        // refuse the plan.
        const KeisanKaisiResult k = keisanKaisiOf(t);
        t.tuujougetu = k.M;
        t.bonusKasan = k.Mb;
        const RepaymentInput in = repaymentInputOf(t);
        const RepaymentPlanResult r = makeRepaymentPlan(t.houhou, in);
        if (!r.ok())
            qFatal("plan refused");
        // The save looks for the plan in this table; once the table is cleared it answers NoPlan.
        // The copy in the member gives the tests their expected rows.
        writeLoanSiharaiItiran(db(), r.plan);
        plan = r.plan;
        t.sousiharaigaku = r.plan.total;
    }

    // Members are destroyed in reverse order, so the data module goes before the messages it
    // reports to and the folder its files lie in.
    TempDataFolder folder;
    RecordingMessages msgs;
    std::unique_ptr<TDtmMobu> dm;
    RepaymentPlan plan;
};

// The amount is in whole yen; without a shop the name stays empty.
CreditPurchase purchase(int card, const QDate &d, int himoku, qint64 yen, const QString &houhou, const QString &shop = {})
{
    CreditPurchase p;
    p.kouzaCode = card;
    p.riyoubi = d;
    p.himokuCode = himoku;
    p.kingaku = Money::yen(yen);
    p.siharaiHouhou = houhou;
    p.tenmei = shop;
    return p;
}

// Two years from July 2026 make 24 instalments. No bonus part is set, and the bonus months keep
// their defaults, July and December; tests that need others set them before makePlan.
LoanTerms loanTerms()
{
    LoanTerms t;
    t.page = LoanPage::Loan;
    t.kouzaCode = Loan;
    t.loanTitle = QStringLiteral("車");
    t.himokuCode = Kuruma;
    t.kariirekin = Money::yen(1200000);
    t.hensaiKikan = 2;
    t.hensaiTanni = QStringLiteral("年");
    t.nenriritu = 3;
    t.siharaibi = QStringLiteral("27日");
    t.hensaiKaisibi = QDate(2026, 7, 1);
    t.hikiotosiKouzaCode = Bank;
    t.kyuujituTaiou = kJiEigyoubi;
    t.riyoubi = QDate(2026, 6, 20);
    return t;
}

// Ten instalments on the complete card, with the paying day and account that card has in Book. The
// unit is left unset, and the save writes it as 回.
LoanTerms creditTerms()
{
    LoanTerms t;
    t.page = LoanPage::Credit;
    t.kouzaCode = Card;
    t.loanTitle = QStringLiteral("テレビ");
    t.himokuCode = Shokuhi;
    t.kariirekin = Money::yen(100000);
    t.hensaiKikan = 10;
    t.nenriritu = 12;
    t.siharaibi = QStringLiteral("10日");
    t.hensaiKaisibi = QDate(2026, 7, 1);
    t.hikiotosiKouzaCode = Bank;
    t.kyuujituTaiou = kTouzitu;
    t.riyoubi = QDate(2026, 6, 3);
    return t;
}

// Makes the write of a table fail at the row whose field has the value.
void failAt(Book &b, const QString &table, const QString &condition)
{
    // Each table sits in a schema of its own name, so the trigger is created there with the same
    // prefix. ABORT undoes only the failing statement and keeps the transaction open, so rows
    // written earlier disappear only if the code under test rolls back. The condition is SQL on
    // the new row, such as NEW.Hikiotosibi = '2026-08-10'.
    b.db().exec(QStringLiteral("CREATE TRIGGER %1.FailHere BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                    .arg(table, condition));
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row.
class TstCredit : public QObject {
    Q_OBJECT
private slots:
    void purchaseRows_data();
    void purchaseRows();
    void chargeRule_data();
    void chargeRule();
    void purchaseRefusals_data();
    void purchaseRefusals();
    void purchaseFailureLeavesNothing();
    void chargeWalksThePurseBalances();
    void amountsBeyondTheTypedLimit_data();
    void amountsBeyondTheTypedLimit();
    void purchaseList();

    void bonusSiharaigetu_data();
    void bonusSiharaigetu();
    void loanOfTwoYears();
    void creditOfTenInstalments();
    void bonusPaymentsNumbered();
    void typedTotalShiftsRemainders();
    void duplicateQuestion();
    void saveChecks_data();
    void saveChecks();
    void loanFailureLeavesNothing();
};

// ---------------------------------------------------------------- one or two payments

void TstCredit::purchaseRows_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("yen");
    QTest::addColumn<QString>("houhou");
    QTest::addColumn<QString>("master");    // BunkatuKaisuu ShokaiSiharaiKingku ShokaiSiharaibi
    QTest::addColumn<QStringList>("shousai"); // Nankaime date amount remainder
    QTest::addColumn<QStringList>("yotei");   // date amount Shubetu

    // The closing day itself still belongs to the running period: 15 May is paid on 10 June, while
    // 16 May falls into the period closing on 15 June and is paid on 10 July.
    QTest::newRow("一括払い on the closing day") << QDate(2026, 5, 15) << qint64(8000) << kIkkatuBarai
        << "1 8000 2026-06-10" << QStringList{"1 2026-06-10 8000 0"} << QStringList{"2026-06-10 8000 一"};
    QTest::newRow("一括払い the day after") << QDate(2026, 5, 16) << qint64(8000) << kIkkatuBarai
        << "1 8000 2026-07-10" << QStringList{"1 2026-07-10 8000 0"} << QStringList{"2026-07-10 8000 一"};
    // An odd yen goes to the first payment: 10,001 splits into 5,001 and 5,000. The last number of
    // each instalment is what remains after it, 5,000 and then 0.
    QTest::newRow("二回払い of 10,001") << QDate(2026, 5, 10) << qint64(10001) << kNikaiBarai
        << "2 5001 2026-06-10" << QStringList{"1 2026-06-10 5001 5000", "2 2026-07-10 5000 0"}
        << QStringList{"2026-06-10 5001 ２", "2026-07-10 5000 ２"};
    // The closing day plays no part here: by it, 31 July would be paid on 10 September, but the
    // bonus payment falls on 10 August. One day later it moves to 10 January of the next year. The
    // card's paying day still sets the 10th.
    QTest::newRow("ボーナス一括払い on 31 July") << QDate(2026, 7, 31) << qint64(30000) << kBonusIkkatuBarai
        << "1 30000 2026-08-10" << QStringList{"1 2026-08-10 30000 0"} << QStringList{"2026-08-10 30000 ボ"};
    QTest::newRow("ボーナス一括払い on 1 August") << QDate(2026, 8, 1) << qint64(30000) << kBonusIkkatuBarai
        << "1 30000 2027-01-10" << QStringList{"1 2027-01-10 30000 0"} << QStringList{"2027-01-10 30000 ボ"};
}

void TstCredit::purchaseRows()
{
    QFETCH(QDate, date);
    QFETCH(qint64, yen);
    QFETCH(QString, houhou);
    QFETCH(QString, master);
    QFETCH(QStringList, shousai);
    QFETCH(QStringList, yotei);
    Book b;
    const PurchaseResult r = saveCredit2Kaimade(*b.dm, purchase(Card, date, Shokuhi, yen, houhou, QStringLiteral("家電店")));
    QCOMPARE(r.outcome, PurchaseOutcome::Saved);
    QVERIFY(b.msgs.shown.isEmpty());

    const QString d = date.toString(Qt::ISODate);
    // Amount, total and balance are equal, as nothing has been paid yet. The two 1s after 当日 say
    // that Counter and the interest rate are NULL. The master column of the test data fills the
    // three fields before the key.
    QCOMPARE(b.rows("SELECT KouzaCode, LoanTitle, RiyouNengappi, HimokuCode, CreditKingaku / 10000, TotalSiharaigaku / 10000, "
                    "Zandaka / 10000, HikiotosisakiKouzaCode, KyuujituTaiouHouhou, Counter IS NULL, Nenriritu IS NULL, "
                    "BunkatuKaisuu, ShokaiSiharaiKingku / 10000, ShokaiSiharaibi, AutoCounter FROM CreditMaster"),
             QStringList{QStringLiteral("4010 家電店 %1 110 %2 %2 %2 3010 当日 1 1 %3 %4").arg(d).arg(yen).arg(master).arg(r.autoCounter)});
    QStringList s;
    for (const QString &row : b.rows(QStringLiteral("SELECT BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku / 10000, "
                                                    "KariireZangaku / 10000, CreditMasterCounter, Hikiotosizumika, Counter IS NULL "
                                                    "FROM CreditShousai ORDER BY AutoCounter")))
        s << row;
    // Every instalment carries the key of its registration, is not yet booked and has no Counter;
    // the test data leaves these three out.
    QStringList expectedShousai;
    for (const QString &row : shousai)
        expectedShousai << QStringLiteral("%1 %2 0 1").arg(row).arg(r.autoCounter);
    QCOMPARE(s, expectedShousai);
    QStringList expectedYotei;
    // Cuts a row such as "2026-06-10 5001 ２" in two: date and amount go to the front, and the kind
    // to the very end, where the query selects it.
    for (const QString &row : yotei)
        expectedYotei << QStringLiteral("%1 4010 110 %2 3010 %3 0 家電店").arg(row.section(' ', 0, 1)).arg(r.autoCounter).arg(d)
                             + QLatin1Char(' ') + row.section(' ', 2);
    QCOMPARE(b.rows("SELECT Hikiotosibi, Hikiotosigaku / 10000, KouzaCode, HimokuCode, Counter, HikiotosisakiCode, Hizuke, "
                    "IsHikiotosizumi, LoanTitle, Shubetu FROM SiharaiYoteihyou ORDER BY AutoCounter"),
             expectedYotei);
    // The purchase itself is no expenditure yet, so the ledger stays empty.
    QCOMPARE(b.count("NyuuryokuData"), 0);
}

void TstCredit::chargeRule_data()
{
    QTest::addColumn<int>("himoku");
    QTest::addColumn<qint64>("yen");
    QTest::addColumn<QStringList>("ledger");
    // The charge is income of the purse 2010, not of the card, on the day of use. The 1 says that
    // the expenditure column is NULL; the last 3000 is the purse's balance.
    QTest::newRow("e-money charge") << ChargeSuica << qint64(3000)
                                    << QStringList{"2026-06-05 510 2010 3000 1 3000"};
    // Still registered as a purchase, only without a ledger row.
    QTest::newRow("0 yen") << ChargeSuica << qint64(0) << QStringList{};
    QTest::newRow("untied category") << Shokuhi << qint64(3000) << QStringList{};
}

void TstCredit::chargeRule()
{
    QFETCH(int, himoku);
    QFETCH(qint64, yen);
    QFETCH(QStringList, ledger);
    Book b;
    // Paid in two parts, yet the purse receives the whole 3,000 yen at once in a single row.
    QCOMPARE(saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 5), himoku, yen, kNikaiBarai)).outcome, PurchaseOutcome::Saved);
    QCOMPARE(b.rows("SELECT Hizuke, HimokuCode, KouzaCode, Shuunyuu / 10000, Sishutu IS NULL, Zandaka / 10000 FROM NyuuryokuData"), ledger);
    QCOMPARE(b.count("CreditMaster"), 1);
}

void TstCredit::purchaseRefusals_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QStringList>("shown");
    // An empty list of warnings also tells the test to expect NotACard: an account of another type
    // is turned away without a message.
    QTest::newRow("not a card") << Bank << QStringList{};
    QTest::newRow("no closing day") << CardNoDays << QStringList{CreditTexts::NoCardSettings};
    // An account code that does not exist gets the same warning as a card without its days.
    QTest::newRow("card not in the list") << 4999 << QStringList{CreditTexts::NoCardSettings};
    QTest::newRow("no paying account") << CardNoBank << QStringList{CreditTexts::NoCardBank};
}

void TstCredit::purchaseRefusals()
{
    QFETCH(int, card);
    QFETCH(QStringList, shown);
    Book b;
    // The category is the e-money charge, so that a ledger row written ahead of the checks would
    // be noticed too.
    const PurchaseResult r = saveCredit2Kaimade(*b.dm, purchase(card, QDate(2026, 6, 5), ChargeSuica, 3000, kIkkatuBarai));
    QCOMPARE(r.outcome, shown.isEmpty() ? PurchaseOutcome::NotACard : PurchaseOutcome::Refused);
    QCOMPARE(b.msgs.texts("warning"), shown);
    for (const char *t : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou", "NyuuryokuData"})
        QCOMPARE(b.count(t), 0);
}

void TstCredit::purchaseFailureLeavesNothing()
{
    Book b;
    // The second withdrawal of a two-payment charge cannot be written.
    failAt(b, QStringLiteral("SiharaiYoteihyou"), QStringLiteral("NEW.Hikiotosibi = '2026-08-10'"));
    // Bought after the closing day, the charge is paid on 10 July and 10 August. The trigger lets
    // the first schedule row pass and stops the second, when part of the registration is already
    // written.
    const PurchaseResult r = saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 20), ChargeSuica, 3000, kNikaiBarai));
    QCOMPARE(r.outcome, PurchaseOutcome::Failed);
    for (const char *t : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou", "NyuuryokuData"})
        QCOMPARE(b.count(t), 0);
    // One failure gives one message, however many tables were involved.
    QCOMPARE(b.msgs.texts("error").size(), 1);
    // Plain words naming the table and the action; SQLite's own text goes to the log only.
    QVERIFY(b.msgs.texts("error").first().contains("テーブル SiharaiYoteihyou への書き込みに失敗しました。"));
    QVERIFY(!b.msgs.texts("error").first().contains("disk full"));
    QVERIFY(b.msgs.texts("error").first().endsWith(CreditTexts::PurchaseNotSaved));
    // The cursors hold nothing of it either, and the next purchase goes through.
    QCOMPARE(b.dm->TableCreditMaster->recordCount(), 0);
    QCOMPARE(b.dm->TableNyuuryokuData->recordCount(), 0);
    // The trigger is still in place. This purchase is paid once, on 10 July, and so never meets
    // its condition.
    QCOMPARE(saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 10), ChargeSuica, 3000, kIkkatuBarai)).outcome,
             PurchaseOutcome::Saved);
    QCOMPARE(b.count("NyuuryokuData"), 1);
}

// A charge booked by a purchase is a ledger row like a typed one: the purse's later balances include
// it, written with the registration; a balance that cannot be written leaves nothing of it.
void TstCredit::chargeWalksThePurseBalances()
{
    Book b;
    // A later expenditure of 1,000 yen leaves the purse at -1,000; a charge dated before it has to
    // change this balance.
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, HimokuCode, KouzaCode, Sishutu, Zandaka) VALUES ('2026-07-01', 110, 2010, 1000 * 10000, -1000 * 10000)");
    // Fires only when a balance is updated, so the charge row can be inserted and the failure
    // comes afterwards, while later balances are being corrected.
    b.db().exec("CREATE TRIGGER NyuuryokuData.FailOnWalk BEFORE UPDATE OF Zandaka ON NyuuryokuData BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    QCOMPARE(saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 5), ChargeSuica, 3000, kIkkatuBarai)).outcome, PurchaseOutcome::Failed);
    // The charge row is gone again and the later balance is untouched.
    QCOMPARE(b.rows("SELECT Hizuke, Zandaka / 10000 FROM NyuuryokuData ORDER BY Hizuke"), QStringList{"2026-07-01 -1000"});
    for (const char *t : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou"})
        QCOMPARE(b.count(t), 0);

    b.db().exec("DROP TRIGGER NyuuryokuData.FailOnWalk");
    QCOMPARE(saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 5), ChargeSuica, 3000, kIkkatuBarai)).outcome, PurchaseOutcome::Saved);
    // With the trigger gone the charge of 5 June stands at 3,000, and the row of 1 July moves from
    // -1,000 to 2,000.
    QCOMPARE(b.rows("SELECT Hizuke, Zandaka / 10000 FROM NyuuryokuData ORDER BY Hizuke"), (QStringList{"2026-06-05 3000", "2026-07-01 2000"}));
}

// The typed amounts of a registration, whatever filled them, end where the editors end: the
// purchase, the plan and the save refuse beyond with the editors' message and write nothing.
void TstCredit::amountsBeyondTheTypedLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("yen");
    QTest::addColumn<bool>("refused");
    // Two rows for each path: the limit itself must be accepted, one yen more refused.
    for (const char *path : {"purchase", "plan", "plan bonus", "plan monthly", "loan borrowed", "loan total"}) {
        QTest::addRow("%s at the limit", path) << QString::fromLatin1(path) << qint64(Money::MaxTypedYen) << false;
        QTest::addRow("%s beyond it", path) << QString::fromLatin1(path) << qint64(Money::MaxTypedYen + 1) << true;
    }
}

void TstCredit::amountsBeyondTheTypedLimit()
{
    QFETCH(QString, path);
    QFETCH(qint64, yen);
    QFETCH(bool, refused);
    // Written out in full, so that a change of the limit or of the wording shows up here.
    const QString limit = QStringLiteral("金額は 99,999,999,999 円までで入力してください。");
    Book b;
    if (path == "purchase") {
        const PurchaseResult r = saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 6, 5), Shokuhi, yen, kIkkatuBarai));
        QCOMPARE(r.outcome, refused ? PurchaseOutcome::Refused : PurchaseOutcome::Saved);
        QCOMPARE(b.msgs.texts("warning"), refused ? QStringList{limit} : QStringList{});
    } else if (path.startsWith("plan")) {
        LoanTerms t = loanTerms();
        // These paths test the calculation alone. They start from an ordinary input and replace
        // one amount, the monthly one in the last branch.
        RepaymentInput in = repaymentInputOf(t);
        if (path == "plan")
            in.B = Money::yen(yen);
        else if (path == "plan bonus")
            in.Bb = Money::yen(yen);
        else
            in.M = Money::yen(yen);
        if (path == "plan bonus")
            in.B = Money(); // the amount borrowed is all bonus part
        const RepaymentPlanResult r = makeRepaymentPlan(t.houhou, in);
        // The error is empty when the plan was made. Nothing is saved on these paths, so they
        // return before the count of registrations below.
        QCOMPARE(r.error, refused ? limit : QString());
        return;
    } else {
        LoanTerms t = loanTerms();
        // The plan is made with ordinary amounts and one of them replaced afterwards; an amount
        // beyond the limit would otherwise end the program inside makePlan. At the limit the save
        // still succeeds, though the plan was made for 1,200,000 yen.
        b.makePlan(t);
        (path == "loan total" ? t.sousiharaigaku : t.kariirekin) = Money::yen(yen);
        QCOMPARE(saveLoanRegistration(*b.dm, t), refused ? LoanSaveOutcome::Refused : LoanSaveOutcome::Saved);
        QCOMPARE(b.msgs.texts("warning"), refused ? QStringList{limit} : QStringList{});
    }
    QCOMPARE(b.count("CreditMaster"), refused ? 0 : 1);
}

void TstCredit::purchaseList()
{
    Book b;
    // Two cards in 2026, one purchase in 2025, and an instalment purchase of the first card.
    b.db().exec("UPDATE KouzaList SET HikiotosiKouzaCode = 3010 WHERE KouzaCode = 4030"); // a second usable card
    // The amounts differ throughout and serve as names for the purchases in the lists expected
    // below.
    saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 3, 1), Shokuhi, 100, kIkkatuBarai));
    saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2026, 4, 1), Shokuhi, 200, kNikaiBarai));
    saveCredit2Kaimade(*b.dm, purchase(CardNoBank, QDate(2026, 5, 1), Shokuhi, 300, kIkkatuBarai));
    // The last day before the year set below, so it must stay out of every list.
    saveCredit2Kaimade(*b.dm, purchase(Card, QDate(2025, 12, 31), Shokuhi, 400, kIkkatuBarai));
    LoanTerms t = creditTerms();
    b.makePlan(t);
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);

    // Year and card are set on the data module, from which the list takes them when it is
    // reopened.
    b.dm->CurNendoKaisibi = QDate(2026, 1, 1);
    b.dm->CurNendoShuuryoubi = QDate(2026, 12, 31);
    b.dm->CurKouzaCodeCredit = Card;
    CreditListRules &list = CreditListRules::install(*b.dm);
    Cursor &c = *b.dm->TableCreditMasterEdit;
    // Walks the list's own cursor from the first row to the end, so the current row is a different
    // one afterwards.
    auto amounts = [&c] {
        QStringList out;
        for (c.first(); !c.eof(); c.next())
            out << QString::number(c.asMoney("CreditKingaku").toYen());
        return out;
    };
    list.reopen();
    // One card and one year: the other card's 300, last year's 400 and the instalment purchase are
    // missing.
    QCOMPARE(amounts(), (QStringList{"100", "200"}));
    QCOMPARE(c.recNo(), 1); // reopened on its last row
    // Lifts the limit to one card. It is followed by a reopen, as is the change of view below,
    // before the list is read.
    list.setKouzaShitei(false);
    list.reopen();
    QCOMPARE(amounts(), (QStringList{"100", "200", "300"}));
    list.setView(CreditListRules::View::All);
    list.reopen();
    // The view now takes in the instalment purchase as well, but the year still applies and 400
    // stays out.
    QCOMPARE(amounts(), (QStringList{"100", "200", "300", "100000"}));
    // The instalments of the current purchase follow it.
    c.locate("CreditKingaku", QVariant::fromValue(Money::yen(200)));
    // The 200 yen purchase is paid in two parts, so its detail list has two rows.
    QCOMPARE(b.dm->TableCreditShousaiEdit->recordCount(), 2);
}

// ---------------------------------------------------------------- loans and instalment purchases

void TstCredit::bonusSiharaigetu_data()
{
    QTest::addColumn<int>("natu");
    QTest::addColumn<int>("huyu");
    QTest::addColumn<QString>("months");
    // Twelve characters, January first, with a 1 in each bonus month: 7 and 12 set the seventh and
    // the last.
    QTest::newRow("７月 and 12月") << 7 << 12 << "000000100001";
    QTest::newRow("１月 and ７月") << 1 << 7 << "100000100000";
    // The month is marked once and does not add up to a 2.
    QTest::newRow("the same month twice") << 7 << 7 << "000000100000";
}

void TstCredit::bonusSiharaigetu()
{
    QFETCH(int, natu);
    QFETCH(int, huyu);
    QFETCH(QString, months);
    // The leading colons are needed: inside the class the plain name means this test slot, which
    // hides the function under test.
    QCOMPARE(::bonusSiharaigetu(natu, huyu), months);
}

void TstCredit::loanOfTwoYears()
{
    Book b;
    LoanTerms t = loanTerms();
    t.bikou = QStringLiteral("頭金なし");
    // Bonus months without a bonus amount: the months are stored all the same, as 100000100000,
    // with an amount of 0.
    t.natuBonusgetu = 1;
    t.huyuBonusgetu = 7;
    b.makePlan(t);
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    // The question comes before anything is written, the notice after the save.
    QCOMPARE(b.msgs.texts(), (QStringList{CreditTexts::AskKakutei, CreditTexts::LoanSaved}));

    const qint64 total = b.plan.total.toYen();
    // The first payment date is the starting date of the terms, 2026-07-01, and not the 27th.
    // Total and balance are both the plan's total, hence %2 twice. The unit's column name contains
    // a hyphen and has to be quoted in SQL. The closing 1 says that a loan has no Counter.
    QCOMPARE(b.rows("SELECT KouzaCode, RiyouNengappi, LoanTitle, HimokuCode, Bikou, KeisanHouhou, CreditKingaku / 10000, "
                    "BonusHensaiKingaku, BonusSiharaigetu, Nenriritu, HensaiKikan, \"HensaiKikanTan-i\", Siharaibi, ShokaiSiharaibi, "
                    "HikiotosisakiKouzaCode, KyuujituTaiouHouhou, LoanTuujouGetugaku / 10000, LoanBonusGetugaku, Zandaka / 10000, "
                    "TotalSiharaigaku / 10000, BunkatuKaisuu, Counter IS NULL FROM CreditMaster"),
             QStringList{QStringLiteral("5010 2026-06-20 車 160 頭金なし 0 1200000 0 100000100000 3 2 年 27日 2026-07-01 3010 次営業日 %1 0 %2 %2 24 1")
                             .arg(b.plan.rows.first().TuujougetuSiharaigaku.toYen())
                             .arg(total)});
    QCOMPARE(b.count("CreditShousai"), 24);
    QCOMPARE(b.rows("SELECT DISTINCT Shubetu, KouzaCode, HimokuCode, HikiotosisakiCode, Hizuke, LoanTitle, IsHikiotosizumi "
                    "FROM SiharaiYoteihyou"),
             QStringList{"ロ 5010 160 3010 2026-06-20 車 0"});
    QCOMPARE(b.count("SiharaiYoteihyou"), 24);
    // Instalments and schedule rows follow the plan row by row; the last remainder is 0.
    const QStringList shousai = b.rows("SELECT BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku / 10000 FROM CreditShousai ORDER BY AutoCounter");
    // Schedule rows carry no instalment number. The empty first column leaves a leading space,
    // which the expected text below repeats.
    const QStringList yotei = b.rows("SELECT '', Hikiotosibi, Hikiotosigaku / 10000 FROM SiharaiYoteihyou ORDER BY AutoCounter");
    for (int g = 0; g < 24; ++g) {
        const LoanSiharaiRow &row = b.plan.rows.at(g);
        QCOMPARE(shousai.at(g), QStringLiteral("%1 %2 %3").arg(g + 1).arg(row.Hikiotosibi.toString(Qt::ISODate)).arg(row.SiharaiShoukei.toYen()));
        QCOMPARE(yotei.at(g), QStringLiteral(" %1 %2").arg(row.Hikiotosibi.toString(Qt::ISODate)).arg(row.SiharaiShoukei.toYen()));
    }
    QCOMPARE(b.rows("SELECT KariireZangaku FROM CreditShousai ORDER BY AutoCounter DESC LIMIT 1"), QStringList{"0"});
    // The plan went with the save.
    QCOMPARE(b.count("LoanSiharaiItiran"), 0);
}

void TstCredit::creditOfTenInstalments()
{
    Book b;
    // An instalment purchase stores this value in its Counter; a loan leaves the column NULL.
    b.dm->LastCounter = 77;
    LoanTerms t = creditTerms();
    b.makePlan(t);
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    QCOMPARE(b.msgs.texts("information"), QStringList{CreditTexts::CreditSaved});
    // Bonus amount and monthly bonus part are NULL here, where a loan without bonus stores 0, and
    // no month is marked.
    QCOMPARE(b.rows("SELECT \"HensaiKikanTan-i\", HensaiKikan, BunkatuKaisuu, BonusSiharaigetu, BonusHensaiKingaku IS NULL, "
                    "LoanBonusGetugaku IS NULL, Counter FROM CreditMaster"),
             QStringList{"回 10 10 000000000000 1 1 77"});
    QCOMPARE(b.rows("SELECT DISTINCT Shubetu FROM SiharaiYoteihyou"), QStringList{"ク"});
    QCOMPARE(b.count("SiharaiYoteihyou"), 10);
    QCOMPARE(b.count("CreditShousai"), 10);
    QCOMPARE(b.rows("SELECT COUNT(*) FROM CreditShousai WHERE BonusBaraiNankaime IS NOT NULL"), QStringList{"0"});
}

void TstCredit::bonusPaymentsNumbered()
{
    Book b;
    LoanTerms t = loanTerms();
    // Counted from July 2026 as instalment 1, December is 6, and the same months a year later are
    // 13 and 18.
    t.bonusHensai = Money::yen(200000);
    b.makePlan(t);
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    // July and December of two years: four bonus payments, numbered in order; other rows empty.
    QCOMPARE(b.rows("SELECT BunkatuBaraiNankaime, BonusBaraiNankaime FROM CreditShousai WHERE BonusBaraiNankaime IS NOT NULL "
                    "ORDER BY AutoCounter"),
             (QStringList{"1 1", "6 2", "13 3", "18 4"}));
    QCOMPARE(b.rows("SELECT BonusHensaiKingaku / 10000, LoanBonusGetugaku > 0 FROM CreditMaster"), QStringList{"200000 1"});
}

void TstCredit::typedTotalShiftsRemainders()
{
    Book b;
    LoanTerms t = creditTerms();
    b.makePlan(t);
    // Only the total changes, after the plan was made; the instalments keep the plan's amounts.
    // The save accepts this, unlike a changed period.
    t.sousiharaigaku = b.plan.total + Money::yen(100); // typed over the plan's total
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    const QStringList remainders = b.rows("SELECT KariireZangaku / 10000 FROM CreditShousai ORDER BY AutoCounter");
    // Works out the plan's own remainders again. Each stored one must lie 100 yen above, so the
    // last ends at 100 and not at 0.
    Money left = b.plan.total;
    for (int g = 0; g < 10; ++g) {
        left -= b.plan.rows.at(g).SiharaiShoukei;
        QCOMPARE(remainders.at(g), QString::number(left.toYen() + 100));
    }
    // The registration's balance starts from the typed total as well.
    QCOMPARE(b.rows("SELECT Zandaka / 10000 FROM CreditMaster"), QStringList{QString::number(b.plan.total.toYen() + 100)});
}

void TstCredit::duplicateQuestion()
{
    Book b;
    LoanTerms t = loanTerms();
    b.makePlan(t);
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);

    // The same loan again: asked, and No leaves everything as it was.
    b.makePlan(t);
    // Drops the messages of the first save, so that the comparison below sees only the second.
    b.msgs.clear();
    // Answers are used in the order of the questions: Yes to saving, No to the duplicate.
    b.msgs.confirmAnswers = {true, false};
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Cancelled);
    QCOMPARE(b.msgs.texts(), (QStringList{CreditTexts::AskKakutei, CreditTexts::AskDuplicate}));
    QCOMPARE(b.count("CreditMaster"), 1);
    // Cancelling keeps the stored plan, which is why the next save needs no new makePlan. A
    // completed save empties it.
    QCOMPARE(b.count("LoanSiharaiItiran"), 24);

    // Yes saves it a second time.
    b.msgs.clear();
    // No answers are queued this time, and both questions count as answered with Yes.
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    QCOMPARE(b.msgs.texts("confirm"), (QStringList{CreditTexts::AskKakutei, CreditTexts::AskDuplicate}));
    QCOMPARE(b.count("CreditMaster"), 2);

    // Only the bonus part differs: no question.
    t.bonusHensai = Money::yen(100000);
    b.makePlan(t);
    b.msgs.clear();
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Saved);
    QCOMPARE(b.msgs.texts("confirm"), QStringList{CreditTexts::AskKakutei});

    // An instalment purchase of the same card, date, category and amount is asked about too.
    LoanTerms c = creditTerms();
    // The registration of the same terms just below empties the plan table, so the plan is made
    // again before the second attempt.
    b.makePlan(c);
    QCOMPARE(saveLoanRegistration(*b.dm, c), LoanSaveOutcome::Saved);
    b.makePlan(c);
    b.msgs.clear();
    b.msgs.confirmAnswers = {true, false};
    QCOMPARE(saveLoanRegistration(*b.dm, c), LoanSaveOutcome::Cancelled);
    QCOMPARE(b.msgs.texts("confirm").last(), CreditTexts::AskDuplicate);
}

void TstCredit::saveChecks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("no category") << "himoku" << CreditTexts::NoHimoku;
    QTest::newRow("no use date") << "riyoubi" << CreditTexts::NoRiyoubi;
    // With both missing only the category is reported: the first failing check ends the save.
    QTest::newRow("category before use date") << "both" << CreditTexts::NoHimoku;
    QTest::newRow("no loan account") << "kouza" << CreditTexts::NoKouza;
    QTest::newRow("paying account cleared") << "bank" << CreditTexts::NoHikiotosiKouza;
    QTest::newRow("no plan") << "plan" << CreditTexts::NoPlan;
    // A plan is stored, but for two years, while the terms then say three. The message is the same
    // as without a plan.
    QTest::newRow("plan of other terms") << "period" << CreditTexts::NoPlan;
    // An empty message stands for a save given up by the user, with nothing shown after the
    // question.
    QTest::newRow("No at the question") << "no" << QString();
}

void TstCredit::saveChecks()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    Book b;
    LoanTerms t = loanTerms();
    // The plan is made from complete terms and one thing is spoiled afterwards, so that each row
    // reaches its own check.
    b.makePlan(t);
    if (change == "himoku" || change == "both")
        t.himokuCode = 0;
    if (change == "riyoubi" || change == "both")
        t.riyoubi = QDate();
    if (change == "kouza")
        t.kouzaCode = 0;
    if (change == "bank")
        t.hikiotosiKouzaCode = 0;
    if (change == "plan")
        clearLoanSiharaiItiran(b.db());
    if (change == "period")
        t.hensaiKikan = 3;
    if (change == "no")
        b.msgs.confirmAnswers = {false};

    const LoanSaveOutcome o = saveLoanRegistration(*b.dm, t);
    QCOMPARE(o, message.isEmpty() ? LoanSaveOutcome::Cancelled : LoanSaveOutcome::Refused);
    // The question comes before the checks, so it leads the list even when the save is then
    // refused.
    QStringList expected{CreditTexts::AskKakutei};
    if (!message.isEmpty())
        expected << message;
    QCOMPARE(b.msgs.texts(), expected);
    // Refusals of a loan are plain notices, unlike those of a card purchase, which are warnings.
    if (!message.isEmpty())
        QCOMPARE(b.msgs.shown.last().kind, QStringLiteral("plain"));
    for (const char *table : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou"})
        QCOMPARE(b.count(table), 0);
}

void TstCredit::loanFailureLeavesNothing()
{
    Book b;
    LoanTerms t = loanTerms();
    b.makePlan(t);
    // The schedule row of the twelfth instalment cannot be written.
    failAt(b, QStringLiteral("SiharaiYoteihyou"), QStringLiteral("NEW.Hikiotosibi = '%1'").arg(b.plan.rows.at(11).Hikiotosibi.toString(Qt::ISODate)));
    // Index 11 is the twelfth instalment, so the trigger strikes in the middle of the schedule,
    // with the registration already begun.
    QCOMPARE(saveLoanRegistration(*b.dm, t), LoanSaveOutcome::Failed);
    for (const char *table : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou"})
        QCOMPARE(b.count(table), 0);
    // The plan is kept for another try, and the page was told.
    QCOMPARE(b.count("LoanSiharaiItiran"), 24);
    // The notice of a completed save must not appear.
    QCOMPARE(b.msgs.texts("information"), QStringList{});
    // value(0) gives an empty string when no error was recorded, so the check fails without
    // reading past the end of the list.
    QVERIFY(b.msgs.texts("error").value(0).endsWith(CreditTexts::LoanNotSaved));
    // The open cursor must have dropped the instalments as well, not just the database.
    QCOMPARE(b.dm->TableCreditShousai->recordCount(), 0);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TstCredit)
#include "tst_credit.moc"
