// Functions that current spreadsheet programs save under a prefix (_xlfn.
// in .xlsx, COM.MICROSOFT. in .ods) because older programs lack them, and
// older functions under their newer names: IFNA, IFS, SWITCH, CONCAT,
// TEXTJOIN, CEILING.MATH and FLOOR.MATH (and CEILING.ODF and FLOOR.ODF, as
// the .ods reader names that format's own CEILING and FLOOR).

#include "FunctionArgs.h"

#include <cmath>

namespace wexo::sheet::functions {

namespace {

// Visits the value of each argument, and of every cell of a reference
// argument (empty cells included, within the sheet's used area); the
// visitor returns false to stop.
template <class Visit>
void visitEach(Calculator& calc, const Args& args, std::size_t from, const EvalContext& ctx,
               Visit visit)
{
    for (std::size_t i = from; i < args.size(); ++i) {
        const Operand op = calc.evaluate(*args[i], ctx);
        if (!op.isReference()) {
            if (!visit(op.value))
                return;
            continue;
        }
        for (const SheetArea& area : op.areas) {
            const CellRange& r = area.range;
            const int lastRow = std::min(r.r2, std::max(r.r1, calc.lastRow(area.sheet)));
            const int lastCol = std::min(r.c2, std::max(r.c1, calc.lastCol(area.sheet)));
            for (int row = r.r1; row <= lastRow; ++row) {
                for (int col = r.c1; col <= lastCol; ++col) {
                    if (!visit(calc.cellValue(area.sheet, row, col)))
                        return;
                }
            }
        }
    }
}

Operand fnIfNa(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    const Operand first = calc.evaluate(*args[0], ctx);
    const CellValue value = calc.scalar(first, ctx);
    if (value.isError() && value.errorValue() == Error::NA)
        return calc.evaluate(*args[1], ctx);
    return first;
}

// IFS(condition 1, value 1, ...): the value of the first true condition;
// "#N/A" when none is.
Operand fnIfs(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() % 2 != 0)
        return fail(Error::Value);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const CellValue condition = Calculator::toBoolean(calc.scalar(*args[i], ctx));
        if (condition.isError())
            return result(condition);
        if (condition.booleanValue())
            return isMissing(args, i + 1) ? number(0) : calc.evaluate(*args[i + 1], ctx);
    }
    return fail(Error::NA);
}

// SWITCH(expression, value 1, result 1, ..., [default]): the result of the
// first value equal to the expression, else the default, else "#N/A".
Operand fnSwitch(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 3)
        return fail(Error::Value);
    const CellValue expression = calc.scalar(*args[0], ctx);
    if (expression.isError())
        return result(expression);
    std::size_t i = 1;
    for (; i + 1 < args.size(); i += 2) {
        const CellValue value = calc.scalar(*args[i], ctx);
        if (value.isError())
            return result(value);
        if (value.type() == expression.type() && Calculator::compare(value, expression) == 0)
            return calc.evaluate(*args[i + 1], ctx);
    }
    if (i < args.size())
        return calc.evaluate(*args[i], ctx);
    return fail(Error::NA);
}

// CONCAT (From 0) joins the texts of its arguments and of every cell of its
// ranges; TEXTJOIN (From 2) puts its first argument between them, leaving
// empty texts out when its second argument is true.
template <std::size_t From>
Operand fnJoin(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() <= From)
        return fail(Error::Value);
    QString delimiter;
    bool skipEmpty = false;
    CellValue error;
    if (From == 2) {
        if (!textArg(calc, args, 0, ctx, delimiter, error))
            return result(error);
        const CellValue skip = Calculator::toBoolean(calc.scalar(*args[1], ctx));
        if (skip.isError())
            return result(skip);
        skipEmpty = skip.booleanValue();
    }
    QString text;
    double length = 0;
    const double delimiterLength = double(characterCount(delimiter));
    bool first = true;
    visitEach(calc, args, From, ctx, [&](const CellValue& v) {
        if (v.isError()) {
            error = v;
            return false;
        }
        const QString part = Calculator::toText(v);
        if (skipEmpty && part.isEmpty())
            return true;
        length += (first ? 0 : delimiterLength) + double(characterCount(part));
        if (!fitsText(length)) {
            error = CellValue::error(Error::Value);
            return false;
        }
        if (!first)
            text += delimiter;
        text += part;
        first = false;
        return true;
    });
    if (error.isError())
        return result(error);
    return result(CellValue::text(text));
}

// CEILING.MATH (Up) and FLOOR.MATH: to a multiple of the significance (1
// when left out), negative numbers towards zero unless the mode is not 0.
// CEILING.ODF and FLOOR.ODF (Odf), the CEILING and FLOOR of .ods books,
// compute the same but take the number's sign for a significance left out
// and refuse one of the other sign than the number.
template <bool Up, bool Odf = false>
Operand fnRoundMath(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 3)
        return fail(Error::Value);
    double x = 0;
    double significance = 1;
    double mode = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, x, error) ||
        !realArg(calc, args, 1, ctx, Odf && x < 0 ? -1 : 1, significance, error) ||
        !realArg(calc, args, 2, ctx, 0, mode, error))
        return result(error);
    if (Odf && x * significance < 0)
        return fail(Error::IllegalArgument);
    significance = std::fabs(significance);
    if (significance == 0)
        return number(0);
    const double units = significant(x / significance);
    // Away from zero for a negative number when a mode is given.
    const bool up = x < 0 && mode != 0 ? !Up : Up;
    return number((up ? std::ceil(units) : std::floor(units)) * significance);
}

} // namespace

void addNewerFunctions(Table& table)
{
    table.insert(QStringLiteral("IFNA"), fnIfNa);
    table.insert(QStringLiteral("IFS"), fnIfs);
    table.insert(QStringLiteral("SWITCH"), fnSwitch);
    table.insert(QStringLiteral("CONCAT"), fnJoin<0>);
    table.insert(QStringLiteral("TEXTJOIN"), fnJoin<2>);
    table.insert(QStringLiteral("CEILING.MATH"), fnRoundMath<true>);
    table.insert(QStringLiteral("FLOOR.MATH"), fnRoundMath<false>);
    table.insert(QStringLiteral("CEILING.ODF"), fnRoundMath<true, true>);
    table.insert(QStringLiteral("FLOOR.ODF"), fnRoundMath<false, true>);
}

} // namespace wexo::sheet::functions
