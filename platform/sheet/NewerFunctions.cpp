// Functions that current spreadsheet programs save under a prefix (_xlfn.
// in .xlsx, COM.MICROSOFT. in .ods) because older programs lack them, and
// older functions under their newer names: IFNA, IFS, SWITCH, CONCAT,
// TEXTJOIN, CEILING.MATH and FLOOR.MATH (and CEILING.ODF and FLOOR.ODF, as
// the .ods reader names that format's own CEILING and FLOOR).

#include "FunctionArgs.h"

#include <cmath>

namespace wexo::sheet::functions {

namespace {

// Visits the cells of an area within the sheet's used part row by row, the
// empty places between the cells it holds once for each run, with how many.
template <class Visit> bool visitArea(Calculator& calc, SheetArea area, Visit visit)
{
    CellRange& r = area.range;
    r.r2 = std::min(r.r2, std::max(r.r1, calc.lastRow(area.sheet)));
    r.c2 = std::min(r.c2, std::max(r.c1, calc.lastCol(area.sheet)));
    const double width = r.cols();
    double next = 0; // the place after the last visited
    bool go = true;
    calc.forEachValue(area, [&](int row, int col, const CellValue& v) {
        const double at = double(row - r.r1) * width + double(col - r.c1);
        go = go && (at == next || visit(CellValue(), at - next)) && visit(v, 1.0);
        next = at + 1;
    });
    const double places = double(r.rows()) * width;
    return go && (next == places || visit(CellValue(), places - next));
}

// Visits the value of each argument, every value of an array argument row
// by row, and of every cell of a reference argument (empty cells included,
// within the sheet's used area), a value that stands at many places in a
// row once with how many; the visitor returns false to stop.
template <class Visit>
void visitEach(Calculator& calc, const Args& args, std::size_t from, const EvalContext& ctx,
               Visit visit)
{
    for (std::size_t i = from; i < args.size(); ++i) {
        const Operand op = calc.evaluate(*args[i], ctx);
        if (op.array) {
            if (!op.array->forEachRun(visit))
                return;
            continue;
        }
        if (!op.isReference()) {
            if (!visit(op.value, 1.0))
                return;
            continue;
        }
        for (const SheetArea& area : op.areas) {
            if (!visitArea(calc, area, visit))
                return;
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

// The delimiters TEXTJOIN puts between its texts in turn: its first
// argument's value, an array's values or a range's cells (empty ones too),
// row by row. A range's are read as they are needed, so that a whole
// column costs no more than the texts joined.
struct Delimiters
{
    std::vector<QString> texts;
    SheetArea area; // sheet 0: none
    double count = 0;
    bool allEmpty = true;

    // Reads them; the first error among them instead.
    bool read(Calculator& calc, const FormulaNode& node, const EvalContext& ctx, CellValue& error)
    {
        const Operand op = calc.evaluate(node, ctx);
        const auto take = [&](const CellValue& value) {
            const CellValue v = Calculator::textOf(value);
            if (v.isError())
                error = v;
            else
                texts.push_back(v.textValue());
            allEmpty = allEmpty && (v.isError() || texts.back().isEmpty());
            return !v.isError();
        };
        if (op.array) {
            const CellArray& values = *op.array;
            if (double(values.rows) * double(values.cols) > Calculator::MaxTextLength) {
                error = CellValue::error(Error::Value);
                return false;
            }
            for (int r = 0; r < values.rows; ++r) {
                for (int c = 0; c < values.cols; ++c) {
                    if (!take(values.at(r, c)))
                        return false;
                }
            }
        } else if (!op.isReference()) {
            if (!take(op.value))
                return false;
        } else {
            area = op.areas.front();
            calc.forEachValue(area, [&](int, int, const CellValue& v) {
                if (v.isError() && !error.isError())
                    error = v;
                allEmpty = allEmpty && Calculator::toText(v).isEmpty();
            });
            if (error.isError())
                return false;
        }
        count = area.sheet ? double(area.range.rows()) * double(area.range.cols())
                           : double(texts.size());
        return true;
    }

    // The delimiter after the i-th text joined (from 0).
    QString at(Calculator& calc, double i) const
    {
        const double k = std::fmod(i, count);
        if (!area.sheet)
            return texts[std::size_t(k)];
        const double cols = area.range.cols();
        return Calculator::toText(calc.cellValue(area.sheet, area.range.r1 + int(k / cols),
                                                 area.range.c1 + int(std::fmod(k, cols))));
    }
};

// CONCAT (From 0) joins the texts of its arguments and of every cell of its
// ranges; TEXTJOIN (From 2) puts the delimiters of its first argument
// between them in turn, leaving empty texts out when its second argument
// is true.
template <std::size_t From>
Operand fnJoin(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() <= From)
        return fail(Error::Value);
    Delimiters delimiters;
    bool skipEmpty = false;
    CellValue error;
    if (From == 2) {
        if (!delimiters.read(calc, *args[0], ctx, error))
            return result(error);
        const CellValue skip = Calculator::toBoolean(calc.scalar(*args[1], ctx));
        if (skip.isError())
            return result(skip);
        skipEmpty = skip.booleanValue();
    }
    QString text;
    double length = 0;
    double joined = 0;
    visitEach(calc, args, From, ctx, [&](const CellValue& v, double times) {
        const CellValue made = Calculator::textOf(v);
        if (made.isError()) {
            error = made;
            return false;
        }
        const QString& part = made.textValue();
        if (skipEmpty && part.isEmpty())
            return true;
        // Empty texts between empty delimiters (or none) add nothing, however
        // many places of a range or array hold them.
        if (part.isEmpty() && (From == 0 || delimiters.allEmpty)) {
            joined += times;
            return true;
        }
        for (double k = 0; k < times; ++k) {
            const QString delimiter =
                From == 2 && joined > 0 ? delimiters.at(calc, joined - 1) : QString();
            length += double(characterCount(delimiter)) + double(characterCount(part));
            if (!fitsText(length)) {
                error = CellValue::error(Error::Value);
                return false;
            }
            text += delimiter;
            text += part;
            ++joined;
        }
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
