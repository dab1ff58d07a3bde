// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recurring entries (定期的な入出金): the rule of each entry and the dates it falls on, the entries due up
// to a day, and taking or skipping them. Each occurrence is recorded in TeikiJisseki under its entry
// and its date by the rule (unique), in the same transaction as the ledger rows taken for it, so an
// occurrence is taken or skipped once whatever happens in between.
#include "data/DtmMobu.h"
#include "engine/Cursor.h"
#include "engine/Money.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace RecurringTexts {
inline const QString Shuunyuu = QStringLiteral("収入");
inline const QString Sishutu = QStringLiteral("支出");
inline const QString Maitsuki = QStringLiteral("毎月");
inline const QString Maitosi = QStringLiteral("毎年");
inline const QString MaikaiNyuuryoku = QStringLiteral("毎回入力");
inline const QString Getumatu = QStringLiteral("月末");
inline const QString Taken = QStringLiteral("計上");
inline const QString Skipped = QStringLiteral("スキップ");
// The Kubun of a ledger row taken for record n (its counter-entry carries it too).
QString markOf(qint64 autoCounter);
QString amountMissing(const QString &name);
inline const QString NoAccount = QStringLiteral("口座は現金、電子マネー、銀行口座のどれかを選んでください。");
inline const QString NoCategory = QStringLiteral("費目を選んでください。");
inline const QString NoStart = QStringLiteral("開始日を入力してください。");
inline const QString EndBeforeStart = QStringLiteral("終了日は開始日より後の日付にしてください。");
inline const QString BadDay = QStringLiteral("日は１～31 か「月末」にしてください。");
inline const QString BadMonth = QStringLiteral("月は１～12 にしてください。");
inline const QString BadInterval = QStringLiteral("間隔は１～12 か月にしてください。");
inline const QString BadAmount = QStringLiteral("金額は１円以上にしてください（毎回入力するときは空欄）。");
inline const QString AlreadyDone = QStringLiteral("この予定は既に計上またはスキップされています。");
}

// The dates of one entry: every Kankaku months on day Hi (0: the last day; a day beyond the month's
// end falls on its last day), or once a year on Tuki/Hi (29 February: the 28th in other years),
// from the start to the end, each moved off days banks are closed by the credit pages' rule.
struct RecurrenceRule {
    bool yearly = false;
    int interval = 1; // months, for monthly rules
    int month = 1;    // for yearly rules
    int day = 1;      // 1..31, 0 for the last day
    QString shift;    // "当日", "前営業日", "次営業日" (empty: 当日)
    QDate start, end; // end may be null
};

struct Occurrence {
    QDate nominal; // the date by the rule: the occurrence's identity
    QDate date;    // moved off days banks are closed
    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

namespace Recurrence {
// The occurrences whose moved date lies in [from, to], in order.
QList<Occurrence> between(const RecurrenceRule &rule, const QDate &from, const QDate &to);
// The day of a rule in one month: the last day for 0 or a day beyond the month.
QDate dayIn(int year, int month, int day);
}

// One entry of TeikiNyuushukkin.
struct RecurringEntry {
    qint64 code = 0;
    qint64 kouza = 0;
    qint64 himoku = 0;
    QString utiwake, tenmei, bikou;
    bool income = false;
    std::optional<Money> amount; // nullopt: "毎回入力"
    RecurrenceRule rule;
    // The name the lists show: the shop, else the description, else the category's name.
    QString name;
};

// An occurrence offered to the household.
struct DueItem {
    RecurringEntry entry;
    Occurrence occurrence;
    std::optional<Money> lastAmount; // of the last one taken, for "毎回入力"
};

// The household's answer for one offered occurrence.
struct DueDecision {
    qint64 code = 0;
    QDate nominal;
    bool take = true;                    // false: skip
    QDate date;                          // null: the occurrence's own
    std::optional<Money> amount;         // nullopt: the entry's own
};

namespace RecurringRules {
QList<RecurringEntry> entries(Database &db);
std::optional<RecurringEntry> entry(Database &db, qint64 code);
// Empty when the entry may be saved, else the first reason it may not.
QString checkEntry(const RecurringEntry &e);
// Adds (code 0) or changes an entry; returns its code. A changed rule of an entry with records
// counts from the day after its last recorded occurrence, so nothing before is offered again.
qint64 save(Database &db, RecurringEntry e);
// The row a grid edits, read as an entry (its name left empty).
RecurringEntry fromRow(const Cursor &c);
// Before a grid's row is saved: refuses it (EngineError with the reason) when checkEntry does, and
// moves the start of a changed rule past the entry's last recorded occurrence, as save() does.
void prepareRow(Database &db, Cursor &c);
// Ends an entry on a day (no occurrence after it is offered).
void end(Database &db, qint64 code, const QDate &last);
// Deletes an entry and its records (the rows taken for it stay in the ledgers).
void remove(Database &db, qint64 code);

// Every occurrence of every entry moved to a day up to `today` and neither taken nor skipped.
QList<DueItem> due(Database &db, const QDate &today);
// Takes or skips the occurrences decided, all in one transaction with their ledger rows,
// counter-entries and balances: all of them or none. Refuses (RuleRefusal, said to the user) an
// amount missing or beyond what can be typed and an occurrence already recorded, before anything is
// written; dates in no fiscal year or outside the year shown are asked about as for copied rows.
// Returns the number of rows taken.
int apply(TDtmMobu &dm, const QList<DueDecision> &decisions);
}
