#include "StatementColumns.h"
#include "data/FolderSettings.h"
#include <QRegularExpression>

namespace {
const char *const RoleKeys[ColumnRoleCount] = {"Date", "Description", "Withdrawal", "Deposit", "Amount",
                                               "Balance", "Category", "SubItem", "Note", "PayKind"};

struct Names {
    ColumnRole role;
    QStringList exact;    // whole header equal to one of these
    QStringList contains; // or containing one of these
};

// Checked in this order; the first that matches wins ("入出金額" is an amount, not a withdrawal).
const QList<Names> &names()
{
    static const QList<Names> n = {
        {ColumnRole::Amount, {"金額", "入出金額", "取引金額", "利用金額", "ご利用金額", "利用額", "ご利用額", "支払金額", "お支払金額", "今回お支払金額"}, {"利用金額", "ご利用金額"}},
        {ColumnRole::Balance, {"残高", "差引残高", "残高金額", "お取引後残高", "取引後残高"}, {"残高"}},
        {ColumnRole::Withdrawal, {"出金", "出金額", "出金金額", "お引出し", "お引出", "お引出金額", "引出", "引出額", "引出金額", "お支払", "支出", "支出金額", "払出", "お支払い金額"}, {"出金", "引出", "支出", "払出"}},
        {ColumnRole::Deposit, {"入金", "入金額", "入金金額", "お預入れ", "お預入", "お預入金額", "預入", "預入額", "預入金額", "収入", "収入金額", "チャージ", "チャージ金額"}, {"入金", "預入", "収入", "チャージ"}},
        {ColumnRole::Date, {"日付", "取引日", "お取引日", "年月日", "取引年月日", "お取引年月日", "利用日", "ご利用日", "利用年月日", "ご利用年月日", "取扱日", "取扱日付", "入出金日", "勘定日", "日時", "利用日時", "ご利用日時", "取引日時"}, {"年月日", "利用日", "取引日", "日付"}},
        {ColumnRole::Description, {"摘要", "内容", "取引内容", "お取引内容", "利用店名", "ご利用店名", "利用先", "ご利用先", "店名", "加盟店名", "お店など", "取引先", "ご利用店名・商品名", "利用店名・商品名", "利用場所", "ご利用場所", "明細", "お取引内容・摘要"}, {"摘要", "店名", "利用先", "ご利用先", "内容"}},
        {ColumnRole::Category, {"費目", "費目名", "カテゴリ", "カテゴリー"}, {}},
        {ColumnRole::SubItem, {"内訳", "内訳名"}, {}},
        {ColumnRole::Note, {"備考", "メモ"}, {}},
        {ColumnRole::PayKind, {"支払区分", "支払い区分", "お支払区分", "支払方法", "支払い方法", "お支払方法", "支払回数", "お支払回数", "支払種別"}, {"支払区分", "支払方法", "支払回数"}},
    };
    return n;
}

// "ご利用金額（円）" → "ご利用金額": units in brackets and spaces are no part of the name.
QString headerKey(const QString &cell)
{
    static const QRegularExpression unit(QStringLiteral("[(（\\[【].*[)）\\]】]"));
    QString s = cell.normalized(QString::NormalizationForm_KC);
    s.remove(unit);
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    s.remove(QLatin1Char('"'));
    return s;
}

QString settingsKey(int kouzaCode) { return QStringLiteral("Import/Mapping%1").arg(kouzaCode); }

// Era name or letter to the Western year of its first year less one, and its days.
struct Era {
    QStringList names;
    int base;
    QDate from, to;
};
const QList<Era> &eras()
{
    static const QList<Era> e = {
        {{"令和", "R"}, 2018, QDate(2019, 5, 1), QDate(9999, 12, 31)},
        {{"平成", "H"}, 1988, QDate(1989, 1, 8), QDate(2019, 4, 30)},
        {{"昭和", "S"}, 1925, QDate(1926, 12, 25), QDate(1989, 1, 7)},
    };
    return e;
}
} // namespace

bool ColumnMapping::isUsable() const
{
    const auto &m = *this;
    return m[ColumnRole::Date] >= 0
        && (m[ColumnRole::Amount] >= 0 || m[ColumnRole::Withdrawal] >= 0 || m[ColumnRole::Deposit] >= 0);
}

QString ColumnMapping::toText() const
{
    QStringList parts;
    for (int r = 0; r < ColumnRoleCount; ++r)
        if (column[size_t(r)] >= 0)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(RoleKeys[r])).arg(column[size_t(r)]);
    return parts.join(QLatin1Char(';'));
}

std::optional<ColumnMapping> ColumnMapping::fromText(const QString &text)
{
    ColumnMapping m;
    bool any = false;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return std::nullopt;
        const QString key = part.left(eq);
        bool ok = false;
        const int col = part.mid(eq + 1).toInt(&ok);
        if (!ok || col < 0)
            return std::nullopt;
        int r = 0;
        while (r < ColumnRoleCount && key != QLatin1String(RoleKeys[r]))
            ++r;
        if (r == ColumnRoleCount)
            return std::nullopt;
        m.column[size_t(r)] = col;
        any = true;
    }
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
    case ColumnRole::Note: return QStringLiteral("備考");
    case ColumnRole::PayKind: return QStringLiteral("支払区分");
    case ColumnRole::Count: break;
    }
    return {};
}

std::optional<ColumnRole> StatementColumns::roleOfHeader(const QString &cell)
{
    const QString key = headerKey(cell);
    if (key.isEmpty())
        return std::nullopt;
    for (const Names &n : names())
        if (n.exact.contains(key))
            return n.role;
    for (const Names &n : names())
        for (const QString &c : n.contains)
            if (key.contains(c))
                return n.role;
    return std::nullopt;
}

bool StatementColumns::looksLikeHeader(const QStringList &cells)
{
    int named = 0;
    bool key = false;
    for (const QString &c : cells)
        if (const auto r = roleOfHeader(c)) {
            ++named;
            key = key || *r == ColumnRole::Date || *r == ColumnRole::Amount || *r == ColumnRole::Withdrawal
                || *r == ColumnRole::Deposit;
        }
    return named >= 2 && key;
}

ColumnMapping StatementColumns::guess(const QStringList &header)
{
    ColumnMapping m;
    for (int i = 0; i < header.size(); ++i)
        if (const auto r = roleOfHeader(header[i]); r && m[*r] < 0)
            m[*r] = i;
    // Without a header of known names: a shop column under "備考" only when nothing else describes.
    if (m[ColumnRole::Description] < 0 && m[ColumnRole::Note] >= 0) {
        m[ColumnRole::Description] = m[ColumnRole::Note];
        m[ColumnRole::Note] = -1;
    }
    return m;
}

std::optional<ColumnMapping> StatementColumns::remembered(const QString &folder, int kouzaCode, int columns)
{
    const auto m = ColumnMapping::fromText(FolderSettings::value(folder, settingsKey(kouzaCode)).toString());
    if (!m)
        return std::nullopt;
    for (int c : m->column)
        if (c >= columns)
            return std::nullopt;
    return m;
}

void StatementColumns::remember(const QString &folder, int kouzaCode, const ColumnMapping &m)
{
    FolderSettings::setValue(folder, settingsKey(kouzaCode), m.toText());
}

QString StatementValues::normalized(const QString &cell)
{
    // NFKC turns full-width digits, letters, "，", "－", "／" and "￥" into their ASCII forms.
    QString s = cell.normalized(QString::NormalizationForm_KC).trimmed();
    s.replace(QChar(0x2212), QLatin1Char('-')); // MINUS SIGN
    return s;
}

QDate StatementValues::parseDate(const QString &cell)
{
    QString s = normalized(cell);
    s.remove(QLatin1Char('"'));
    // A time after the date ("2026/12/16 10:30") is no part of it.
    static const QRegularExpression time(QStringLiteral("[ T]+\\d{1,2}:\\d{2}(:\\d{2})?$"));
    s.remove(time);
    s = s.trimmed();
    static const QRegularExpression western(QStringLiteral("^(\\d{4})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"));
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
    const QString name = m.captured(1).toUpper();
    for (const Era &e : eras())
        if (e.names.contains(name)) {
            const int y = m.captured(2) == QStringLiteral("元") ? 1 : m.captured(2).toInt();
            if (y < 1)
                return {};
            const QDate d(e.base + y, m.captured(3).toInt(), m.captured(4).toInt());
            return d.isValid() && d >= e.from && d <= e.to ? d : QDate();
        }
    return {};
}

StatementValues::Amount StatementValues::parseAmount(const QString &cell)
{
    QString s = normalized(cell);
    s.remove(QLatin1Char('"'));
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char(' '));
    s.remove(QStringLiteral("円"));
    s.remove(QChar(0x00A5)); // ¥
    s.remove(QLatin1Char('\\'));
    if (s.isEmpty())
        return {AmountStatus::Empty, {}};
    bool negative = false;
    if (s.startsWith(QChar(0x25B3)) || s.startsWith(QChar(0x25B2)) || s.startsWith(QLatin1Char('-'))) { // △ ▲ -
        negative = true;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('+'))) {
        s.remove(0, 1);
    }
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d{1,4})?$"));
    if (!number.match(s).hasMatch())
        return {AmountStatus::Bad, {}};
    // Digits beyond any typed amount would overflow before the limit is tested.
    QString whole = s.section(QLatin1Char('.'), 0, 0);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 11)
        return {AmountStatus::BeyondLimit, {}};
    Money v;
    if (!Money::parse(s, &v))
        return {AmountStatus::Bad, {}};
    if (negative)
        v = -v;
    if (!v.isTypable())
        return {AmountStatus::BeyondLimit, {}};
    return {AmountStatus::Ok, v};
}

std::optional<StatementValues::PayKind> StatementValues::parsePayKind(const QString &cell)
{
    const QString s = normalized(cell).remove(QRegularExpression(QStringLiteral("\\s")));
    if (s.isEmpty() || s == QStringLiteral("1回") || s == QStringLiteral("1") || s.startsWith(QStringLiteral("1回払"))
        || s.startsWith(QStringLiteral("一括")) || s == QStringLiteral("一回払い"))
        return PayKind{QStringLiteral("一括払い"), 1};
    if (s == QStringLiteral("2回") || s == QStringLiteral("2") || s.startsWith(QStringLiteral("2回払")) || s.startsWith(QStringLiteral("二回")))
        return PayKind{QStringLiteral("二回払い"), 2};
    if (s.startsWith(QStringLiteral("ボーナス")))
        return PayKind{QStringLiteral("ボーナス一括払い"), 1};
    static const QRegularExpression bunkatu(QStringLiteral("^(?:分割)?\\(?(\\d+)回?\\)?(?:払い?)?(?:分割)?$"));
    if (s.contains(QStringLiteral("分割")) || s.contains(QStringLiteral("回"))) {
        const auto m = bunkatu.match(s);
        if (m.hasMatch())
            return PayKind{QString(), m.captured(1).toInt()};
    }
    return std::nullopt;
}
