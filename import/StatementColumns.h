// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each column of a statement holds, guessed by the meaning of its header name (a dictionary of
// the names Japanese banks, card companies and e-money/transport services use) and remembered per
// layout (the header it was made for) in the folder's settings file; and the values of its cells:
// dates (also era dates and dates without a year) and amounts as banks and card companies write them.
#include "engine/Money.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The account a statement goes into decides what some names mean ("お支払金額" is a bank's
// withdrawal but a card's payment of the month, not a purchase).
enum class ImportTarget { Bank, Genkin, Card, None };

enum class ColumnRole {
    Date,        // 日付, 取引日, ご利用日, …
    Description, // 摘要, ご利用店名, 入出金内容, …
    Withdrawal,  // 出金, お引出し, お支払金額 (bank), 支出
    Deposit,     // 入金, お預入れ, お預り金額, 収入
    Amount,      // one signed amount (入出金, 取引金額, 差額); for a card: the purchase (ご利用金額)
    Balance,     // 残高, 差引残高, 残額 (optional)
    Category,    // 費目 (a list exported by this program)
    SubItem,     // 内訳
    Note,        // 備考, メモ: the ledger's note
    PayKind,     // 支払区分: 1回, 2回, ボーナス一括, 分割, リボ
    Count
};
constexpr int ColumnRoleCount = int(ColumnRole::Count);

// Column index per role; -1 where the file has no such column.
struct ColumnMapping {
    std::array<int, ColumnRoleCount> column;
    QList<int> moreText; // further columns read with the description (種別, 利用駅, …), in their order
    ColumnMapping() { column.fill(-1); }
    int &operator[](ColumnRole r) { return column[size_t(r)]; }
    int operator[](ColumnRole r) const { return column[size_t(r)]; }
    bool operator==(const ColumnMapping &o) const = default;
    // What the file needs at least: a date and an amount in some form.
    bool isUsable() const;
    // "Date=0;Description=2;…" for the settings file, and back (nullopt for text that is no mapping).
    QString toText() const;
    static std::optional<ColumnMapping> fromText(const QString &text);
};

// What a header name means. Names that are amounts but none a row is booked with (a card's payment
// of the month, its fee) are known as such, so that they are never taken for the purchase.
enum class HeaderMeaning {
    None,
    Date,
    Description,
    Withdrawal,
    Deposit,
    Signed,       // one amount, negative out and positive in
    Balance,
    Note,
    Category,
    SubItem,
    PayKind,
    Purchase,     // a card's amount of use
    PaymentTotal, // 今回お支払金額, 支払総額, ご請求額: what is paid this month, not a purchase
    Fee,          // 手数料, 利息
    Other         // known, and no column to book (利用者, 残回数, …)
};

// A guess with what it is unsure of; doubts empty when the mapping can be trusted.
struct ColumnGuess {
    ColumnMapping mapping;
    QStringList doubts;
    bool remembered = false; // confirmed by the user for this header before
};

struct StatementSniff;

namespace StatementColumns {
QString roleCaption(ColumnRole r);
// The meaning of a header cell by the dictionary.
HeaderMeaning meaningOf(const QString &cell);
// The role a header cell names in a statement for the target, if any.
std::optional<ColumnRole> roleOfHeader(const QString &cell, ImportTarget target = ImportTarget::Bank);
// A header row: at least two cells name a role, one of them a date or an amount.
bool looksLikeHeader(const QStringList &cells);
// Each role to the column whose header means it (a column's meaning decides its role, never its place).
ColumnMapping guess(const QStringList &header, ImportTarget target = ImportTarget::Bank);
// The mapping for a file: the one confirmed before for its header, else guessed, with the doubts the
// user must clear (two columns for one amount, no amount column, a signed column that never is negative).
ColumnGuess guessFile(const QString &folder, const StatementSniff &s, ImportTarget target);

// The mapping remembered for the header (a layout), nullopt when none or when it does not fit.
std::optional<ColumnMapping> remembered(const QString &folder, const QStringList &header, ImportTarget target);
void remember(const QString &folder, const QStringList &header, ImportTarget target, const ColumnMapping &m);
}

namespace StatementValues {
// Full-width digits and signs to their ASCII forms, surrounding spaces dropped.
QString normalized(const QString &cell);
// What a date without its year takes the year from: the statement's period (its last day), else
// the year the user chose; neither: the date is not read.
struct YearHint {
    QDate periodTo;
    int year = 0;
};
// 2026/12/16, 2026-12-16, 2026.12.16, 20261216, 2026年12月16日, R8.12.16, 令和8年12月16日,
// H31.4.30, 令和元年5月1日 (a time after the date is ignored); 4/30, 04-30, 4月30日 with a
// YearHint: the latest such day not after the period's end. Invalid for anything else, also for an
// era date outside its era.
QDate parseDate(const QString &cell, const YearHint &hint = {});
// A month and day without a year ("4/30", "4月30日").
bool isYearless(const QString &cell);
// The period a statement's title lines name ("2026年4月1日～2026年4月30日", "2026年5月分"): the
// last day named, invalid when none.
QDate periodEndOf(const QList<QStringList> &titleRecords);

// Bad: not a figure ("1,2,3", "12,34", "1,000,"); Fraction: a yen amount with a part below one yen.
enum class AmountStatus { Ok, Empty, Bad, BeyondLimit, Fraction };
struct Amount {
    AmountStatus status = AmountStatus::Empty;
    Money value;
};
// "12,345", "\"1,234\"", "１２３", "1,000円", "¥500", "-500", "△500", "▲500".
Amount parseAmount(const QString &cell);

// The kind of payment of a card row: "一括払い", "二回払い", "ボーナス一括払い", or "分割" with
// a count, or リボ (instalments and revolving rows are not taken in: refused with the reason).
struct PayKind {
    QString siharaiHouhou; // empty for an instalment or revolving row
    int count = 1;
    bool revolving = false;
};
std::optional<PayKind> parsePayKind(const QString &cell);
}
