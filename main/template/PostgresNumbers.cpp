#include "PostgresNumbers.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace wexo::tmpl {

namespace {

// The most digits numeric's exp gives before its point: it refuses an
// argument past 6,000 (NUMERIC_MAX_RESULT_SCALE * 3).
constexpr double ExpWhole = 2607;

// A division's step (div_var's inner loop) against a multiplication's.
constexpr double DivisionStep = 18;

NumericDigits bounded(double whole, double scale, double all)
{
    whole = std::clamp(whole, 0.0, PostgresNumbers::MaxWhole);
    scale = std::clamp(scale, 0.0, PostgresNumbers::MaxScale);
    return {whole, scale, std::clamp(all, 0.0, whole + scale)};
}

// The work of exp, ln and their kin, which sum series of products at the
// precision of their result.
double seriesWork(double digits)
{
    const double groups = std::ceil(digits / 4) + 1;
    return 40 * groups * groups;
}

// The steps of a long division whose quotient and divisor together hold at
// most span base-10,000 digits, the divisor at most divisor of them.
double divisionSteps(double span, double divisor)
{
    const double d = std::min(divisor, span / 2);
    return d * (span - d);
}

} // namespace

std::optional<NumericDigits> PostgresNumbers::ofLiteral(QStringView text, double* value)
{
    const QStringView trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    const QStringView rest = trimmed.mid(i);
    if (rest.compare(u"nan", Qt::CaseInsensitive) == 0 ||
        rest.compare(u"infinity", Qt::CaseInsensitive) == 0 ||
        rest.compare(u"inf", Qt::CaseInsensitive) == 0) {
        if (value)
            *value = rest.startsWith(u'n', Qt::CaseInsensitive) ? 0 : HUGE_VAL;
        return NumericDigits{};
    }
    double intDigits = 0;
    double fracDigits = 0;
    double significant = 0;
    double trailingZeros = 0;
    bool leading = true;
    bool point = false;
    bool any = false;
    for (; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        if (point)
            ++fracDigits;
        if (leading && c == u'0') {
            continue;
        }
        if (!point)
            ++intDigits;
        leading = false;
        ++significant;
        trailingZeros = c == u'0' ? trailingZeros + 1 : 0;
    }
    if (!any)
        return std::nullopt;
    double exponent = 0;
    if (i < trimmed.size() && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            negative = trimmed[i++] == u'-';
        const qsizetype start = i;
        while (i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9') {
            exponent = std::min(exponent * 10 + (trimmed[i].unicode() - u'0'), 1e9);
            ++i;
        }
        if (i == start)
            return std::nullopt;
        if (negative)
            exponent = -exponent;
    }
    if (i != trimmed.size())
        return std::nullopt;
    if (value)
        *value = trimmed.toString().toDouble();
    return bounded(intDigits + exponent, fracDigits - exponent, significant - trailingZeros);
}

NumericDigits PostgresNumbers::ofText(double length)
{
    // A digit, an "e" and the rest of the text the exponent's digits.
    return ofRun(length, std::max(length - 2, 0.0));
}

NumericDigits PostgresNumbers::ofRun(double run, double exponentDigits)
{
    // The exponent moves the point past the digits written, in either
    // direction; past a numeric's reach the server refuses the number.
    const double exponent = std::pow(10.0, std::min(exponentDigits, 9.0)) - 1;
    return bounded(run + exponent, run + exponent, run);
}

double PostgresNumbers::groups(const NumericDigits& digits)
{
    return std::ceil(std::min(digits.all, digits.whole + digits.scale) / 4) + 1;
}

double PostgresNumbers::textLength(const NumericDigits& digits)
{
    return std::max(digits.whole, 1.0) + digits.scale + 2;
}

PostgresNumbers::Result PostgresNumbers::add(const NumericDigits& a, const NumericDigits& b)
{
    const double whole = std::max(a.whole, b.whole) + 1;
    const double scale = std::max(a.scale, b.scale);
    return {bounded(whole, scale, whole + scale), groups(a) + groups(b)};
}

PostgresNumbers::Result PostgresNumbers::multiply(const NumericDigits& a, const NumericDigits& b)
{
    return {bounded(a.whole + b.whole, a.scale + b.scale, a.all + b.all), groups(a) * groups(b)};
}

PostgresNumbers::Result PostgresNumbers::divide(const NumericDigits& a, const NumericDigits& b)
{
    // The quotient keeps at least 16 significant digits, and as many places
    // as either operand, at most DisplayScale (select_div_scale).
    const double scale =
        std::min(DisplayScale, std::max({a.scale, b.scale, 24 + a.scale + b.whole}));
    // The quotient's digits and the divisor's together span from the
    // dividend's first digit to the divisor's last, and the places kept.
    const double span = std::ceil(a.whole / 4) + std::ceil(b.scale / 4) + std::ceil(scale / 4) + 3;
    const double whole = a.whole + b.scale + 1;
    return {bounded(whole, scale, whole + scale),
            DivisionStep * divisionSteps(span, groups(b)) + groups(a) + groups(b)};
}

PostgresNumbers::Result PostgresNumbers::remainder(const NumericDigits& a, const NumericDigits& b)
{
    // A whole quotient, multiplied back by the divisor (mod_var).
    const double span = std::ceil(a.whole / 4) + std::ceil(b.scale / 4) + 3;
    const double whole = std::min(a.whole, b.whole);
    const double scale = std::max(a.scale, b.scale);
    return {bounded(whole, scale, whole + scale),
            (DivisionStep + 1) * divisionSteps(span, groups(b)) + groups(a) + groups(b)};
}

PostgresNumbers::Result PostgresNumbers::power(const NumericDigits& base, double exponent,
                                               bool integral, bool positive)
{
    if (!integral) {
        // exp(exponent * ln(base)), refused past exp's bound.
        return {bounded(ExpWhole, DisplayScale, ExpWhole + DisplayScale),
                2 * seriesWork(ExpWhole + DisplayScale) + groups(base), ExpWhole + DisplayScale};
    }
    // A whole exponent multiplies out every digit of the result, squaring
    // as it goes (power_var_int): the last squaring is the most of it. A
    // number below 1 raised to a negative power grows by its places.
    const double span = positive ? base.whole : std::max(base.whole, base.scale);
    const double digits = std::min(exponent * std::max(span, 1.0) + 1, PowerDigits);
    const double scale =
        positive ? std::min(DisplayScale, std::max(16.0, exponent * base.scale)) : DisplayScale;
    // The products hold at most the base's significant digits times the
    // power reached (1e1000 ^ 393 multiplies single digits), and at most
    // the precision of the result.
    const double significant = std::max(std::min(base.all, base.whole + base.scale), 1.0);
    const double multiplied = std::min(exponent * significant + 1, digits);
    const double computed = std::ceil((multiplied + scale + 8) / 4) + 1;
    const double squarings = std::ceil(std::log2(std::max(exponent, 1.0) + 1));
    // A whole base's powers are exact and double their digits at each
    // squaring; a fraction's are cut to the result's precision, and a base
    // of a digit or two reaches it before the last squarings, each of which
    // then works at the full precision ((x / 1000000) ^ 2003000 with x of
    // 1500000.25: 9.0 s).
    const double full =
        base.scale > 0
            ? std::max(0.0, squarings - std::log2(std::max(multiplied / significant, 1.0)))
            : 0;
    return {bounded(digits, scale, digits + scale),
            computed * computed * (1.0 / 3 + full) + squarings * groups(base), multiplied};
}

PostgresNumbers::Result PostgresNumbers::squareRoot(const NumericDigits& a)
{
    const double computed = std::ceil((a.whole + std::max(a.scale, DisplayScale)) / 4) + 1;
    const double whole = std::ceil(a.whole / 2) + 1;
    return {bounded(whole, DisplayScale, whole + DisplayScale), computed * computed / 2};
}

PostgresNumbers::Result PostgresNumbers::exp(const NumericDigits& a)
{
    return {bounded(ExpWhole, DisplayScale, ExpWhole + DisplayScale),
            seriesWork(ExpWhole + DisplayScale) + groups(a)};
}

PostgresNumbers::Result PostgresNumbers::logarithm(const NumericDigits& a)
{
    // ln of the largest numeric is about 301,800: six digits.
    return {bounded(6, DisplayScale, 6 + DisplayScale),
            seriesWork(6 + DisplayScale) + 40 * groups(a)};
}

PostgresNumbers::Result PostgresNumbers::rounded(const NumericDigits& a, double places)
{
    // round and trunc keep at most 2,000 places (NUMERIC_MAX_RESULT_SCALE).
    const double scale = std::clamp(places, 0.0, 2000.0);
    const NumericDigits result = bounded(a.whole + 1, scale, a.whole + 1 + scale);
    return {result, groups(a) + groups(result)};
}

PostgresNumbers::Result PostgresNumbers::sum(const NumericDigits& a)
{
    return {bounded(a.whole + 19, a.scale, a.whole + 19 + a.scale), groups(a)};
}

PostgresNumbers::Result PostgresNumbers::average(const NumericDigits& a)
{
    const NumericDigits total = sum(a).digits;
    const double scale = std::min(DisplayScale, std::max(a.scale, 24 + a.scale + 19));
    return {bounded(a.whole + 1, scale, a.whole + 1 + scale),
            groups(a) + DivisionStep * groups(total) * 6};
}

} // namespace wexo::tmpl
