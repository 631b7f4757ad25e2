#include "Currency.h"

#include "RuntimeError.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace wexo {

namespace {

// 128-bit intermediates keep products and sums of two amounts exact.
__extension__ typedef __int128 Int128;

constexpr int OverflowNumber = 6;
constexpr int DivisionByZeroNumber = 11;
constexpr int TypeMismatchNumber = 13;
constexpr int Decimals = 4;

[[noreturn]] void throwOverflow()
{
    throw RuntimeError(OverflowNumber, QStringLiteral("Overflow"), QStringLiteral("Currency"));
}

Currency checked(Int128 raw)
{
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        throwOverflow();
    return Currency::fromRaw(static_cast<qint64>(raw));
}

// Divides rounding half to even; divisor must not be 0.
Int128 divideHalfEven(Int128 dividend, Int128 divisor)
{
    Int128 quotient = dividend / divisor;
    Int128 remainder = dividend % divisor;
    if (remainder == 0)
        return quotient;
    const Int128 twiceRemainder = (remainder < 0 ? -remainder : remainder) * 2;
    const Int128 absDivisor = divisor < 0 ? -divisor : divisor;
    const bool negative = (dividend < 0) != (divisor < 0);
    if (twiceRemainder > absDivisor || (twiceRemainder == absDivisor && quotient % 2 != 0))
        quotient += negative ? -1 : 1;
    return quotient;
}

enum class ParseFailure { None, NotAnAmount, Overflow };

// Reads the digits of an amount (after sign handling) into ten-thousandths,
// rounding half to even beyond the fourth decimal.
ParseFailure parseUnsigned(QStringView text, Int128& raw)
{
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return ParseFailure::NotAnAmount;

    const bool grouped = whole.contains(u',');
    Int128 units = 0;
    qsizetype digitsSinceComma = 0;
    bool sawComma = false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c == u',') {
            // A separator needs one to three digits before the first one and
            // exactly three between two.
            if (i == 0 || (sawComma && digitsSinceComma != 3) || digitsSinceComma > 3)
                return ParseFailure::NotAnAmount;
            sawComma = true;
            digitsSinceComma = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return ParseFailure::NotAnAmount;
        units = units * 10 + (c.unicode() - u'0');
        ++digitsSinceComma;
        if (units > std::numeric_limits<qint64>::max())
            return ParseFailure::Overflow;
    }
    if (grouped && digitsSinceComma != 3)
        return ParseFailure::NotAnAmount;

    Int128 fractionRaw = 0;
    int kept = 0;
    bool beyondNonZero = false;
    int firstBeyond = -1;
    for (const QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return ParseFailure::NotAnAmount;
        const int digit = c.unicode() - u'0';
        if (kept < Decimals) {
            fractionRaw = fractionRaw * 10 + digit;
            ++kept;
        } else if (firstBeyond < 0) {
            firstBeyond = digit;
        } else if (digit != 0) {
            beyondNonZero = true;
        }
    }
    for (; kept < Decimals; ++kept)
        fractionRaw *= 10;

    raw = units * Currency::Scale + fractionRaw;
    if (firstBeyond > 5 || (firstBeyond == 5 && (beyondNonZero || raw % 2 != 0)))
        ++raw;
    return ParseFailure::None;
}

ParseFailure parseAmount(QStringView text, qint64& result)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        text = text.mid(1, text.size() - 2);
        negative = true;
    } else if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return ParseFailure::NotAnAmount;
    Int128 raw = 0;
    const ParseFailure failure = parseUnsigned(text, raw);
    if (failure != ParseFailure::None)
        return failure;
    if (negative)
        raw = -raw;
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        return ParseFailure::Overflow;
    result = static_cast<qint64>(raw);
    return ParseFailure::None;
}

} // namespace

Currency Currency::fromInteger(qint64 units)
{
    return checked(static_cast<Int128>(units) * Scale);
}

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        throwOverflow();
    // Beyond the range a double cannot come back in: refuse before printing.
    if (std::fabs(value) > 1e15)
        throwOverflow();
    // Below half the last place the shortest decimal form rounds to 0 (and
    // its digits would not fit the buffer below).
    if (std::fabs(value) < 0.00005)
        return Currency();
    // Most doubles are the nearest double to an amount of at most fifteen
    // significant digits: that amount is then the only decimal of so few
    // digits that reads back as the double, hence its shortest text, and
    // the amount the text below would give. The division by the scale is
    // correctly rounded and the scaled amount exact, so the test is exact.
    const double scaled = std::nearbyint(value * Scale);
    if (std::fabs(scaled) < 1e15 && scaled / Scale == value)
        return fromRaw(static_cast<qint64>(scaled));
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    qint64 raw = 0;
    if (parseAmount(text, raw) != ParseFailure::None)
        throwOverflow();
    return fromRaw(raw);
}

std::optional<Currency> Currency::tryParse(QStringView text)
{
    qint64 raw = 0;
    if (parseAmount(text, raw) != ParseFailure::None)
        return std::nullopt;
    return fromRaw(raw);
}

Currency Currency::parse(QStringView text)
{
    qint64 raw = 0;
    switch (parseAmount(text, raw)) {
    case ParseFailure::None:
        return fromRaw(raw);
    case ParseFailure::Overflow:
        throwOverflow();
    case ParseFailure::NotAnAmount:
        break;
    }
    throw RuntimeError(TypeMismatchNumber, QStringLiteral("Type mismatch"),
                       QStringLiteral("Currency"));
}

double Currency::toDouble() const
{
    // The double nearest to the exact amount. Up to 2^53 the raw value is a
    // double as it stands, so the division is the only rounding; beyond,
    // through the decimal text.
    constexpr qint64 ExactInDouble = qint64(1) << 53;
    if (m_raw >= -ExactInDouble && m_raw <= ExactInDouble)
        return double(m_raw) / Scale;
    return toString().toDouble();
}

QString Currency::toString() const
{
    char buffer[MaxTextSize];
    return QString::fromLatin1(buffer, toChars(buffer));
}

int Currency::toChars(char* buffer) const
{
    const bool negative = m_raw < 0;
    // Magnitude in unsigned arithmetic: the most negative raw has no positive.
    const quint64 magnitude =
        negative ? static_cast<quint64>(-(m_raw + 1)) + 1 : static_cast<quint64>(m_raw);
    char* out = buffer;
    if (negative)
        *out++ = '-';
    out = std::to_chars(out, buffer + MaxTextSize, magnitude / Scale).ptr;
    quint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        *out++ = '.';
        for (quint64 unit = Scale / 10; fraction != 0; unit /= 10) {
            *out++ = char('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return int(out - buffer);
}

Currency Currency::operator-() const
{
    return checked(-static_cast<Int128>(m_raw));
}

Currency Currency::operator+(Currency other) const
{
    return checked(static_cast<Int128>(m_raw) + other.m_raw);
}

Currency Currency::operator-(Currency other) const
{
    return checked(static_cast<Int128>(m_raw) - other.m_raw);
}

Currency& Currency::operator+=(Currency other)
{
    return *this = *this + other;
}

Currency& Currency::operator-=(Currency other)
{
    return *this = *this - other;
}

Currency Currency::operator*(qint64 factor) const
{
    return checked(static_cast<Int128>(m_raw) * factor);
}

Currency Currency::operator/(qint64 divisor) const
{
    if (divisor == 0)
        throw RuntimeError(DivisionByZeroNumber, QStringLiteral("Division by zero"),
                           QStringLiteral("Currency"));
    return checked(divideHalfEven(m_raw, divisor));
}

} // namespace wexo
