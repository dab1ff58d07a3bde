// SPDX-License-Identifier: GPL-3.0-or-later
// Editing registered purchases and loans on their edit cursors: what a posted change carries to the
// payment schedule, what a deletion removes, and that a failure in the middle leaves every table
// as it was.
#include "CreditEditFixture.h"
#include "TestSupport.h"
#include "credit/CreditEditRules.h"
#include "credit/CreditListRules.h"
#include "credit/CreditRegistration.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "master/RuleRefusal.h"
#include "summary/ZandakaRules.h"

#include <QtTest>
#include <memory>

namespace {
constexpr int BankA = 3010, BankB = 3020, CardA = 4010, CardB = 4020, Loan = 5010;
constexpr int Shokuhi = 110, Juukyo = 120, Kuruma = 160;

class Book {
public:
    Book()
    {
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            db.exec(QStringLiteral(
                "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, Simebi, Siharaigetu, Siharaibi, "
                "HikiotosiKouzaCode, KyuujituTaiouHouhou) VALUES "
                "(3010, '銀行口座', 1, 'A銀行', NULL, NULL, NULL, NULL, NULL), "
                "(3020, '銀行口座', 1, 'B銀行', NULL, NULL, NULL, NULL, NULL), "
                "(4010, 'クレジットカード', 0, 'Aカード', '15日', '翌月', '27日', 3010, '当日'), "
                "(4020, 'クレジットカード', 0, 'Bカード', '15日', '翌月', '27日', 3010, '当日'), "
                "(5010, 'ローン', 0, '車ローン', NULL, NULL, NULL, NULL, NULL)"));
            db.close();
        }
        dm = std::make_unique<TDtmMobu>(msgs);
        if (dm->start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("the data module did not start");
        rules = &CreditEditRules::install(*dm);
        // Every purchase of every card in 2026, as "ﾃﾞｰﾀ確認・修正" lists them with "指定しない".
        list = &CreditListRules::install(*dm);
        list->setView(CreditListRules::View::All);
        list->setKouzaShitei(false);
        dm->CurNendoKaisibi = QDate(2026, 1, 1);
        dm->CurNendoShuuryoubi = QDate(2026, 12, 31);
    }

    Database &db() { return dm->DatabaseMobu; }
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }
    int count(const QString &sql) { return int(db().select(sql).value(0, 0).toLongLong()); }
    // Every row of the four tables a carried change or a deletion may touch.
    QStringList snapshot()
    {
        QStringList s;
        for (const char *t : {"CreditMaster", "CreditShousai", "SiharaiYoteihyou", "NyuuryokuData"})
            s << rows(QStringLiteral("SELECT * FROM %1 ORDER BY RecordID").arg(QLatin1String(t)));
        return s;
    }

    // A loan of two years from July 2026 on the 27th (24 instalments over three fiscal years), or an
    // instalment purchase of n payments, written as "確定保存" writes them.
    qint64 loan(const QString &title = QStringLiteral("車"), const QDate &riyoubi = QDate(2026, 6, 20))
    {
        LoanTerms t;
        t.page = LoanPage::Loan;
        t.kouzaCode = Loan;
        t.loanTitle = title;
        t.himokuCode = Kuruma;
        t.kariirekin = Money::yen(1200000);
        t.hensaiKikan = 2;
        t.hensaiTanni = QStringLiteral("年");
        t.nenriritu = 3;
        t.siharaibi = QStringLiteral("27日");
        t.hensaiKaisibi = riyoubi.addDays(11);
        t.hikiotosiKouzaCode = BankA;
        t.kyuujituTaiou = kTouzitu;
        t.riyoubi = riyoubi;
        return save(t);
    }
    qint64 instalments(int n, const QDate &riyoubi = QDate(2026, 6, 3))
    {
        LoanTerms t;
        t.page = LoanPage::Credit;
        t.kouzaCode = CardA;
        t.loanTitle = QStringLiteral("テレビ");
        t.himokuCode = Shokuhi;
        t.kariirekin = Money::yen(100000);
        t.hensaiKikan = n;
        t.hensaiTanni = QStringLiteral("回");
        t.nenriritu = 12;
        t.siharaibi = QStringLiteral("27日");
        t.hensaiKaisibi = QDate(2026, 7, 1);
        t.hikiotosiKouzaCode = BankA;
        t.kyuujituTaiou = kTouzitu;
        t.riyoubi = riyoubi;
        return save(t);
    }
    qint64 purchase(const QString &houhou)
    {
        CreditPurchase p;
        p.kouzaCode = CardA;
        p.riyoubi = QDate(2026, 5, 20);
        p.himokuCode = Shokuhi;
        p.tenmei = QStringLiteral("家電店");
        p.kingaku = Money::yen(10001);
        p.siharaiHouhou = houhou;
        const PurchaseResult r = saveCredit2Kaimade(*dm, p);
        if (r.outcome != PurchaseOutcome::Saved)
            qFatal("purchase not saved");
        return r.autoCounter;
    }

    qint64 save(LoanTerms &t) { return CreditEditFixture::save(*dm, t); }
    void book(qint64 master, int k) { CreditEditFixture::book(db(), master, k); }

    // The edit cursors read anew and placed on the registration, as the views show them.
    Cursor &master(qint64 autoCounter)
    {
        const bool isLoan = count(QStringLiteral("SELECT KouzaCode FROM CreditMaster WHERE AutoCounter = %1").arg(autoCounter)) >= 5000;
        if (isLoan) {
            dm->TableLoanMasterEdit->close();
            dm->TableLoanMasterEdit->open();
        } else {
            list->reopen();
        }
        Cursor &c = isLoan ? *dm->TableLoanMasterEdit : *dm->TableCreditMasterEdit;
        if (!c.locate(QStringLiteral("AutoCounter"), autoCounter))
            qFatal("registration not listed");
        return c;
    }
    Cursor &instalment(qint64 autoCounter, int nankaime)
    {
        Cursor &m = master(autoCounter);
        Cursor &d = &m == dm->TableLoanMasterEdit ? *dm->TableLoanShousaiEdit : *dm->TableCreditShousaiEdit;
        if (!d.locate(QStringLiteral("BunkatuBaraiNankaime"), nankaime))
            qFatal("instalment not listed");
        return d;
    }
    QStringList schedule(qint64 master, const QString &columns)
    {
        return rows(QStringLiteral("SELECT %1 FROM SiharaiYoteihyou WHERE Counter = %2 ORDER BY Hikiotosibi, RecordID").arg(columns).arg(master));
    }

    // Makes a write of a table fail where the condition holds (the trigger lives in the table's file).
    void failAt(const QString &table, const QString &event, const QString &condition = QStringLiteral("1"))
    {
        db().exec(QStringLiteral("CREATE TRIGGER %1.FailHere BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .arg(table, event, condition));
    }

    TempDataFolder folder;
    RecordingMessages msgs;
    std::unique_ptr<TDtmMobu> dm;
    CreditEditRules *rules = nullptr;
    CreditListRules *list = nullptr;
};

QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

class TstCreditEdit : public QObject {
    Q_OBJECT
private slots:
    void carriedToSchedule_data();
    void carriedToSchedule();
    void instalmentCarried_data();
    void instalmentCarried();
    void deleteLoanWithWithdrawnInstalments();
    void deletePurchaseWithNoneWithdrawn();
    void delAllNonHikiotosiData();
    void failureLeavesEveryTable_data();
    void failureLeavesEveryTable();
    void viewsAndTheirFields();
};

// A changed registration row carries its key values to every schedule row of that registration
// (withdrawn ones and other fiscal years included) and to nothing else: not to an identical
// registration's rows, not to the instalments, not to the ledger rows already booked.
void TstCreditEdit::carriedToSchedule_data()
{
    QTest::addColumn<bool>("isLoan");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("column");   // the schedule column that shows the change
    QTest::addColumn<QStringList>("shown"); // its distinct values over the registration's rows afterwards

    QTest::newRow("purchase category") << false << "HimokuCode" << QVariant(Juukyo) << "HimokuCode" << QStringList{"120"};
    QTest::newRow("purchase card") << false << "KouzaCode" << QVariant(CardB) << "KouzaCode" << QStringList{"4020"};
    QTest::newRow("purchase date of use") << false << "RiyouNengappi" << QVariant(QDate(2026, 6, 4)) << "Hizuke" << QStringList{"2026-06-04"};
    QTest::newRow("purchase title stays") << false << "LoanTitle" << QVariant(S("別の店")) << "LoanTitle" << QStringList{S("テレビ")};
    QTest::newRow("loan paying account") << true << "HikiotosisakiKouzaCode" << QVariant(BankB) << "HikiotosisakiCode" << QStringList{"3020"};
    QTest::newRow("loan title") << true << "LoanTitle" << QVariant(S("新車")) << "LoanTitle" << QStringList{S("新車")};
}

void TstCreditEdit::carriedToSchedule()
{
    QFETCH(bool, isLoan);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, column);
    QFETCH(QStringList, shown);
    Book b;
    const qint64 twin = isLoan ? b.loan() : b.instalments(4);
    const qint64 edited = isLoan ? b.loan() : b.instalments(4);
    b.book(edited, 1);
    const int rowsOfIt = isLoan ? 24 : 4;
    const QStringList twinBefore = b.schedule(twin, "*");
    const QStringList ledgerBefore = b.rows("SELECT * FROM NyuuryokuData");
    const QStringList instalmentsBefore = b.rows("SELECT * FROM CreditShousai");
    if (isLoan) // the loan's rows run over three fiscal years
        QCOMPARE(b.schedule(edited, "DISTINCT substr(Hikiotosibi, 1, 4)"), (QStringList{"2026", "2027", "2028"}));

    Cursor &c = b.master(edited);
    c.setValue(field, value);
    c.post();

    QCOMPARE(b.schedule(edited, "DISTINCT " + column), shown);
    QCOMPARE(b.schedule(edited, "COUNT(*)"), QStringList{QString::number(rowsOfIt)});
    QCOMPARE(b.rows(QStringLiteral("SELECT %1 FROM CreditMaster WHERE AutoCounter = %2").arg(field).arg(edited)),
             QStringList{field == "RiyouNengappi" ? value.toDate().toString(Qt::ISODate) : value.toString()});
    QCOMPARE(b.schedule(twin, "*"), twinBefore);
    QCOMPARE(b.rows("SELECT * FROM NyuuryokuData"), ledgerBefore);
    QCOMPARE(b.rows("SELECT * FROM CreditShousai"), instalmentsBefore);
    QCOMPARE(b.msgs.texts(), QStringList{});

    // A later change starts from the values now stored.
    c.setValue(QStringLiteral("HimokuCode"), 199);
    c.post();
    QCOMPARE(b.schedule(edited, "DISTINCT HimokuCode"), QStringList{"199"});
}

// A changed instalment carries its day and amount to its own schedule row only; the amount of an
// open instalment moves the registration's remaining balance by the difference.
void TstCreditEdit::instalmentCarried_data()
{
    QTest::addColumn<int>("nankaime");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("movedRow"); // Hikiotosibi and amount of the schedule row afterwards
    QTest::addColumn<qint64>("zandakaChange");

    QTest::newRow("day of an open instalment") << 3 << "Hikiotosibi" << QVariant(QDate(2026, 9, 28)) << "2026-09-28 %1" << qint64(0);
    QTest::newRow("amount of an open instalment") << 3 << "HikiotosiKingaku" << QVariant(QVariant::fromValue(Money::yen(60000)))
                                                  << "2026-09-27 60000" << qint64(60000);
    QTest::newRow("amount of a withdrawn instalment") << 1 << "HikiotosiKingaku" << QVariant(QVariant::fromValue(Money::yen(60000)))
                                                      << "2026-07-27 60000" << qint64(0);
}

void TstCreditEdit::instalmentCarried()
{
    QFETCH(int, nankaime);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, movedRow);
    QFETCH(qint64, zandakaChange);
    Book b;
    const qint64 loan = b.loan();
    b.book(loan, 2);
    const QStringList before = b.schedule(loan, "Hikiotosibi, Hikiotosigaku / 10000");
    const qint64 zandaka = b.count(QStringLiteral("SELECT Zandaka / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan));
    Cursor &d = b.instalment(loan, nankaime);
    const qint64 oldAmount = d.asMoney("HikiotosiKingaku").toYen();

    d.setValue(field, value);
    d.post();

    QStringList expected = before;
    expected[nankaime - 1] = movedRow.contains(QLatin1String("%1")) ? movedRow.arg(oldAmount) : movedRow;
    QCOMPARE(b.schedule(loan, "Hikiotosibi, Hikiotosigaku / 10000"), expected);
    QCOMPARE(b.count(QStringLiteral("SELECT Zandaka / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan)),
             zandaka + (zandakaChange ? zandakaChange - oldAmount : 0));
    // The view shows the balance it now holds.
    QCOMPARE(b.dm->TableLoanMasterEdit->asMoney("Zandaka").toYen(), zandaka + (zandakaChange ? zandakaChange - oldAmount : 0));
}

// A loan of 24 instalments, 5 of them withdrawn: the 19 open ones go with their schedule rows, the
// loan and the withdrawn ones stay, and the warning says why the loan was not deleted.
void TstCreditEdit::deleteLoanWithWithdrawnInstalments()
{
    Book b;
    const qint64 other = b.loan(S("同じ車"));
    const qint64 loan = b.loan();
    b.book(loan, 5);
    const QStringList otherRows = b.schedule(other, "*");
    const qint64 open19 = b.count(QStringLiteral("SELECT SUM(HikiotosiKingaku) / 10000 FROM CreditShousai WHERE CreditMasterCounter = %1 "
                                                 "AND Hikiotosizumika = 0").arg(loan));
    const qint64 zandaka = b.count(QStringLiteral("SELECT Zandaka / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan));
    QCOMPARE(zandaka, open19);

    Cursor &c = b.master(loan);
    QVERIFY_THROWS_EXCEPTION(RuleRefusal, c.deleteRecord());

    // The message says what went, what stays and what is owed now.
    QCOMPARE(b.msgs.texts(), QStringList{S("引落し済みのデータが 5 件あるので、このローンは削除できません。\r\n"
                                           "引き落とされていないデータ 19 件（%1 円）と、その支払予定を削除しました。\r\n"
                                           "ローンと引落し済みの 5 件は残り、残高は 0 円です。")
                                             .arg(Money::yen(open19).format())});
    QCOMPARE(b.msgs.shown.first().kind, QStringLiteral("warning"));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM CreditMaster WHERE AutoCounter = %1").arg(loan)), 1);
    QCOMPARE(b.rows(QStringLiteral("SELECT BunkatuBaraiNankaime, Hikiotosizumika FROM CreditShousai WHERE CreditMasterCounter = %1").arg(loan)),
             (QStringList{"1 1", "2 1", "3 1", "4 1", "5 1"}));
    QCOMPARE(b.schedule(loan, "COUNT(*), MIN(IsHikiotosizumi)"), QStringList{"5 1"});
    QCOMPARE(b.schedule(other, "*"), otherRows);
    // The figures agree with the message and with one another: the balance, the debt of the balance
    // list (the other loan's only) and the schedule's open rows.
    QCOMPARE(b.count(QStringLiteral("SELECT Zandaka / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan)), 0);
    const qint64 otherOwed = b.count(QStringLiteral("SELECT Zandaka / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(other));
    QCOMPARE(ZandakaRules::kimatuZandaka(*b.dm, Loan, QDate(2026, 1, 1), QDate(2026, 12, 31), Money()), Money::yen(-otherOwed));
    QCOMPARE(b.schedule(loan, "COUNT(*)"), QStringList{"5"});
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM SiharaiYoteihyou WHERE Counter = %1 AND IsHikiotosizumi = 0").arg(loan)), 0);
    // The views show what is stored.
    QCOMPARE(c.asInt("AutoCounter"), loan);
    QCOMPARE(c.asMoney("Zandaka"), Money());
    QCOMPARE(b.dm->TableLoanShousaiEdit->recordCount(), 5);

    // Deleting it again: nothing is open any more, and the message says that nothing went.
    b.msgs.clear();
    const QStringList before = b.snapshot();
    QVERIFY_THROWS_EXCEPTION(RuleRefusal, b.master(loan).deleteRecord());
    QCOMPARE(b.msgs.texts(), QStringList{S("引落し済みのデータが 5 件あるので、このローンは削除できません。\r\n"
                                           "引き落とされていないデータはないので、何も削除していません。\r\n"
                                           "ローンと引落し済みの 5 件は残り、残高は 0 円です。")});
    QCOMPARE(b.snapshot(), before);
}

// A purchase with nothing withdrawn goes with its instalments and schedule rows; an identical
// purchase (same card, day, category and amount) keeps all of its own.
void TstCreditEdit::deletePurchaseWithNoneWithdrawn()
{
    Book b;
    const qint64 twin = b.purchase(S("二回払い"));
    const qint64 gone = b.purchase(S("二回払い"));
    const QStringList twinRows = b.schedule(twin, "*");
    QCOMPARE(b.schedule(gone, "COUNT(*)"), QStringList{"2"});

    Cursor &c = b.master(gone);
    c.deleteRecord();

    QCOMPARE(b.msgs.texts(), QStringList{});
    QCOMPARE(b.rows("SELECT AutoCounter FROM CreditMaster"), QStringList{QString::number(twin)});
    QCOMPARE(b.rows("SELECT DISTINCT CreditMasterCounter FROM CreditShousai"), QStringList{QString::number(twin)});
    QCOMPARE(b.count("SELECT COUNT(*) FROM CreditShousai"), 2);
    QCOMPARE(b.rows("SELECT * FROM SiharaiYoteihyou ORDER BY Hikiotosibi, RecordID"), twinRows);
    QCOMPARE(c.recordCount(), 1);
    QCOMPARE(b.dm->TableCreditShousaiEdit->recordCount(), 2);

    // Deleting one instalment below removes only that instalment; its schedule row stays.
    Cursor &d = b.instalment(twin, 2);
    d.deleteRecord();
    QCOMPARE(b.count("SELECT COUNT(*) FROM CreditShousai"), 1);
    QCOMPARE(b.rows("SELECT * FROM SiharaiYoteihyou ORDER BY Hikiotosibi, RecordID"), twinRows);
}

// "引き落とされていないデータを すべて削除する": asked first; Yes removes the open instalments of the
// selected loan and their schedule rows, keeps the loan, and what is open is taken off its balance.
void TstCreditEdit::delAllNonHikiotosiData()
{
    Book b;
    const qint64 other = b.loan(S("同じ車"));
    const qint64 loan = b.loan();
    b.book(loan, 5);
    const QStringList before = b.snapshot();
    b.master(loan);

    b.msgs.confirmAnswers << false;
    QCOMPARE(b.rules->delAllNonHikiotosiData(), 0);
    QCOMPARE(b.msgs.texts(), QStringList{S("引き落とされていないすべてのデータを\r\n削除してよろしいですか？")});
    QCOMPARE(b.snapshot(), before);

    const qint64 paid = b.count(QStringLiteral("SELECT SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan));
    const qint64 total = b.count(QStringLiteral("SELECT TotalSiharaigaku / 10000 FROM CreditMaster WHERE AutoCounter = %1").arg(loan));
    b.msgs.clear();
    QCOMPARE(b.rules->delAllNonHikiotosiData(), 19);
    QCOMPARE(b.msgs.texts(), QStringList{S("引き落とされていないすべてのデータを\r\n削除してよろしいですか？")});
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM CreditShousai WHERE CreditMasterCounter = %1").arg(loan)), 5);
    QCOMPARE(b.schedule(loan, "COUNT(*), MIN(IsHikiotosizumi)"), QStringList{"5 1"});
    QCOMPARE(b.schedule(other, "COUNT(*)"), QStringList{"24"});
    QCOMPARE(b.rows(QStringLiteral("SELECT Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000, TotalSiharaigaku / 10000 FROM CreditMaster "
                                   "WHERE AutoCounter = %1").arg(loan)),
             QStringList{QStringLiteral("0 %1 %2").arg(paid).arg(total)});
    QCOMPARE(b.dm->TableLoanShousaiEdit->recordCount(), 5);
    QCOMPARE(b.dm->TableLoanMasterEdit->asMoney("Zandaka"), Money());
}

// A write that fails in the middle of a carried change or a deletion leaves all four tables as they
// were, shows the engine's error, and the views show the stored rows.
void TstCreditEdit::failureLeavesEveryTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("condition");

    QTest::newRow("paying account, at a schedule row of the next year") << "paying account" << "SiharaiYoteihyou" << "UPDATE" << "OLD.Hikiotosibi = '2027-03-27'";
    QTest::newRow("paying account, at the loan row") << "paying account" << "CreditMaster" << "UPDATE" << "1";
    QTest::newRow("instalment amount, at the balance") << "instalment amount" << "CreditMaster" << "UPDATE" << "1";
    QTest::newRow("instalment day, at the instalment row") << "instalment day" << "CreditShousai" << "UPDATE" << "1";
    QTest::newRow("delete, at the tenth instalment") << "delete" << "CreditShousai" << "DELETE" << "OLD.BunkatuBaraiNankaime = 10";
    QTest::newRow("delete, at the loan row") << "delete" << "CreditMaster" << "DELETE" << "1";
    QTest::newRow("delete open ones, at the balance") << "delete open" << "CreditMaster" << "UPDATE" << "1";
}

void TstCreditEdit::failureLeavesEveryTable()
{
    QFETCH(QString, operation);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, condition);
    Book b;
    const qint64 loan = b.loan();
    if (operation == "delete open")
        b.book(loan, 5);
    const QStringList before = b.snapshot();
    b.failAt(table, event, condition);

    try {
        if (operation == "paying account") {
            Cursor &c = b.master(loan);
            c.setValue(QStringLiteral("HikiotosisakiKouzaCode"), BankB);
            c.post();
        } else if (operation == "instalment amount" || operation == "instalment day") {
            Cursor &d = b.instalment(loan, 3);
            if (operation == "instalment day")
                d.setValue(QStringLiteral("Hikiotosibi"), QDate(2026, 9, 28));
            else
                d.setValue(QStringLiteral("HikiotosiKingaku"), QVariant::fromValue(Money::yen(1)));
            d.post();
        } else if (operation == "delete") {
            b.master(loan).deleteRecord();
        } else {
            b.master(loan);
            b.rules->delAllNonHikiotosiData();
        }
        QFAIL("the write did not fail");
    } catch (const EngineError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("disk full")), qPrintable(e.message()));
    }

    QCOMPARE(b.snapshot(), before);
    Cursor &m = *b.dm->TableLoanMasterEdit;
    QCOMPARE(m.state(), Cursor::State::Browse);
    QCOMPARE(m.asInt("HikiotosisakiKouzaCode"), BankA);
    QCOMPARE(b.dm->TableLoanShousaiEdit->recordCount(), 24);
    QCOMPARE(b.dm->TableLoanShousaiEdit->state(), Cursor::State::Browse);

    // Once the fault is gone the same change goes through.
    b.db().attach(table);
    b.db().exec(QStringLiteral("DROP TRIGGER %1.FailHere").arg(table));
    Cursor &c = b.master(loan);
    c.setValue(QStringLiteral("HikiotosisakiKouzaCode"), BankB);
    c.post();
    QCOMPARE(b.schedule(loan, "DISTINCT HikiotosisakiCode"), QStringList{"3020"});
}

// The purchase list beside the entry page hides purchases in three or more instalments; the edit
// view shows them, with the names and the month its report groups by. The loan view lists loans of
// every fiscal year and no card purchase.
void TstCreditEdit::viewsAndTheirFields()
{
    Book b;
    b.purchase(S("一括払い"));
    const qint64 ten = b.instalments(10);
    const qint64 old = b.loan(S("古い車"), QDate(2020, 4, 1));
    const qint64 now = b.loan();
    Cursor &c = *b.dm->TableCreditMasterEdit;

    b.list->setView(CreditListRules::View::Input12);
    b.list->reopen();
    QCOMPARE(c.recordCount(), 1);
    QCOMPARE(c.asInt("BunkatuKaisuu"), 1);
    b.list->setView(CreditListRules::View::All);
    b.list->reopen();
    QCOMPARE(c.recordCount(), 2);
    QVERIFY(c.locate(QStringLiteral("AutoCounter"), ten));
    QCOMPARE(c.asString("CalcNenGetu"), S("2026年6月"));
    QCOMPARE(c.asString("LookCardName"), S("Aカード"));
    QCOMPARE(c.asString("LookKouzamei"), S("A銀行"));
    QVERIFY(!c.asString("LookHimokumei").isEmpty());

    Cursor &l = *b.dm->TableLoanMasterEdit;
    l.close();
    l.open();
    QCOMPARE(l.recordCount(), 2);
    l.first();
    QCOMPARE(l.asInt("AutoCounter"), old);
    l.next();
    QCOMPARE(l.asInt("AutoCounter"), now);
    QCOMPARE(l.asString("LookKouzamei"), S("A銀行"));
}

QTEST_MAIN(TstCreditEdit)
#include "tst_credit_edit.moc"
