// SPDX-License-Identifier: GPL-3.0-or-later
// The payment schedule's list and the withdrawal check: which rows the lists admit, what booking and
// undoing a withdrawal write, and that either is all or nothing.
#include "TestSupport.h"
#include "credit/HikiotosiCheck.h"
#include "credit/SiharaiYoteiRules.h"
#include "data/DtmMobu.h"
#include "data/Tables.h"
#include "master/NendoRules.h"

#include <QtTest>
#include <memory>

namespace {
constexpr int Bank = 3010;
constexpr int Card = 4010;
constexpr int Card2 = 4020;
constexpr int Loan = 5010;
constexpr int Shokuhi = 110;
constexpr int Kuruma = 160;

struct Payment {
    QDate date;
    qint64 yen;
};

// The creator's folder with a bank, two cards and a loan account; fiscal years 2025 to 2027 closing in
// March; the main data module started on it.
class Book {
public:
    Book()
    {
        {
            Database db;
            db.registerTables(Tables::all());
            db.open(folder.path());
            db.exec(QStringLiteral(
                "INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei, HikiotosiKouzaCode) VALUES "
                "(3010, '銀行口座', 1, 'A銀行', NULL), (4010, 'クレジットカード', 0, 'Aカード', 3010), "
                "(4020, 'クレジットカード', 0, 'Bカード', 3010), (5010, 'ローン', 0, '車ローン', NULL)"));
            db.exec(QStringLiteral("UPDATE ShokiSettei SET Simegetu = 3"));
            db.exec(QStringLiteral("DELETE FROM NendoList"));
            for (int y : {2025, 2026, 2027})
                db.exec(QStringLiteral("INSERT INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (%1, '%1-04-01', '%2-03-31')")
                            .arg(y)
                            .arg(y + 1));
            db.close();
        }
        dm = std::make_unique<TDtmMobu>(msgs);
        if (dm->start({QStringLiteral("Mobuly"), folder.path()}) != TDtmMobu::StartResult::Ok)
            qFatal("the data module did not start");
    }

    Database &db() { return dm->DatabaseMobu; }
    QStringList rows(const QString &sql) { return queryRows(db(), sql); }

    // A registration as the registration pages write it: master, instalments and schedule rows.
    qint64 registration(int kouza, const QDate &riyoubi, int himoku, const QString &title, const QList<Payment> &payments,
                        const QString &shubetu)
    {
        qint64 total = 0;
        for (const Payment &p : payments)
            total += p.yen;
        db().exec(QStringLiteral("INSERT INTO CreditMaster (KouzaCode, RiyouNengappi, HimokuCode, CreditKingaku, TotalSiharaigaku, "
                                 "Zandaka, SiharaizumiGoukeiKingaku, BunkatuKaisuu, HikiotosisakiKouzaCode, LoanTitle) "
                                 "VALUES (:k, :r, :h, :t, :t, :t, 0, :n, 3010, :title)"),
                  {{"k", kouza}, {"r", riyoubi}, {"h", himoku}, {"t", total * 10000}, {"n", int(payments.size())}, {"title", title}});
        const qint64 master = db().lastAutoInc(QStringLiteral("CreditMaster"), QStringLiteral("AutoCounter"));
        int n = 0;
        qint64 left = total;
        for (const Payment &p : payments) {
            left -= p.yen;
            db().exec(QStringLiteral("INSERT INTO CreditShousai (CreditMasterCounter, BunkatuBaraiNankaime, Hikiotosibi, HikiotosiKingaku, "
                                     "Hikiotosizumika, KariireZangaku) VALUES (:m, :n, :d, :a, 0, :z)"),
                      {{"m", master}, {"n", ++n}, {"d", p.date}, {"a", p.yen * 10000}, {"z", left * 10000}});
            db().exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, "
                                     "HikiotosisakiCode, Hizuke, IsHikiotosizumi, Shubetu, LoanTitle) "
                                     "VALUES (:d, :k, :h, :m, :a, 3010, :r, 0, :s, :title)"),
                      {{"d", p.date}, {"k", kouza}, {"h", himoku}, {"m", master}, {"a", p.yen * 10000}, {"r", riyoubi},
                       {"s", shubetu}, {"title", title}});
        }
        return master;
    }

    // Ticks (or clears) the withdrawal of that day and amount on the kind's check list and confirms it.
    HikiotosiOutcome tick(HikiotosiKind kind, const QDate &date, qint64 yen, bool on)
    {
        HikiotosiCheckRules &rules = HikiotosiCheckRules::install(*dm);
        rules.list(kind).state = HikiotosiState::All;
        rules.list(kind).kouzaShitei = false;
        rules.reopen(kind);
        Cursor &c = rules.cursor(kind);
        for (c.first(); !c.eof(); c.next())
            if (c.asDate(QStringLiteral("Hikiotosibi")) == date && c.asMoney(QStringLiteral("Hikiotosigaku")) == Money::yen(yen))
                break;
        if (c.eof())
            qFatal("no such withdrawal");
        c.setBool(QStringLiteral("IsHikiotosizumi"), on);
        return postHikiotosi(*dm, kind);
    }

    // Everything the check writes, in one list to compare before and after.
    QStringList state()
    {
        return rows("SELECT 'Y', Hikiotosibi, Hikiotosigaku, IFNULL(IsHikiotosizumi, 'null') FROM SiharaiYoteihyou ORDER BY AutoCounter")
            + rows("SELECT 'M', AutoCounter, Zandaka, SiharaizumiGoukeiKingaku FROM CreditMaster ORDER BY AutoCounter")
            + rows("SELECT 'S', AutoCounter, Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter")
            + rows("SELECT 'N', Counter, Hizuke, KouzaCode, HimokuCode, Sishutu, Tenmei, Kubun FROM NyuuryokuData ORDER BY Counter");
    }

    TempDataFolder folder;
    RecordingMessages msgs;
    std::unique_ptr<TDtmMobu> dm;
};

// Makes writes of a table fail where the condition holds; the trigger lives in the table's own file.
void failAt(Book &b, const QString &table, const QString &when, const QString &condition)
{
    b.db().exec(QStringLiteral("CREATE TRIGGER %1.FailHere BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                    .arg(table, when, condition));
}

QDate D(int y, int m, int d) { return QDate(y, m, d); }
} // namespace

class TstSchedule : public QObject {
    Q_OBJECT
private slots:
    void scheduleFilter_data();
    void scheduleFilter();
    void scheduleYearBounds();
    void rowAddedByHand_data();
    void rowAddedByHand();

    void bookAndUndo();
    void nextFiscalYear();
    void undoLeavesHandTypedRow();
    void undoOfUnmarkedBooking();
    void checkListStates();
    void loanInstalmentsByAmount();
    void tenmeiCut_data();
    void tenmeiCut();
    void failureLeavesEverything_data();
    void failureLeavesEverything();
    void lastCounterKept();
};

// ---------------------------------------------------------------- the schedule page's list

void TstSchedule::scheduleFilter_data()
{
    QTest::addColumn<QString>("state"); // M(ihikiotosi), H(ikiotosizumi), A(ll)
    QTest::addColumn<QString>("nendo"); // "" unchecks "年度："
    QTest::addColumn<int>("getu");      // 0: "月：" unchecked
    QTest::addColumn<int>("kouza");     // 0: "口座名：" unchecked
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("31 March in the year ending that day") << "A" << "2025" << 0 << 0 << QStringList{"2026-03-31 1000", "2026-03-31 2000"};
    QTest::newRow("1 April in the next") << "A" << "2026" << 0 << 0 << QStringList{"2026-04-01 3000", "2026-05-10 4000"};
    QTest::newRow("not withdrawn, empty mark too") << "M" << "2025" << 0 << 0 << QStringList{"2026-03-31 1000"};
    QTest::newRow("withdrawn only") << "H" << "2025" << 0 << 0 << QStringList{"2026-03-31 2000"};
    QTest::newRow("every year without the year box") << "M" << "" << 0 << 0
                                                      << QStringList{"2026-03-31 1000", "2026-04-01 3000", "2026-05-10 4000", "2027-06-10 5000"};
    QTest::newRow("month within the year") << "A" << "2026" << 5 << 0 << QStringList{"2026-05-10 4000"};
    QTest::newRow("account within the year") << "A" << "2026" << 0 << Card2 << QStringList{"2026-04-01 3000"};
    QTest::newRow("month and account need the year") << "A" << "" << 5 << Card2
                                                     << QStringList{"2026-03-31 1000", "2026-03-31 2000", "2026-04-01 3000", "2026-05-10 4000", "2027-06-10 5000"};
}

void TstSchedule::scheduleFilter()
{
    QFETCH(QString, state);
    QFETCH(QString, nendo);
    QFETCH(int, getu);
    QFETCH(int, kouza);
    QFETCH(QStringList, listed);
    Book b;
    b.registration(Card, D(2026, 2, 1), Shokuhi, "A", {{D(2026, 3, 31), 1000}, {D(2026, 5, 10), 4000}}, "２");
    b.registration(Card, D(2026, 2, 2), Shokuhi, "B", {{D(2026, 3, 31), 2000}}, "一");
    b.registration(Card2, D(2026, 3, 1), Shokuhi, "C", {{D(2026, 4, 1), 3000}}, "一");
    b.registration(Loan, D(2026, 3, 1), Kuruma, "D", {{D(2027, 6, 10), 5000}}, "ロ");
    b.db().exec("UPDATE SiharaiYoteihyou SET IsHikiotosizumi = 1 WHERE Hikiotosigaku = 20000000");
    b.db().exec("UPDATE SiharaiYoteihyou SET IsHikiotosizumi = NULL WHERE Hikiotosigaku = 10000000"); // an empty mark

    SiharaiYoteiRules &rules = SiharaiYoteiRules::install(*b.dm);
    SiharaiYoteiRules::Filter &f = rules.filter;
    f.state = state == "M" ? HikiotosiState::Mihikiotosi : state == "H" ? HikiotosiState::Hikiotosizumi : HikiotosiState::All;
    f.nendo = !nendo.isEmpty();
    f.nendoText = nendo.isEmpty() ? QStringLiteral("2026") : nendo;
    f.getu = getu > 0;
    f.getu1 = getu;
    f.kouza = kouza > 0;
    f.kouzaCode = kouza;
    rules.apply();
    QStringList shown;
    Cursor &c = *b.dm->TableSiharaiYoteihyou0;
    for (c.first(); !c.eof(); c.next())
        shown << c.asDate("Hikiotosibi").toString(Qt::ISODate) + " " + QString::number(c.asMoney("Hikiotosigaku").toYen());
    QCOMPARE(shown, listed);
}

// The year box moves the period bounds the ledgers use, not the fiscal year; an unknown year keeps
// them. The lookups and the calendar year the report groups by are on the rows.
void TstSchedule::scheduleYearBounds()
{
    Book b;
    b.registration(Loan, D(2026, 3, 1), Kuruma, "車", {{D(2027, 3, 31), 5000}}, "ロ");
    const int nendo = b.dm->CurNendo;
    SiharaiYoteiRules &rules = SiharaiYoteiRules::install(*b.dm);
    rules.filter.nendoText = "2026";
    rules.apply();
    QCOMPARE(b.dm->CurNendoKaisibi, D(2026, 4, 1));
    QCOMPARE(b.dm->CurNendoShuuryoubi, D(2027, 3, 31));
    QCOMPARE(b.dm->CurNendo, nendo);
    Cursor &c = *b.dm->TableSiharaiYoteihyou0;
    QCOMPARE(c.recordCount(), 1);
    QCOMPARE(c.asString("Kouzamei"), QStringLiteral("車ローン"));
    QCOMPARE(c.asString("Himokumei"), QStringLiteral("交通費"));
    QCOMPARE(c.asString("HikiotosisakiKouzamei"), QStringLiteral("A銀行"));
    QCOMPARE(c.asString("Nendo"), QStringLiteral("2027"));
    for (const char *text : {"1999", "年度"}) {
        rules.filter.nendoText = text;
        rules.apply();
        QCOMPARE(b.dm->CurNendoKaisibi, D(2026, 4, 1));
        QCOMPARE(c.recordCount(), 1);
    }
    // What the registrations' carried changes leave: rows not yet withdrawn, the year kept.
    rules.filter.state = HikiotosiState::All;
    bool told = false;
    rules.changed = [&told] { told = true; };
    rules.showMihikiotosi();
    QVERIFY(told);
    QCOMPARE(rules.filter.state, HikiotosiState::Mihikiotosi);
    QVERIFY(rules.filter.nendo);
}

void TstSchedule::rowAddedByHand_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    QTest::newRow("account") << "KouzaCode" << "「口座コード」を入力してください。";
    QTest::newRow("category") << "HimokuCode" << "「費目コード」を入力してください。";
    QTest::newRow("paying account") << "HikiotosisakiCode" << "「引落し先コード」を入力してください。";
    QTest::newRow("complete") << "" << "";
}

// "追加" on the schedule page: a row without its account, category or paying account is refused with
// the table's own message; a complete one is stored as a row of no registration.
void TstSchedule::rowAddedByHand()
{
    QFETCH(QString, missing);
    QFETCH(QString, message);
    Book b;
    SiharaiYoteiRules::install(*b.dm);
    Cursor &c = *b.dm->TableSiharaiYoteihyou0;
    c.insert();
    c.setDate("Hikiotosibi", D(2026, 6, 10));
    c.setMoney("Hikiotosigaku", Money::yen(700));
    for (const auto &[field, value] : {std::pair{"KouzaCode", Card}, {"HimokuCode", Shokuhi}, {"HikiotosisakiCode", Bank}})
        if (missing != field)
            c.setInt(field, value);
    if (message.isEmpty()) {
        c.post();
        QCOMPARE(b.rows("SELECT KouzaCode, HimokuCode, HikiotosisakiCode, Counter, IsHikiotosizumi FROM SiharaiYoteihyou"),
                 QStringList{"4010 110 3010 0 0"});
        return;
    }
    try {
        c.post();
        QFAIL("posted");
    } catch (const EngineError &e) {
        QCOMPARE(e.userText(), message);
    }
    QVERIFY(c.isEditing());
    QCOMPARE(b.rows("SELECT COUNT(*) FROM SiharaiYoteihyou"), QStringList{"0"});
}

// ---------------------------------------------------------------- booking and undoing

void TstSchedule::bookAndUndo()
{
    Book b;
    const qint64 m = b.registration(Card, D(2026, 5, 3), Shokuhi, "家電店",
                                    {{D(2026, 6, 10), 5000}, {D(2026, 7, 10), 5000}, {D(2026, 8, 10), 5000}}, "ク");
    const QStringList before = b.state();
    QCOMPARE(b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true), HikiotosiOutcome::Booked);
    QCOMPARE(b.rows("SELECT Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster"), QStringList{"10000 5000"});
    QCOMPARE(b.rows("SELECT Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter"), (QStringList{"1", "0", "0"}));
    QCOMPARE(b.rows("SELECT IsHikiotosizumi FROM SiharaiYoteihyou ORDER BY AutoCounter"), (QStringList{"1", "0", "0"}));
    const QString mark = hikiotosiMark(b.rows("SELECT AutoCounter FROM SiharaiYoteihyou ORDER BY AutoCounter").first().toLongLong());
    QCOMPARE(b.rows("SELECT Hizuke, KouzaCode, HimokuCode, Sishutu / 10000, Tenmei, Shuunyuu IS NULL, Zandaka IS NULL, "
                    "Utiwake IS NULL, Bikou IS NULL, Kubun FROM NyuuryokuData"),
             QStringList{"2026-06-10 4010 110 5000 家電店 1 1 1 1 " + mark});
    // The lists showing the rows read them again.
    QCOMPARE(b.dm->TableSiharaiYoteiCheck->asBool("IsHikiotosizumi"), true);
    Q_UNUSED(m);

    QCOMPARE(b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, false), HikiotosiOutcome::Undone);
    QCOMPARE(b.state(), before);
    QVERIFY(b.msgs.shown.isEmpty());

    // A tick posted any other way (the navigator's "保存", a page switch) is not stored.
    Cursor &c = *b.dm->TableSiharaiYoteiCheck;
    c.setBool("IsHikiotosizumi", true);
    c.post();
    QVERIFY(!c.isEditing());
    QVERIFY(!c.asBool("IsHikiotosizumi"));
    QCOMPARE(b.state(), before);
}

// A withdrawal dated in the next fiscal year is booked into that year: the list of booked card
// withdrawals shows it only when that year is chosen.
void TstSchedule::nextFiscalYear()
{
    Book b;
    b.registration(Card, D(2026, 3, 20), Shokuhi, "家電店", {{D(2026, 4, 10), 8000}}, "一");
    Nendo::Request req;
    req.page = Nendo::Page::Credit;
    req.listYear = 2025;
    Nendo::chooseFiscalYear(*b.dm, req);
    b.dm->CreditEditKouzaShitei = true;
    b.dm->CurKouzaCodeCreditEdit = Card;
    b.tick(HikiotosiKind::Credit, D(2026, 4, 10), 8000, true);
    QCOMPARE(b.dm->TableDataCreditEdit->recordCount(), 0);
    req.listYear = 2026;
    Nendo::chooseFiscalYear(*b.dm, req);
    QCOMPARE(b.dm->TableDataCreditEdit->recordCount(), 1);
    QCOMPARE(b.dm->TableDataCreditEdit->asDate("Hizuke"), D(2026, 4, 10));
    QCOMPARE(b.dm->TableDataCreditEdit->asMoney("Sishutu"), Money::yen(8000));
}

// An entry typed by hand with the booked row's date, account, category and amount stays when the
// booking is undone, wherever it stands.
void TstSchedule::undoLeavesHandTypedRow()
{
    Book b;
    b.registration(Card, D(2026, 5, 3), Shokuhi, "家電店", {{D(2026, 6, 10), 5000}}, "一");
    auto handTyped = [&b] {
        b.db().exec("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu, Tenmei) VALUES ('2026-06-10', 4010, 110, 50000000, '手入力')");
    };
    handTyped(); // before the booking: first in the ledger's order
    b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true);
    handTyped(); // and after it
    b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, false);
    QCOMPARE(b.rows("SELECT Tenmei, Kubun IS NULL FROM NyuuryokuData ORDER BY Counter"), (QStringList{"手入力 1", "手入力 1"}));
    // Booked again, then the schedule row's date changed on the schedule page: its own row still goes.
    b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true);
    b.db().exec("UPDATE SiharaiYoteihyou SET Hikiotosibi = '2026-06-11'");
    b.tick(HikiotosiKind::Credit, D(2026, 6, 11), 5000, false);
    QCOMPARE(b.rows("SELECT Tenmei, Kubun IS NULL FROM NyuuryokuData ORDER BY Counter"), (QStringList{"手入力 1", "手入力 1"}));
}

// A booking of a file written before the mark existed is undone by its values, taking the first
// unmarked row; a marked row of another booking with the same values is never taken.
void TstSchedule::undoOfUnmarkedBooking()
{
    Book b;
    b.registration(Card, D(2026, 5, 3), Shokuhi, "店A", {{D(2026, 6, 10), 5000}}, "一");
    b.registration(Card, D(2026, 5, 4), Shokuhi, "店B", {{D(2026, 6, 10), 5000}}, "一");
    b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true); // the first: 店A, marked
    QCOMPARE(b.rows("SELECT LoanTitle FROM SiharaiYoteihyou WHERE IsHikiotosizumi = 1"), QStringList{"店A"});
    // 店B booked by an older program: marked in the schedule, its ledger row without a mark.
    b.db().exec("UPDATE SiharaiYoteihyou SET IsHikiotosizumi = 1 WHERE LoanTitle = '店B'");
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu, Tenmei) VALUES ('2026-06-10', 4010, 110, 50000000, '店B')");
    HikiotosiCheckRules &rules = HikiotosiCheckRules::install(*b.dm);
    rules.reopen(HikiotosiKind::Credit);
    Cursor &c = rules.cursor(HikiotosiKind::Credit);
    QVERIFY(c.locate("LoanTitle", "店B"));
    c.setBool("IsHikiotosizumi", false);
    QCOMPARE(postHikiotosi(*b.dm, HikiotosiKind::Credit), HikiotosiOutcome::Undone);
    QCOMPARE(b.rows("SELECT Tenmei FROM NyuuryokuData"), QStringList{"店A"});
}

// "未引落しのみ" drops a row once it is booked; reopening stands on the first row not withdrawn.
void TstSchedule::checkListStates()
{
    Book b;
    b.registration(Card, D(2026, 5, 3), Shokuhi, "家電店", {{D(2026, 6, 10), 5000}, {D(2026, 7, 10), 5000}, {D(2026, 8, 10), 5000}}, "ク");
    b.registration(Card2, D(2026, 5, 3), Shokuhi, "他のカード", {{D(2026, 6, 1), 100}}, "一");
    b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true);
    HikiotosiCheckRules &rules = HikiotosiCheckRules::install(*b.dm);
    HikiotosiCheckRules::List &l = rules.list(HikiotosiKind::Credit);
    Cursor &c = rules.cursor(HikiotosiKind::Credit);
    l.kouzaShitei = true;
    l.kouzaCode = Card;
    l.state = HikiotosiState::All;
    rules.reopen(HikiotosiKind::Credit);
    QCOMPARE(c.recordCount(), 3);
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 7, 10));

    l.state = HikiotosiState::Mihikiotosi;
    rules.reopen(HikiotosiKind::Credit);
    QCOMPARE(c.recordCount(), 2);
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 7, 10));
    c.setBool("IsHikiotosizumi", true);
    postHikiotosi(*b.dm, HikiotosiKind::Credit);
    QCOMPARE(c.recordCount(), 1);
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 8, 10));

    l.state = HikiotosiState::Hikiotosizumi;
    rules.reopen(HikiotosiKind::Credit);
    QCOMPARE(c.recordCount(), 2);
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 7, 10)); // every row is withdrawn: the last
    l.kouzaShitei = false;
    l.state = HikiotosiState::All;
    rules.reopen(HikiotosiKind::Credit);
    QCOMPARE(c.recordCount(), 4);
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 6, 1));
    // The loan list holds loans only.
    rules.reopen(HikiotosiKind::Loan);
    QCOMPARE(rules.cursor(HikiotosiKind::Loan).recordCount(), 0);
}

// Two instalments of one loan on one day are told apart by their amounts.
void TstSchedule::loanInstalmentsByAmount()
{
    Book b;
    b.registration(Loan, D(2026, 4, 1), Kuruma, "車", {{D(2026, 7, 27), 30000}, {D(2026, 7, 27), 20000}, {D(2026, 8, 27), 30000}}, "ロ");
    b.tick(HikiotosiKind::Loan, D(2026, 7, 27), 20000, true);
    QCOMPARE(b.rows("SELECT HikiotosiKingaku / 10000, Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter"),
             (QStringList{"30000 0", "20000 1", "30000 0"}));
    QCOMPARE(b.rows("SELECT Zandaka / 10000, SiharaizumiGoukeiKingaku / 10000 FROM CreditMaster"), QStringList{"60000 20000"});
    b.tick(HikiotosiKind::Loan, D(2026, 7, 27), 30000, true);
    b.tick(HikiotosiKind::Loan, D(2026, 7, 27), 20000, false);
    QCOMPARE(b.rows("SELECT HikiotosiKingaku / 10000, Hikiotosizumika FROM CreditShousai ORDER BY AutoCounter"),
             (QStringList{"30000 1", "20000 0", "30000 0"}));
    QCOMPARE(b.rows("SELECT Sishutu / 10000, KouzaCode FROM NyuuryokuData"), QStringList{"30000 5010"});
}

void TstSchedule::tenmeiCut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("scheduleTitle");
    QTest::addColumn<QString>("masterTitle");
    QTest::addColumn<QString>("tenmei");
    const QString longShop = QStringLiteral("とても長い名前の家電量販店駅前本店別館二階売場");
    QTest::newRow("shop name cut to the field") << 1 << longShop << QStringLiteral("別の名前") << longShop.left(20);
    QTest::newRow("loan title from its loan, 20 characters") << 2 << QStringLiteral("古い名前")
                                                            << QStringLiteral("住宅ローン（フラット三十五・変動金利型・長期）") << QStringLiteral("住宅ローン（フラット三十五・変動金利型・");
    QTest::newRow("no shop") << 1 << QString() << QString() << QString();
}

void TstSchedule::tenmeiCut()
{
    QFETCH(int, kind);
    QFETCH(QString, scheduleTitle);
    QFETCH(QString, masterTitle);
    QFETCH(QString, tenmei);
    Book b;
    const int kouza = kind == 1 ? Card : Loan;
    b.registration(kouza, D(2026, 4, 1), Shokuhi, scheduleTitle, {{D(2026, 6, 10), 1000}}, kind == 1 ? "一" : "ロ");
    b.db().exec("UPDATE CreditMaster SET LoanTitle = :t", {{"t", masterTitle.isEmpty() ? QVariant() : QVariant(masterTitle)}});
    b.tick(HikiotosiKind(kind), D(2026, 6, 10), 1000, true);
    QCOMPARE(b.rows("SELECT IFNULL(Tenmei, '') FROM NyuuryokuData"), QStringList{tenmei});
}

void TstSchedule::failureLeavesEverything_data()
{
    QTest::addColumn<bool>("booking");
    QTest::newRow("booking: the ledger row cannot be written") << true;
    QTest::newRow("undoing: the ledger row cannot be removed") << false;
}

// A failure after the schedule row, the registration and the instalment were written leaves every
// table, and the tick the list shows, as they were; the next try goes through.
void TstSchedule::failureLeavesEverything()
{
    QFETCH(bool, booking);
    Book b;
    b.registration(Card, D(2026, 5, 3), Shokuhi, "家電店", {{D(2026, 6, 10), 5000}, {D(2026, 7, 10), 10000}}, "２");
    if (!booking)
        b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, true);
    failAt(b, "NyuuryokuData", booking ? "INSERT" : "DELETE", "1");
    const QStringList before = b.state();
    try {
        b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, booking);
        QFAIL("no failure");
    } catch (const EngineError &e) {
        QVERIFY(e.message().contains("disk full"));
    }
    QCOMPARE(b.state(), before);
    Cursor &c = *b.dm->TableSiharaiYoteiCheck;
    QVERIFY(!c.isEditing());
    QCOMPARE(c.asDate("Hikiotosibi"), D(2026, 6, 10));
    QCOMPARE(c.asBool("IsHikiotosizumi"), !booking);
    b.db().attach("NyuuryokuData"); // the trigger lives in the table's file
    b.db().exec("DROP TRIGGER NyuuryokuData.FailHere");
    QCOMPARE(b.tick(HikiotosiKind::Credit, D(2026, 6, 10), 5000, booking), booking ? HikiotosiOutcome::Booked : HikiotosiOutcome::Undone);
    QCOMPARE(b.rows("SELECT COUNT(*) FROM NyuuryokuData"), QStringList{booking ? "1" : "0"});
}

// The card entries keep LastCounter: a new row the next entry number, an edited row its own.
void TstSchedule::lastCounterKept()
{
    Book b;
    HikiotosiCheckRules::install(*b.dm);
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu) VALUES ('2026-06-10', 4010, 110, 10000)");
    b.db().exec("INSERT INTO NyuuryokuData (Hizuke, KouzaCode, HimokuCode, Sishutu) VALUES ('2026-06-11', 1010, 110, 10000)");
    Cursor &c = *b.dm->TableDataCreditEdit;
    c.append();
    QCOMPARE(b.dm->LastCounter, qint64(3));
    c.cancel();
    b.dm->CreditEditKouzaShitei = false;
    b.dm->CurNendoKaisibi = D(2026, 4, 1);
    b.dm->CurNendoShuuryoubi = D(2027, 3, 31);
    c.close();
    c.open();
    QCOMPARE(c.recordCount(), 1);
    c.edit();
    QCOMPARE(b.dm->LastCounter, qint64(1));
}

QTEST_GUILESS_MAIN(TstSchedule)
#include "tst_schedule.moc"
