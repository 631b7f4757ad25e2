// Numbers written as numerals: ROMAN and ARABIC, BASE and DECIMAL (any
// radix from 2 to 36), and the conversions between binary, octal, decimal
// and hexadecimal numbers of ten digits at most (BIN2DEC ... OCT2HEX),
// negative numbers there as the complement of ten digits; as the reference
// spreadsheet writes and reads them. No number past what its digits or a
// 64-bit integer hold reaches a conversion.
#include "FunctionArgs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace wexo::sheet::functions {

namespace {

// The digits of the numerals, "0" to "9" then "A" to "Z".
QChar digitChar(int digit)
{
    return QLatin1Char(char(digit < 10 ? '0' + digit : 'A' + digit - 10));
}

// The value of a digit character in any case, 36 for none.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'Z')
        return 10 + u - 'A';
    if (u >= 'a' && u <= 'z')
        return 10 + u - 'a';
    return 36;
}

// ROMAN(number, [mode]): the number (0 to 3999, its whole part) in roman
// numerals, mode 0 (classic) to 4 (simplest) allowing ever more
// subtractions ("MCMXCIX", ..., "MIM"); 0 is the empty text.
Operand fnRoman(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    double value = 0;
    double mode = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, value, error) ||
        !realArg(calc, args, 1, ctx, 0, mode, error))
        return result(error);
    value = whole(value);
    mode = whole(mode);
    if (!within(mode, 0, 4) || !within(value, 0, 3999))
        return fail(Error::IllegalArgument);
    static constexpr std::array<char, 7> letters{'M', 'D', 'C', 'L', 'X', 'V', 'I'};
    static constexpr std::array<int, 7> values{1000, 500, 100, 50, 10, 5, 1};
    constexpr int last = int(values.size()) - 1;
    int rest = int(value);
    const int steps = int(mode);
    QString roman;
    for (int index = 0; index <= last; index += 2) {
        const int digit = rest / values[std::size_t(index)];
        if (digit % 5 == 4) {
            // One letter before a larger one; each step of the mode
            // lets a smaller letter stand before it where it fits.
            const int larger = digit == 4 ? index - 1 : index - 2;
            int smaller = index;
            for (int step = 0; step < steps && smaller < last; ++step) {
                if (values[std::size_t(larger)] - values[std::size_t(smaller) + 1] > rest)
                    break;
                ++smaller;
            }
            roman += QLatin1Char(letters[std::size_t(smaller)]);
            roman += QLatin1Char(letters[std::size_t(larger)]);
            rest += values[std::size_t(smaller)] - values[std::size_t(larger)];
        } else {
            if (digit > 4)
                roman += QLatin1Char(letters[std::size_t(index) - 1]);
            roman += QString(digit % 5, QLatin1Char(letters[std::size_t(index)]));
            rest %= values[std::size_t(index)];
        }
    }
    return text(roman);
}

// ARABIC(text): the number roman numerals write, in any case (up to 3999,
// "" 0); an illegal argument for a text that is no such numerals.
Operand fnArabic(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    QString numerals;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, numerals, error))
        return result(error);
    const auto valueOf = [](QChar c, bool& decimal) {
        decimal = QLatin1String("MCXI").contains(c);
        switch (c.unicode()) {
        case 'M':
            return 1000;
        case 'D':
            return 500;
        case 'C':
            return 100;
        case 'L':
            return 50;
        case 'X':
            return 10;
        case 'V':
            return 5;
        case 'I':
            return 1;
        default:
            return 0;
        }
    };
    numerals = numerals.toUpper();
    int value = 0;
    // What the numerals after those read may still add.
    int allowed = 3999;
    for (qsizetype i = 0; i < numerals.size();) {
        bool decimal = false;
        bool nextDecimal = false;
        const int first = valueOf(numerals[i], decimal);
        const int second = i + 1 < numerals.size() ? valueOf(numerals[i + 1], nextDecimal) : 0;
        if (first == 0 || (i + 1 < numerals.size() && second == 0))
            return fail(Error::IllegalArgument);
        if (first >= second) {
            value += first;
            allowed %= first * (decimal ? 5 : 2);
            if (allowed < first)
                return fail(Error::IllegalArgument);
            allowed -= first;
            ++i;
        } else if (first * 2 != second) {
            const int difference = second - first;
            value += difference;
            if (allowed < difference)
                return fail(Error::IllegalArgument);
            allowed = first - 1;
            i += 2;
        } else {
            return fail(Error::IllegalArgument);
        }
    }
    return number(value);
}

// The digits of a whole number not below 0 in the radix: of one below 2^64
// by its integer, of a larger one (m times 2^e) by dividing its exact
// digits in 32-bit parts, so that no number past a 64-bit integer is
// turned into one.
QString digitsOf(double value, int radix)
{
    QString digits;
    if (value < 18446744073709551616.0) {
        std::uint64_t n = std::uint64_t(value);
        do {
            digits.prepend(digitChar(int(n % std::uint64_t(radix))));
            n /= std::uint64_t(radix);
        } while (n != 0);
        return digits;
    }
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);
    // value = m * 2^shift, m a 53-bit integer, held as 32-bit parts, the
    // least significant first: m's bits from `shift` on.
    const std::uint64_t m = std::uint64_t(std::ldexp(mantissa, 53));
    const int shift = exponent - 53;
    const int offset = shift % 32;
    std::vector<std::uint32_t> parts(std::size_t(shift / 32), 0);
    for (int from = 0; from < 96; from += 32) {
        const int down = from - offset;
        parts.push_back(std::uint32_t(down < 0 ? m << -down : down < 64 ? m >> down : 0));
    }
    const auto zero = [&] {
        return std::all_of(parts.begin(), parts.end(), [](std::uint32_t p) { return p == 0; });
    };
    while (!zero()) {
        std::uint64_t remainder = 0;
        for (std::size_t k = parts.size(); k-- > 0;) {
            const std::uint64_t current = (remainder << 32) | parts[k];
            parts[k] = std::uint32_t(current / std::uint64_t(radix));
            remainder = current % std::uint64_t(radix);
        }
        digits.prepend(digitChar(int(remainder)));
    }
    return digits;
}

// BASE(number, radix, [length]): the whole part of the number (not below
// 0) in the radix (2 to 36), with leading zeros to the length given (1 to
// 65,534; 0 as 1).
Operand fnBase(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    double value = 0;
    double radix = 0;
    double length = 1;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, value, error) ||
        !realArg(calc, args, 1, ctx, 0, radix, error) ||
        !realArg(calc, args, 2, ctx, 1, length, error))
        return result(error);
    value = whole(value);
    radix = whole(radix);
    length = whole(length);
    if (length == 0)
        length = 1;
    if (!within(length, 1, 65534) || !within(radix, 2, 36) || !(value >= 0))
        return fail(Error::IllegalArgument);
    if (!fitsText(length))
        return fail(Error::Value);
    const QString digits = digitsOf(value, int(radix));
    return text(digits.rightJustified(qsizetype(length), QLatin1Char('0')));
}

// DECIMAL(text, radix): the number the digits of the text write in the
// radix (2 to 36), in any case, after blanks before them; "0x" or "x"
// before a hexadecimal number, "h" after it and "b" after a binary one may
// stand.
Operand fnDecimal(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    QString digits;
    double radix = 0;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, digits, error) ||
        !realArg(calc, args, 1, ctx, 0, radix, error))
        return result(error);
    radix = whole(radix);
    if (!within(radix, 2, 36))
        return fail(Error::IllegalArgument);
    qsizetype i = 0;
    while (i < digits.size() && (digits[i] == QLatin1Char(' ') || digits[i] == QLatin1Char('\t')))
        ++i;
    if (radix == 16) {
        if (digits.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
            i += 2;
        else if (digits.mid(i, 1).compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
            ++i;
    }
    double value = 0;
    for (; i < digits.size(); ++i) {
        const int digit = digitValue(digits[i]);
        if (digit < radix) {
            value = value * radix + digit;
            continue;
        }
        const QChar c = digits[i].toLower();
        const bool suffix = i + 1 == digits.size() && ((radix == 2 && c == QLatin1Char('b')) ||
                                                       (radix == 16 && c == QLatin1Char('h')));
        if (!suffix)
            return fail(Error::IllegalArgument);
    }
    return finite(value);
}

// The numbers of ten digits at most in a radix: the least and the largest a
// decimal number converted into it may be.
struct Radix
{
    int radix;
    double least;
    double largest;
};

constexpr Radix binary{2, -512, 511};
constexpr Radix octal{8, -536870912, 536870911};
constexpr Radix hexadecimal{16, -549755813888.0, 549755813887.0};
constexpr Radix decimal{10, 0, 0};

// The number the text's digits write in the radix: at most ten of them, a
// tenth digit in the upper half of the radix making it negative (the
// complement of ten digits); "" is 0.
bool readDigits(const QString& digits, const Radix& in, double& value)
{
    if (digits.size() > 10)
        return false;
    value = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c);
        if (digit >= in.radix)
            return false;
        value = value * in.radix + digit;
    }
    if (digits.size() == 10 && digitValue(digits[0]) >= in.radix / 2)
        value -= std::pow(double(in.radix), 10);
    return true;
}

// The number written in the radix: one below 0 as the complement of ten
// digits, one above 0 with leading zeros to the places given (1 to 10,
// at least its digits).
bool writeDigits(double value, const Radix& out, std::optional<double> places, QString& digits)
{
    value = whole(value);
    if (value < out.least || value > out.largest || (places && !within(*places, 1, 10)))
        return false;
    const bool negative = value < 0;
    digits = digitsOf(negative ? std::pow(double(out.radix), 10) + value : value, out.radix);
    if (negative || !places)
        return true;
    if (digits.size() > qsizetype(*places))
        return false;
    digits = digits.rightJustified(qsizetype(*places), QLatin1Char('0'));
    return true;
}

// The places argument of the conversions into binary, octal and
// hexadecimal: nothing when left out (or empty), its whole part, or an
// illegal argument for a text.
bool placesArg(Calculator& calc, const Args& args, const EvalContext& ctx,
               std::optional<double>& places, CellValue& error)
{
    if (isMissing(args, 1))
        return true;
    const CellValue v = calc.scalar(*args[1], ctx);
    if (v.isEmpty())
        return true;
    if (v.isError() || v.isText()) {
        error = v.isError() ? v : CellValue::error(Error::IllegalArgument);
        return false;
    }
    places = std::trunc(v.toNumber());
    return true;
}

// BIN2DEC ... OCT2HEX(number, [places]): the number, written in the digits
// of From (a text; a decimal number as a number), in those of To.
template <const Radix& From, const Radix& To>
Operand fnRadix(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    constexpr bool toDecimal = To.radix == 10;
    if (args.empty() || args.size() > (toDecimal ? 1u : 2u))
        return fail(Error::Value);
    double value = 0;
    CellValue error;
    if (From.radix == 10) {
        if (!realArg(calc, args, 0, ctx, 0, value, error))
            return result(error);
    } else {
        QString digits;
        if (!textArg(calc, args, 0, ctx, digits, error))
            return result(error);
        if (!readDigits(digits, From, value))
            return fail(Error::IllegalArgument);
    }
    if (toDecimal)
        return number(value);
    std::optional<double> places;
    if (!placesArg(calc, args, ctx, places, error))
        return result(error);
    QString digits;
    if (!writeDigits(value, To, places, digits))
        return fail(Error::IllegalArgument);
    return text(digits);
}

} // namespace

void addNumeralFunctions(Table& table)
{
    table.insert(QStringLiteral("ROMAN"), fnRoman);
    table.insert(QStringLiteral("ARABIC"), fnArabic);
    table.insert(QStringLiteral("BASE"), fnBase);
    table.insert(QStringLiteral("DECIMAL"), fnDecimal);
    table.insert(QStringLiteral("BIN2DEC"), fnRadix<binary, decimal>);
    table.insert(QStringLiteral("BIN2HEX"), fnRadix<binary, hexadecimal>);
    table.insert(QStringLiteral("BIN2OCT"), fnRadix<binary, octal>);
    table.insert(QStringLiteral("DEC2BIN"), fnRadix<decimal, binary>);
    table.insert(QStringLiteral("DEC2HEX"), fnRadix<decimal, hexadecimal>);
    table.insert(QStringLiteral("DEC2OCT"), fnRadix<decimal, octal>);
    table.insert(QStringLiteral("HEX2BIN"), fnRadix<hexadecimal, binary>);
    table.insert(QStringLiteral("HEX2DEC"), fnRadix<hexadecimal, decimal>);
    table.insert(QStringLiteral("HEX2OCT"), fnRadix<hexadecimal, octal>);
    table.insert(QStringLiteral("OCT2BIN"), fnRadix<octal, binary>);
    table.insert(QStringLiteral("OCT2DEC"), fnRadix<octal, decimal>);
    table.insert(QStringLiteral("OCT2HEX"), fnRadix<octal, hexadecimal>);
}

} // namespace wexo::sheet::functions
