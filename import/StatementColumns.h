#pragma once
// What each column of a statement holds, guessed from the usual Japanese header names and
// remembered per account in the folder's settings file; and the values of its cells: dates (also
// era dates) and amounts as banks and card companies write them.
#include "engine/Money.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class ColumnRole {
    Date,        // 日付, 取引日, ご利用日, …
    Description, // 摘要, ご利用店名, …
    Withdrawal,  // 出金, お引出し, 支出
    Deposit,     // 入金, お預入れ, 収入
    Amount,      // one signed amount (for a card: the purchase)
    Balance,     // 残高 (optional)
    Category,    // 費目 (a list exported by this program)
    SubItem,     // 内訳
    Note,        // 備考 (cash ledger)
    PayKind,     // 支払区分: 1回, 2回, ボーナス一括, 分割
    Count
};
constexpr int ColumnRoleCount = int(ColumnRole::Count);

// Column index per role; -1 where the file has no such column.
struct ColumnMapping {
    std::array<int, ColumnRoleCount> column;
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

namespace StatementColumns {
QString roleCaption(ColumnRole r);
// The role a header cell names, if any.
std::optional<ColumnRole> roleOfHeader(const QString &cell);
// A header row: at least two cells name a role, one of them a date or an amount.
bool looksLikeHeader(const QStringList &cells);
// Each role to the first column whose header names it.
ColumnMapping guess(const QStringList &header);

// The mapping remembered for an account (nullopt when none, or when it does not fit the header's width).
std::optional<ColumnMapping> remembered(const QString &folder, int kouzaCode, int columns);
void remember(const QString &folder, int kouzaCode, const ColumnMapping &m);
}

namespace StatementValues {
// Full-width digits and signs to their ASCII forms, surrounding spaces dropped.
QString normalized(const QString &cell);
// 2026/12/16, 2026-12-16, 2026.12.16, 20261216, 2026年12月16日, R8.12.16, 令和8年12月16日,
// H31.4.30, 令和元年5月1日 (a time after the date is ignored). Invalid for anything else, also for
// an era date outside its era.
QDate parseDate(const QString &cell);

enum class AmountStatus { Ok, Empty, Bad, BeyondLimit };
struct Amount {
    AmountStatus status = AmountStatus::Empty;
    Money value;
};
// "12,345", "\"1,234\"", "１２３", "1,000円", "¥500", "-500", "△500", "▲500".
Amount parseAmount(const QString &cell);

// The kind of payment of a card row: "一括払い", "二回払い", "ボーナス一括払い", or "分割" with
// a count (instalments are not taken in: the row is refused with the reason).
struct PayKind {
    QString siharaiHouhou; // empty for an instalment row
    int count = 1;
};
std::optional<PayKind> parsePayKind(const QString &cell);
}
