#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

namespace wexo {

// An amount exact to four decimal places: a signed 64-bit count of
// ten-thousandths (range about +-922 337 203 685 477.5807).
//
// Arithmetic is exact; a result outside the range throws RuntimeError 6
// ("Overflow") instead of wrapping, a division by zero RuntimeError 11.
//
// Text: toString() gives the one canonical form: plain decimal, "-" sign,
// "." point, no exponent, no separators, trailing fraction zeros dropped
// ("1234.5", "10", "0", "-0.0001"). It reads back through parse() and is a
// valid SQL numeric literal.
//
// Parsing follows fixed US rules, never the machine's locale: blanks around
// the text, an optional "+" or "-" sign (or the whole number in parentheses
// for a negative amount), digits with optional "," thousands separators in
// groups of three, an optional "." with decimals. More than four decimals
// round half to even; no digits at all, a misplaced separator or any other
// character is refused.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static Currency fromInteger(qint64 units); // throws on overflow
    // Rounds half to even at the fourth decimal of the double's shortest
    // decimal form (so 0.00005 gives 0 and 0.00015 gives 0.0002); throws on
    // NaN, infinity or overflow.
    static Currency fromDouble(double value);

    // Empty when the text is not an amount or does not fit.
    static std::optional<Currency> tryParse(QStringView text);
    // Throws RuntimeError 13 (not an amount) or 6 (does not fit).
    static Currency parse(QStringView text);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    QString toString() const;
    // The text of toString in Latin-1 into buffer, which must hold
    // MaxTextSize characters; returns the count written.
    static constexpr int MaxTextSize = 21;
    int toChars(char* buffer) const;

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency operator*(qint64 factor) const;
    // Rounds half to even.
    Currency operator/(qint64 divisor) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    qint64 m_raw = 0;
};

} // namespace wexo
