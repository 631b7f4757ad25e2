/*
 * Helpers the spreadsheet functions share to read their arguments and settle their errors. realArg
 * reads a number through numberArg, which evaluates the argument to one value and converts it;
 * integerArg truncates that result and checks its range, while readNumbers calls realArg for each
 * place of a list of defaults. settledError and collectSample decide which error a function
 * reports, and the text helpers count a surrogate pair as one character.
 */
#include "FunctionArgs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace wexo::sheet::functions {

double significant(double x, int digits)
{
    char buffer[40];
    // "%.*g" rounds to the given count of significant digits, and strtod reads the rounded text
    // back as a double.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, x);
    return std::strtod(buffer, nullptr);
}

double whole(double x)
{
    // Past 2^41 the floor is taken as is; below it the 15-digit rounding comes first, so
    // 2.9999999999999996 floors to 3, not 2.
    return std::floor(std::fabs(x) > 2199023255552.0 ? x : significant(x));
}

CellValue numberArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx)
{
    return Calculator::toNumber(calc.scalar(*args[i], ctx));
}

bool realArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             double fallback, double& out, CellValue& error)
{
    // A left-out argument is not evaluated at all; the default is used.
    if (isMissing(args, i)) {
        out = fallback;
        return true;
    }
    const CellValue n = numberArg(calc, args, i, ctx);
    if (n.isError()) {
        error = n;
        return false;
    }
    out = n.toNumber();
    return true;
}

bool readNumbers(Calculator& calc, const Args& args, const EvalContext& ctx, std::size_t required,
                 std::vector<double>& values, CellValue& error)
{
    // values.size() is the most arguments allowed, so a call with fewer than required or more than
    // that many is "#VALUE!".
    if (args.size() < required || args.size() > values.size()) {
        error = CellValue::error(Error::Value);
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // values[i] is both default and target: with values {0, 1}, required 1 and one argument
        // given, values[1] stays 1.
        if (!realArg(calc, args, i, ctx, values[i], values[i], error))
            return false;
    }
    return true;
}

bool integerArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
                double fallback, double& out, CellValue& error)
{
    if (!realArg(calc, args, i, ctx, fallback, out, error))
        return false;
    // Truncation goes toward zero (-2.7 becomes -2); within then also refuses infinity and NaN.
    out = std::trunc(out);
    // A whole number past what a 32-bit count holds is no count, index or
    // code of any function, as the reference spreadsheet refuses it.
    if (!within(out, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())) {
        error = CellValue::error(Error::IllegalArgument);
        return false;
    }
    return true;
}

CellValue settledError(const std::vector<ArgumentError>& errors, ArgumentErrors rule,
                       bool rangeEnds)
{
    const bool sums = rule == ArgumentErrors::SumsFromLast || rule == ArgumentErrors::SumsFromFirst;
    const bool fromLast = rule == ArgumentErrors::Last || rule == ArgumentErrors::SumsFromLast;
    CellValue settled;
    for (std::size_t k = 0; k < errors.size(); ++k) {
        const ArgumentError& read = errors[fromLast ? errors.size() - 1 - k : k];
        if (!read.error.isError())
            continue;
        // First and Last answer with the first error met in their reading direction.
        if (!sums)
            return read.error;
        // An error from a single cell replaces whatever was settled and the reading goes on.
        if (read.cell) {
            settled = read.error;
            continue;
        }
        if (!settled.isError())
            settled = read.error;
        // A text or error given directly ends the reading; a range ends it only with rangeEnds.
        // From the last back over cell #DIV/0!, range #N/A, cell #VALUE!, the answer is #DIV/0!.
        if (rangeEnds || !read.range)
            break;
    }
    return settled;
}

CellValue collectSample(Calculator& calc, const Args& args, const EvalContext& ctx,
                        std::vector<double>& out, ArgumentErrors rule, ErrorOrder order)
{
    return visitSettled(
        calc, args, ctx,
        [&](const CellValue& v, bool fromReference, CellValue& problem) {
            // An error, or a text given directly, stops this argument with its problem; a text
            // read from a reference is passed over.
            if (v.isError() || (v.isText() && !fromReference)) {
                problem = v.isError() ? v : CellValue::error(Error::ParameterList);
                return false;
            }
            if (v.isNumber() || v.isBoolean())
                out.push_back(v.toNumber());
            return true;
        },
        rule, order);
}

bool textArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             QString& out, CellValue& error)
{
    const CellValue v = Calculator::textOf(calc.scalar(*args[i], ctx));
    if (v.isError()) {
        error = v;
        return false;
    }
    out = v.textValue();
    return true;
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = text.size();
    // Only a high surrogate followed by a low one counts once, so "a" plus a pair is 3 units and 2
    // characters; a lone surrogate counts as one.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count;
            ++i;
        }
    }
    return count;
}

bool fitsText(QStringView text)
{
    // A text has no more characters than code units, so counting is needed only when the units
    // exceed the limit.
    return text.size() <= Calculator::MaxTextLength || fitsText(double(characterCount(text)));
}

qsizetype unitsOf(QStringView text, double characters)
{
    qsizetype i = 0;
    for (double k = 0; k < characters && i < text.size(); ++k)
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                              : 1;
    return i;
}

} // namespace wexo::sheet::functions
