// SPDX-License-Identifier: GPL-3.0-or-later
// Recurring entries and the cash-flow forecast without a display: the dates of the rules, the
// tables a later version added to a folder, taking and skipping what is due (all or nothing, once,
// whatever kills happen in between) and the forecast on a small book against sums worked out by hand.
#include "RecurringBook.h"
#include "credit/Holidays.h"
#include "data/FolderSettings.h"
#include "engine/FolderCheck.h"
#include "master/RuleRefusal.h"
#include "recurring/Forecast.h"
#include "tools/PasswordRules.h"
#include <QProcess>

using namespace Fx;
using LK = LedgerKind;

// Each test makes its own book or folder, so none depends on rows another has written. The slots
// ending in _data supply the rows for the slot of the same name, which then runs once for each of
// them.
class TstRecurring : public QObject {
    Q_OBJECT
private slots:
    void occurrences_data();
    void occurrences();
    void addedTablesMadeOnOpen_data();
    void addedTablesMadeOnOpen();
    void takeAndSkipWhatIsDue();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void changedRuleCountsOnFromTheLastRecord();
    void killWhileTaking_data();
    void killWhileTaking();
    void forecastOfAHandMadeBook();
};

namespace {
// Writes an occurrence as one date when it was not shifted, otherwise as "nominal>date":
// "2026-01-25>2026-01-26" is the 25th moved to the 26th. The expected lists thus check both the
// day of the rule and the day it falls on.
QStringList texts(const QList<Occurrence> &os)
{
    QStringList out;
    for (const Occurrence &o : os)
        out << (o.nominal == o.date ? o.date.toString(Qt::ISODate) : o.nominal.toString(Qt::ISODate) + QStringLiteral(">") + o.date.toString(Qt::ISODate));
    return out;
}

// Rows booked for recurring entries, their records, and the balances of the bank and the purse.
struct Written {
    // Row counts, not amounts. With everything in Rb::decisions() applied they are 6, 1 and 7: the
    // skipped electricity has a record but no bank row, and the cash withdrawal has one row on
    // each side.
    int bank = 0, purse = 0, records = 0;
};
Written written(Database &db)
{
    // Rows booked for recurring entries are told apart from the others by the "定期#" at the start
    // of Kubun, so what Fx::seed() or a test adds by hand is not counted.
    auto n = [&db](const QString &sql) { return queryRows(db, sql).value(0).toInt(); };
    return {n(QStringLiteral("SELECT COUNT(*) FROM NyuuryokuDataBank WHERE Kubun LIKE '定期#%'")),
            n(QStringLiteral("SELECT COUNT(*) FROM NyuuryokuData WHERE Kubun LIKE '定期#%'")), n(QStringLiteral("SELECT COUNT(*) FROM TeikiJisseki"))};
}
} // namespace

// One row for each property of a rule. "from" and "to" bound the window, both days included, and
// are compared with the shifted date; "start" and "end" limit the rule itself. An invalid QDate()
// as end means that the rule has none.
void TstRecurring::occurrences_data()
{
    QTest::addColumn<bool>("yearly");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<bool>("holidays");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const QString same = QStringLiteral("当日"), next = QStringLiteral("次営業日"), prev = QStringLiteral("前営業日");
    // The 31st becomes the 28th in February but is the 31st again in March: each month is worked
    // out from the rule's day, not from the occurrence before it.
    QTest::newRow("the 31st in short months") << false << 1 << 1 << 31 << same << false << QDate(2026, 1, 1) << QDate() << QDate(2026, 1, 1) << QDate(2026, 4, 30)
                                              << QStringList{"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30"};
    // Day 0 is the last day of the month. The start on 15 January lies before the 31st, so January
    // still counts.
    QTest::newRow("last day, leap February") << false << 1 << 1 << 0 << same << false << QDate(2028, 1, 15) << QDate() << QDate(2028, 1, 1) << QDate(2028, 3, 31)
                                             << QStringList{"2028-01-31", "2028-02-29", "2028-03-31"};
    // The months are counted from the month of the start: February, May, August, November. 15
    // February lies before the start on the 20th and is dropped, without moving the others.
    QTest::newRow("every 3 months from a start after the day") << false << 3 << 1 << 15 << same << false << QDate(2026, 2, 20) << QDate() << QDate(2026, 1, 1)
                                                               << QDate(2026, 12, 31) << QStringList{"2026-05-15", "2026-08-15", "2026-11-15"};
    QTest::newRow("every 2 months on the 31st") << false << 2 << 1 << 31 << same << false << QDate(2026, 1, 31) << QDate() << QDate(2026, 1, 1) << QDate(2026, 8, 31)
                                                << QStringList{"2026-01-31", "2026-03-31", "2026-05-31", "2026-07-31"};
    // From January 2001 to January 2026 there are 300 months, a multiple of 5, so January 2026 is
    // hit, then June and November. The rhythm has to come from the start, not from the window.
    QTest::newRow("window far from the start") << false << 5 << 1 << 10 << same << false << QDate(2001, 1, 10) << QDate() << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                               << QStringList{"2026-01-10", "2026-06-10", "2026-11-10"};
    // 28 February in ordinary years, and back to the 29th in 2028.
    QTest::newRow("yearly on 29 February") << true << 12 << 2 << 29 << same << false << QDate(2024, 1, 1) << QDate() << QDate(2024, 1, 1) << QDate(2028, 12, 31)
                                           << QStringList{"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"};
    // The start is one day after 1 April 2026, so the first occurrence is a year later.
    QTest::newRow("yearly, start after the date") << true << 12 << 4 << 1 << same << false << QDate(2026, 4, 2) << QDate() << QDate(2026, 1, 1) << QDate(2028, 12, 31)
                                                  << QStringList{"2027-04-01", "2028-04-01"};
    // 25 January 2026 is a Sunday and goes to Monday; 25 February is a Wednesday and stays.
    QTest::newRow("weekend, next business day") << false << 1 << 1 << 25 << next << false << QDate(2026, 1, 1) << QDate() << QDate(2026, 1, 1) << QDate(2026, 2, 28)
                                                << QStringList{"2026-01-25>2026-01-26", "2026-02-25"};
    // The same Sunday, now going back over the Saturday to Friday the 23rd.
    QTest::newRow("weekend, previous business day") << false << 1 << 1 << 25 << prev << false << QDate(2026, 1, 1) << QDate() << QDate(2026, 1, 1) << QDate(2026, 2, 28)
                                                    << QStringList{"2026-01-25>2026-01-23", "2026-02-25"};
    // 4 May 2026 is a Monday and a public holiday. With holidays not counted as days off it is a
    // business day and stays.
    QTest::newRow("golden week, holidays not days off") << false << 1 << 1 << 4 << next << false << QDate(2026, 5, 1) << QDate() << QDate(2026, 5, 1) << QDate(2026, 5, 31)
                                                        << QStringList{"2026-05-04"};
    // The 4th, 5th and 6th are all holidays in 2026 (the 6th in place of Sunday the 3rd), so the
    // next business day is Thursday the 7th.
    QTest::newRow("golden week, holidays days off") << false << 1 << 1 << 4 << next << true << QDate(2026, 5, 1) << QDate() << QDate(2026, 5, 1) << QDate(2026, 5, 31)
                                                    << QStringList{"2026-05-04>2026-05-07"};
    // Backwards from Monday the 4th, a Sunday and a Saturday are passed before Friday the 1st.
    QTest::newRow("golden week, back to the business day before") << false << 1 << 1 << 4 << prev << true << QDate(2026, 5, 1) << QDate() << QDate(2026, 5, 1)
                                                                  << QDate(2026, 5, 31) << QStringList{"2026-05-04>2026-05-01"};
    // 2 January 2026 is a Friday and no public holiday, yet it is shifted: the banks' new year
    // days count as days off too. The weekend follows, which leaves Monday the 5th. In 2027 the
    // 2nd is a Saturday and Monday is the 4th.
    QTest::newRow("new year bank holiday") << true << 12 << 1 << 2 << next << true << QDate(2026, 1, 1) << QDate() << QDate(2026, 1, 1) << QDate(2027, 12, 31)
                                           << QStringList{"2026-01-02>2026-01-05", "2027-01-02>2027-01-04"};
    // 31 May 2026 is a Sunday and falls on 1 June once shifted. A search that began with nominal
    // days in June would miss it.
    QTest::newRow("shifted into the window from before it") << false << 1 << 1 << 31 << next << false << QDate(2026, 1, 1) << QDate() << QDate(2026, 6, 1)
                                                            << QDate(2026, 6, 30) << QStringList{"2026-05-31>2026-06-01", "2026-06-30"};
    // The end on 9 March comes one day before the third occurrence; the next row ends on the 10th
    // itself and keeps it.
    QTest::newRow("end date") << false << 1 << 1 << 10 << same << false << QDate(2026, 1, 10) << QDate(2026, 3, 9) << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                              << QStringList{"2026-01-10", "2026-02-10"};
    QTest::newRow("end on the day itself") << false << 1 << 1 << 10 << same << false << QDate(2026, 1, 10) << QDate(2026, 3, 10) << QDate(2026, 1, 1) << QDate(2026, 12, 31)
                                           << QStringList{"2026-01-10", "2026-02-10", "2026-03-10"};
}

void TstRecurring::occurrences()
{
    QFETCH(bool, yearly);
    QFETCH(int, interval);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, shift);
    QFETCH(bool, holidays);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    // The setting is not part of the rule, so it has to be made before between() works out the
    // dates.
    setHolidaysAreDaysOff(holidays);
    const RecurrenceRule rule{yearly, interval, month, day, shift, start, end};
    QCOMPARE(texts(Recurrence::between(rule, from, to)), expected);
    setHolidaysAreDaysOff(false);
}

// A folder made before the recurring tables gets them on its first open, empty, and encrypted with
// the folder's password when it has one; the backup of such a folder is still a whole backup.
void TstRecurring::addedTablesMadeOnOpen_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QString();
    QTest::newRow("password") << QStringLiteral("abcd1234");
}

// Makes a folder with every table, deletes the files of the added ones to get the state of an
// older folder, and starts the program on it twice: the first start has to make the tables, the
// second has to find what was saved in them.
void TstRecurring::addedTablesMadeOnOpen()
{
    QFETCH(QString, password);
    TempDataFolder folder;
    {
        Database db;
        db.registerTables(Tables::all());
        db.open(folder.path());
        // Set while all tables are open, so that the tables that stay are encrypted before the
        // others are removed.
        if (!password.isEmpty())
            PasswordRules::change(db, password);
        // Closed first, so that the files below are no longer in use when they are deleted.
        db.close();
    }
    for (const QString &t : Tables::added()) {
        QVERIFY(QFile::remove(folder.file(t + QStringLiteral(".dat"))));
        QVERIFY(Tables::moneyTables().contains(t));
    }
    RecordingMessages msgs;
    // The answer is queued before start() asks for the password. The plain folder gets an empty
    // one.
    msgs.passwordAnswers << password;
    {
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder.path()}), TDtmMobu::StartResult::Ok);
        for (const QString &t : Tables::added()) {
            QVERIFY(QFileInfo::exists(folder.file(t + QStringLiteral(".dat"))));
            // No ".dat.adding" file may be left beside the finished table.
            QVERIFY(!QFileInfo::exists(folder.file(t + QStringLiteral(".dat.adding"))));
            // A new table has to match its folder: encrypted in one with a password, plain in one
            // without.
            QCOMPARE(dm.DatabaseMobu.isEncrypted(t), !password.isEmpty());
        }
        // Files that exist are not enough: an entry has to go in here and be read back after the
        // second start.
        RecurringRules::save(dm.DatabaseMobu, Rb::monthly(3010, 130, QStringLiteral("家賃"), false, 1000, 27, QString(), QDate(2026, 1, 1)));
        dm.closeAll();
    }
    // Reopened with the same password: the entry is there.
    msgs.passwordAnswers << password;
    TDtmMobu dm(msgs);
    QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder.path()}), TDtmMobu::StartResult::Ok);
    QCOMPARE(RecurringRules::entries(dm.DatabaseMobu).size(), 1);
    // Tries the password on the table of the records itself, which start() made and no call here
    // has written to.
    if (!password.isEmpty())
        QVERIFY(dm.DatabaseMobu.opensWith(QStringLiteral("TeikiJisseki"), password));
    dm.closeAll();
}

// Follows one taking from the offer to the stored rows: what due() lists, what apply() writes into
// the two ledgers and the records, and what due() offers afterwards.
void TstRecurring::takeAndSkipWhatIsDue()
{
    Book b(Rb::registerFour);
    Database &db = b.db();
    const QList<DueItem> due = RecurringRules::due(db, Rb::Today);
    QStringList offered;
    for (const DueItem &d : due)
        offered << QStringLiteral("%1 %2").arg(d.entry.name, texts({d.occurrence}).constFirst());
    // Sorted by the shifted date. 1 March is a Sunday but stays, as the cash withdrawal has no
    // shift; it was also saved without a name and is offered under "現金引出し".
    QCOMPARE(offered, (QStringList{"東京電力 2026-01-10", "給与 2026-01-25>2026-01-23", "家賃 2026-01-27", "東京電力 2026-02-10",
                                   "給与 2026-02-25", "家賃 2026-02-27", "現金引出し 2026-03-01"}));
    QVERIFY(!due.at(0).entry.amount); // "毎回入力"

    // Seven are offered and one is skipped, which leaves 6. The counter-entry in the purse is not
    // counted as a further one.
    QCOMPARE(RecurringRules::apply(*b.dm, Rb::decisions(due)), 6);
    // Through the ledger's rules: the bank's rows walked from its opening balance of 100,000, the
    // cash withdrawal's counter-entry in the purse, every row marked with its record.
    QCOMPARE(b.rowsOf(LK::Bank, 3010), (QStringList{"2026-01-10 140 -6200", "2026-01-23 310 +250000", "2026-01-26 130 -80000",
                                                    "2026-02-25 310 +250000", "2026-02-27 130 -80000", "2026-03-01 530 -30000"}));
    // 100,000 - 6,200 = 93,800; + 250,000 = 343,800; - 80,000 = 263,800; + 250,000 = 513,800; -
    // 80,000 = 433,800; - 30,000 = 403,800.
    QCOMPARE(b.balances(LK::Bank, 3010), (QStringList{"93800", "343800", "263800", "513800", "433800", "403800"}));
    QCOMPARE(b.rowsOf(LK::Genkin, 1010), QStringList{"2026-03-01 530 +30000"});
    QCOMPARE(b.balances(LK::Genkin, 1010), QStringList{"30000"});
    // Both sides of the cash withdrawal carry the same mark, so the purse row leads to the same
    // record as the bank row.
    QCOMPARE(queryRows(db, QStringLiteral("SELECT Kubun FROM NyuuryokuData")), queryRows(db, QStringLiteral("SELECT Kubun FROM NyuuryokuDataBank WHERE HimokuCode = 530")));
    // The number after "定期#" is that of the record, not of the entry. The January rent is third in
    // the offer and the February rent sixth; the skipped electricity uses up number 4.
    QCOMPARE(queryRows(db, QStringLiteral("SELECT Tenmei, Kubun FROM NyuuryokuDataBank WHERE HimokuCode = 130 ORDER BY Hizuke")),
             (QStringList{"家賃 定期#3", "家賃 定期#6"}));
    // The record keeps the nominal day beside the day of booking: the January rent stays
    // 2026-01-27 although it was booked on the 26th. That is how due() can tell it is done. A
    // skipped one has no booking day, hence the blank at the end.
    QCOMPARE(queryRows(db, QStringLiteral("SELECT TeikiCode, Yoteibi, Joutai, Hizuke FROM TeikiJisseki WHERE TeikiCode IN (1, 2) ORDER BY AutoCounter")),
             (QStringList{"2 2026-01-10 計上 2026-01-10", "1 2026-01-27 計上 2026-01-26", "2 2026-02-10 スキップ ", "1 2026-02-27 計上 2026-02-27"}));

    // Nothing is offered twice; the next ones come on their days, the last amount of "毎回入力" with them.
    QVERIFY(RecurringRules::due(db, Rb::Today).isEmpty());
    const QList<DueItem> march = RecurringRules::due(db, QDate(2026, 3, 31));
    // Electricity on the 10th, salary on the 25th and rent on the 27th; the next cash withdrawal
    // is not until 1 April.
    QCOMPARE(march.size(), 3);
    QCOMPARE(march.at(0).entry.code, 2);
    // The amount comes from January, since February was skipped and has none.
    QCOMPARE(march.at(0).lastAmount, std::optional<Money>(Money::yen(6200)));
}

// Whatever is refused is refused before anything is written; a failure in the middle of the
// writing leaves none of it either.
void TstRecurring::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("毎回入力 without an amount") << QStringLiteral("amount");
    QTest::newRow("amount beyond the typed limit") << QStringLiteral("limit");
    QTest::newRow("an occurrence decided twice") << QStringLiteral("twice");
    QTest::newRow("a row that fails in the middle") << QStringLiteral("row");
}

// Spoils one thing in a set of decisions that is otherwise accepted, then checks that apply()
// throws, that no row or record is there and that the whole offer still stands.
void TstRecurring::refusalsWriteNothing()
{
    QFETCH(QString, fault);
    Book b(Rb::registerFour);
    Database &db = b.db();
    QList<DueDecision> d = Rb::decisions(RecurringRules::due(db, Rb::Today));
    // The places in the list follow the order of the offer: 0 is the January electricity, the
    // entry without an amount of its own, 1 the January salary and 3 the February electricity. The
    // trigger of the last case fires on the cash withdrawal, the last of the seven, when the other
    // bank rows are already in. RAISE(ABORT) undoes only its own statement, so those rows go only
    // if apply() rolls back its transaction.
    if (fault == QLatin1String("amount"))
        d[0].amount.reset();
    else if (fault == QLatin1String("limit"))
        d[1].amount = Money::maxTyped() + Money::yen(1);
    else if (fault == QLatin1String("twice"))
        d.append(d.at(3));
    else
        db.exec(QStringLiteral("CREATE TEMP TRIGGER Fail AFTER INSERT ON NyuuryokuDataBank.NyuuryokuDataBank WHEN NEW.HimokuCode = 530 "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Stays false when apply() returns normally or when the wrong kind of error comes.
    bool threw = false;
    try {
        RecurringRules::apply(*b.dm, d);
    } catch (const RuleRefusal &) {
        threw = true;
    } catch (const EngineError &) {
        // An error of the engine counts only for these two cases. A missing amount or one over the
        // limit has to be refused by the rules, before the database is asked.
        threw = fault == QLatin1String("row") || fault == QLatin1String("twice");
    }
    QVERIFY(threw);
    const Written w = written(db);
    // Counts cannot be negative, so a sum of 0 means that each of them is 0.
    QCOMPARE(w.bank + w.purse + w.records, 0);
    if (fault == QLatin1String("amount"))
        QVERIFY(b.msgs.has(QStringLiteral("warning"), RecurringTexts::amountMissing(QStringLiteral("東京電力"))));
    QCOMPARE(RecurringRules::due(db, Rb::Today).size(), 7);
}

// A rule changed after some of its occurrences were taken counts from the day after the last one:
// the earlier days of the new rule are not offered.
void TstRecurring::changedRuleCountsOnFromTheLastRecord()
{
    Book b(Rb::registerFour);
    Database &db = b.db();
    // Leaves records for the rent of 27 January and 27 February.
    RecurringRules::apply(*b.dm, Rb::decisions(RecurringRules::due(db, Rb::Today)));
    RecurringEntry rent = *RecurringRules::entry(db, 1);
    rent.rule.day = 20;
    RecurringRules::save(db, rent);
    // save() has moved the start from 1 January to the day after the last record, 27 February.
    // Without that the new rule would offer 20 January and 20 February, for months already paid.
    QCOMPARE(RecurringRules::entry(db, 1)->rule.start, QDate(2026, 2, 28));
    QStringList dates;
    for (const DueItem &d : RecurringRules::due(db, QDate(2026, 4, 30)))
        if (d.entry.code == 1)
            dates << d.occurrence.date.toString(Qt::ISODate);
    // 20 March 2026 is a public holiday but is not shifted, because holidays do not count as days
    // off here.
    QCOMPARE(dates, (QStringList{"2026-03-20", "2026-04-20"}));
    // An entry ended: nothing after its last day; deleted: its records go, the rows stay.
    RecurringRules::end(db, 1, QDate(2026, 3, 31));
    // The rent of 20 March is in both lists and cancels out. April to June add three each of
    // electricity, salary and cash withdrawal; a rent that had not ended would make it 12.
    QCOMPARE(RecurringRules::due(db, QDate(2026, 6, 30)).size() - RecurringRules::due(db, QDate(2026, 3, 31)).size(), 9); // three a month of the others
    RecurringRules::remove(db, 1);
    QVERIFY(!RecurringRules::entry(db, 1));
    QCOMPARE(queryRows(db, QStringLiteral("SELECT COUNT(*) FROM TeikiJisseki WHERE TeikiCode = 1")), QStringList{"0"});
    // The two rents already booked are part of the ledger and outlive their entry.
    QCOMPARE(queryRows(db, QStringLiteral("SELECT COUNT(*) FROM NyuuryokuDataBank WHERE HimokuCode = 130")), QStringList{"2"});
}

// The steps are spread over the whole write: first and later rows of each table, the stored
// balances, the commit and the moment after it. "none" is the run without a kill, for comparison.
// The fourth record is the skipped one, which has no bank row.
void TstRecurring::killWhileTaking_data()
{
    QTest::addColumn<QString>("step");
    for (const char *s : {"TeikiJisseki:1", "TeikiJisseki:4", "NyuuryokuDataBank:1", "NyuuryokuDataBank:5", "NyuuryokuData:1", "zandaka:1",
                          "zandaka:7", "commit", "end", "none"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

// A child killed at each step of taking the due entries leaves all of them or none; taking them
// again afterwards ends with each occurrence taken or skipped exactly once, balances walked.
void TstRecurring::killWhileTaking()
{
    // Prepares the folder in this process, lets a child die at the step, looks at what is left,
    // lets a second child run to its end and looks again.
    QFETCH(QString, step);
    TempDataFolder folder;
    {
        // Closed at the end of the block, before the child opens the same folder.
        Database db;
        db.registerTables(Tables::all());
        db.open(folder.path());
        Fx::seed(db);
        Rb::registerFour(db);
        db.close();
    }
    // Gives "killed" when the child died, its output when it ended by itself, and "no finish" when
    // it did not start or took over two minutes, so that a hanging child fails the comparison
    // below.
    auto run = [&folder](const QString &at) {
        QProcess child;
        child.start(QStringLiteral(RECURRING_CHILD), {folder.path(), at});
        if (!child.waitForStarted() || !child.waitForFinished(120000))
            return QByteArray("no finish");
        return child.exitStatus() == QProcess::CrashExit ? QByteArray("killed") : child.readAllStandardOutput();
    };
    const QByteArray first = run(step);
    // Each step but "none" must really kill. A child that printed "done 6" would mean that its
    // kill point was never reached and the row tested nothing.
    QCOMPARE(first, step == QLatin1String("none") ? QByteArray("done 6\n") : QByteArray("killed"));
    // Opens the folder through start(), as a user would after the crash. With "all" set, an empty
    // book is no longer accepted.
    auto check = [&folder](bool all) {
        RecordingMessages msgs;
        TDtmMobu dm(msgs);
        QCOMPARE(dm.start({QStringLiteral("Mobuly"), folder.path()}), TDtmMobu::StartResult::Ok);
        const Written w = written(dm.DatabaseMobu);
        // Only two states are allowed: nothing, or 6 bank rows, 1 purse row and 7 records. Records
        // without rows would hide an occurrence for good; rows without records would offer it a
        // second time.
        QVERIFY2((w.bank == 0 && w.purse == 0 && w.records == 0) || (w.bank == 6 && w.purse == 1 && w.records == 7),
                 qPrintable(QStringLiteral("%1 bank rows, %2 purse rows, %3 records").arg(w.bank).arg(w.purse).arg(w.records)));
        if (all)
            QCOMPARE(w.records, 7);
        // Balances are stored as 10,000 times the yen, so 93,800 is kept as 938,000,000. They are
        // read as stored, which shows a walk that was broken off half way.
        const QStringList bank = queryRows(dm.DatabaseMobu, QStringLiteral("SELECT Zandaka / 10000 FROM NyuuryokuDataBank WHERE KouzaCode = 3010 ORDER BY Hizuke, RecordID"));
        QCOMPARE(bank, w.bank ? (QStringList{"93800", "343800", "263800", "513800", "433800", "403800"}) : QStringList{});
        dm.closeAll();
    };
    // After "end" and "none" the write had returned, so everything must be there. For the other
    // steps either state will do.
    check(step == QLatin1String("end") || step == QLatin1String("none"));
    // Started again: what was left is taken now, and what was taken is not taken again.
    const QByteArray second = run(QStringLiteral("none"));
    // 6 when the kill left nothing, 0 when it left everything; any other number would mean that a
    // part was taken.
    QVERIFY(second == "done 6\n" || second == "done 0\n");
    // Exactly 7 records also shows that the second run has doubled none.
    check(true);
}

// みずほ starts the year with 60,000; 20,000 went out on 12/1, so 40,000 are there on 10 December.
// Then: +10,000 booked for 12/15, rent of 30,000 on the 20th, the card 三井住友カード's 48,300 on
// 12/28 (another, already withdrawn, does not count), from January a cash withdrawal of 20,000 on the
// 5th into the purse, the salary of 250,000 on the 25th, and 5,000 of the card on 1/27.
void TstRecurring::forecastOfAHandMadeBook()
{
    Book b([](Database &db) {
        db.exec(QStringLiteral("INSERT OR IGNORE INTO NendoList (KaikeiNendo, NendoKaisibi, NendoShuuryoubi) VALUES (2026, '2026-01-01', '2026-12-31')"));
        db.exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (3030, '銀行口座', 1, 'みずほ'), "
                               "(4020, 'クレジットカード', 0, '三井住友カード')"));
        // Takes away the opening balances of the seeded accounts, so that the purse starts from
        // nothing and ends with the withdrawals alone.
        db.exec(QStringLiteral("DELETE FROM ZandakaList WHERE KaikeiNendo = 2026"));
        db.exec(QStringLiteral("INSERT INTO ZandakaList (KouzaCode, KaikeiNendo, KishuZandaka) VALUES (3030, 2026, :z)"),
                {{QStringLiteral("z"), QVariant::fromValue(Money::yen(60000))}});
        // An amount of 0 is stored as NULL, so that each row has only one side filled.
        auto bankRow = [&db](const char *d, int himoku, qint64 out, qint64 in) {
            db.exec(QStringLiteral("INSERT INTO NyuuryokuDataBank (Hizuke, HimokuCode, KouzaCode, Hikidasi, Azukeire) VALUES (:d, :h, 3030, :o, :i)"),
                    {{QStringLiteral("d"), QDate::fromString(QString::fromLatin1(d), Qt::ISODate)}, {QStringLiteral("h"), himoku},
                     {QStringLiteral("o"), out ? QVariant::fromValue(Money::yen(out)) : QVariant()},
                     {QStringLiteral("i"), in ? QVariant::fromValue(Money::yen(in)) : QVariant()}});
        };
        bankRow("2026-12-01", 110, 20000, 0);
        bankRow("2026-12-15", 390, 0, 10000);
        auto schedule = [&db](const char *d, qint64 yen, bool done) {
            db.exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, IsHikiotosizumi) "
                                   "VALUES (:d, 4020, 940, 1, :a, 3030, :t)"),
                    {{QStringLiteral("d"), QDate::fromString(QString::fromLatin1(d), Qt::ISODate)}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(yen))},
                     {QStringLiteral("t"), done}});
        };
        schedule("2026-12-28", 48300, false);
        schedule("2026-12-28", 99999, true);
        schedule("2027-01-27", 5000, false);
        schedule("2027-06-27", 7000, false); // beyond three months
        // The rule runs from January 2026 and nothing of it has been taken. The eleven rents
        // before December are not made up for in the forecast, which begins with 20 December.
        RecurringRules::save(db, Rb::monthly(3030, 130, QStringLiteral("家賃"), false, 30000, 20, QStringLiteral("当日"), QDate(2026, 1, 1)));
        RecurringRules::save(db, Rb::monthly(3030, 310, QStringLiteral("給与"), true, 250000, 25, QStringLiteral("前営業日"), QDate(2027, 1, 1)));
        RecurringRules::save(db, Rb::monthly(3030, Fx::ToPurse, QString(), false, 20000, 5, QStringLiteral("当日"), QDate(2027, 1, 1)));
    });
    const QDate today(2026, 12, 10);
    const ForecastResult f = Forecast::compute(b.db(), today, 3);
    QCOMPARE(f.to, QDate(2027, 3, 10));
    // Finds an account by its code; an unknown one gives an empty forecast, which the comparisons
    // below would show.
    const auto account = [&f](qint64 k) {
        for (const AccountForecast &a : f.accounts)
            if (a.kouza == k)
                return a;
        return AccountForecast();
    };
    const AccountForecast mizuho = account(3030), purse = account(1010);
    QCOMPARE(mizuho.today, Money::yen(40000));
    const auto walkOf = [](const AccountForecast &a) {
        QStringList walk;
        for (const auto &[d, m] : a.balances)
            walk << QStringLiteral("%1 %2").arg(d.toString(QStringLiteral("M/d"))).arg(m.toYen());
        return walk;
    };
    // One balance for each day on which something moves, starting from today's 40,000: + 10,000 =
    // 50,000; - 30,000 = 20,000; - 48,300 = -28,300; - 20,000 = -48,300; - 30,000 = -78,300; +
    // 250,000 = 171,700, and so on. The withdrawn 99,999 and the 7,000 of June do not appear.
    QCOMPARE(walkOf(mizuho), (QStringList{"12/15 50000", "12/20 20000", "12/28 -28300", "1/5 -48300", "1/20 -78300", "1/25 171700", "1/27 166700", "2/5 146700",
                                "2/20 116700", "2/25 366700", "3/5 346700"}));
    // Nothing moves on 31 December, so the balance of the 28th still holds.
    QCOMPARE(mizuho.balanceOn(QDate(2026, 12, 31)), Money::yen(-28300));
    QCOMPARE(mizuho.lowest, Money::yen(-78300));
    QCOMPARE(mizuho.lowestOn, QDate(2027, 1, 20));
    // Three withdrawals of 20,000, on 5 January, 5 February and 5 March.
    QCOMPARE(purse.balanceOn(f.to), Money::yen(60000)); // the cash withdrawals' counter-entries
    QStringList warnings;
    for (const ForecastWarning &w : f.warnings)
        warnings << w.text;
    // The shortfall is the whole amount below zero after that day, not the share of the withdrawal
    // named: 20,000 taken on 1/5 leaves 48,300 missing. After the salary of 1/25 there is nothing
    // to warn of.
    QCOMPARE(warnings, (QStringList{"12/28 三井住友カード 48,300 円の引落しで みずほ の残高が 28,300 円不足します",
                                    "1/5 現金引出し 20,000 円の引落しで みずほ の残高が 48,300 円不足します",
                                    "1/20 家賃 30,000 円の引落しで みずほ の残高が 78,300 円不足します"}));

    // A minimum of 30,000 for みずほ: the rent of 12/20 already leaves it short by 10,000.
    Forecast::setMinimum(b.folder.path(), 3030, Money::yen(30000));
    // The minimums are kept with the folder and passed in; the calls without them measure against
    // zero.
    const ForecastResult g = Forecast::compute(b.db(), today, 3, Forecast::minimums(b.folder.path()));
    QCOMPARE(g.warnings.size(), 4);
    QCOMPARE(g.warnings.at(0).text, QStringLiteral("12/20 家賃 30,000 円の引落しで みずほ の残高が 10,000 円不足します"));
    // 12/28 again, now measured against the minimum: 28,300 below zero and 30,000 more make
    // 58,300.
    QCOMPARE(g.warnings.at(1).shortfall, Money::yen(58300));

    // Taking December's rent makes it a booked row: the forecast stays the same.
    QList<DueDecision> rent;
    // due() offers all twelve rents of 2026. Only that of 20 December is taken and the eleven
    // before it are skipped, so that one row is booked and nothing else changes the balance.
    for (const DueItem &d : RecurringRules::due(b.db(), QDate(2026, 12, 20)))
        rent.append({d.entry.code, d.occurrence.nominal, d.occurrence.date == QDate(2026, 12, 20), QDate(), std::nullopt});
    RecurringRules::apply(*b.dm, rent);
    const ForecastResult h = Forecast::compute(b.db(), today, 3);
    // Both results come from the same accounts in the same order, so they are compared place by
    // place.
    for (int i = 0; i < f.accounts.size(); ++i)
        QCOMPARE(walkOf(h.accounts.at(i)), walkOf(f.accounts.at(i)));

    // A second card withdrawn from みずほ on 12/28 (12,000, smaller) and 500 on the day of the
    // January rent: each warning names every withdrawal of its day, the largest first.
    b.db().exec(QStringLiteral("INSERT INTO KouzaList (KouzaCode, KouzaShurui, SisanHusai, Kouzamei) VALUES (4030, 'クレジットカード', 0, '楽天カード')"));
    for (const auto &[d, yen] : {std::pair{"2026-12-28", 12000}, std::pair{"2027-01-20", 500}})
        b.db().exec(QStringLiteral("INSERT INTO SiharaiYoteihyou (Hikiotosibi, KouzaCode, HimokuCode, Counter, Hikiotosigaku, HikiotosisakiCode, IsHikiotosizumi) "
                                   "VALUES (:d, 4030, 940, 1, :a, 3030, 0)"),
                    {{QStringLiteral("d"), QDate::fromString(QString::fromLatin1(d), Qt::ISODate)}, {QStringLiteral("a"), QVariant::fromValue(Money::yen(yen))}});
    warnings.clear();
    for (const ForecastWarning &w : Forecast::compute(b.db(), today, 3).warnings)
        warnings << w.text;
    // 20,000 - 48,300 - 12,000 = -40,300; the cash withdrawal makes it -60,300; rent and 500 more
    // make it -90,800. Two withdrawals on one day give one warning with the sum of both.
    QCOMPARE(warnings, (QStringList{"12/28 三井住友カード 48,300 円、楽天カード 12,000 円の引落しで みずほ の残高が 40,300 円不足します",
                                    "1/5 現金引出し 20,000 円の引落しで みずほ の残高が 60,300 円不足します",
                                    "1/20 家賃 30,000 円、楽天カード 500 円の引落しで みずほ の残高が 90,800 円不足します"}));
}

// The class stands in a .cpp file, so its moc output has to be included below, after the
// declaration.
QTEST_MAIN(TstRecurring)
#include "tst_recurring.moc"
