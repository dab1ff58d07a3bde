// SPDX-License-Identifier: GPL-3.0-or-later
#include "Money.h"
#include "EngineError.h"

// Turns yen amounts into text and back, and supplies the messages for amounts out of range.
// format() rounds to whole yen, so parsing its output need not give back the same amount. parse()
// reports bad or oversized text by returning false, while Money's arithmetic throws through
// throwMoneyOverflow().
void throwMoneyOverflow()
{
    throw EngineError(QStringLiteral("金額が大きすぎて計算できません。"));
}

QString Money::typedLimitText()
{
    return QStringLiteral("金額は %1 円までで入力してください。").arg(maxTyped().format());
}

QString Money::format() const
{
    int64_t r = m_raw;
    const bool neg = r < 0;
    // The 1 is added before negating and again after, because the smallest int64_t has no positive
    // counterpart.
    uint64_t a = neg ? uint64_t(-(r + 1)) + 1 : uint64_t(r);
    // Half a yen goes onto the magnitude: raw -15000 gives 20000 / 10000 = 2, shown as "-2", while
    // -4999 gives 0, shown without a minus.
    uint64_t y = (a + Scale / 2) / Scale;
    QString digits = QString::number(y);
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    if (neg && y != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

bool Money::parse(const QString &text, Money *out)
{
    QString t;
    for (QChar c : text.trimmed()) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            t += QChar(u - 0xFF10 + '0');
        else if (u == 0xFF0D || u == 0x2212)
            t += QLatin1Char('-');
        else if (u == 0xFF0E)
            t += QLatin1Char('.');
        else if (u == ',' || u == 0xFF0C || u == 0xFFE5 || u == 0x00A5 || u == ' ')
            continue;
        else
            t += c;
    }
    if (t.isEmpty())
        return false;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool any = false, dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (dot) return false;
            dot = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9') return false;
        any = true;
        const int d = c.unicode() - '0';
        if (!dot) {
            // Leaves room for one more digit, the scaling and four decimals without overflow.
            if (whole > (INT64_MAX / Scale - 9) / 10) return false;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        }
    }
    if (!any) return false;
    // Pads to ten-thousandths: "12.5" has frac 5, which becomes 5000, so raw is 125000. Decimals
    // past the fourth were dropped above.
    while (fracDigits < 4) { frac *= 10; ++fracDigits; }
    int64_t raw = whole * Scale + frac;
    *out = fromRaw(neg ? -raw : raw);
    return true;
}
