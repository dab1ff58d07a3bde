// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatementColumns.h"
#include "data/FolderSettings.h"
#include "StatementReader.h"
#include <QCryptographicHash>
#include <algorithm>
#include <climits>
#include <QRegularExpression>
#include <QVarLengthArray>

namespace {
// Works out which column of a statement holds what, and turns its cells into dates, amounts and
// payment kinds. A header cell is reduced by headerKey, given a meaning by meaningOf and a role
// for the target by roleFor; guessWithTies lets the columns compete for the roles, and guessFile
// adds the questions left to the user. A remembered mapping, found by a hash of header and target,
// goes before any guess. The parsers report an unreadable cell in their result instead of
// throwing. These keys are what toText stores, indexed like the column array: after renaming one,
// fromText refuses the mappings stored with the old name.
const char *const RoleKeys[ColumnRoleCount] = {"Date", "Description", "Withdrawal", "Deposit", "Amount",
                                               "Balance", "Category", "SubItem", "Note", "PayKind"};

using M = HeaderMeaning;
struct Name {
    const char *name;
    HeaderMeaning meaning;
};

// The dictionary: whole header names (after the unit in brackets and spaces are dropped) as banks,
// card companies and e-money/transport services write them, with their meaning.
const QHash<QString, HeaderMeaning> &exactNames()
{
    // Built on the first call and kept for the life of the program. Lookups are by the exact text
    // headerKey returns, upper and lower case apart, which is why "No" and "NO" both stand here.
    // An entry has to be written in the form headerKey produces, without spaces or brackets, or no
    // header can match it.
    static const QHash<QString, HeaderMeaning> h = [] {
        static const Name n[] = {
            // Dates of the row.
            {"日付", M::Date}, {"取引日", M::Date}, {"お取引日", M::Date}, {"取引日付", M::Date}, {"年月日", M::Date},
            {"取引年月日", M::Date}, {"お取引年月日", M::Date}, {"利用日", M::Date}, {"ご利用日", M::Date},
            {"利用年月日", M::Date}, {"ご利用年月日", M::Date}, {"取扱日", M::Date}, {"取扱日付", M::Date},
            {"お取扱日", M::Date}, {"入出金日", M::Date}, {"勘定日", M::Date}, {"日時", M::Date}, {"利用日時", M::Date},
            {"ご利用日時", M::Date}, {"取引日時", M::Date}, {"月日", M::Date}, {"操作日", M::Date}, {"お取引日付", M::Date},
            {"ご利用年月", M::Date}, {"取引日時点", M::Date},
            // Dates that are no row's own.
            {"お支払日", M::Other}, {"支払日", M::Other}, {"お支払予定日", M::Other}, {"支払予定日", M::Other},
            {"計上日", M::Other}, {"起算日", M::Other}, {"お引落日", M::Other}, {"引落日", M::Other}, {"締日", M::Other},
            // What the row is.
            {"摘要", M::Description}, {"内容", M::Description}, {"取引内容", M::Description}, {"お取引内容", M::Description},
            {"入出金内容", M::Description}, {"取引区分", M::Description}, {"利用店名", M::Description},
            {"ご利用店名", M::Description}, {"利用先", M::Description}, {"ご利用先", M::Description}, {"店名", M::Description},
            {"加盟店名", M::Description}, {"お店など", M::Description}, {"取引先", M::Description},
            {"ご利用店名・商品名", M::Description}, {"利用店名・商品名", M::Description}, {"ご利用店名及び商品名", M::Description},
            {"利用場所", M::Description}, {"ご利用場所", M::Description}, {"明細", M::Description},
            {"お取引内容・摘要", M::Description}, {"摘要内容", M::Description}, {"ご利用内容", M::Description},
            {"利用内容", M::Description}, {"商品名", M::Description}, {"利用駅", M::Description}, {"種別", M::Description},
            {"ご利用明細", M::Description}, {"お取引先", M::Description}, {"振込依頼人", M::Description},
            {"お取り扱い内容", M::Description}, {"お取扱内容", M::Description}, {"取扱内容", M::Description},
            {"ご利用箇所", M::Description}, {"利用店舗", M::Description},
            // Out.
            {"出金", M::Withdrawal}, {"出金額", M::Withdrawal}, {"出金金額", M::Withdrawal}, {"お引出し", M::Withdrawal},
            {"お引出", M::Withdrawal}, {"お引き出し", M::Withdrawal}, {"お引出金額", M::Withdrawal}, {"お引出し金額", M::Withdrawal},
            {"引出", M::Withdrawal}, {"引出し", M::Withdrawal}, {"引出額", M::Withdrawal}, {"引出金額", M::Withdrawal},
            {"お支払", M::Withdrawal}, {"お支払い", M::Withdrawal}, {"お支払金額", M::Withdrawal}, {"お支払い金額", M::Withdrawal},
            {"支払金額", M::Withdrawal}, {"支払額", M::Withdrawal}, {"支出", M::Withdrawal}, {"支出金額", M::Withdrawal},
            {"払出", M::Withdrawal}, {"払出金額", M::Withdrawal}, {"払戻", M::Withdrawal}, {"払戻金額", M::Withdrawal},
            {"払戻し", M::Withdrawal}, {"引落額", M::Withdrawal}, {"引落金額", M::Withdrawal}, {"お引落金額", M::Withdrawal},
            {"出金額円", M::Withdrawal}, {"支払い金額", M::Withdrawal},
            // In.
            {"入金", M::Deposit}, {"入金額", M::Deposit}, {"入金金額", M::Deposit}, {"お預入れ", M::Deposit}, {"お預入", M::Deposit},
            {"お預け入れ", M::Deposit}, {"お預入金額", M::Deposit}, {"お預入れ金額", M::Deposit}, {"お預り金額", M::Deposit},
            {"お預かり金額", M::Deposit}, {"お預り", M::Deposit}, {"預り金額", M::Deposit}, {"預入", M::Deposit},
            {"預入れ", M::Deposit}, {"預入額", M::Deposit}, {"預入金額", M::Deposit}, {"収入", M::Deposit}, {"収入金額", M::Deposit},
            {"チャージ", M::Deposit}, {"チャージ金額", M::Deposit}, {"受入金額", M::Deposit}, {"入金・チャージ", M::Deposit},
            {"預かり金額", M::Deposit},
            // One signed amount.
            {"金額", M::Signed}, {"入出金", M::Signed}, {"入出金額", M::Signed}, {"入出金金額", M::Signed}, {"取引金額", M::Signed},
            {"お取引金額", M::Signed}, {"差額", M::Signed}, {"増減", M::Signed}, {"増減額", M::Signed}, {"入出金額円", M::Signed},
            {"入金・利用額", M::Signed}, {"利用・入金額", M::Signed},
            // Balance.
            {"残高", M::Balance}, {"差引残高", M::Balance}, {"残高金額", M::Balance}, {"お取引後残高", M::Balance},
            {"取引後残高", M::Balance}, {"残額", M::Balance}, {"現在高", M::Balance}, {"現在残高", M::Balance},
            {"口座残高", M::Balance}, {"お預り残高", M::Balance}, {"利用後残高", M::Balance},
            // A card's amounts.
            {"利用金額", M::Purchase}, {"ご利用金額", M::Purchase}, {"利用額", M::Purchase}, {"ご利用額", M::Purchase},
            {"お買上金額", M::Purchase}, {"お買上げ金額", M::Purchase}, {"ご購入金額", M::Purchase}, {"新規ご利用額", M::Purchase},
            {"ご利用金額合計", M::Purchase},
            {"今回お支払金額", M::PaymentTotal}, {"今回お支払い金額", M::PaymentTotal}, {"今回支払金額", M::PaymentTotal},
            {"当月お支払金額", M::PaymentTotal}, {"当月支払金額", M::PaymentTotal}, {"支払総額", M::PaymentTotal},
            {"お支払総額", M::PaymentTotal}, {"ご請求額", M::PaymentTotal}, {"ご請求金額", M::PaymentTotal},
            {"請求金額", M::PaymentTotal}, {"今回ご請求額", M::PaymentTotal}, {"今回請求額", M::PaymentTotal},
            {"お支払元金", M::PaymentTotal}, {"支払元金", M::PaymentTotal}, {"翌月以降繰越残高", M::Other},
            {"次回以降お支払金額", M::Other}, {"繰越残高", M::Other},
            {"手数料", M::Fee}, {"支払手数料", M::Fee}, {"お支払手数料", M::Fee}, {"手数料・利息", M::Fee}, {"分割手数料", M::Fee},
            {"利息", M::Fee},
            {"支払区分", M::PayKind}, {"支払い区分", M::PayKind}, {"お支払区分", M::PayKind}, {"支払方法", M::PayKind},
            {"支払い方法", M::PayKind}, {"お支払方法", M::PayKind}, {"お支払い方法", M::PayKind}, {"支払回数", M::PayKind},
            {"お支払回数", M::PayKind}, {"支払種別", M::PayKind}, {"支払", M::PayKind}, {"お支払区分・回数", M::PayKind},
            {"利用者", M::Other}, {"ご利用者", M::Other}, {"利用者区分", M::Other}, {"カード名称", M::Other}, {"残回数", M::Other},
            {"回数", M::Other}, {"新規サイン", M::Other}, {"利用区分", M::Other}, {"取扱店", M::Other}, {"店番", M::Other},
            {"時刻", M::Other}, {"取引時刻", M::Other}, {"操作時刻", M::Other}, {"取引番号", M::Other}, {"通番", M::Other},
            {"No", M::Other}, {"NO", M::Other}, {"口座名", M::Other}, {"取引種別", M::Other}, {"ラベル", M::Other},
            {"未資金化区分", M::Other}, {"入払区分", M::Other}, {"受払区分", M::Other}, {"海外出金金額", M::Other},
            {"通貨", M::Other}, {"変換レート", M::Other}, {"利用国", M::Other}, {"取引方法", M::Other}, {"訂正サイン", M::Other},
            {"国内/海外", M::Other}, {"データ処理日", M::Other}, {"本人・家族区分", M::Other},
            // Notes and this program's own columns.
            {"メモ", M::Note}, {"お客様メモ", M::Note}, {"備考", M::Note}, {"参考情報", M::Note}, {"付記", M::Note},
            {"費目", M::Category}, {"費目名", M::Category}, {"カテゴリ", M::Category}, {"カテゴリー", M::Category},
            {"内訳", M::SubItem}, {"内訳名", M::SubItem},
        };
        QHash<QString, HeaderMeaning> out;
        // insert replaces an earlier entry of the same name, so of a name listed twice the later
        // meaning would count.
        for (const Name &x : n)
            out.insert(QString::fromUtf8(x.name), x.meaning);
        return out;
    }();
    return h;
}

// Names not in the dictionary: the first of these parts the name contains, in this order ("5月支払
// 金額" is a payment, "入出金明細" a signed amount before "出金" could make it a withdrawal).
const QList<QPair<QString, HeaderMeaning>> &nameParts()
{
    static const QList<QPair<QString, HeaderMeaning>> p = [] {
        static const Name n[] = {
            {"ID", M::Other}, {"番号", M::Other}, {"繰越残高", M::Other}, {"手数料", M::Fee}, {"利息", M::Fee}, {"今回", M::PaymentTotal}, {"請求", M::PaymentTotal},
            {"支払総額", M::PaymentTotal}, {"入出金額", M::Signed}, {"入出金", M::Signed}, {"利用金額", M::Purchase},
            {"利用額", M::Purchase}, {"買上", M::Purchase}, {"出金", M::Withdrawal}, {"引出", M::Withdrawal},
            {"支出", M::Withdrawal}, {"払出", M::Withdrawal}, {"払戻", M::Withdrawal}, {"引落", M::Withdrawal},
            {"支払金額", M::Withdrawal}, {"入金", M::Deposit}, {"預入", M::Deposit}, {"預り", M::Deposit}, {"預かり", M::Deposit},
            {"収入", M::Deposit}, {"チャージ", M::Deposit}, {"残高", M::Balance}, {"残額", M::Balance}, {"現在高", M::Balance},
            {"支払区分", M::PayKind}, {"支払方法", M::PayKind}, {"支払回数", M::PayKind}, {"支払種別", M::PayKind},
            {"年月日", M::Date}, {"利用日", M::Date}, {"取引日", M::Date}, {"日付", M::Date}, {"摘要", M::Description},
            {"店名", M::Description}, {"利用先", M::Description}, {"内容", M::Description}, {"商品名", M::Description},
            {"取引先", M::Description}, {"詳細", M::Description}, {"店舗", M::Description}, {"箇所", M::Description},
            {"メモ", M::Note}, {"備考", M::Note}, {"金額", M::Signed}, {"差額", M::Signed},
            {"増減", M::Signed},
        };
        // A list and not a hash, because meaningOf takes the first part that fits. "翌月繰越残高"
        // contains both "繰越残高" and "残高"; the former stands earlier, so the column is Other and not
        // the balance. A new part belongs before any shorter part it contains.
        QList<QPair<QString, HeaderMeaning>> out;
        for (const Name &x : n)
            out.append({QString::fromUtf8(x.name), x.meaning});
        return out;
    }();
    return p;
}

// The role a meaning takes in a statement for the target, and how sure a column of that meaning is
// of it (0 best); nullopt: no column of the row.
std::optional<std::pair<ColumnRole, int>> roleFor(HeaderMeaning m, ImportTarget t)
{
    // A card statement lists purchases, so columns of withdrawals, deposits, balances, notes and
    // sub-items get no role there, and a payment kind gets one for cards alone.
    const bool card = t == ImportTarget::Card;
    switch (m) {
    case M::Date: return std::pair{ColumnRole::Date, 0};
    case M::Description: return std::pair{ColumnRole::Description, 0};
    case M::Withdrawal: return card ? std::nullopt : std::optional(std::pair{ColumnRole::Withdrawal, 0});
    case M::Deposit: return card ? std::nullopt : std::optional(std::pair{ColumnRole::Deposit, 0});
    // On a card a plain "金額" is the weaker candidate: next to "利用金額", which has rank 0 below, it
    // loses the Amount role.
    case M::Signed: return std::pair{ColumnRole::Amount, card ? 1 : 0};
    // For a bank or cash statement a purchase is money going out, but at rank 1, so a column that
    // names a withdrawal outright is preferred.
    case M::Purchase: return card ? std::pair{ColumnRole::Amount, 0} : std::pair{ColumnRole::Withdrawal, 1};
    case M::Balance: return card ? std::nullopt : std::optional(std::pair{ColumnRole::Balance, 0});
    case M::Note: return card ? std::nullopt : std::optional(std::pair{ColumnRole::Note, 0});
    case M::Category: return std::pair{ColumnRole::Category, 0};
    case M::SubItem: return card ? std::nullopt : std::optional(std::pair{ColumnRole::SubItem, 0});
    case M::PayKind: return card ? std::optional(std::pair{ColumnRole::PayKind, 0}) : std::nullopt;
    // These are known names without a role. PaymentTotal still serves guessFile, which names such
    // columns when a card statement shows no purchase amount.
    case M::None:
    case M::PaymentTotal:
    case M::Fee:
    case M::Other: break;
    }
    return std::nullopt;
}

// "ご利用金額（円）" → "ご利用金額": units in brackets and spaces are no part of the name.
QString headerKey(const QString &cell)
{
    static const QRegularExpression unit(QStringLiteral("[(（\\[【].*[)）\\]】]"));
    // NFKC comes first, so that full-width brackets, letters and half-width katakana are compared
    // in one form: "ﾁｬｰｼﾞ" becomes "チャージ", as the dictionary has it.
    QString s = cell.normalized(QString::NormalizationForm_KC);
    // The pattern is greedy, from the first opening bracket to the last closing one. Text between
    // two pairs goes as well: "出金(円)計(税込)" becomes "出金".
    s.remove(unit);
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    s.remove(QLatin1Char('"'));
    return s;
}

// The key of a layout: the target and the header's names.
QString settingsKey(const QStringList &header, ImportTarget target)
{
    // The reduced names are hashed, not the raw cells, so "出金額" and "出金額（円）" lead to the same
    // remembered mapping. The order of the columns counts, as a mapping stores column numbers. Any
    // change to headerKey, or to the numbers behind ImportTarget, gives other keys, and mappings
    // stored before are no longer found.
    QStringList keys;
    for (const QString &c : header)
        keys << headerKey(c);
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(int(target)));
    // The separator keeps the borders between names in the hash; without it the headers "AB", "C"
    // and "A", "BC" would share one key.
    h.addData(keys.join(QChar(0x1f)).toUtf8());
    return QStringLiteral("Import/Layout") + QString::fromLatin1(h.result().toHex().left(20));
}

// Era name or letter to the Western year of its first year less one, and its days.
struct Era {
    QStringList names;
    int base;
    QDate from, to;
};
const QList<Era> &eras()
{
    // The ranges adjoin without overlapping, and parseDate refuses a day outside its era:
    // 平成31年4月30日 is 1988 + 31 = 2019-04-30, while 平成31年5月1日 is no date.
    static const QList<Era> e = {
        {{"令和", "R"}, 2018, QDate(2019, 5, 1), QDate(9999, 12, 31)},
        {{"平成", "H"}, 1988, QDate(1989, 1, 8), QDate(2019, 4, 30)},
        {{"昭和", "S"}, 1925, QDate(1926, 12, 25), QDate(1989, 1, 7)},
    };
    return e;
}
} // namespace

// A date and one column of money are the least a row can be read from; the description may be
// missing. An unset role holds a negative number, so column 0 counts as chosen.
bool ColumnMapping::isUsable() const
{
    const auto &m = *this;
    return m[ColumnRole::Date] >= 0
        && (m[ColumnRole::Amount] >= 0 || m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0);
}

// Gives for example "Date=0;Description=2;Withdrawal=3;MoreText=4". Roles without a column are
// left out. MoreText may occur several times, and its order is kept.
QString ColumnMapping::toText() const
{
    QStringList parts;
    for (int r = 0; r < ColumnRoleCount; ++r)
        if (column[size_t(r)] >= 0)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(RoleKeys[r])).arg(column[size_t(r)]);
    for (int c : moreText)
        parts << QStringLiteral("MoreText=%1").arg(c);
    return parts.join(QLatin1Char(';'));
}

// Takes the text back as a whole or not at all: one part without a key, with an unknown role or
// with a column that is no number from 0 up refuses the mapping, so a half-read one is not used.
// Of a role given twice the later column stands.
std::optional<ColumnMapping> ColumnMapping::fromText(const QString &text)
{
    ColumnMapping m;
    bool any = false;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // Covers both a part without "=" (-1) and one that starts with it (0), which has no key.
        if (eq <= 0)
            return std::nullopt;
        const QString key = part.left(eq);
        bool ok = false;
        const int col = part.mid(eq + 1).toInt(&ok);
        if (!ok || col < 0)
            return std::nullopt;
        if (key == QLatin1String("MoreText")) {
            m.moreText.append(col);
            continue;
        }
        int r = 0;
        while (r < ColumnRoleCount && key != QLatin1String(RoleKeys[r]))
            ++r;
        if (r == ColumnRoleCount)
            return std::nullopt;
        m.column[size_t(r)] = col;
        any = true;
    }
    // An empty text ends here, and so does one of MoreText parts alone, since neither gives a role
    // a column.
    if (!any)
        return std::nullopt;
    return m;
}

QString StatementColumns::roleCaption(ColumnRole r)
{
    switch (r) {
    case ColumnRole::Date: return QStringLiteral("日付");
    case ColumnRole::Description: return QStringLiteral("摘要・店名");
    case ColumnRole::Withdrawal: return QStringLiteral("出金・支出");
    case ColumnRole::Deposit: return QStringLiteral("入金・収入");
    case ColumnRole::Amount: return QStringLiteral("金額");
    case ColumnRole::Balance: return QStringLiteral("残高");
    case ColumnRole::Category: return QStringLiteral("費目");
    case ColumnRole::SubItem: return QStringLiteral("内訳");
    case ColumnRole::Note: return QStringLiteral("備考・メモ");
    case ColumnRole::PayKind: return QStringLiteral("支払区分");
    case ColumnRole::Count: break;
    }
    return {};
}

// The whole name is looked up first and parts of it only when that fails, so a dictionary entry
// can overrule what its parts would suggest: "お支払日" is Other by its entry. "ATM手数料（税込）" is not in
// the dictionary; it is reduced to "ATM手数料" and becomes a Fee through the part "手数料".
HeaderMeaning StatementColumns::meaningOf(const QString &cell)
{
    const QString key = headerKey(cell);
    if (key.isEmpty())
        return HeaderMeaning::None;
    const auto it = exactNames().constFind(key);
    if (it != exactNames().cend())
        return *it;
    for (const auto &[part, meaning] : nameParts())
        if (key.contains(part))
            return meaning;
    return HeaderMeaning::None;
}

std::optional<ColumnRole> StatementColumns::roleOfHeader(const QString &cell, ImportTarget target)
{
    const auto r = roleFor(meaningOf(cell), target);
    return r ? std::optional(r->first) : std::nullopt;
}

// Tells the header from title lines. Two cells with known names are needed, and one of them must
// be a date or a movement of money. "口座名" and "口座番号" are two known names, but both are Other, so
// such a line does not pass. A balance counts towards the two but is not enough as the deciding
// cell.
bool StatementColumns::looksLikeHeader(const QStringList &cells)
{
    int named = 0;
    bool key = false;
    for (const QString &c : cells) {
        const HeaderMeaning m = meaningOf(c);
        if (m == HeaderMeaning::None)
            continue;
        ++named;
        key = key || m == HeaderMeaning::Date || m == HeaderMeaning::Signed || m == HeaderMeaning::Withdrawal
            || m == HeaderMeaning::Deposit || m == HeaderMeaning::Purchase;
    }
    return named >= 2 && key;
}

namespace {
// Each role to the column whose header means it best; the columns that tie for an amount role.
ColumnMapping guessWithTies(const QStringList &header, ImportTarget target, QList<QPair<ColumnRole, QList<int>>> *ties)
{
    ColumnMapping m;
    std::array<int, ColumnRoleCount> rank;
    // The worst possible rank, so the first column that can take a role gets it.
    rank.fill(INT_MAX);
    QHash<int, QList<int>> best; // role -> the columns of its best rank
    for (int i = 0; i < header.size(); ++i) {
        const auto r = roleFor(StatementColumns::meaningOf(header[i]), target);
        if (!r)
            continue;
        const auto [role, how] = *r;
        // Descriptions do not compete: the first one holds the role and the later ones are kept in
        // file order. This has to come before the rank test, which would otherwise list them as
        // ties.
        if (role == ColumnRole::Description && m[role] >= 0) {
            m.moreText.append(i); // 種別, 利用駅, … read together
            continue;
        }
        // A strictly better rank takes the role over and starts its list of candidates anew. For a
        // bank with "日付, 利用金額, 出金額", column 1 takes Withdrawal at rank 1, then column 2 takes it
        // at rank 0 and no tie is left. At equal rank the column further left keeps the role and
        // the other joins the list below.
        if (how < rank[size_t(role)]) {
            rank[size_t(role)] = how;
            m[role] = i;
            best[int(role)] = {i};
        } else if (how == rank[size_t(role)]) {
            best[int(role)].append(i);
        }
    }
    // Without a header of known names: a shop column under "備考" only when nothing else describes.
    if (m[ColumnRole::Description] < 0 && m[ColumnRole::Note] >= 0) {
        m[ColumnRole::Description] = m[ColumnRole::Note];
        // Cleared so that the same column is not read twice, as description and as note.
        m[ColumnRole::Note] = -1;
    }
    // Questions are raised for dates, amounts, balances and payment kinds. Two columns for the
    // category, sub-item or note pass silently with the left one taken.
    if (ties)
        for (ColumnRole r : {ColumnRole::Date, ColumnRole::Withdrawal, ColumnRole::Deposit, ColumnRole::Amount, ColumnRole::Balance,
                             ColumnRole::PayKind})
            if (best.value(int(r)).size() > 1)
                ties->append({r, best.value(int(r))});
    return m;
}

// value() gives an empty name for a column beyond the header instead of failing, and simplified()
// folds line breaks inside a header cell so that the question stays on one line.
QString quotedNames(const QStringList &header, const QList<int> &columns)
{
    QStringList n;
    for (int c : columns)
        n << QStringLiteral("「%1」").arg(header.value(c).simplified());
    return n.join(QLatin1Char('/'));
}
} // namespace

ColumnMapping StatementColumns::guess(const QStringList &header, ImportTarget target) { return guessWithTies(header, target, nullptr); }

// A remembered mapping is returned at once and without doubts, since nothing was guessed.
// Otherwise the guess comes with a list of questions, and it may still lack a date or an amount
// column: isUsable tells whether rows can be read with it.
ColumnGuess StatementColumns::guessFile(const QString &folder, const StatementSniff &s, ImportTarget target)
{
    ColumnGuess g;
    if (const auto m = remembered(folder, s.header, target)) {
        g.mapping = *m;
        g.remembered = true;
        return g;
    }
    QList<QPair<ColumnRole, QList<int>>> ties;
    g.mapping = guessWithTies(s.header, target, &ties);
    ColumnMapping &m = g.mapping;
    for (const auto &[role, columns] : ties)
        g.doubts << QStringLiteral("%1 のどれが「%2」か確かめてください。").arg(quotedNames(s.header, columns), roleCaption(role));
    const bool card = target == ImportTarget::Card;
    const bool anyAmount = m[ColumnRole::Amount] >= 0 || m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0;
    // For a card, the columns of payments are collected so that the question can name them and say
    // why they were not taken. A Withdrawal column counts among them here, because roleFor gives
    // it no role on a card.
    if (!anyAmount) {
        QList<int> payments;
        for (int i = 0; i < s.header.size(); ++i)
            if (meaningOf(s.header[i]) == HeaderMeaning::PaymentTotal || meaningOf(s.header[i]) == HeaderMeaning::Withdrawal)
                payments << i;
        if (card && !payments.isEmpty())
            g.doubts << QStringLiteral("ご利用金額の列が見つかりません（%1は今月の支払額で、利用の金額ではありません）。金額の列を選んでください。")
                            .arg(quotedNames(s.header, payments));
        else
            g.doubts << QStringLiteral("金額の列が見つかりません。金額の列を選んでください。");
    }
    if (m[ColumnRole::Date] < 0)
        g.doubts << QStringLiteral("日付の列が見つかりません。日付の列を選んでください。");
    // The file offers both a signed amount and separate columns. An unset role is negative, so
    // std::max picks the one that is set; with both set, the column further right is named.
    if (!card && m[ColumnRole::Amount] >= 0 && (m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0))
        g.doubts << QStringLiteral("金額の列が %1 と %2 の二通りあります。どちらで読むか確かめてください。")
                        .arg(quotedNames(s.header, {m[ColumnRole::Amount]}),
                             quotedNames(s.header, {std::max(m[ColumnRole::Withdrawal], m[ColumnRole::Deposit])}));
    // One signed column that is never negative may be a withdrawal or deposit column.
    if (!card && m[ColumnRole::Amount] >= 0 && m[ColumnRole::Withdrawal] < 0 && m[ColumnRole::Deposit] < 0) {
        int figures = 0, negative = 0;
        for (const QStringList &r : s.sample) {
            // A sample record shorter than the header yields an empty cell, which parses as Empty
            // and is not counted.
            const StatementValues::Amount a = StatementValues::parseAmount(r.value(m[ColumnRole::Amount]));
            if (a.status == StatementValues::AmountStatus::Ok) {
                ++figures;
                negative += a.value < Money() ? 1 : 0;
            }
        }
        // One positive figure says too little, so two are asked for. A sample of 1,200 and 3,000
        // raises the question; 1,200 and -500 shows that the column carries signs. A zero counts
        // as a figure without a minus.
        if (figures >= 2 && negative == 0)
            g.doubts << QStringLiteral("%1 の金額にマイナスがありません。出金か入金か、その列を選び直してください（正しければ確認してください）。")
                            .arg(quotedNames(s.header, {m[ColumnRole::Amount]}));
    }
    return g;
}

// The stored columns are held against the present header before use, and one column beyond its end
// drops the whole mapping, after which guessFile guesses anew. Unset roles are negative and pass
// the test.
std::optional<ColumnMapping> StatementColumns::remembered(const QString &folder, const QStringList &header, ImportTarget target)
{
    const auto m = ColumnMapping::fromText(FolderSettings::value(folder, settingsKey(header, target)).toString());
    if (!m)
        return std::nullopt;
    for (int c : m->column)
        if (c >= header.size())
            return std::nullopt;
    for (int c : m->moreText)
        if (c >= header.size())
            return std::nullopt;
    return m;
}

// Stores the mapping as it is given and replaces an earlier one for the same header names and
// target. The checks are made on reading, in fromText and remembered.
void StatementColumns::remember(const QString &folder, const QStringList &header, ImportTarget target, const ColumnMapping &m)
{
    FolderSettings::setValue(folder, settingsKey(header, target), m.toText());
}

QString StatementValues::normalized(const QString &cell)
{
    // NFKC turns full-width digits, letters, "，", "－", "／" and "￥" into their ASCII forms; plain
    // ASCII (most cells of a statement) has nothing to turn.
    const bool ascii = std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return cell.trimmed();
    QString s = cell.normalized(QString::NormalizationForm_KC).trimmed();
    // NFKC leaves this sign as it is, and the parsers look for the ASCII one: without the
    // replacement "−500" would be no figure.
    s.replace(QChar(0x2212), QLatin1Char('-')); // MINUS SIGN
    return s;
}

namespace {
const QRegularExpression &yearlessPattern()
{
    // Anchored at both ends, so that a part of a full date does not pass: "4/30", "4-30" and
    // "4月30日" match, "2026/4/30" does not. isYearless and parseDate share the pattern and so agree
    // on which cells need a year from elsewhere.
    static const QRegularExpression p(QStringLiteral("^(\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
    return p;
}
QString dateText(const QString &cell)
{
    QString s = StatementValues::normalized(cell);
    // Quotes go before the time is cut, because the time pattern is tied to the end of the text
    // and a closing quote there would hide it. Normalizing has come first for a like reason: the
    // pattern knows ASCII digits and colons.
    s.remove(QLatin1Char('"'));
    // A time after the date ("2026/12/16 10:30") is no part of it.
    static const QRegularExpression time(QStringLiteral("[ T]+\\d{1,2}:\\d{2}(:\\d{2})?$"));
    s.remove(time);
    return s.trimmed();
}
} // namespace

bool StatementValues::isYearless(const QString &cell) { return yearlessPattern().match(dateText(cell)).hasMatch(); }

QDate StatementValues::periodEndOf(const QList<QStringList> &titleRecords)
{
    // Not anchored, since a title line carries its dates inside other text. From
    // "2026/01/01～2026/01/31" both days are found and the later one is kept.
    static const QRegularExpression day(QStringLiteral("(\\d{4})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})"));
    static const QRegularExpression month(QStringLiteral("(\\d{4})年(\\d{1,2})月分"));
    static const QRegularExpression reiwa(QStringLiteral("(令和|R)(元|\\d{1,2})[年./](\\d{1,2})[月./](\\d{1,2})"));
    QDate last;
    for (const QStringList &r : titleRecords)
        for (const QString &cell : r) {
            const QString t = normalized(cell);
            for (auto it = day.globalMatch(t); it.hasNext();) {
                const auto m = it.next();
                const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
                if (d.isValid() && (!last.isValid() || d > last))
                    last = d;
            }
            for (auto it = reiwa.globalMatch(t); it.hasNext();) {
                const auto m = it.next();
                const int y = m.captured(2) == QStringLiteral("元") ? 1 : m.captured(2).toInt();
                // The first year of the era is 2019, so 令和8年1月31日 gives 2018 + 8 = 2026-01-31.
                const QDate d(2018 + y, m.captured(3).toInt(), m.captured(4).toInt());
                if (d.isValid() && (!last.isValid() || d > last))
                    last = d;
            }
            // A bare month is used only while no date has been found. "2026年1月分" stands for the
            // month's last day: the first of January, a month on, a day back is 2026-01-31, which
            // needs no table of month lengths. A full date in a later cell still replaces it when
            // it is later.
            if (!last.isValid())
                for (auto it = month.globalMatch(t); it.hasNext();) {
                    const auto m = it.next();
                    const QDate first(m.captured(1).toInt(), m.captured(2).toInt(), 1);
                    if (first.isValid())
                        last = first.addMonths(1).addDays(-1);
                }
        }
    return last;
}

namespace {
// The period's end goes before a chosen year, because a period can cross New Year and one year
// would then be wrong for some of its rows. With neither known the result is an invalid date.
QDate yearlessDate(int month, int day, const StatementValues::YearHint &hint)
{
    if (hint.periodTo.isValid()) {
        // The latest such day not after the period's end (a December row of a January statement).
        QDate d(hint.periodTo.year(), month, day);
        // With a period ending 2026-01-31, "1/5" is 2026-01-05 and stays, while "12/16" would be
        // 2026-12-16, after the end, and becomes 2025-12-16.
        if (d.isValid() && d > hint.periodTo)
            d = QDate(hint.periodTo.year() - 1, month, day);
        return d;
    }
    return hint.year > 0 ? QDate(hint.year, month, day) : QDate();
}

// Most statements write their dates as ASCII digits and separators only (2026/12/16, 2026-1-5,
// 20261216, 4/30): read such a cell digit by digit. nullopt for any other cell.
std::optional<QDate> plainDate(QStringView s, const StatementValues::YearHint &hint)
{
    const auto space = [](QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= '\t' && c.unicode() <= '\r'); };
    while (!s.isEmpty() && space(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && space(s.back()))
        s.chop(1);
    // Two results must be kept apart here: nullopt sends parseDate on to its patterns, while an
    // invalid QDate is final and means that the cell is written in plain characters but is no
    // date.
    if (s.isEmpty())
        return std::nullopt;
    std::array<int, 3> value{}, length{};
    int groups = 1;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // The longest group allowed is eight digits, as in 20261216, which also keeps the
            // value well inside an int.
            if (++length[groups - 1] > 8)
                return QDate();
            value[groups - 1] = value[groups - 1] * 10 + (c.unicode() - '0');
        } else if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            // Refuses a separator with no digits before it, as in "/4/30" or "2026//5", and a
            // fourth group.
            if (length[groups - 1] == 0 || groups == 3)
                return QDate();
            ++groups;
        } else {
            // An era letter, a 年, a quote or the space before a time ends up here, and the cell is
            // left to the patterns.
            return std::nullopt;
        }
    }
    const auto within = [&](int g, int from, int to) { return length[g] >= from && length[g] <= to; };
    // Eight digits are split by division: 20261216 gives 20261216 / 10000 = 2026, 202612 % 100 =
    // 12 and 20261216 % 100 = 16. Fewer digits are no date.
    if (groups == 1)
        return length[0] == 8 ? QDate(value[0] / 10000, value[0] / 100 % 100, value[0] % 100) : QDate();
    if (groups == 2)
        return within(0, 1, 2) && within(1, 1, 2) ? yearlessDate(value[0], value[1], hint) : QDate();
    // The year needs its four digits: "26/12/16" is refused, not completed to some century. QDate
    // itself turns a day the calendar lacks into an invalid date.
    return within(0, 4, 4) && within(1, 1, 2) && within(2, 1, 2) ? QDate(value[0], value[1], value[2]) : QDate();
}
} // namespace

// Tries the quick digit reader first and the patterns only for cells it does not decide. An
// invalid date means that the cell could not be read, or that it has no year and the hint gives
// none.
QDate StatementValues::parseDate(const QString &cell, const YearHint &hint)
{
    if (const auto d = plainDate(cell, hint))
        return *d;
    const QString s = dateText(cell);
    if (const auto y = yearlessPattern().match(s); y.hasMatch())
        return yearlessDate(y.captured(1).toInt(), y.captured(2).toInt(), hint);
    static const QRegularExpression western(QStringLiteral("^(\\d{4})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
    // Plain ASCII cells of this form were settled by plainDate; this serves full-width digits and
    // cells from which a time was cut, such as "20261216 10:30".
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression era(QStringLiteral("^(令和|平成|昭和|[RHSrhs])\\s*(元|\\d{1,2})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
    QRegularExpressionMatch m = western.match(s);
    if (!m.hasMatch())
        m = compact.match(s);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    m = era.match(s);
    if (!m.hasMatch())
        return {};
    // The pattern accepts small era letters, but the table holds capitals.
    const QString name = m.captured(1).toUpper();
    for (const Era &e : eras())
        if (e.names.contains(name)) {
            const int y = m.captured(2) == QStringLiteral("元") ? 1 : m.captured(2).toInt();
            if (y < 1)
                return {};
            // "R8.1.5" gives 2018 + 8, so 2026-01-05. "S64.1.8" gives 1989-01-08, one day after
            // that era's last, and is refused below.
            const QDate d(e.base + y, m.captured(3).toInt(), m.captured(4).toInt());
            return d.isValid() && d >= e.from && d <= e.to ? d : QDate();
        }
    return {};
}

// Reads the cell from left to right: signs of currency off, then one leading sign, the whole yen
// and an optional decimal part, after which nothing may follow. The status tells the cases apart,
// and the value has a meaning with Ok alone. "￥1,234" gives 1234 and "△500" gives -500.
StatementValues::Amount StatementValues::parseAmount(const QString &cell)
{
    const QString n = normalized(cell);
    // Quotes, spaces, 円 and yen signs are no part of the figure.
    QVarLengthArray<char16_t, 32> kept;
    for (const QChar c : n) {
        const char16_t u = c.unicode();
        // The backslash is dropped with the yen signs because Japanese character sets show a yen
        // sign at its code.
        if (u != '"' && u != ' ' && u != u'円' && u != 0x00A5 && u != '\\')
            kept.append(u);
    }
    // Only a view into kept, which must therefore stay unchanged while the rest is read.
    QStringView s(kept.constData(), kept.size());
    // A dash alone stands for no amount ("-" in the column a row does not use).
    if (s.isEmpty() || s == u"-" || s == u"―" || s == u"ー")
        return {AmountStatus::Empty, {}};
    bool negative = false;
    // One sign is taken. A triangle with nothing behind it finds no digit below and is Bad, unlike
    // the lone dash above, which is Empty.
    if (s.startsWith(QChar(0x25B3)) || s.startsWith(QChar(0x25B2)) || s.startsWith(QLatin1Char('-'))) { // △ ▲ -
        negative = true;
        s = s.mid(1);
    } else if (s.startsWith(QLatin1Char('+'))) {
        s = s.mid(1);
    }
    // Separators only between groups of three ("1,2,3", "12,34" and "1,000," are no figures); yen
    // below one only as zeros ("12.0"), a part of a yen ("12.5") is no statement's amount.
    const qsizetype size = s.size();
    // Checks the bounds itself, so the tests may look up to three places ahead near the end of the
    // text.
    const auto digit = [&](qsizetype k) { return k < size && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9'); };
    qsizetype i = 0;
    while (digit(i))
        ++i;
    if (i == 0)
        return {AmountStatus::Bad, {}};
    if (i < size && s[i] == QLatin1Char(',')) {
        // The group before the first comma has one to three digits: "1234,567" is no figure.
        if (i > 3)
            return {AmountStatus::Bad, {}};
        while (i < size && s[i] == QLatin1Char(',')) {
            if (!digit(i + 1) || !digit(i + 2) || !digit(i + 3))
                return {AmountStatus::Bad, {}};
            // Steps over the comma and its three digits. In "1,2345" i goes from 1 to 5 and meets
            // another digit, which the test after the loop refuses.
            i += 4;
        }
        if (digit(i))
            return {AmountStatus::Bad, {}};
    }
    const QStringView whole = s.left(i);
    bool fraction = false;
    if (i < size && s[i] == QLatin1Char('.')) {
        const qsizetype dot = i++;
        for (; digit(i); ++i)
            fraction = fraction || s[i] != QLatin1Char('0');
        // A point needs digits after it, so "12." is Bad.
        if (i == dot + 1)
            return {AmountStatus::Bad, {}};
    }
    // Anything left over makes the cell Bad. This comes before the fraction test, so "12.5x" is
    // Bad and not Fraction.
    if (i != size)
        return {AmountStatus::Bad, {}};
    if (fraction)
        return {AmountStatus::Fraction, {}};
    // Digits beyond any typed amount would overflow before the limit is tested.
    qint64 yen = 0;
    int digits = 0;
    for (const QChar c : whole) {
        if (c == QLatin1Char(','))
            continue;
        // Leading zeros do not count as digits, so "000000000000123" is still 123. Eleven counted
        // digits fit a qint64 with room to spare, and a twelfth stops the sum.
        if (digits > 0 || c != QLatin1Char('0'))
            ++digits;
        if (digits > 11)
            return {AmountStatus::BeyondLimit, {}};
        yen = yen * 10 + (c.unicode() - '0');
    }
    Money v = Money::yen(negative ? -yen : yen);
    // Eleven digits only guard the arithmetic; the limit for an amount is the one Money sets.
    if (!v.isTypable())
        return {AmountStatus::BeyondLimit, {}};
    return {AmountStatus::Ok, v};
}

std::optional<StatementValues::PayKind> StatementValues::parsePayKind(const QString &cell)
{
    const QString s = normalized(cell).remove(QRegularExpression(QStringLiteral("\\s")));
    // An empty cell counts as one payment. The short forms are compared whole, since a test for a
    // leading "1" would also take "12回".
    if (s.isEmpty() || s == QStringLiteral("1回") || s == QStringLiteral("1") || s.startsWith(QStringLiteral("1回払"))
        || s.startsWith(QStringLiteral("一括")) || s == QStringLiteral("一回払い"))
        return PayKind{QStringLiteral("一括払い"), 1};
    if (s == QStringLiteral("2回") || s == QStringLiteral("2") || s.startsWith(QStringLiteral("2回払")) || s.startsWith(QStringLiteral("二回")))
        return PayKind{QStringLiteral("二回払い"), 2};
    if (s.startsWith(QStringLiteral("ボーナス")))
        return PayKind{QStringLiteral("ボーナス一括払い"), 1};
    // Tested before the instalments, so a text that names both リボ and a number of 回 is still
    // revolving. It has neither a method name nor a count; the third value marks it.
    if (s.contains(QStringLiteral("リボ")))
        return PayKind{QString(), 0, true};
    static const QRegularExpression bunkatu(QStringLiteral("^(?:分割)?\\(?(\\d+)回?\\)?(?:払い?)?(?:分割)?$"));
    // A bare number such as "3" names neither 分割 nor 回 and stays unread. "分割（3回）", "3回払い" and
    // "3回分割" all give 3; the brackets are ASCII by now through normalized. The method name stays
    // empty and the count carries the information. "分割" without a number falls through to nullopt.
    if (s.contains(QStringLiteral("分割")) || s.contains(QStringLiteral("回"))) {
        const auto m = bunkatu.match(s);
        if (m.hasMatch())
            return PayKind{QString(), m.captured(1).toInt()};
    }
    return std::nullopt;
}
