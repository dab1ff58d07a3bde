// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cash-flow forecast (資金繰り): the balance of every purse, e-money card and bank account day by day
// from today: today's balance from the ledgers, then the rows already booked after today, the open
// withdrawals of the payment schedule (on their withdrawal dates, from the paying account), and the
// recurring entries not yet taken with their counter-entries. Warnings for each day an account ends
// below zero or below the minimum the household set for it.
#include "engine/Database.h"
#include "engine/Money.h"
#include "reports/ReportEngine.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

struct ForecastMove {
    enum class Source { Ledger, Schedule, Recurring, CounterEntry };
    QDate date;
    qint64 kouza = 0;
    Money amount; // signed: + in, − out
    QString what; // a card's name, the recurring entry's name, the row's shop or category
    Source source = Source::Ledger;
    bool estimated = false; // a "毎回入力" entry: its last amount taken (or 0)
};

// A withdrawal of a day that ends short.
struct ForecastCause {
    QString what;
    Money amount; // positive
};

struct ForecastWarning {
    QDate date;
    qint64 kouza = 0;
    QString kouzaName;
    QList<ForecastCause> causes; // every withdrawal of the day, the largest first
    Money balance;   // at the end of the day
    Money shortfall; // below the minimum (or zero)
    // "12/27 三井住友カード 48,300 円の引落しで みずほ の残高が 12,700 円不足します"; with several
    // withdrawals on the day, each named: "12/27 三井住友カード 48,300 円、家賃 30,000 円の引落しで …"
    QString text;
};

struct AccountForecast {
    qint64 kouza = 0;
    QString name;
    Money today;   // the balance at the end of today
    Money minimum; // the household's, 0 when none
    QList<ForecastMove> moves;           // in the order they are walked
    QList<QPair<QDate, Money>> balances; // at the end of each day with moves
    Money lowest;
    QDate lowestOn;
    // The balance at the end of a day within the forecast.
    Money balanceOn(const QDate &d) const;
};

struct ForecastResult {
    QDate from, to;
    QList<AccountForecast> accounts;
    QList<ForecastWarning> warnings; // by date, then account
};

namespace Forecast {
// Minimums per account, kept in the folder's settings file ("Forecast/Minimum<code>", yen).
QHash<qint64, Money> minimums(const QString &folder);
void setMinimum(const QString &folder, qint64 kouza, Money minimum);
// The day warnings were last shown at the start (null: never). Kept in the folder's session file,
// which holds nothing of the household's and is neither backed up nor part of the exit backup's
// fingerprint: showing a warning writes no table and no settings.
QDate warnedOn(Database &db);
void setWarnedOn(Database &db, const QDate &day);
// The forecast horizon the page last showed (3, 6 or 12 months).
int months(const QString &folder);
void setMonths(const QString &folder, int months);

// The forecast for `months` months from `today` (to the same day `months` months later).
ForecastResult compute(Database &db, const QDate &today, int months, const QHash<qint64, Money> &minimums = {});
QString warningText(const ForecastWarning &w);
// Where a move comes from, as the list and the print name it: "記帳済み", "引落し予定", "定期", "定期（振替）".
QString sourceName(ForecastMove::Source s);
// What an account's move names: the shop, card or entry, marked "（見込み）" when its amount is estimated.
QString moveText(const ForecastMove &m);
// The account's line above its list: today's balance, the lowest day, the last day's balance, the
// minimum when set.
QString accountSummary(const AccountForecast &a, const ForecastResult &f);
// The rows of the print (Templates::forecast): the warnings, then each account from today's balance
// through its moves, the balance after each. And the period printed under the title.
Report::DataSet printRows(const ForecastResult &f);
QString printPeriod(const ForecastResult &f);
}
