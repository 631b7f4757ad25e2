#include "NumberFormatFraction.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace wexo {

namespace {

// Denominators past this many digits add nothing a double can tell apart.
constexpr int MostDenominatorDigits = 7;

struct Ratio
{
    qint64 numerator;
    qint64 denominator;
};

// The fraction nearest x (0 <= x < 1) whose denominator is at most
// largest: the last convergent of x's continued fraction within the bound,
// or the semiconvergent after it when that lies nearer; of two equally
// near, the one with the smaller denominator.
Ratio nearest(double x, qint64 largest)
{
    qint64 p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(rest);
        if (a > double(largest))
            break;
        const qint64 whole = qint64(a);
        const qint64 q2 = q0 + whole * q1;
        if (q2 > largest)
            break;
        const qint64 p2 = p0 + whole * p1;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double fraction = rest - a;
        if (fraction < 1e-12 || std::fabs(double(p1) / double(q1) - x) < 1e-15)
            return {p1, q1};
        rest = 1 / fraction;
    }
    const qint64 k = (largest - q0) / q1;
    const Ratio semi{p0 + k * p1, q0 + k * q1};
    const Ratio last{p1, q1};
    const double semiError = std::fabs(double(semi.numerator) / double(semi.denominator) - x);
    const double lastError = std::fabs(double(last.numerator) / double(last.denominator) - x);
    if (semiError < lastError || (semiError == lastError && semi.denominator < last.denominator))
        return semi;
    return last;
}

} // namespace

NumberFormatFraction NumberFormatFraction::of(double value, int denominatorDigits,
                                              double fixedDenominator, bool withWhole)
{
    NumberFormatFraction out;
    out.whole = std::floor(value);
    const double rest = value - out.whole;
    if (fixedDenominator > 0) {
        out.denominator = fixedDenominator;
        // A numerator half way between two is the lower one, as the
        // reference spreadsheet shows it (0.375 in quarters: 1/4).
        out.numerator = std::ceil(rest * fixedDenominator - 0.5);
    } else {
        const int digits = std::clamp(denominatorDigits, 1, MostDenominatorDigits);
        const Ratio ratio = nearest(rest, qint64(std::pow(10.0, digits)) - 1);
        out.numerator = double(ratio.numerator);
        out.denominator = double(ratio.denominator);
    }
    // A fraction that rounds up to one whole carries into the whole part
    // (2.999 in quarters is 3, not 2 4/4).
    if (out.numerator >= out.denominator) {
        out.whole += 1;
        out.numerator = 0;
    }
    if (!withWhole) {
        out.numerator += out.whole * out.denominator;
        out.whole = 0;
    }
    return out;
}

} // namespace wexo
