#pragma once
// Exact currency amounts: a signed count of ten-thousandths of a yen.
#include <QString>
#include <cstdint>
#include <compare>

class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) { Money m; m.m_raw = raw; return m; }
    static constexpr Money yen(int64_t y) { return fromRaw(y * Scale); }

    constexpr int64_t raw() const { return m_raw; }
    // Whole yen, truncated toward zero (amounts are whole yen in practice).
    constexpr int64_t toYen() const { return m_raw / Scale; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money operator-() const { return fromRaw(-m_raw); }
    constexpr Money operator*(int64_t k) const { return fromRaw(m_raw * k); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

    // "#,0": thousands separators, rounded half away from zero to whole yen.
    QString format() const;
    // Parses "12,345", "-500", "１２３" (full-width digits), "12.5"; returns false on bad input.
    static bool parse(const QString &text, Money *out);

private:
    int64_t m_raw = 0;
};
