// SPDX-License-Identifier: GPL-3.0-or-later
// Japanese public holidays and the shift of withdrawal dates off them when the household asks for it.
#include "credit/CreditDates.h"
#include "credit/Holidays.h"
#include "credit/Repayment.h"

#include <QtTest>

namespace {
using Holidays = QList<QPair<QDate, QString>>;

// Sets the holiday rule for one test and puts it back however the test ends.
struct HolidayRule {
    // The initialiser reads the rule in force before the body changes it, so m_old holds the value
    // to put back.
    explicit HolidayRule(bool on) : m_old(holidaysAreDaysOff()) { setHolidaysAreDaysOff(on); }
    // A failing QCOMPARE returns from the test at once; the destructor still runs then, and later
    // tests see the old rule.
    ~HolidayRule() { setHolidaysAreDaysOff(m_old); }
    bool m_old;
};

// Collects the named holidays of a year in date order. A day without a holiday (empty name) and a
// day of an unknown year (no value) are both dropped, so an unknown year gives an empty list.
Holidays holidaysOf(int year)
{
    Holidays out;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        const std::optional<QString> name = japaneseHolidayName(d);
        if (name && !name->isEmpty())
            out.append({d, *name});
    }
    return out;
}
} // namespace

// Qt Test calls the private slots as tests and runs a slot once per row of the slot with the same
// name plus _data.
class TestHolidays : public QObject {
    Q_OBJECT
private slots:
    void wholeYears_data();
    void wholeYears();
    void singleDays_data();
    void singleDays();
    void unknownYearsSaySo();
    void withdrawalShift_data();
    void withdrawalShift();
    void plansAndCardsFollowTheRule();
};

void TestHolidays::wholeYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<Holidays>("expected");
    auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    const QString furikae = QStringLiteral("振替休日");
    // In 2024 five holidays fall on a Sunday (11 February, 5 May, 11 August, 22 September, 3
    // November), and the Monday after each is the substitute. A holiday on a Saturday, such as 23
    // November, gets none.
    QTest::newRow("2024") << 2024
        << Holidays{{d(2024, 1, 1), "元日"}, {d(2024, 1, 8), "成人の日"}, {d(2024, 2, 11), "建国記念の日"},
                    {d(2024, 2, 12), furikae}, {d(2024, 2, 23), "天皇誕生日"}, {d(2024, 3, 20), "春分の日"},
                    {d(2024, 4, 29), "昭和の日"}, {d(2024, 5, 3), "憲法記念日"}, {d(2024, 5, 4), "みどりの日"},
                    {d(2024, 5, 5), "こどもの日"}, {d(2024, 5, 6), furikae}, {d(2024, 7, 15), "海の日"},
                    {d(2024, 8, 11), "山の日"}, {d(2024, 8, 12), furikae}, {d(2024, 9, 16), "敬老の日"},
                    {d(2024, 9, 22), "秋分の日"}, {d(2024, 9, 23), furikae}, {d(2024, 10, 14), "スポーツの日"},
                    {d(2024, 11, 3), "文化の日"}, {d(2024, 11, 4), furikae}, {d(2024, 11, 23), "勤労感謝の日"}};
    // 4 May 2025 is a Sunday, but the 5th is already a holiday, so the substitute moves on to
    // Tuesday the 6th.
    QTest::newRow("2025") << 2025
        << Holidays{{d(2025, 1, 1), "元日"}, {d(2025, 1, 13), "成人の日"}, {d(2025, 2, 11), "建国記念の日"},
                    {d(2025, 2, 23), "天皇誕生日"}, {d(2025, 2, 24), furikae}, {d(2025, 3, 20), "春分の日"},
                    {d(2025, 4, 29), "昭和の日"}, {d(2025, 5, 3), "憲法記念日"}, {d(2025, 5, 4), "みどりの日"},
                    {d(2025, 5, 5), "こどもの日"}, {d(2025, 5, 6), furikae}, {d(2025, 7, 21), "海の日"},
                    {d(2025, 8, 11), "山の日"}, {d(2025, 9, 15), "敬老の日"}, {d(2025, 9, 23), "秋分の日"},
                    {d(2025, 10, 13), "スポーツの日"}, {d(2025, 11, 3), "文化の日"}, {d(2025, 11, 23), "勤労感謝の日"},
                    {d(2025, 11, 24), furikae}};
}

void TestHolidays::wholeYears()
{
    QFETCH(int, year);
    QFETCH(Holidays, expected);
    // Comparing whole lists also catches an extra day, a missing day and a wrong name.
    QCOMPARE(holidaysOf(year), expected);
}

void TestHolidays::singleDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::newRow("citizens' holiday between 敬老の日 and 秋分の日") << QDate(2026, 9, 22) << "国民の休日";
    QTest::newRow("the day after it is the equinox") << QDate(2026, 9, 23) << "秋分の日";
    QTest::newRow("equinox far ahead") << QDate(2050, 3, 20) << "春分の日";
    QTest::newRow("autumn equinox of 2000") << QDate(2000, 9, 23) << "秋分の日";
    QTest::newRow("before 2003 敬老の日 was fixed") << QDate(2002, 9, 15) << "敬老の日";
    QTest::newRow("before 2007 4/29 was みどりの日") << QDate(2006, 4, 29) << "みどりの日";
    QTest::newRow("before 2007 5/4 between two holidays") << QDate(2006, 5, 4) << "国民の休日";
    QTest::newRow("enthronement day 2019") << QDate(2019, 5, 1) << "即位の日";
    QTest::newRow("the days around it") << QDate(2019, 4, 30) << "国民の休日";
    QTest::newRow("enthronement ceremony") << QDate(2019, 10, 22) << "即位礼正殿の儀";
    // An empty name means the year is known and the day is no holiday.
    QTest::newRow("no Emperor's Birthday in 2019") << QDate(2019, 12, 23) << "";
    QTest::newRow("Emperor's Birthday on a Sunday, 2018") << QDate(2018, 12, 24) << "振替休日";
    QTest::newRow("23 February from 2020") << QDate(2020, 2, 24) << "振替休日";
    QTest::newRow("sports day moved in 2020") << QDate(2020, 7, 24) << "スポーツの日";
    QTest::newRow("no sports day in October 2020") << QDate(2020, 10, 12) << "";
    QTest::newRow("marine day moved in 2021") << QDate(2021, 7, 22) << "海の日";
    QTest::newRow("mountain day 2021 on a Sunday") << QDate(2021, 8, 9) << "振替休日";
    QTest::newRow("mountain day 2020") << QDate(2020, 8, 10) << "山の日";
    // 3 May 2009 is a Sunday and the 4th and 5th are holidays themselves, so the first free day is
    // the 6th.
    QTest::newRow("a Golden Week substitute two days on, 2009") << QDate(2009, 5, 6) << "振替休日";
    QTest::newRow("an ordinary Monday") << QDate(2026, 12, 14) << "";
}

void TestHolidays::singleDays()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    // The "?" keeps an unknown year apart from a known day without a holiday, whose name is empty.
    QCOMPARE(japaneseHolidayName(date).value_or(QStringLiteral("?")), name);
}

void TestHolidays::unknownYearsSaySo()
{
    QVERIFY(!japaneseHolidayName(QDate(1999, 1, 1)));
    QVERIFY(!japaneseHolidayName(QDate(2100, 1, 1)));
    QVERIFY(!japaneseHolidayName(QDate()));
    // The banks' new-year days are known in any year; public holidays of unknown years are not guessed.
    QVERIFY(isBankHoliday(QDate(2100, 1, 2)));
    // 11 January 2100 is the second Monday of the month, where 成人の日 falls in 2024 and 2025, yet it
    // counts as a working day here.
    QVERIFY(!isBankHoliday(QDate(2100, 1, 11)));
    QVERIFY(isBankHoliday(QDate(2026, 12, 31)));
    QVERIFY(!isBankHoliday(QDate(2026, 12, 30)));
}

// The month column gives the year and month, dayName the day in it. The last two columns are the
// results with the holiday rule on and off.
void TestHolidays::withdrawalShift_data()
{
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("month");
    QTest::addColumn<QDate>("withHolidays");
    QTest::addColumn<QDate>("withoutHolidays");
    QTest::newRow("5 May 2025 through the substitute day")
        << "５日" << "次営業日" << QDate(2025, 5, 1) << QDate(2025, 5, 7) << QDate(2025, 5, 5);
    // Going back from Tuesday the 6th passes two days off, then Sunday and Saturday, and stops on
    // Friday 2 May. Without holidays the 6th is a plain weekday.
    QTest::newRow("Golden Week backwards to 2 May")
        << "６日" << "前営業日" << QDate(2025, 5, 1) << QDate(2025, 5, 2) << QDate(2025, 5, 6);
    QTest::newRow("Saturday 3 May: past the whole chain")
        << "３日" << "次営業日" << QDate(2025, 5, 1) << QDate(2025, 5, 7) << QDate(2025, 5, 5);
    QTest::newRow("31 December into the next year")
        << "月末" << "次営業日" << QDate(2026, 12, 1) << QDate(2027, 1, 4) << QDate(2026, 12, 31);
    // 2 January 2026 is a Friday. The 2nd, the 1st and 31 December are bank holidays, so the date
    // goes back over the year's end.
    QTest::newRow("new year backwards to 30 December")
        << "２日" << "前営業日" << QDate(2026, 1, 1) << QDate(2025, 12, 30) << QDate(2026, 1, 2);
    QTest::newRow("citizens' holiday 2026")
        << "22日" << "次営業日" << QDate(2026, 9, 1) << QDate(2026, 9, 24) << QDate(2026, 9, 22);
    QTest::newRow("当日 never moves") << "５日" << "当日" << QDate(2025, 5, 1) << QDate(2025, 5, 5) << QDate(2025, 5, 5);
    // 11 February 2100 is a Thursday. In a known year it would be 建国記念の日 and move, but here both
    // rules leave it.
    QTest::newRow("unknown year: weekends only")
        << "11日" << "次営業日" << QDate(2100, 2, 1) << QDate(2100, 2, 11) << QDate(2100, 2, 11);
}

void TestHolidays::withdrawalShift()
{
    QFETCH(QString, dayName);
    QFETCH(QString, rule);
    QFETCH(QDate, month);
    QFETCH(QDate, withHolidays);
    QFETCH(QDate, withoutHolidays);
    {
        HolidayRule on(true);
        QCOMPARE(LoanKyuujituTaiou(dayName, rule, month), withHolidays);
    }
    HolidayRule off(false);
    QCOMPARE(LoanKyuujituTaiou(dayName, rule, month), withoutHolidays);
}

void TestHolidays::plansAndCardsFollowTheRule()
{
    // A loan paid on the 5th from April 2025: only May moves, and only with the rule on.
    RepaymentInput in;
    in.S = QDate(2025, 4, 5);
    in.siharaibi = QStringLiteral("５日");
    in.kyuujituTaiou = kJiEigyoubi;
    in.hikiotosiKouzaCode = 3001;
    in.B = Money::yen(3000);
    in.M = Money::yen(1000);
    in.N = 3;
    // The plan is made anew at each call, so the dates follow the rule in force at that moment.
    auto dates = [&in] {
        QList<QDate> out;
        for (const auto &row : makeRepaymentPlan(HensaiHouhou::GanriKintou, in).plan.rows)
            out << row.Hikiotosibi;
        return out;
    };
    {
        HolidayRule on(true);
        // 5 April 2025 is a Saturday and moves to Monday the 7th under both rules; 5 June is a
        // Thursday and stays.
        QCOMPARE(dates(), (QList<QDate>{QDate(2025, 4, 7), QDate(2025, 5, 7), QDate(2025, 6, 5)}));
    }
    {
        HolidayRule off(false);
        QCOMPARE(dates(), (QList<QDate>{QDate(2025, 4, 7), QDate(2025, 5, 5), QDate(2025, 6, 5)}));
    }

    // A card paid at the end of the next month: 31 December is a bank holiday.
    const CreditCardSettings card{QStringLiteral("15日"), kYokugetu, kGetumatu, kJiEigyoubi};
    const auto withdrawals = [&card] {
        const auto w = creditWithdrawals(QDate(2026, 11, 10), Money::yen(5000), kNikaiBarai, card);
        // A refusal becomes an empty list, which fails the comparison instead of reading an empty
        // optional.
        return w ? QList<QDate>{w->W1, w->W2} : QList<QDate>{};
    };
    {
        HolidayRule on(true);
        // The second payment counts from the unshifted 31 December: 31 January 2027 is a Sunday
        // and moves to 1 February. Counted from the shifted 4 January it would land on 4 February.
        QCOMPARE(withdrawals(), (QList<QDate>{QDate(2027, 1, 4), QDate(2027, 2, 1)}));
    }
    HolidayRule off(false);
    QCOMPARE(withdrawals(), (QList<QDate>{QDate(2026, 12, 31), QDate(2027, 2, 1)}));
}

// Runs the tests without a GUI application. The .moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHolidays)
#include "tst_holidays.moc"
