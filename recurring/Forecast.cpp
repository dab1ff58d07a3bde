// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forecast.h"
#include "RecurringRules.h"
#include "data/FolderSettings.h"
#include "ledger/LedgerWalk.h"
#include <QDir>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <map>

namespace {
// Projects account balances forward from today and finds the days on which withdrawals leave an
// account short. compute() takes today's balance per account, collects future moves from the
// ledgers, the payment schedule and the recurring rules into one list per account, then sorts and
// walks each list to get day-end balances, the lowest day and the warnings. The text and print
// helpers read the finished ForecastResult and query nothing. Minimums and the horizon live in the
// folder's settings, while the day of the last warning lives in a one-row database table.
const QString kMinimumPrefix = QStringLiteral("Forecast/Minimum");
const QString kMonths = QStringLiteral("Forecast/Months");

// Decides which accounts are forecast. The others keep just their name in compute(), and moves on
// them are dropped by add().
bool forecastAccount(qint64 k) { return KouzaRange::isGenkinLedger(k) || KouzaRange::isBank(k); }
} // namespace

// Carries the last known balance forward, relying on `balances` being in ascending date order.
// With 50,000 today, 30,000 on the 10th and 45,000 on the 20th, the 5th gives 50,000, the 15th
// gives 30,000 and the 20th or later gives 45,000.
Money AccountForecast::balanceOn(const QDate &d) const
{
    Money b = today;
    for (const auto &[day, balance] : balances) {
        if (day > d)
            break;
        b = balance;
    }
    return b;
}

// Finds the accounts from the key names themselves: inside the group, "Minimum1001" is cut after
// its 7-letter prefix to give account 1001. Values of zero or less are left out, so a missing
// entry and a stored 0 both mean no minimum.
QHash<qint64, Money> Forecast::minimums(const QString &folder)
{
    QHash<qint64, Money> out;
    QSettings s(QDir(folder).filePath(QString::fromLatin1(FolderSettings::FileName)), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Forecast"));
    for (const QString &key : s.childKeys())
        if (key.startsWith(QLatin1String("Minimum")))
            if (const qint64 yen = s.value(key).toLongLong(); yen > 0)
                out.insert(key.mid(7).toLongLong(), Money::yen(yen));
    return out;
}

// Clearing a minimum is done by storing 0, which minimums() skips when reading. The key must keep
// the prefix that minimums() looks for.
void Forecast::setMinimum(const QString &folder, qint64 kouza, Money minimum)
{
    FolderSettings::setValue(folder, kMinimumPrefix + QString::number(kouza), qlonglong(minimum.toYen()));
}

// Creates the table first so that the SELECT also works on a database that has never stored a day.
// No row gives a null date.
QDate Forecast::warnedOn(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.ForecastWarned (Day TEXT)"));
    const QueryResult r = db.select(QStringLiteral("SELECT Day FROM main.ForecastWarned"));
    return r.isEmpty() ? QDate() : QDate::fromString(r.toString(0, QStringLiteral("Day")), Qt::ISODate);
}

// Replaces the row instead of adding one, because warnedOn() reads just the first. Delete and
// insert share a transaction so that they take effect together.
void Forecast::setWarnedOn(Database &db, const QDate &day)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.ForecastWarned (Day TEXT)"));
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM main.ForecastWarned"));
    db.exec(QStringLiteral("INSERT INTO main.ForecastWarned (Day) VALUES (:d)"), {{QStringLiteral("d"), day.toString(Qt::ISODate)}});
    tx.commit();
}

// Anything other than 6 or 12 becomes 3, so a stored 4 or a missing value gives 3. The result is
// always one of the choices in the page's combo box.
int Forecast::months(const QString &folder)
{
    const int m = FolderSettings::value(folder, kMonths, 3).toInt();
    return m == 6 || m == 12 ? m : 3;
}

void Forecast::setMonths(const QString &folder, int months) { FolderSettings::setValue(folder, kMonths, months); }

// Names the causes in the order given, which compute() has already made largest first. The
// multi-argument arg() fills the places in one pass, so a "%1" inside an account or shop name is
// not replaced again.
QString Forecast::warningText(const ForecastWarning &w)
{
    QStringList causes;
    for (const ForecastCause &c : w.causes)
        causes << QStringLiteral("%1 %2 円").arg(c.what, c.amount.format());
    return QStringLiteral("%1 %2の引落しで %3 の残高が %4 円不足します")
        .arg(w.date.toString(QStringLiteral("M/d")), causes.join(QStringLiteral("、")), w.kouzaName, w.shortfall.format());
}

QString Forecast::sourceName(ForecastMove::Source s)
{
    switch (s) {
    case ForecastMove::Source::Ledger: return QStringLiteral("記帳済み");
    case ForecastMove::Source::Schedule: return QStringLiteral("引落し予定");
    case ForecastMove::Source::Recurring: return QStringLiteral("定期");
    case ForecastMove::Source::CounterEntry: return QStringLiteral("定期（振替）");
    }
    return {};
}

QString Forecast::moveText(const ForecastMove &m) { return m.what + (m.estimated ? QStringLiteral("（見込み）") : QString()); }

// The closing figure comes from balanceOn(f.to), so an account with no moves shows today's balance
// there too.
QString Forecast::accountSummary(const AccountForecast &a, const ForecastResult &f)
{
    QString t = QStringLiteral("今日の残高 %1 円　最も少ない日 %2（%3 円）　%4 の残高 %5 円")
                    .arg(a.today.format(), a.lowestOn.toString(QStringLiteral("yyyy/MM/dd")), a.lowest.format(),
                         f.to.toString(QStringLiteral("yyyy/MM/dd")), a.balanceOn(f.to).format());
    if (!a.minimum.isZero())
        t += QStringLiteral("　最低残高 %1 円").arg(a.minimum.format());
    return t;
}

// Each row must supply nine values in the order of the column names. Group 0 holds the warnings
// and accounts count from 1. From a balance of 50,000, a move of -20,000 prints 20,000 under
// Shukkin and 30,000 under Zandaka, with Nyuukin left empty rather than 0.
Report::DataSet Forecast::printRows(const ForecastResult &f)
{
    Report::DataSet d({QStringLiteral("Group"), QStringLiteral("Midasi"), QStringLiteral("Keikoku"), QStringLiteral("Hizuke"), QStringLiteral("Naiyou"),
                       QStringLiteral("Shurui"), QStringLiteral("Nyuukin"), QStringLiteral("Shukkin"), QStringLiteral("Zandaka")});
    const auto money = [](Money m) { return QVariant::fromValue(m); };
    for (const ForecastWarning &w : f.warnings)
        d.append({0, QStringLiteral("残高が不足する日"), w.text, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    int group = 1;
    for (const AccountForecast &a : f.accounts) {
        // The same heading is repeated on all rows of the account's group.
        const QString heading = a.name + QStringLiteral("　") + accountSummary(a, f);
        d.append({group, heading, QVariant(), f.from, QStringLiteral("今日の残高"), QVariant(), QVariant(), QVariant(), money(a.today)});
        // Follows the order compute() sorted the moves into, so the last row of a day shows that
        // day's entry in `balances`.
        Money run = a.today;
        for (const ForecastMove &m : a.moves) {
            run += m.amount;
            d.append({group, heading, QVariant(), m.date, moveText(m), sourceName(m.source), m.amount > Money() ? money(m.amount) : QVariant(),
                      m.amount < Money() ? money(Money() - m.amount) : QVariant(), money(run)});
        }
        ++group;
    }
    return d;
}

QString Forecast::printPeriod(const ForecastResult &f)
{
    return QStringLiteral("期間：%1～%2").arg(f.from.toString(QStringLiteral("yyyy/MM/dd")), f.to.toString(QStringLiteral("yyyy/MM/dd")));
}

// The order of steps matters: the accounts must exist before balances and moves can be attached,
// and the moves must be complete before the walk. With no account to forecast, the result has its
// dates but no accounts or warnings.
ForecastResult Forecast::compute(Database &db, const QDate &today, int months, const QHash<qint64, Money> &minimums)
{
    ForecastResult res;
    res.from = today;
    // When the target month is too short, addMonths() takes its last day: 3 months from November
    // 30 ends on February 28 or 29.
    res.to = today.addMonths(months);
    // An ordered map, so the accounts come out in the order of their codes.
    std::map<qint64, AccountForecast> acc;
    QHash<qint64, QString> names;
    {
        // Names are kept for all accounts, not just the forecast ones, because the schedule step
        // below labels its moves with the name of the account in KouzaCode.
        const QueryResult k = db.select(QStringLiteral("SELECT KouzaCode, Kouzamei FROM KouzaList ORDER BY KouzaCode"));
        for (int i = 0; i < k.size(); ++i) {
            const qint64 code = k.toInt(i, QStringLiteral("KouzaCode"));
            names.insert(code, k.toString(i, QStringLiteral("Kouzamei")));
            if (forecastAccount(code)) {
                AccountForecast &a = acc[code];
                a.kouza = code;
                a.name = k.toString(i, QStringLiteral("Kouzamei"));
                a.minimum = minimums.value(code);
            }
        }
    }
    if (acc.empty())
        return res;

    // Today's balances: the opening balance of the latest fiscal year begun by today, and the rows
    // from its first day to today.
    QDate yearFrom;
    // Stays 0 when no fiscal year has begun by today. Opening balances are then skipped and the
    // ledger sums start from 1900 instead.
    int nendo = 0;
    {
        const QueryResult y = db.select(QStringLiteral("SELECT KaikeiNendo, NendoKaisibi FROM NendoList WHERE NendoKaisibi <= :d "
                                                       "ORDER BY NendoKaisibi DESC LIMIT 1"),
                                        {{QStringLiteral("d"), today}});
        if (!y.isEmpty()) {
            nendo = int(y.toInt(0, QStringLiteral("KaikeiNendo")));
            yearFrom = y.toDate(0, QStringLiteral("NendoKaisibi"));
        }
    }
    if (nendo) {
        const QueryResult z = db.select(QStringLiteral("SELECT KouzaCode, KishuZandaka FROM ZandakaList WHERE KaikeiNendo = :n"),
                                        {{QStringLiteral("n"), nendo}});
        // An account without an opening row keeps its default of zero.
        for (int i = 0; i < z.size(); ++i)
            if (auto it = acc.find(z.toInt(i, QStringLiteral("KouzaCode"))); it != acc.end())
                it->second.today = LedgerWalk::moneyOf(z.value(i, QStringLiteral("KishuZandaka")));
    }
    // Names the table and columns of one ledger, so the same two queries serve both. Identifiers
    // cannot be bound as parameters, so these constants go in through arg(), while the dates are
    // bound.
    struct Ledger {
        const char *table, *plus, *minus, *shop;
    };
    const Ledger ledgers[] = {{"NyuuryokuData", "Shuunyuu", "Sishutu", "Tenmei"}, {"NyuuryokuDataBank", "Azukeire", "Hikidasi", "Tenmei"}};
    for (const Ledger &l : ledgers) {
        // Both ends of BETWEEN are included, so rows dated today belong to today's balance. The
        // later query for booked rows starts after today, so no row counts twice.
        const QueryResult s = db.select(
            QStringLiteral("SELECT KouzaCode, SUM(IFNULL(%1, 0)) AS p, SUM(IFNULL(%2, 0)) AS m FROM %3 WHERE Hizuke BETWEEN :a AND :b GROUP BY KouzaCode")
                .arg(QLatin1String(l.plus), QLatin1String(l.minus), QLatin1String(l.table)),
            {{QStringLiteral("a"), yearFrom.isValid() ? yearFrom : QDate(1900, 1, 1)}, {QStringLiteral("b"), today}});
        // Adds to the opening balance: 100,000 with 30,000 in and 45,000 out gives 85,000.
        for (int i = 0; i < s.size(); ++i)
            if (auto it = acc.find(s.toInt(i, QStringLiteral("KouzaCode"))); it != acc.end())
                it->second.today += LedgerWalk::moneyOf(s.value(i, QStringLiteral("p"))) - LedgerWalk::moneyOf(s.value(i, QStringLiteral("m")));
    }

    // The single way into the move lists. It drops moves on accounts that are not forecast and
    // moves of zero, so an estimated entry with no earlier amount leaves no trace.
    auto add = [&](const ForecastMove &m) {
        if (auto it = acc.find(m.kouza); it != acc.end() && !m.amount.isZero())
            it->second.moves.append(m);
    };
    // Rows already booked after today.
    for (const Ledger &l : ledgers) {
        // The LEFT JOIN keeps rows whose category is not found. The category name is the fallback
        // label when the shop is empty.
        const QueryResult r = db.select(
            QStringLiteral("SELECT d.Hizuke, d.KouzaCode, d.%1 AS p, d.%2 AS m, d.%3 AS shop, h.Himokumei FROM %4 d "
                           "LEFT JOIN HimokuList h ON h.HimokuCode = d.HimokuCode WHERE d.Hizuke > :a AND d.Hizuke <= :b")
                .arg(QLatin1String(l.plus), QLatin1String(l.minus), QLatin1String(l.shop), QLatin1String(l.table)),
            {{QStringLiteral("a"), today}, {QStringLiteral("b"), res.to}});
        for (int i = 0; i < r.size(); ++i) {
            const QString shop = r.toString(i, QStringLiteral("shop"));
            add({r.toDate(i, QStringLiteral("Hizuke")), r.toInt(i, QStringLiteral("KouzaCode")),
                 LedgerWalk::moneyOf(r.value(i, QStringLiteral("p"))) - LedgerWalk::moneyOf(r.value(i, QStringLiteral("m"))),
                 shop.isEmpty() ? r.toString(i, QStringLiteral("Himokumei")) : shop, ForecastMove::Source::Ledger, false});
        }
    }
    // The payment schedule's open withdrawals, from the paying account.
    {
        // Starts with today, unlike the booked rows, because an open withdrawal due today is still
        // to come. IFNULL makes a missing settled flag count as open.
        const QueryResult r = db.select(QStringLiteral("SELECT Hikiotosibi, KouzaCode, HikiotosisakiCode, Hikiotosigaku FROM SiharaiYoteihyou "
                                                       "WHERE Hikiotosibi BETWEEN :a AND :b AND IFNULL(IsHikiotosizumi, 0) = 0"),
                                        {{QStringLiteral("a"), today}, {QStringLiteral("b"), res.to}});
        // The money leaves the account in HikiotosisakiCode, while KouzaCode only supplies the
        // label.
        for (int i = 0; i < r.size(); ++i)
            add({r.toDate(i, QStringLiteral("Hikiotosibi")), r.toInt(i, QStringLiteral("HikiotosisakiCode")),
                 Money() - LedgerWalk::moneyOf(r.value(i, QStringLiteral("Hikiotosigaku"))), names.value(r.toInt(i, QStringLiteral("KouzaCode"))),
                 ForecastMove::Source::Schedule, false});
    }
    // Recurring entries not yet taken or skipped, from today on (those offered for earlier days count
    // once they are taken).
    {
        QHash<qint64, std::optional<qint64>> taiou;
        const QueryResult h = db.select(QStringLiteral("SELECT HimokuCode, TaiouKouzaCode FROM HimokuList"));
        for (int i = 0; i < h.size(); ++i)
            taiou.insert(h.toInt(i, QStringLiteral("HimokuCode")), h.toInt(i, QStringLiteral("TaiouKouzaCode")));
        // Keyed by entry and nominal date without looking at the state, so a skipped occurrence is
        // left out just like a taken one.
        QSet<QPair<qint64, QDate>> done;
        QHash<qint64, Money> lastAmount;
        const QueryResult j = db.select(QStringLiteral("SELECT TeikiCode, Yoteibi, Joutai, Kingaku FROM TeikiJisseki ORDER BY TeikiCode, Yoteibi"));
        for (int i = 0; i < j.size(); ++i) {
            const qint64 code = j.toInt(i, QStringLiteral("TeikiCode"));
            done.insert({code, j.toDate(i, QStringLiteral("Yoteibi"))});
            // Rows arrive in date order within an entry and each insert overwrites the one before,
            // so the latest taken amount wins: 8,000 in May and then 9,200 in June leaves 9,200.
            // The ORDER BY is needed for this.
            if (j.toString(i, QStringLiteral("Joutai")) == RecurringTexts::Taken && !j.isNull(i, QStringLiteral("Kingaku")))
                lastAmount.insert(code, j.toMoney(i, QStringLiteral("Kingaku")));
        }
        for (const RecurringEntry &e : RecurringRules::entries(db)) {
            if (!e.rule.start.isValid())
                continue;
            const bool estimated = !e.amount;
            // Falls back to zero when the entry has never been taken with an amount.
            const Money amount = e.amount ? *e.amount : lastAmount.value(e.code);
            const LedgerKind kind = KouzaRange::isBank(e.kouza) ? LedgerKind::Bank : LedgerKind::Genkin;
            const std::optional<qint64> t = taiou.contains(e.himoku) ? taiou.value(e.himoku) : std::optional<qint64>();
            // The amount goes in as out and in, in that order: an expense of 30,000 passes 30,000
            // and 0, an income passes 0 and 30,000. It is the same for all occurrences, so it is
            // worked out once per entry.
            const std::optional<qint64> counter = LedgerWalk::counterAccount(kind, e.kouza, t, e.income ? Money() : amount, e.income ? amount : Money());
            for (const Occurrence &o : Recurrence::between(e.rule, today, res.to)) {
                // Matches on the nominal date, as stored in Yoteibi, while the move itself is
                // placed on o.date. Mixing the two would bring handled occurrences back whenever
                // the dates differ.
                if (done.contains({e.code, o.nominal}))
                    continue;
                const QDate on = o.date;
                const Money signedAmount = e.income ? amount : Money() - amount;
                add({on, e.kouza, signedAmount, e.name, ForecastMove::Source::Recurring, estimated});
                // The other side of a transfer has the opposite sign: -30,000 here becomes +30,000
                // there. add() drops it if that account is not forecast.
                if (counter)
                    add({on, *counter, Money() - signedAmount, e.name, ForecastMove::Source::CounterEntry, estimated});
            }
        }
    }

    // The walk: each day's money in first, then out; a warning for a day that ends below the minimum
    // with a withdrawal on it, naming every withdrawal of the day (together they leave it short).
    for (auto &[code, a] : acc) {
        std::stable_sort(a.moves.begin(), a.moves.end(), [](const ForecastMove &x, const ForecastMove &y) {
            if (x.date != y.date)
                return x.date < y.date;
            // True sorts before false here, so deposits lead within a day. The stable sort keeps
            // the remaining ties in the order they were collected.
            return (x.amount > Money()) > (y.amount > Money());
        });
        // Today's balance is the first candidate for the lowest, so an account that only rises
        // reports today.
        Money b = a.today;
        a.lowest = b;
        a.lowestOn = today;
        // The inner loop advances i past all moves of the day. It takes at least the move that set
        // `day`, so the outer loop always ends.
        for (int i = 0; i < a.moves.size();) {
            const QDate day = a.moves.at(i).date;
            QList<ForecastCause> outs;
            for (; i < a.moves.size() && a.moves.at(i).date == day; ++i) {
                const ForecastMove &m = a.moves.at(i);
                b += m.amount;
                if (m.amount < Money())
                    outs.append({m.what, Money() - m.amount});
            }
            a.balances.append({day, b});
            // The strict comparison keeps the earliest day when the same low is reached again.
            if (b < a.lowest) {
                a.lowest = b;
                a.lowestOn = day;
            }
            // A day with deposits only raises no warning, even if the balance stays below the
            // minimum. With 60,000, a minimum of 20,000 and 48,300 going out, the day ends at
            // 11,700 and the shortfall is 8,300.
            if (!outs.isEmpty() && b < a.minimum) {
                std::stable_sort(outs.begin(), outs.end(), [](const ForecastCause &x, const ForecastCause &y) { return x.amount > y.amount; });
                // The values follow the field order of ForecastWarning. The text is set afterwards
                // because warningText() reads the other fields.
                ForecastWarning w{day, code, a.name, outs, b, a.minimum - b, QString()};
                w.text = warningText(w);
                res.warnings.append(w);
            }
        }
        res.accounts.append(a);
    }
    // The walk goes account by account, so the warnings have to be put in date order here.
    std::stable_sort(res.warnings.begin(), res.warnings.end(), [](const ForecastWarning &x, const ForecastWarning &y) {
        return x.date != y.date ? x.date < y.date : x.kouza < y.kouza;
    });
    return res;
}
