#include "FormulaFunctions.h"

#include "ArrayEvaluator.h"
#include "Book.h"
#include "Calculator.h"
#include "Criterion.h"
#include "FunctionArgs.h"
#include "LookupHalves.h"
#include "LookupKeys.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace wexo::sheet {

namespace {

using namespace functions;

// Visits the values of an argument's operand as runs: every cell that
// holds something in a reference (fromReference true), the values an array
// holds, each run of one value at many places once with how many, and the
// value of any other. An array larger than any the reference spreadsheet
// makes is one "#NUM!". The visitor, visit(value, fromReference, times),
// returns false to stop; so does this. They are visited row by row, but
// the first error met in a range or array of several columns is the first
// in the order given (see ErrorOrder), which the visitor that stops there
// gives.
template <class Visit>
bool visitOperandRuns(Calculator& calc, const Operand& op, Visit visit,
                      ErrorOrder order = ErrorOrder::DownColumns)
{
    // The first error met in a range or array of several columns stands
    // for the first down its columns: the places are looked for only
    // there, so that the values cost what they cost without it (and visit
    // is called in one place, where the compiler inlines it).
    CellValue down;
    if (op.array) {
        // An array's values count as a range's cells do: its texts are
        // passed over where a range's would be, and its places left empty
        // (IF without a value for false) as a range's empty cells.
        const CellArray& values = *op.array;
        if (values.places() > MaxArrayPlaces)
            return visit(CellValue::error(Error::Num), true, 1.0);
        bool firstError = order == ErrorOrder::DownColumns && values.cols > 1;
        return values.forEachRun([&](const CellValue& v, double times) {
            const CellValue& value =
                v.isError() && firstError ? (firstError = false, down = firstErrorDown(values)) : v;
            return value.isEmpty() || visit(value, true, times);
        });
    }
    if (!op.isReference())
        return visit(op.value, false, 1.0);
    for (const SheetArea& area : op.areas) {
        bool firstError = order == ErrorOrder::DownColumns && area.range.cols() > 1;
        if (!firstError) {
            if (!calc.forEachValueWhile(
                    area, [&](int, int, const CellValue& v) { return visit(v, true, 1.0); }))
                return false;
            continue;
        }
        if (!calc.forEachValueWhile(area, [&](int, int, const CellValue& v) {
                const CellValue& value =
                    v.isError() && firstError
                        ? (firstError = false, down = firstErrorDown(calc, area).error)
                        : v;
                return visit(value, true, 1.0);
            }))
            return false;
    }
    return true;
}

// Visits the values of an argument's operand one by one, as
// visitOperandRuns does; a run of an array too large to take place by place
// is "#NUM!". The visitor, visit(value, fromReference), returns false to
// stop; so does this.
template <class Visit>
bool visitOperand(Calculator& calc, const Operand& op, Visit visit,
                  ErrorOrder order = ErrorOrder::DownColumns)
{
    const bool oneByOne = !op.array || takesOneByOne(*op.array);
    return visitOperandRuns(
        calc, op,
        [&](const CellValue& v, bool fromReference, double times) {
            if (times > 1 && !oneByOne)
                return visit(CellValue::error(Error::Num), true);
            for (double k = 0; k < times; ++k) {
                if (!visit(v, fromReference))
                    return false;
            }
            return true;
        },
        order);
}

// Visits the values of the arguments, as visitOperand does each.
template <class Visit>
void visitValues(Calculator& calc, const Args& args, const EvalContext& ctx, Visit visit,
                 ErrorOrder order = ErrorOrder::DownColumns)
{
    for (const FormulaNodePtr& arg : args) {
        if (!visitOperand(calc, calc.evaluate(*arg, ctx), visit, order))
            return;
    }
}

// Visits the values of the arguments as runs, as visitOperandRuns does each.
template <class Visit>
void visitValueRuns(Calculator& calc, const Args& args, const EvalContext& ctx, Visit visit)
{
    for (const FormulaNodePtr& arg : args) {
        if (!visitOperandRuns(calc, calc.evaluate(*arg, ctx), visit))
            return;
    }
}

// Whether the cell counts among formulas in the runs of like cells the
// reference spreadsheet keeps a column in: a formula, or an error the file
// holds, which it reads as one.
bool inFormulaRun(const Sheet& sheet, int row, int col)
{
    const Cell* cell = sheet.cell(row, col);
    return cell && (cell->hasFormula() || cell->storedValue().isError());
}

// The error SUM gives for an area that holds several, as the reference
// spreadsheet finds it: it reads the area column by column, and a column
// by its runs of adjacent formulas, numbers and texts; a run of formulas
// that holds errors gives its first, which a later such run's error
// replaces, and the first column that holds one ends the reading (of
// F2:F13 with =1/0 in F7 and =NA() in F9 it gives #N/A, of =1/0 and =NA()
// in adjacent cells #DIV/0!).
CellValue sumError(Calculator& calc, const SheetArea& area)
{
    struct Found
    {
        int row;
        CellValue error;
    };
    // The first error met in the area's first column, with a run of
    // formulas from it to the column's end, is the answer without reading
    // the cells after it, which a circle through the area (each of its
    // cells reads the whole column) would each compute again.
    std::optional<FirstErrorDown> met;
    calc.forEachValueWhile(area, [&](int row, int col, const CellValue& v) {
        if (v.isError())
            met = FirstErrorDown{row, col, v};
        return !met;
    });
    if (!met)
        return CellValue();
    const FirstErrorDown down = firstErrorDown(calc, area, met->row, met->col, met->error);
    const int col = down.col;
    if (col == area.range.c1 && calc.formulaRunEnd(area.sheet, col, down.row) >=
                                    std::min(area.range.r2, calc.lastRow(area.sheet)))
        return down.error;
    // The errors of that column from its first on.
    std::vector<Found> errors;
    calc.forEachValue(SheetArea{area.sheet, CellRange{down.row, col, area.range.r2, col}},
                      [&](int row, int, const CellValue& v) {
                          if (v.isError())
                              errors.push_back({row, v});
                      });
    const Sheet& sheet = calc.book().sheet(area.sheet);
    // Back from the last error while only formulas stand between it and
    // the one before.
    std::size_t first = errors.size() - 1;
    while (first > 0) {
        bool joined = true;
        for (int row = errors[first - 1].row + 1; joined && row < errors[first].row; ++row)
            joined = inFormulaRun(sheet, row, col);
        if (!joined)
            break;
        --first;
    }
    return errors[first].error;
}

// The error SUM gives for a reference argument whose cells hold errors
// (the first met is given, for an argument that is no reference).
CellValue rangeError(Calculator& calc, const FormulaNode& arg, const EvalContext& ctx,
                     const CellValue& firstMet)
{
    const Operand op = calc.evaluate(arg, ctx);
    for (const SheetArea& area : op.areas) {
        if (const CellValue error = sumError(calc, area); error.isError())
            return error;
    }
    return firstMet;
}

// The numbers of the arguments as SUM, AVERAGE, MIN and MAX take them, as
// the reference spreadsheet does: numbers and truth values in references
// (texts there are passed over), numbers, truth values and empty arguments
// given directly; a text given directly is "#VALUE!".
// Of several errors, the one returned is the one that spreadsheet gives: it
// computes its arguments in turn, and the first error an argument computes
// is the answer. Else it reads the arguments last first: an error read from
// one cell replaces the error it holds; the first error of a range, or a
// text given directly, counts only when it holds none; it reads no further
// than such a text, and SUM (rangeEnds) no further than a range that holds
// an error, which gives the error sumError finds there.
// With Runs, take(x, times) takes a run of one number at many places of an
// array at once (SUM, AVERAGE, MIN, MAX, PRODUCT), else take(x) each.
// MEDIAN reads its numbers so too, with the rule of the functions that sort
// their numbers (rule) and a text given directly an error in the list of
// arguments (directText).
template <bool Runs = false, class Take>
CellValue visitNumbers(Calculator& calc, const Args& args, const EvalContext& ctx, Take take,
                       bool rangeEnds = false, ArgumentErrors rule = ArgumentErrors::SumsFromLast,
                       Error directText = Error::Value)
{
    std::vector<ArgumentError> reads;
    for (const FormulaNodePtr& arg : args) {
        ArgumentError read{CellValue(), isCellReference(*arg), false};
        bool computed = false;
        const auto number = [&](const CellValue& v, bool fromReference, double times) {
            if (v.isError() || (!fromReference && v.isText())) {
                read.error = v.isError() ? v : CellValue::error(directText);
                read.range = fromReference;
                computed = v.isError() && !fromReference;
                return false;
            }
            if (v.isNumber() || v.isBoolean() || !fromReference) {
                if constexpr (Runs)
                    take(v.toNumber(), times);
                else
                    take(v.toNumber());
            }
            return true;
        };
        if constexpr (Runs)
            visitValueRuns(calc, Args{arg}, ctx, number);
        else
            visitValues(calc, Args{arg}, ctx, [&](const CellValue& v, bool fromReference) {
                return number(v, fromReference, 1.0);
            });
        if (computed)
            return read.error;
        if (rangeEnds && read.range)
            read.error = rangeError(calc, *arg, ctx, read.error);
        reads.push_back(read);
    }
    return settledError(reads, rule, rangeEnds);
}

Operand fnSum(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Total sum;
    const CellValue error = visitNumbers<true>(
        calc, args, ctx, [&](double x, double times) { sum.add(x * times); }, true);
    return error.isError() ? result(error) : number(sum.value());
}

Operand fnAverage(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Total sum;
    double count = 0;
    const CellValue error = visitNumbers<true>(calc, args, ctx, [&](double x, double times) {
        sum.add(x * times);
        count += times;
    });
    if (error.isError())
        return result(error);
    return count ? number(sum.value() / count) : fail(Error::Div0);
}

template <bool Max> Operand fnMinMax(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    bool any = false;
    double best = 0;
    const CellValue error = visitNumbers<true>(calc, args, ctx, [&](double x, double) {
        if (!any || (Max ? x > best : x < best))
            best = x;
        any = true;
    });
    return error.isError() ? result(error) : number(best);
}

Operand fnCount(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double count = 0;
    visitValueRuns(calc, args, ctx, [&](const CellValue& v, bool fromReference, double times) {
        if (v.isNumber() || v.isBoolean())
            count += times;
        else if (!fromReference && v.isText() && !Calculator::toNumber(v).isError())
            ++count;
        return true;
    });
    return number(count);
}

Operand fnCountA(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    Args given;
    for (const FormulaNodePtr& arg : args) {
        if (arg->kind != FormulaNode::Kind::Missing)
            given.push_back(arg);
    }
    double count = 0;
    visitValueRuns(calc, given, ctx, [&](const CellValue&, bool, double times) {
        count += times;
        return true;
    });
    return number(count);
}

enum class Logic { And, Or, Xor };

// AND, OR and XOR (true when an odd number of the truth values are).
template <Logic Op> Operand fnAndOr(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    bool any = false;
    bool outcome = Op == Logic::And;
    CellValue error;
    const auto take = [&](const CellValue& v, bool fromReference) {
        if (v.isError()) {
            error = v;
            return false;
        }
        if (v.isEmpty() || (fromReference && v.isText()))
            return true;
        // A text given directly is no truth value, "TRUE" neither.
        const CellValue b = v.isText() ? CellValue::error(Error::Value) : Calculator::toBoolean(v);
        if (b.isError()) {
            error = b;
            return false;
        }
        any = true;
        if (Op == Logic::And)
            outcome = outcome && b.booleanValue();
        else if (Op == Logic::Or)
            outcome = outcome || b.booleanValue();
        else
            outcome = outcome != b.booleanValue();
        return true;
    };
    // An array's texts and places left empty are illegal among truth
    // values, where a range's texts and empty cells are passed over.
    // A value at many places counts once, or for XOR as often as it
    // changes the outcome (twice changes nothing).
    const auto takeArray = [&](const CellArray& values) {
        return values.forEachRun([&](const CellValue& v, double times) {
            if (v.isText() || v.isEmpty())
                error = CellValue::error(Error::IllegalArgument);
            const int takes = Op == Logic::Xor && std::fmod(times, 2) == 0 ? 2 : 1;
            for (int k = 0; k < takes; ++k) {
                if (error.isError() || !take(v, false))
                    return false;
            }
            return true;
        });
    };
    // Of the errors of several arguments, the last argument's.
    std::vector<ArgumentError> errors;
    for (const FormulaNodePtr& arg : args) {
        const Operand op = calc.evaluate(*arg, ctx);
        if (!op.isReference() && !op.array && op.value.isError())
            return result(op.value);
        error = CellValue();
        if (op.array)
            takeArray(*op.array);
        else
            visitOperand(calc, op, take);
        errors.push_back({error, isCellReference(*arg), true});
    }
    if (const CellValue settled = settledError(errors, ArgumentErrors::Last); settled.isError())
        return result(settled);
    return any ? boolean(outcome) : fail(Error::Value);
}

Operand fnNot(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue b = Calculator::toBoolean(calc.scalar(*args[0], ctx));
    return b.isError() ? result(b) : boolean(!b.booleanValue());
}

Operand fnTrue(Calculator&, const Args& args, const EvalContext&)
{
    return args.empty() ? boolean(true) : fail(Error::Value);
}

Operand fnFalse(Calculator&, const Args& args, const EvalContext&)
{
    return args.empty() ? boolean(false) : fail(Error::Value);
}

Operand fnNa(Calculator&, const Args&, const EvalContext&)
{
    return fail(Error::NA);
}

Operand fnIf(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 3)
        return fail(Error::Value);
    const CellValue condition = Calculator::toBoolean(calc.scalar(*args[0], ctx));
    if (condition.isError())
        return result(condition);
    const std::size_t branch = condition.booleanValue() ? 1 : 2;
    if (branch >= args.size())
        return branch == 1 ? number(0) : boolean(false);
    if (isMissing(args, branch))
        return number(0);
    return calc.evaluate(*args[branch], ctx);
}

Operand fnIfError(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    const Operand first = calc.evaluate(*args[0], ctx);
    if (calc.scalar(first, ctx).isError())
        return calc.evaluate(*args[1], ctx);
    return first;
}

template <int Axis> Operand fnRowColumn(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() > 1)
        return fail(Error::Value);
    if (isMissing(args, 0))
        return number(Axis == 0 ? ctx.row : ctx.col);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (!op.isReference())
        return notAReference(op);
    const CellRange& r = op.areas.front().range;
    return number(Axis == 0 ? r.r1 : r.c1);
}

Operand fnIsBlank(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    return boolean(op.isReference() && calc.scalar(op, ctx).isEmpty());
}

template <int What> Operand fnIsType(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    switch (What) {
    case 0:
        return boolean(v.isError());
    case 1:
        return boolean(v.isError() && v.errorValue() == Error::NA);
    case 2:
        return boolean(v.isNumber());
    case 3:
        return boolean(v.isText());
    case 4: // ISERR
        return boolean(v.isError() && v.errorValue() != Error::NA);
    case 5: // ISLOGICAL
        return boolean(v.isBoolean());
    default: // ISNONTEXT
        return boolean(!v.isText());
    }
}

// Mode 0 rounds half away from zero, 1 away from zero, -1 towards zero.
// The number of digits may be left out (0), as the reference spreadsheet
// takes ROUND(-2.5) in .ods files.
template <int Mode> Operand fnRound(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    const CellValue x = numberArg(calc, args, 0, ctx);
    if (x.isError())
        return result(x);
    double digits = 0;
    CellValue error;
    if (!integerArg(calc, args, 1, ctx, 0, digits, error))
        return result(error);
    const double value = x.toNumber();
    if (digits > 15 || value == 0)
        return number(value);
    const double scale = std::pow(10.0, std::fabs(digits));
    double scaled = significant(digits >= 0 ? value * scale : value / scale);
    // Rounding up or down takes the number at 12 significant digits, so
    // that 3.0000000000001 rounds up to 3, as the reference spreadsheet
    // rounds it.
    if (Mode != 0)
        scaled = significant(scaled, 12);
    double rounded = 0;
    if (Mode == 0)
        rounded = std::round(scaled);
    else if (Mode > 0)
        rounded = scaled < 0 ? -std::ceil(-scaled) : std::ceil(scaled);
    else
        rounded = std::trunc(scaled);
    return number(digits >= 0 ? rounded / scale : rounded * scale);
}

Operand fnAbs(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue x = numberArg(calc, args, 0, ctx);
    return x.isError() ? result(x) : number(std::fabs(x.toNumber()));
}

Operand fnInt(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue x = numberArg(calc, args, 0, ctx);
    return x.isError() ? result(x) : number(std::floor(significant(x.toNumber())));
}

Operand fnMod(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    const CellValue a = numberArg(calc, args, 0, ctx);
    if (a.isError())
        return result(a);
    const CellValue b = numberArg(calc, args, 1, ctx);
    if (b.isError())
        return result(b);
    const double x = a.toNumber();
    const double y = b.toNumber();
    if (y == 0)
        return fail(Error::Div0);
    double r = std::fmod(x, y);
    if (r != 0 && ((r < 0) != (y < 0)))
        r += y;
    if (Calculator::approxEqual(r, y))
        r = 0;
    return number(r);
}

Operand fnConcatenate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    QString text;
    double length = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        QString part;
        CellValue error;
        if (!textArg(calc, args, i, ctx, part, error))
            return result(error);
        length += double(characterCount(part));
        if (!fitsText(length))
            return fail(Error::Value);
        text += part;
    }
    return result(CellValue::text(text));
}

// LEFT (Side 0) and RIGHT (Side 1).
template <int Side> Operand fnLeftRight(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    QString text;
    CellValue error;
    double count = 1;
    if (!textArg(calc, args, 0, ctx, text, error) ||
        !integerArg(calc, args, 1, ctx, 1, count, error))
        return result(error);
    if (count < 0)
        return fail(Error::IllegalArgument);
    if (Side == 0)
        return result(CellValue::text(text.left(unitsOf(text, count))));
    return result(CellValue::text(
        text.mid(unitsOf(text, std::max(0.0, double(characterCount(text)) - count)))));
}

Operand fnMid(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    QString text;
    CellValue error;
    double start = 0;
    double count = 0;
    if (!textArg(calc, args, 0, ctx, text, error) ||
        !integerArg(calc, args, 1, ctx, 0, start, error) ||
        !integerArg(calc, args, 2, ctx, 0, count, error))
        return result(error);
    if (start < 1 || count < 0)
        return fail(Error::IllegalArgument);
    const qsizetype from = unitsOf(text, start - 1);
    return result(CellValue::text(text.mid(from, unitsOf(QStringView(text).mid(from), count))));
}

// LEN (0), TRIM (1), UPPER (2), LOWER (3).
template <int What> Operand fnText1(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    QString text;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, text, error))
        return result(error);
    switch (What) {
    case 0:
        return number(double(characterCount(text)));
    case 1: {
        QString out;
        for (const QStringView word :
             QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            out += word;
        }
        return result(CellValue::text(out));
    }
    case 2:
        return result(CellValue::text(text.toUpper()));
    default:
        return result(CellValue::text(text.toLower()));
    }
}

Operand fnValue(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    if (v.isError() || v.isNumber())
        return result(v);
    // A truth value is its number, in a text too ("TRUE" is 1).
    if (v.isBoolean())
        return number(v.toNumber());
    const QString word = v.textValue().trimmed();
    for (const bool truth : {true, false}) {
        if (word.compare(truth ? QLatin1String("TRUE") : QLatin1String("FALSE"),
                         Qt::CaseInsensitive) == 0)
            return number(truth ? 1 : 0);
    }
    const CellValue n = Calculator::toNumber(CellValue::text(Calculator::toText(v)));
    return n.isError() ? fail(Error::IllegalArgument) : result(n);
}

Operand fnText(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    CellValue v = calc.scalar(*args[0], ctx);
    if (v.isError())
        return result(v);
    QString format;
    CellValue error;
    if (!textArg(calc, args, 1, ctx, format, error))
        return result(error);
    if (v.isText()) {
        const CellValue n = Calculator::toNumber(v);
        if (!n.isError())
            v = n;
    } else if (v.isEmpty() || v.isBoolean()) {
        v = CellValue::number(v.toNumber());
    }
    // Each "@" of the format may stand for the whole text: a text that could
    // grow past the bound is refused before it is built.
    if (v.isText() &&
        !fitsText(double(format.count(QLatin1Char('@'))) * double(characterCount(v.textValue()))))
        return fail(Error::Value);
    const CellValue shown = calc.book().formatted(v, format);
    return !shown.isText() || fitsText(shown.textValue()) ? result(shown) : fail(Error::Value);
}

// The value at position i (from 0) of a one-row or one-column area.
CellValue lineValue(Calculator& calc, const SheetArea& area, bool vertical, int i)
{
    return vertical ? calc.cellValue(area.sheet, area.range.r1 + i, area.range.c1)
                    : calc.cellValue(area.sheet, area.range.r1, area.range.c1 + i);
}

// Whether the cell at that place, which holds value, meets the criterion.
bool meets(Calculator& calc, const Criterion& criterion, int sheet, int row, int col,
           const CellValue& value)
{
    // The place goes by one reference, so that the call fits std::function's
    // own storage: matching a cell allocates nothing.
    const struct
    {
        int sheet;
        int row;
        int col;
    } place{sheet, row, col};
    return criterion.matches(
        value, [&calc, &place] { return calc.shownText(place.sheet, place.row, place.col); });
}

// Which values of a line are the keys an approximate lookup of that value
// compares with it: those of its kind.
LookupKeys::Kind keyKind(const CellValue& lookup)
{
    using Kind = LookupKeys::Kind;
    return lookup.isNumber()    ? Kind::Numbers
           : lookup.isText()    ? Kind::Texts
           : lookup.isBoolean() ? Kind::TruthValues
                                : Kind::None;
}

bool isKey(const CellValue& v, LookupKeys::Kind kind)
{
    using Kind = LookupKeys::Kind;
    return (kind == Kind::Numbers && v.isNumber()) || (kind == Kind::Texts && v.isText()) ||
           (kind == Kind::TruthValues && v.isBoolean());
}

// The places (from 0) of a line's keys of one kind, collected in order.
// With endAtError an error met after one of them ends them, as the
// reference spreadsheet ends its search there (one before the first is
// passed over).
struct KeyPlaces
{
    LookupKeys::Kind kind;
    bool endAtError;
    std::vector<int> places;

    // Room for a line of length places at once: grown step by step, a long
    // line's places would be copied again and again, and past the
    // allocator's threshold each step maps fresh pages.
    KeyPlaces(LookupKeys::Kind kind, bool endAtError, int length)
        : kind(kind), endAtError(endAtError)
    {
        places.reserve(std::size_t(std::max(length, 0)));
    }

    // Takes the value at place i; false once the keys have ended.
    bool add(int i, const CellValue& v)
    {
        if (endAtError && v.isError() && !places.empty())
            return false;
        if (isKey(v, kind))
            places.push_back(i);
        return true;
    }
};

// A row or column of cells that a lookup searches, by position from 0.
struct AreaLine
{
    static constexpr bool range = true;
    Calculator& calc;
    const SheetArea& area;
    bool vertical;

    CellValue value(int i) const { return lineValue(calc, area, vertical, i); }
    bool matches(const Criterion& criterion, int i, const CellValue& v) const
    {
        return meets(calc, criterion, area.sheet, area.range.r1 + (vertical ? i : 0),
                     area.range.c1 + (vertical ? 0 : i), v);
    }
    // The places of the first length keys of that kind, an error ending
    // them; read once in a calculation, however many lookups search them.
    LookupKeys::Places keys(int length, LookupKeys::Kind kind) const
    {
        const CellRange& r = area.range;
        const LookupKeys::Line line{
            SheetArea{area.sheet, vertical ? CellRange{r.r1, r.c1, r.r1 + length - 1, r.c1}
                                           : CellRange{r.r1, r.c1, r.r1, r.c1 + length - 1}},
            kind};
        if (LookupKeys::Places kept = calc.lookupKeys(line))
            return kept;
        // The cells the line holds, in order: reading place by place costs
        // a search each.
        KeyPlaces keys(kind, true, length);
        calc.forEachValueWhile(line.area, [&](int row, int col, const CellValue& v) {
            return keys.add(vertical ? row - r.r1 : col - r.c1, v);
        });
        auto places = std::make_shared<const std::vector<int>>(std::move(keys.places));
        calc.keepLookupKeys(line, places);
        return places;
    }
};

// A row or column of an array's values.
struct ArrayLine
{
    static constexpr bool range = false;
    const CellArray& values;
    bool vertical;

    CellValue value(int i) const { return vertical ? values.at(i, 0) : values.at(0, i); }
    static bool matches(const Criterion& criterion, int, const CellValue& v)
    {
        return criterion.matches(v, [&v] { return Calculator::toText(v); });
    }
};

// How an approximate lookup searches an array: by halves over all its
// values (MATCH), by halves over those of the lookup value's kind (LOOKUP,
// so that LOOKUP(2,1/(A1:A9="x"),B1:B9) passes over the errors to the last
// "x"), or in order up to the first value past the lookup value (VLOOKUP
// and HLOOKUP).
enum class ArraySearch { Halves, HalvesOfKind, InOrder };

// Position (from 0) of the lookup value in a line of length values, -1
// when absent. Type 0 looks for a value the lookup value matches, as a
// criterion does under the book's settings; 1 for the last value not
// above it in an ascending line; -1 for the last value not below it in a
// descending line, a range searched by halves (see LookupHalves) and an
// array as search says, so that a line that is not sorted gives what the
// reference spreadsheet gives. A sorted lookup of a pattern takes the first
// value it matches, if any.
template <class Line>
int findIn(const Line& line, int length, CriterionSyntax syntax, const CellValue& lookup, int type,
           ArraySearch search = ArraySearch::Halves)
{
    const Criterion equal = Criterion::lookupValue(lookup, syntax);
    if (type == 0 || equal.isPattern()) {
        for (int i = 0; i < length; ++i) {
            const CellValue v = line.value(i);
            if (!v.isEmpty() && line.matches(equal, i, v))
                return i;
        }
        if (type == 0)
            return -1;
    }
    const LookupKeys::Kind kind = keyKind(lookup);
    const auto order = [&lookup, type](const CellValue& v) {
        const int c = Calculator::compare(v, lookup);
        return type > 0 ? c : -c;
    };
    if (!Line::range && search == ArraySearch::Halves) {
        return LookupHalves::inArray(
            length,
            [&](int i) {
                const CellValue v = line.value(i);
                return isKey(v, kind) ? order(v) : 1;
            },
            [&](int i) { return line.value(i).isError(); });
    }
    // The values that compare with the lookup value, in their order (in a
    // range, and an array searched in order, up to an error): their places
    // only, the search reads again the few it compares.
    const LookupKeys::Places keys = [&]() -> LookupKeys::Places {
        if constexpr (Line::range)
            return line.keys(length, kind);
        KeyPlaces read(kind, search == ArraySearch::InOrder, length);
        for (int i = 0; i < length;)
            i = read.add(i, line.value(i)) ? i + 1 : length;
        return std::make_shared<const std::vector<int>>(std::move(read.places));
    }();
    const std::vector<int>& places = *keys;
    const auto orderAt = [&](int k) { return order(line.value(places[std::size_t(k)])); };
    if (search == ArraySearch::InOrder && !Line::range) {
        int found = -1;
        for (int k = 0; k < int(places.size()) && orderAt(k) <= 0; ++k)
            found = places[std::size_t(k)];
        return found;
    }
    const int at =
        Line::range ? LookupHalves::inRange(int(places.size()), orderAt, lookup.isText())
                    : LookupHalves::inArray(int(places.size()), orderAt, [](int) { return false; });
    return at < 0 ? -1 : places[std::size_t(at)];
}

int findInLine(Calculator& calc, const SheetArea& area, bool vertical, int length,
               const CellValue& lookup, int type)
{
    return findIn(AreaLine{calc, area, vertical}, length, calc.book().criterionSyntax(), lookup,
                  type);
}

// The length of an area's line, whole rows and columns bounded by the used
// part of the sheet.
int lineLength(Calculator& calc, const SheetArea& area, bool vertical)
{
    const CellRange& r = area.range;
    return vertical ? std::min(r.r2, std::max(r.r1, calc.lastRow(area.sheet))) - r.r1 + 1
                    : std::min(r.c2, std::max(r.c1, calc.lastCol(area.sheet))) - r.c1 + 1;
}

bool singleArea(const Operand& op, CellValue& error)
{
    if (op.isReference() && op.areas.size() == 1)
        return true;
    error = !op.isReference()    ? notAReference(op).value
            : op.value.isError() ? op.value
                                 : CellValue::error(Error::NA);
    return false;
}

Operand fnMatch(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    const CellValue lookup = calc.scalar(*args[0], ctx);
    if (lookup.isError())
        return result(lookup);
    const Operand where = calc.evaluate(*args[1], ctx);
    CellValue error;
    // Only the sign of the type's whole part counts, however large it is.
    double type = 1;
    if ((!where.array && !singleArea(where, error)) || !realArg(calc, args, 2, ctx, 1, type, error))
        return result(error);
    type = std::trunc(type);
    const CellValue sought = lookup.isEmpty() ? CellValue::number(0) : lookup;
    const int order = type > 0 ? 1 : type < 0 ? -1 : 0;
    int at = -1;
    if (where.array) {
        const CellArray& values = *where.array;
        if (values.rows > 1 && values.cols > 1)
            return fail(Error::NA);
        const bool vertical = values.cols == 1;
        at = findIn(ArrayLine{values, vertical}, vertical ? values.rows : values.cols,
                    calc.book().criterionSyntax(), sought, order);
    } else {
        const SheetArea& area = where.areas.front();
        if (area.range.rows() > 1 && area.range.cols() > 1)
            return fail(Error::NA);
        const bool vertical = area.range.cols() == 1;
        at = findInLine(calc, area, vertical, lineLength(calc, area, vertical), sought, order);
    }
    return at < 0 ? fail(Error::NA) : number(at + 1);
}

// VLOOKUP (Vertical true) and HLOOKUP: the lookup value searched in the
// first column (row) of the table, the result taken from the given column
// (row) of the table.
template <bool Vertical>
Operand fnLookup(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 3 || args.size() > 4)
        return fail(Error::Value);
    const CellValue lookup = calc.scalar(*args[0], ctx);
    if (lookup.isError())
        return result(lookup);
    const Operand table = calc.evaluate(*args[1], ctx);
    CellValue error;
    double index = 0;
    if ((!table.array && !singleArea(table, error)) ||
        !integerArg(calc, args, 2, ctx, 0, index, error))
        return result(error);
    bool approximate = true;
    if (!isMissing(args, 3)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[3], ctx));
        if (b.isError())
            return result(b);
        approximate = b.booleanValue();
    }
    const CellValue sought = lookup.isEmpty() ? CellValue::number(0) : lookup;
    if (table.array) {
        const CellArray& values = *table.array;
        if (index < 1 || index > (Vertical ? values.cols : values.rows))
            return fail(Error::IllegalArgument);
        const int at = findIn(ArrayLine{values, Vertical}, Vertical ? values.rows : values.cols,
                              calc.book().criterionSyntax(), sought, approximate ? 1 : 0,
                              ArraySearch::InOrder);
        if (at < 0)
            return fail(Error::NA);
        const int offset = int(index) - 1;
        return result(Vertical ? values.at(at, offset) : values.at(offset, at));
    }
    const SheetArea& area = table.areas.front();
    if (index < 1 || index > (Vertical ? area.range.cols() : area.range.rows()))
        return fail(Error::IllegalArgument);
    SheetArea first = area;
    if (Vertical)
        first.range.c2 = first.range.c1;
    else
        first.range.r2 = first.range.r1;
    const int at = findInLine(calc, first, Vertical, lineLength(calc, first, Vertical), sought,
                              approximate ? 1 : 0);
    if (at < 0)
        return fail(Error::NA);
    const int offset = int(index) - 1;
    return result(Vertical
                      ? calc.cellValue(area.sheet, area.range.r1 + at, area.range.c1 + offset)
                      : calc.cellValue(area.sheet, area.range.r1 + offset, area.range.c1 + at));
}

Operand fnChoose(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2)
        return fail(Error::Value);
    double index = 0;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, index, error))
        return result(error);
    if (index < 1 || index >= double(args.size()))
        return fail(Error::IllegalArgument);
    return calc.evaluate(*args[std::size_t(index)], ctx);
}

Operand fnProduct(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    double product = 1;
    bool any = false;
    const CellValue error = visitNumbers<true>(calc, args, ctx, [&](double x, double times) {
        product *= times == 1 ? x : std::pow(x, times);
        any = true;
    });
    return error.isError() ? result(error) : number(any ? product : 0);
}

// SUMPRODUCT: the sum of the products of the arguments' values at each
// place; the arguments are arrays of one size (array expressions such as
// (A1:A5>2)*B1:B5 included), whose texts and empty cells count as 0.
Operand fnSumProduct(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty())
        return fail(Error::Value);
    ArrayEvaluator evaluator(calc, ctx);
    std::vector<CellArray> arrays;
    for (const FormulaNodePtr& arg : args) {
        arrays.push_back(evaluator.evaluate(*arg));
        if (arrays.back().isSingle() && arrays.back().rest.isError())
            return result(arrays.back().rest);
        if (arrays.back().rows != arrays.front().rows || arrays.back().cols != arrays.front().cols)
            return fail(Error::IllegalArgument);
    }
    const auto factor = [](const CellValue& v) {
        return v.isNumber() || v.isBoolean() ? v.toNumber() : 0.0;
    };
    int blockRows = 0;
    int blockCols = 0;
    for (const CellArray& a : arrays) {
        blockRows = std::max(blockRows, a.blockRows);
        blockCols = std::max(blockCols, a.blockCols);
    }
    // Down each column, the first column first, so that of several errors
    // the first there is the answer.
    Total sum;
    for (int c = 0; c < blockCols; ++c) {
        for (int r = 0; r < blockRows; ++r) {
            double product = 1;
            for (const CellArray& a : arrays) {
                const CellValue& v = a.at(r, c);
                if (v.isError())
                    return result(v);
                product *= factor(v);
            }
            sum.add(product);
        }
    }
    // The places beyond every array's held values: the same product each.
    const double beyond =
        double(arrays.front().rows) * arrays.front().cols - double(blockRows) * blockCols;
    if (beyond > 0) {
        double product = 1;
        for (const CellArray& a : arrays) {
            if (a.rest.isError())
                return result(a.rest);
            product *= factor(a.rest);
        }
        sum.add(product * beyond);
    }
    return number(sum.value());
}

// SIGN (0), SQRT (1).
template <int What> Operand fnMath1(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue x = numberArg(calc, args, 0, ctx);
    if (x.isError())
        return result(x);
    const double v = x.toNumber();
    if (What == 0)
        return number(v > 0 ? 1 : v < 0 ? -1 : 0);
    return v < 0 ? fail(Error::IllegalArgument) : number(std::sqrt(v));
}

Operand fnPower(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    const CellValue x = numberArg(calc, args, 0, ctx);
    if (x.isError())
        return result(x);
    const CellValue y = numberArg(calc, args, 1, ctx);
    if (y.isError())
        return result(y);
    return result(Calculator::power(x.toNumber(), y.toNumber()));
}

Operand fnExact(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    QString a;
    QString b;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, a, error) || !textArg(calc, args, 1, ctx, b, error))
        return result(error);
    return boolean(a == b);
}

Operand fnRept(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 2)
        return fail(Error::Value);
    QString text;
    CellValue error;
    double times = 0;
    if (!textArg(calc, args, 0, ctx, text, error) ||
        !integerArg(calc, args, 1, ctx, 0, times, error))
        return result(error);
    if (times < 0 || !fitsText(double(characterCount(text)) * times))
        return fail(Error::Value);
    return result(CellValue::text(text.repeated(qsizetype(times))));
}

Operand fnSubstitute(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 3 || args.size() > 4)
        return fail(Error::Value);
    QString text;
    QString from;
    QString to;
    CellValue error;
    double instance = 0;
    if (!textArg(calc, args, 0, ctx, text, error) || !textArg(calc, args, 1, ctx, from, error) ||
        !textArg(calc, args, 2, ctx, to, error) ||
        !integerArg(calc, args, 3, ctx, 0, instance, error))
        return result(error);
    if (!isMissing(args, 3) && instance < 1)
        return fail(Error::Value);
    if (from.isEmpty())
        return result(CellValue::text(text));
    if (instance == 0) {
        // The length it would have, before the text is built: the
        // occurrences replace does not overlap.
        const double growth = double(characterCount(to)) - double(characterCount(from));
        double occurrences = 0;
        for (qsizetype at = text.indexOf(from); growth > 0 && at >= 0;
             at = text.indexOf(from, at + from.size()))
            ++occurrences;
        if (growth > 0 && !fitsText(double(characterCount(text)) + occurrences * growth))
            return fail(Error::Value);
        return result(CellValue::text(text.replace(from, to)));
    }
    qsizetype at = -1;
    // Counted as a number: an instance past the text's occurrences (1E300)
    // ends at the last of them, never as a count of its own.
    for (double k = 0; k < instance; ++k) {
        at = text.indexOf(from, at + 1);
        if (at < 0)
            return result(CellValue::text(text));
    }
    if (!fitsText(double(characterCount(text)) - double(characterCount(from)) +
                  double(characterCount(to))))
        return fail(Error::Value);
    return result(CellValue::text(text.replace(at, from.size(), to)));
}

// FIND (case matters) and SEARCH (case does not): position from 1 of the
// first text in the second, from an optional start position.
template <bool CaseSensitive>
Operand fnFind(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    QString what;
    QString within;
    CellValue error;
    double start = 1;
    if (!textArg(calc, args, 0, ctx, what, error) || !textArg(calc, args, 1, ctx, within, error) ||
        !realArg(calc, args, 2, ctx, 1, start, error))
        return result(error);
    // A start past the text, however far, finds nothing.
    start = std::trunc(start);
    if (!functions::within(start, 1, double(within.size()) + 1) || what.isEmpty())
        return fail(Error::Value);
    const qsizetype from = qsizetype(start) - 1;
    // SEARCH reads wildcards or a regular expression as the book says.
    if (!CaseSensitive) {
        if (const auto pattern = Criterion::searchPattern(what, calc.book().criterionSyntax())) {
            // A match of no characters ("d*" before any d) finds nothing.
            QRegularExpressionMatchIterator matches = pattern->globalMatch(within, from);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                if (match.capturedLength() > 0)
                    return number(double(
                        characterCount(QStringView(within).left(match.capturedStart())) + 1));
            }
            return fail(Error::Value);
        }
    }
    const qsizetype at =
        within.indexOf(what, from, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // The position counts characters, as LEN does; the start counts units
    // of the text, as in the reference spreadsheet.
    return at < 0 ? fail(Error::Value)
                  : number(double(characterCount(QStringView(within).left(at)) + 1));
}

Operand fnCountBlank(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (op.array) {
        // An array's empty places and empty texts are blank.
        double blank = 0;
        op.array->forEachRun([&](const CellValue& v, double times) {
            if (v.isEmpty() || (v.isText() && v.textValue().isEmpty()))
                blank += times;
            return true;
        });
        return number(blank);
    }
    if (!op.isReference() || op.areas.size() != 1)
        return notAReference(op);
    const SheetArea& area = op.areas.front();
    const Sheet& sheet = calc.book().sheet(area.sheet);
    double filled = 0;
    // An empty text that a formula yields counts as blank; one held as a
    // constant does not.
    calc.forEachValue(area, [&](int row, int col, const CellValue& v) {
        if (!v.isText() || !v.textValue().isEmpty() || !sheet.cell(row, col)->hasFormula())
            ++filled;
    });
    return number(double(area.range.rows()) * double(area.range.cols()) - filled);
}

Operand fnN(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    if (v.isError())
        return result(v);
    return number(v.isNumber() || v.isBoolean() ? v.toNumber() : 0);
}

// INDEX of an array: the value at the row and column (from 1), or the
// whole of a row (column 0) or column (row 0); one number given for an
// array of one row is its column.
Operand partOf(const CellArray& values, double row, double col, bool noColumn)
{
    if (noColumn && values.rows == 1 && values.cols > 1)
        std::swap(row, col);
    if (row < 0 || col < 0 || row > values.rows || col > values.cols)
        return fail(Error::IllegalArgument);
    CellArray part;
    const int top = row > 0 ? int(row) - 1 : 0;
    const int left = col > 0 ? int(col) - 1 : 0;
    part.rows = row > 0 ? 1 : values.rows;
    part.cols = col > 0 ? 1 : values.cols;
    if (part.isSingle())
        return result(values.at(top, left));
    // The values held one by one stay so; the places past them are the
    // array's rest.
    part.blockRows = row > 0 ? 1 : std::min(values.rows, values.blockRows);
    part.blockCols = col > 0 ? 1 : std::min(values.cols, values.blockCols);
    part.rest = values.rest;
    for (int r = 0; r < part.blockRows; ++r) {
        for (int c = 0; c < part.blockCols; ++c)
            part.block.push_back(values.at(top + r, left + c));
    }
    return Operand::of(std::move(part));
}

Operand fnIndex(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 4)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (!op.isReference() && !op.array)
        return notAReference(op);
    double row = 0;
    double col = 0;
    double areaNumber = 1;
    CellValue error;
    if (!integerArg(calc, args, 1, ctx, 0, row, error) ||
        !integerArg(calc, args, 2, ctx, 0, col, error) ||
        !integerArg(calc, args, 3, ctx, 1, areaNumber, error))
        return result(error);
    if (op.array)
        return areaNumber == 1 ? partOf(*op.array, row, col, isMissing(args, 2)) : fail(Error::Ref);
    if (areaNumber < 1 || areaNumber > double(op.areas.size()))
        return fail(Error::Ref);
    SheetArea area = op.areas[std::size_t(areaNumber) - 1];
    CellRange& r = area.range;
    if (isMissing(args, 2) && r.rows() == 1 && r.cols() > 1) {
        col = row;
        row = 0;
    }
    if (row < 0 || col < 0 || row > r.rows() || col > r.cols())
        return fail(Error::IllegalArgument);
    if (row > 0)
        r.r1 = r.r2 = r.r1 + int(row) - 1;
    if (col > 0)
        r.c1 = r.c2 = r.c1 + int(col) - 1;
    return Operand{CellValue(), {area}};
}

// The cells of ranges[0] that meet every criterion (each on the cells at the
// same place of its own range), visited with their place in the range, row
// by row. Only the places where a range holds a cell are visited; at every
// other place every range is empty, so those are counted, not visited: the
// answer is how many of them meet the criteria (an empty cell meets "" and
// "<>1"); nothing when the ranges differ in size.
template <class Visit>
std::optional<double> forEachMatch(Calculator& calc, const std::vector<SheetArea>& ranges,
                                   const std::vector<Criterion>& criteria, Visit visit)
{
    const CellRange& first = ranges.front().range;
    for (const SheetArea& area : ranges) {
        if (area.range.rows() != first.rows() || area.range.cols() != first.cols())
            return std::nullopt;
    }
    std::vector<std::pair<int, int>> places;
    for (const SheetArea& area : ranges) {
        calc.forEachValue(area, [&](int row, int col, const CellValue&) {
            places.emplace_back(row - area.range.r1, col - area.range.c1);
        });
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const auto& [r, c] : places) {
        bool all = true;
        for (std::size_t k = 0; all && k < criteria.size(); ++k) {
            const SheetArea& area = ranges[k + 1];
            const int row = area.range.r1 + r;
            const int col = area.range.c1 + c;
            all = meets(calc, criteria[k], area.sheet, row, col,
                        calc.cellValue(area.sheet, row, col));
        }
        if (all)
            visit(r, c);
    }
    const bool emptyMatches = std::all_of(criteria.begin(), criteria.end(),
                                          [](const Criterion& c) { return c.matchesEmpty(); });
    return emptyMatches ? double(first.rows()) * first.cols() - double(places.size()) : 0;
}

// SUMIF (Sum true) and COUNTIF: the cells of the first range that meet the
// criterion, summing the cells at the same places from the first cell of
// the optional sum range; an error there is the sum's result, the last down
// the columns of several.
template <bool Sum>
Operand fnIfAggregate(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > (Sum ? 3u : 2u))
        return fail(Error::Value);
    const Operand range = calc.evaluate(*args[0], ctx);
    if (!Sum && range.array) {
        // COUNTIF of an array: its values that meet the criterion.
        const CellValue criterionValue = calc.scalar(*args[1], ctx);
        if (criterionValue.isError())
            return result(criterionValue);
        const Criterion criterion(criterionValue, calc.book().criterionSyntax());
        double count = 0;
        range.array->forEachRun([&](const CellValue& v, double times) {
            if (v.isEmpty() ? criterion.matchesEmpty()
                            : criterion.matches(v, [&v] { return Calculator::toText(v); }))
                count += times;
            return true;
        });
        return number(count);
    }
    if (!range.isReference() || range.areas.size() != 1)
        return notAReference(range);
    const CellValue criterionValue = calc.scalar(*args[1], ctx);
    if (criterionValue.isError())
        return result(criterionValue);
    const SheetArea& area = range.areas.front();
    SheetArea sums = area;
    if (!isMissing(args, 2)) {
        const Operand given = calc.evaluate(*args[2], ctx);
        if (!given.isReference())
            return notAReference(given);
        if (given.areas.size() != 1)
            return fail(Error::Value);
        sums = given.areas.front();
        sums.range.r2 = sums.range.r1 + area.range.rows() - 1;
        sums.range.c2 = sums.range.c1 + area.range.cols() - 1;
    }
    Total total;
    double count = 0;
    LastErrorDown error;
    const auto beyond =
        forEachMatch(calc, {sums, area}, {Criterion(criterionValue, calc.book().criterionSyntax())},
                     [&](int r, int c) {
                         ++count;
                         if (!Sum)
                             return;
                         const CellValue v =
                             calc.cellValue(sums.sheet, sums.range.r1 + r, sums.range.c1 + c);
                         error.meet(r, c, v);
                         if (v.isNumber())
                             total.add(v.toNumber());
                     });
    if (error.error.isError())
        return result(error.error);
    return number(Sum ? total.value() : count + beyond.value_or(0));
}

// SUMIFS (What 0), COUNTIFS (1), AVERAGEIF (2), MAXIFS (3), MINIFS (4) and
// AVERAGEIFS (5). SUMIFS, MAXIFS, MINIFS and AVERAGEIFS take the range of
// values first and then pairs of range and criterion; COUNTIFS only the
// pairs; AVERAGEIF one pair and an optional range to average. MAXIFS and
// MINIFS give 0 when no number meets the criteria. An error among the values
// of the cells that meet them is the result of all but COUNTIFS, the last
// down the columns of several.
template <int What> Operand fnMultiIf(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    constexpr bool extreme = What == 3 || What == 4;
    constexpr bool average = What == 2 || What == 5;
    constexpr bool valuesFirst = What == 0 || extreme || What == 5;
    const std::size_t firstPair = valuesFirst ? 1 : 0;
    const bool valid = What == 2
                           ? args.size() == 2 || args.size() == 3
                           : args.size() >= firstPair + 2 && (args.size() - firstPair) % 2 == 0;
    if (!valid)
        return fail(Error::Value);
    std::vector<SheetArea> ranges(1);
    std::vector<Criterion> criteria;
    // The range argument i names, or what the function answers when it names none.
    const auto area = [&](std::size_t i, SheetArea& out) -> std::optional<Operand> {
        const Operand op = calc.evaluate(*args[i], ctx);
        if (!op.isReference())
            return notAReference(op);
        if (op.areas.size() != 1)
            return fail(Error::Value);
        out = op.areas.front();
        return std::nullopt;
    };
    const std::size_t pairsEnd = What == 2 ? 2 : args.size();
    for (std::size_t i = firstPair; i < pairsEnd; i += 2) {
        ranges.emplace_back();
        if (const auto failed = area(i, ranges.back()))
            return *failed;
        const CellValue c = calc.scalar(*args[i + 1], ctx);
        if (c.isError())
            return result(c);
        criteria.emplace_back(c, calc.book().criterionSyntax());
    }
    const std::size_t valuesArg = valuesFirst ? 0 : What == 2 && args.size() == 3 ? 2 : 1;
    if (What == 1 || (What == 2 && args.size() == 2))
        ranges.front() = ranges[1];
    else if (const auto failed = area(valuesArg, ranges.front()))
        return *failed;
    Total total;
    double count = 0;
    std::optional<double> bound;
    LastErrorDown error;
    const SheetArea& values = ranges.front();
    const auto beyond = forEachMatch(calc, ranges, criteria, [&](int r, int c) {
        if (What == 1) {
            ++count;
            return;
        }
        const CellValue v = calc.cellValue(values.sheet, values.range.r1 + r, values.range.c1 + c);
        error.meet(r, c, v);
        if (v.isNumber()) {
            const double x = v.toNumber();
            total.add(x);
            ++count;
            if (!bound || (What == 3 ? x > *bound : x < *bound))
                bound = x;
        }
    });
    if (!beyond)
        return fail(Error::IllegalArgument);
    if (error.error.isError())
        return result(error.error);
    if (extreme)
        return number(bound.value_or(0));
    if (average)
        return count == 0 ? fail(Error::Div0) : number(total.value() / count);
    return number(What == 1 ? count + *beyond : total.value());
}

// MEDIAN: as the functions that sort their numbers, the first argument's
// error, and a text given directly is an error in the list of arguments.
Operand fnMedian(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    std::vector<double> values;
    const CellValue error = visitNumbers(
        calc, args, ctx, [&](double x) { values.push_back(x); }, false, ArgumentErrors::First,
        Error::ParameterList);
    if (error.isError())
        return result(error);
    if (values.empty())
        return fail(Error::Value);
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return number(upper);
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle));
    return number((lower + upper) / 2);
}

// Whether LOOKUP reads the range or array op down its columns: when it has
// at least as many rows as columns.
bool lookupVertical(const Operand& op)
{
    return op.array ? op.array->rows >= op.array->cols
                    : op.areas.front().range.rows() >= op.areas.front().range.cols();
}

// Place i of the line LOOKUP answers from in op: its first column (row), or
// with last its last one (a table answering from itself). A range answers
// along its own shape and goes on into the cells past its end; an array
// answers along the line searched (vertical) and has no answer past its end.
CellValue lookupAnswer(Calculator& calc, const Operand& op, bool vertical, bool last, int i)
{
    if (op.array) {
        const CellArray& values = *op.array;
        if (i >= (vertical ? values.rows : values.cols))
            return CellValue::error(Error::NA);
        return vertical ? values.at(i, last ? values.cols - 1 : 0)
                        : values.at(last ? values.rows - 1 : 0, i);
    }
    SheetArea line = op.areas.front();
    const bool down = lookupVertical(op);
    if (last && down)
        line.range.c1 = line.range.c2;
    else if (last)
        line.range.r1 = line.range.r2;
    return lineValue(calc, line, down, i);
}

// LOOKUP in its vector form: the last value not above the lookup value in an
// ascending line, and the value at the same place of the result line (or of
// the line searched). A table searches its first column (row) and answers
// from its last when it has at least as many rows as columns (fewer). Each
// may be a range or an array.
Operand fnLookupVector(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(Error::Value);
    const CellValue lookup = calc.scalar(*args[0], ctx);
    if (lookup.isError())
        return result(lookup);
    CellValue error;
    const Operand searched = calc.evaluate(*args[1], ctx);
    if (!searched.array && !singleArea(searched, error))
        return result(error);
    Operand given;
    if (args.size() == 3) {
        given = calc.evaluate(*args[2], ctx);
        if (!given.array && !singleArea(given, error))
            return result(error);
        // An array answers from one row or column only.
        if (given.array && given.array->rows > 1 && given.array->cols > 1)
            return fail(Error::ParameterList);
    }
    const bool vertical = lookupVertical(searched);
    const CellValue sought = lookup.isEmpty() ? CellValue::number(0) : lookup;
    int at = -1;
    if (searched.array) {
        const CellArray& values = *searched.array;
        at = findIn(ArrayLine{values, vertical}, vertical ? values.rows : values.cols,
                    calc.book().criterionSyntax(), sought, 1, ArraySearch::HalvesOfKind);
    } else {
        SheetArea line = searched.areas.front();
        if (vertical)
            line.range.c2 = line.range.c1;
        else
            line.range.r2 = line.range.r1;
        at = findInLine(calc, line, vertical, lineLength(calc, line, vertical), sought, 1);
    }
    if (at < 0)
        return fail(Error::NA);
    return result(args.size() == 3 ? lookupAnswer(calc, given, vertical, false, at)
                                   : lookupAnswer(calc, searched, vertical, true, at));
}

const QHash<QString, FormulaFunction>& functionTable()
{
    static const QHash<QString, FormulaFunction> table = [] {
        Table all{
            {QStringLiteral("SUM"), fnSum},
            {QStringLiteral("AVERAGE"), fnAverage},
            {QStringLiteral("MIN"), fnMinMax<false>},
            {QStringLiteral("MAX"), fnMinMax<true>},
            {QStringLiteral("COUNT"), fnCount},
            {QStringLiteral("COUNTA"), fnCountA},
            {QStringLiteral("SUMIF"), fnIfAggregate<true>},
            {QStringLiteral("COUNTIF"), fnIfAggregate<false>},
            {QStringLiteral("AND"), fnAndOr<Logic::And>},
            {QStringLiteral("OR"), fnAndOr<Logic::Or>},
            {QStringLiteral("XOR"), fnAndOr<Logic::Xor>},
            {QStringLiteral("NOT"), fnNot},
            {QStringLiteral("TRUE"), fnTrue},
            {QStringLiteral("FALSE"), fnFalse},
            {QStringLiteral("NA"), fnNa},
            {QStringLiteral("IF"), fnIf},
            {QStringLiteral("IFERROR"), fnIfError},
            {QStringLiteral("ROW"), fnRowColumn<0>},
            {QStringLiteral("COLUMN"), fnRowColumn<1>},
            {QStringLiteral("ISBLANK"), fnIsBlank},
            {QStringLiteral("ISERROR"), fnIsType<0>},
            {QStringLiteral("ISNA"), fnIsType<1>},
            {QStringLiteral("ISNUMBER"), fnIsType<2>},
            {QStringLiteral("ISTEXT"), fnIsType<3>},
            {QStringLiteral("ROUND"), fnRound<0>},
            {QStringLiteral("ROUNDUP"), fnRound<1>},
            {QStringLiteral("ROUNDDOWN"), fnRound<-1>},
            {QStringLiteral("ABS"), fnAbs},
            {QStringLiteral("INT"), fnInt},
            {QStringLiteral("MOD"), fnMod},
            {QStringLiteral("CONCATENATE"), fnConcatenate},
            {QStringLiteral("LEFT"), fnLeftRight<0>},
            {QStringLiteral("RIGHT"), fnLeftRight<1>},
            {QStringLiteral("MID"), fnMid},
            {QStringLiteral("LEN"), fnText1<0>},
            {QStringLiteral("TRIM"), fnText1<1>},
            {QStringLiteral("UPPER"), fnText1<2>},
            {QStringLiteral("LOWER"), fnText1<3>},
            {QStringLiteral("VALUE"), fnValue},
            {QStringLiteral("TEXT"), fnText},
            {QStringLiteral("INDEX"), fnIndex},
            {QStringLiteral("MATCH"), fnMatch},
            {QStringLiteral("VLOOKUP"), fnLookup<true>},
            {QStringLiteral("HLOOKUP"), fnLookup<false>},
            {QStringLiteral("CHOOSE"), fnChoose},
            {QStringLiteral("PRODUCT"), fnProduct},
            {QStringLiteral("SUMPRODUCT"), fnSumProduct},
            {QStringLiteral("SIGN"), fnMath1<0>},
            {QStringLiteral("SQRT"), fnMath1<1>},
            {QStringLiteral("POWER"), fnPower},
            {QStringLiteral("EXACT"), fnExact},
            {QStringLiteral("REPT"), fnRept},
            {QStringLiteral("SUBSTITUTE"), fnSubstitute},
            {QStringLiteral("FIND"), fnFind<true>},
            {QStringLiteral("SEARCH"), fnFind<false>},
            {QStringLiteral("COUNTBLANK"), fnCountBlank},
            {QStringLiteral("N"), fnN},
            {QStringLiteral("ISERR"), fnIsType<4>},
            {QStringLiteral("ISLOGICAL"), fnIsType<5>},
            {QStringLiteral("ISNONTEXT"), fnIsType<6>},
            {QStringLiteral("SUMIFS"), fnMultiIf<0>},
            {QStringLiteral("COUNTIFS"), fnMultiIf<1>},
            {QStringLiteral("MAXIFS"), fnMultiIf<3>},
            {QStringLiteral("MINIFS"), fnMultiIf<4>},
            {QStringLiteral("AVERAGEIF"), fnMultiIf<2>},
            {QStringLiteral("AVERAGEIFS"), fnMultiIf<5>},
            {QStringLiteral("MEDIAN"), fnMedian},
            {QStringLiteral("LOOKUP"), fnLookupVector},
        };
        addReferenceFunctions(all);
        addNumberTextDateFunctions(all);
        addNewerFunctions(all);
        addDateTimeFunctions(all);
        addFinanceFunctions(all);
        addDepreciationFunctions(all);
        addDatabaseFunctions(all);
        addMeasureFunctions(all);
        addNumeralFunctions(all);
        addStatisticsFunctions(all);
        addPairedStatisticsFunctions(all);
        addMathFunctions(all);
        addTextFunctions(all);
        return all;
    }();
    return table;
}

} // namespace

namespace functions {

void visitArgumentValues(Calculator& calc, const Args& args, const EvalContext& ctx,
                         const std::function<bool(const CellValue&, bool)>& visit, ErrorOrder order)
{
    visitValues(calc, args, ctx, visit, order);
}

bool isCellReference(const FormulaNode& arg)
{
    return arg.kind == FormulaNode::Kind::Reference && !arg.ref.isArea && arg.ref.lastSheet == 0;
}

CellValue visitSettled(
    Calculator& calc, const Args& args, const EvalContext& ctx,
    const std::function<bool(const CellValue&, bool fromReference, CellValue& problem)>& take,
    ArgumentErrors rule, ErrorOrder order)
{
    std::vector<ArgumentError> errors;
    errors.reserve(args.size());
    bool found = false;
    for (const FormulaNodePtr& arg : args) {
        const Operand op = calc.evaluate(*arg, ctx);
        if (!op.isReference() && !op.array && op.value.isError())
            return op.value;
        // Past the first argument's error only what the others compute
        // may still stand before it.
        if (found && rule == ArgumentErrors::First)
            continue;
        ArgumentError read{CellValue(), isCellReference(*arg), false};
        visitOperand(
            calc, op,
            [&](const CellValue& v, bool fromReference) {
                if (take(v, fromReference, read.error))
                    return true;
                read.range = fromReference;
                return false;
            },
            order);
        found = found || read.error.isError();
        errors.push_back(read);
    }
    return settledError(errors, rule);
}

FirstErrorDown firstErrorDown(Calculator& calc, const SheetArea& area)
{
    FirstErrorDown met;
    calc.forEachValueWhile(area, [&](int row, int col, const CellValue& v) {
        met.meet(row, col, v);
        return !met.error.isError();
    });
    return met.error.isError() ? firstErrorDown(calc, area, met.row, met.col, met.error) : met;
}

FirstErrorDown firstErrorDown(Calculator& calc, const SheetArea& area, int row, int col,
                              const CellValue& met)
{
    FirstErrorDown first{row, col, met};
    // The cells before it in its row and above it were read already.
    if (col > area.range.c1 && row < area.range.r2) {
        calc.forEachValue(
            SheetArea{area.sheet, CellRange{row + 1, area.range.c1, area.range.r2, col - 1}},
            [&](int r, int c, const CellValue& v) { first.meet(r, c, v); });
    }
    return first;
}

CellValue firstErrorDown(const CellArray& values)
{
    const int heldRows = std::min(values.rows, values.blockRows);
    const int heldCols = std::min(values.cols, values.blockCols);
    for (int c = 0; c < heldCols; ++c) {
        for (int r = 0; r < heldRows; ++r) {
            if (values.at(r, c).isError())
                return values.at(r, c);
        }
        if (values.rows > heldRows && values.rest.isError())
            return values.rest;
    }
    return values.rest.isError() ? values.rest : CellValue();
}

CellValue collectNumbers(Calculator& calc, const Args& args, const EvalContext& ctx,
                         std::vector<double>& out)
{
    return visitNumbers(calc, args, ctx, [&](double x) { out.push_back(x); });
}

} // namespace functions

FormulaFunction findFormulaFunction(const QString& name)
{
    return functionTable().value(name, nullptr);
}

} // namespace wexo::sheet
