// Numbers and information beside the main table: MROUND, QUOTIENT, EXP, LN,
// LOG, LOG10, PI, ODD, EVEN, ISEVEN, ISODD, FACT, SUMSQ, GCD, LCM, COMBIN,
// PERMUT, ASIN, ACOS, ATAN, ATAN2, RADIANS, DEGREES, TYPE, ERROR.TYPE, and
// TRANSPOSE.
#include "ArrayEvaluator.h"
#include "FunctionArgs.h"

#include <cmath>
#include <numbers>

namespace wexo::sheet::functions {

namespace {

// The one argument as a number, or what the function answers instead.
bool oneNumber(Calculator& calc, const Args& args, const EvalContext& ctx, double& x,
               CellValue& error)
{
    if (args.size() != 1) {
        error = CellValue::error(Error::Value);
        return false;
    }
    return realArg(calc, args, 0, ctx, 0, x, error);
}

// The two arguments as numbers, or what the function answers instead.
bool twoNumbers(Calculator& calc, const Args& args, const EvalContext& ctx, double& x, double& y,
                CellValue& error)
{
    if (args.size() != 2) {
        error = CellValue::error(Error::Value);
        return false;
    }
    return realArg(calc, args, 0, ctx, 0, x, error) && realArg(calc, args, 1, ctx, 0, y, error);
}

// MROUND: the multiple of the second number nearest the first, half away
// from zero.
Operand fnMRound(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    double step = 0;
    CellValue error;
    if (!twoNumbers(calc, args, ctx, x, step, error))
        return result(error);
    if (step == 0)
        return number(0);
    return number(std::round(x / step) * step);
}

Operand fnQuotient(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    double y = 0;
    CellValue error;
    if (!twoNumbers(calc, args, ctx, x, y, error))
        return result(error);
    if (y == 0)
        return fail(Error::IllegalArgument);
    return number(std::trunc(significant(x / y)));
}

Operand fnExp(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    CellValue error;
    if (!oneNumber(calc, args, ctx, x, error))
        return result(error);
    return finite(std::exp(x));
}

// LN (Base 0), LOG10 (10).
template <int Base> Operand fnLog1(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    CellValue error;
    if (!oneNumber(calc, args, ctx, x, error))
        return result(error);
    if (x <= 0)
        return fail(Error::IllegalArgument);
    return number(Base == 0 ? std::log(x) : std::log10(x));
}

// LOG(number, base): base 10 when left out.
Operand fnLog(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    double x = 0;
    double base = 10;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error) || !realArg(calc, args, 1, ctx, 10, base, error))
        return result(error);
    if (x <= 0 || base <= 0 || base == 1)
        return fail(Error::IllegalArgument);
    return number(base == 10 ? std::log10(x) : std::log(x) / std::log(base));
}

Operand fnPi(Calculator&, const Args& args, const EvalContext&)
{
    return args.empty() ? number(std::numbers::pi) : fail(Error::Value);
}

// ODD (Odd true) and EVEN: away from zero to the next odd (even) whole
// number.
template <bool Odd> Operand fnParity(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    CellValue error;
    if (!oneNumber(calc, args, ctx, x, error))
        return result(error);
    double whole = std::ceil(std::fabs(x));
    const bool odd = std::fmod(whole, 2) == 1;
    if (Odd ? !odd : odd)
        whole += 1;
    return number(std::copysign(whole, x < 0 ? -1.0 : 1.0));
}

// ISEVEN (Even true) and ISODD of the number's whole part; a text or an
// empty cell is an error in the list of arguments.
template <bool Even> Operand fnIsParity(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    const CellValue n = v.isText() || v.isEmpty() ? CellValue::error(Error::ParameterList)
                                                  : Calculator::toNumber(v);
    if (n.isError())
        return result(n);
    const bool even = std::fmod(std::trunc(std::fabs(n.toNumber())), 2) == 0;
    return boolean(even == Even);
}

Operand fnFact(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    CellValue error;
    if (!oneNumber(calc, args, ctx, x, error))
        return result(error);
    if (x < 0)
        return fail(Error::IllegalArgument);
    if (x >= 171)
        return fail(Error::Value);
    double product = 1;
    for (double k = 2; k <= x; ++k)
        product *= k;
    return number(product);
}

Operand fnSumSq(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    std::vector<double> values;
    const CellValue error = collectNumbers(calc, args, ctx, values);
    if (error.isError())
        return result(error);
    Total sum;
    for (const double x : values)
        sum.add(x * x);
    return finite(sum.value());
}

// The greatest common divisor of two whole numbers not below 0, by
// Euclid's remainders, which a number takes exactly: no number is turned
// into an integer of fixed width, however large.
double greatestDivisor(double x, double y)
{
    if (y == 0)
        return x;
    if (x == 0)
        return y;
    for (double rest = std::fmod(x, y); rest > 0; rest = std::fmod(x, y)) {
        x = y;
        y = rest;
    }
    return y;
}

// GCD (Least false) and LCM of the whole parts of the numbers of their
// arguments, ranges and arrays whole: a number below 0 is an illegal
// argument; texts in ranges are passed over, one given directly is read as
// a number. Of several errors the last argument's; a multiple past the
// range of a number is "#NUM!".
template <bool Least> Operand fnDivisor(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    double outcome = Least ? 1 : 0;
    bool negative = false;
    const CellValue error = visitSettled(
        calc, args, ctx,
        [&](const CellValue& v, bool fromReference, CellValue& problem) {
            if (v.isEmpty() || (fromReference && v.isText()))
                return true;
            const CellValue n = Calculator::toNumber(v);
            if (n.isError()) {
                problem = n;
                return false;
            }
            const double x = whole(n.toNumber());
            negative = negative || x < 0;
            if (negative || !std::isfinite(outcome))
                return true;
            if (!Least)
                outcome = greatestDivisor(x, outcome);
            else
                outcome = x == 0 || outcome == 0 ? 0 : x * outcome / greatestDivisor(x, outcome);
            return true;
        },
        ArgumentErrors::Last);
    if (error.isError())
        return result(error);
    return negative ? fail(Error::IllegalArgument) : finite(outcome);
}

// The whole parts of COMBIN's and PERMUT's two numbers, n and k, or the
// error they give: neither below 0, k not above n.
bool chooseArgs(Calculator& calc, const Args& args, const EvalContext& ctx, double& n, double& k,
                CellValue& error)
{
    if (!twoNumbers(calc, args, ctx, n, k, error))
        return false;
    n = whole(n);
    k = whole(k);
    if (n < 0 || k < 0 || k > n) {
        error = CellValue::error(Error::IllegalArgument);
        return false;
    }
    return true;
}

// COMBIN(n, k): the ways to choose k of n, as a product of the factors
// (n - i) / (k - i) taken from the smaller of k and n - k, each at least 1:
// a product past the range of a number ends it ("#NUM!") long before a
// count of factors as large as 1E+300 is walked.
Operand fnCombin(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double n = 0;
    double k = 0;
    CellValue error;
    if (!chooseArgs(calc, args, ctx, n, k, error))
        return result(error);
    k = std::min(k, n - k);
    double product = 1;
    for (double i = 0; i < k && std::isfinite(product); ++i)
        product *= (n - i) / (k - i);
    return finite(product);
}

// PERMUT(n, k): the ordered ways to choose k of n, n (n - 1) ... (n - k +
// 1), every factor but the last at least 2: a product past the range of a
// number ends it ("#NUM!") long before a count of factors as large as
// 1E+300 is walked.
Operand fnPermut(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double n = 0;
    double k = 0;
    CellValue error;
    if (!chooseArgs(calc, args, ctx, n, k, error))
        return result(error);
    double product = 1;
    for (double i = 0; i < k && std::isfinite(product); ++i)
        product *= n - i;
    return finite(product);
}

// ASIN (What 0), ACOS (1), ATAN (2), RADIANS (3) and DEGREES (4) of a
// number; no angle (ASIN(2)) or none within range is "#NUM!".
template <int What> Operand fnAngle(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    CellValue error;
    if (!oneNumber(calc, args, ctx, x, error))
        return result(error);
    switch (What) {
    case 0:
        return finite(std::asin(x));
    case 1:
        return finite(std::acos(x));
    case 2:
        return finite(std::atan(x));
    case 3:
        return finite(x * (std::numbers::pi / 180));
    default:
        return finite(x * (180 / std::numbers::pi));
    }
}

// ATAN2(x, y): the angle of the point (x, y) from the x axis, -pi to pi;
// 0 at the origin, as the reference spreadsheet gives.
Operand fnAtan2(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double x = 0;
    double y = 0;
    CellValue error;
    if (!twoNumbers(calc, args, ctx, x, y, error))
        return result(error);
    return finite(std::atan2(y, x));
}

// TYPE: 1 for a number (or an empty cell), 2 a text, 4 a cell that holds a
// truth value (a truth value computed in the formula counts as a number),
// 16 an error. A range that the formula's row or column does not cross is
// "#VALUE!" itself.
Operand fnType(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (op.array)
        return number(64);
    const CellValue v = calc.scalar(op, ctx);
    const bool range =
        op.isReference() && (op.areas.size() > 1 || op.areas.front().range.rows() > 1 ||
                             op.areas.front().range.cols() > 1);
    if (range && v.isError())
        return result(v);
    switch (v.type()) {
    case CellValue::Type::Text:
        return number(2);
    case CellValue::Type::Boolean:
        return number(op.isReference() ? 4 : 1);
    case CellValue::Type::Error:
        return number(16);
    default:
        return number(1);
    }
}

// ERROR.TYPE(value): the number of its error, 2 "#DIV/0!", 3 "#VALUE!",
// 4 "#REF!", 5 "#NAME?", 6 "#NUM!", 7 "#N/A"; "#N/A" for a value that is
// no error and for the errors the reference spreadsheet numbers otherwise
// ("#NULL!", an illegal argument, a reference missing, no convergence).
Operand fnErrorType(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    if (!v.isError())
        return fail(Error::NA);
    switch (v.errorValue()) {
    case Error::Div0:
        return number(2);
    case Error::Value:
        return number(3);
    case Error::Ref:
        return number(4);
    case Error::Name:
        return number(5);
    case Error::Num:
        return number(6);
    case Error::NA:
        return number(7);
    default:
        return fail(Error::NA);
    }
}

// TRANSPOSE(array): the array's (or range's) rows as columns, its truth
// values as the numbers 1 and 0 (the reference spreadsheet holds a cell's
// as a number shown by its format, which the turned array leaves behind);
// a single value as it stands.
Operand fnTranspose(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    if (args.size() != 1)
        return fail(Error::ParameterList);
    const CellArray values = ArrayEvaluator(calc, ctx).evaluate(*args[0]);
    if (values.isSingle())
        return result(values.rest);
    CellArray turned;
    turned.rows = values.cols;
    turned.cols = values.rows;
    turned.blockRows = values.blockCols;
    turned.blockCols = values.blockRows;
    turned.block.reserve(values.block.size());
    const auto plain = [](const CellValue& v) {
        return v.isBoolean() ? CellValue::number(v.toNumber()) : v;
    };
    turned.rest = plain(values.rest);
    for (int r = 0; r < turned.blockRows; ++r) {
        for (int c = 0; c < turned.blockCols; ++c)
            turned.block.push_back(plain(
                values.block[std::size_t(c) * std::size_t(values.blockCols) + std::size_t(r)]));
    }
    return Operand::of(std::move(turned));
}

} // namespace

void addMathFunctions(Table& table)
{
    table.insert(QStringLiteral("MROUND"), fnMRound);
    table.insert(QStringLiteral("QUOTIENT"), fnQuotient);
    table.insert(QStringLiteral("EXP"), fnExp);
    table.insert(QStringLiteral("LN"), fnLog1<0>);
    table.insert(QStringLiteral("LOG10"), fnLog1<10>);
    table.insert(QStringLiteral("LOG"), fnLog);
    table.insert(QStringLiteral("PI"), fnPi);
    table.insert(QStringLiteral("ODD"), fnParity<true>);
    table.insert(QStringLiteral("EVEN"), fnParity<false>);
    table.insert(QStringLiteral("ISEVEN"), fnIsParity<true>);
    table.insert(QStringLiteral("ISODD"), fnIsParity<false>);
    table.insert(QStringLiteral("FACT"), fnFact);
    table.insert(QStringLiteral("SUMSQ"), fnSumSq);
    table.insert(QStringLiteral("GCD"), fnDivisor<false>);
    table.insert(QStringLiteral("LCM"), fnDivisor<true>);
    table.insert(QStringLiteral("COMBIN"), fnCombin);
    table.insert(QStringLiteral("PERMUT"), fnPermut);
    table.insert(QStringLiteral("ASIN"), fnAngle<0>);
    table.insert(QStringLiteral("ACOS"), fnAngle<1>);
    table.insert(QStringLiteral("ATAN"), fnAngle<2>);
    table.insert(QStringLiteral("RADIANS"), fnAngle<3>);
    table.insert(QStringLiteral("DEGREES"), fnAngle<4>);
    table.insert(QStringLiteral("ATAN2"), fnAtan2);
    table.insert(QStringLiteral("TYPE"), fnType);
    table.insert(QStringLiteral("ERROR.TYPE"), fnErrorType);
    table.insert(QStringLiteral("TRANSPOSE"), fnTranspose);
}

} // namespace wexo::sheet::functions
