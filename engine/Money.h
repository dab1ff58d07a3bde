// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact currency amounts: a signed count of ten-thousandths of a yen.
#include <QString>
#include <cstdint>
#include <compare>

// Thrown (as the engine's EngineError) when a sum, difference or product leaves the range.
[[noreturn]] void throwMoneyOverflow();

class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t raw) { Money m; m.m_raw = raw; return m; }
    static constexpr Money yen(int64_t y) { return fromRaw(checkedMul(y, Scale)); }
    // The largest amount a household can mean in one typed entry; typed amounts beyond it are refused.
    static constexpr int64_t MaxTypedYen = 99'999'999'999;
    static constexpr Money maxTyped() { return fromRaw(MaxTypedYen * Scale); }
    // What the user is told when a typed amount is beyond it.
    static QString typedLimitText();
    // Whether a typed amount lies within plus or minus maxTyped().
    constexpr bool isTypable() const { return m_raw >= -maxTyped().m_raw && m_raw <= maxTyped().m_raw; }

    constexpr int64_t raw() const { return m_raw; }
    // Whole yen, truncated toward zero (amounts are whole yen in practice).
    constexpr int64_t toYen() const { return m_raw / Scale; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Every sum, difference and product checks its range: a wrapped balance would be stored as if true.
    constexpr Money operator+(Money o) const { return fromRaw(checkedAdd(m_raw, o.m_raw)); }
    constexpr Money operator-(Money o) const { return fromRaw(checkedSub(m_raw, o.m_raw)); }
    constexpr Money operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    constexpr Money operator*(int64_t k) const { return fromRaw(checkedMul(m_raw, k)); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

    // "#,0": thousands separators, rounded half away from zero to whole yen.
    QString format() const;
    // Parses "12,345", "-500", "１２３" (full-width digits), "12.5"; returns false on bad input.
    static bool parse(const QString &text, Money *out);

private:
    static constexpr int64_t checkedAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r))
            throwMoneyOverflow();
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r))
            throwMoneyOverflow();
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r))
            throwMoneyOverflow();
        return r;
    }
    int64_t m_raw = 0;
};
