#pragma once

#include "Calculator.h"
#include "FormulaFunctions.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <functional>
#include <vector>

namespace wexo::sheet::functions {

// What the spreadsheet functions share: their results and the reading of
// their arguments.
using Args = std::vector<FormulaNodePtr>;
using Error = CellValue::Error;
using Table = QHash<QString, FormulaFunction>;

inline Operand result(const CellValue& v)
{
    return Operand::of(v);
}

inline Operand fail(Error e)
{
    return Operand::of(CellValue::error(e));
}

// What a function answers when an argument that must be a reference is
// not (ROW(1), COUNTIF(5,5)): the argument's own error, else an error in
// the list of arguments.
inline Operand notAReference(const Operand& op)
{
    return op.value.isError() ? result(op.value) : fail(Error::ParameterList);
}

inline Operand number(double n)
{
    return Operand::of(CellValue::number(n));
}

// A number, or "#NUM!" for one past the range of a number or none at all.
inline Operand finite(double x)
{
    return std::isfinite(x) ? number(x) : fail(Error::Num);
}

inline Operand boolean(bool b)
{
    return Operand::of(CellValue::boolean(b));
}

inline Operand text(const QString& t)
{
    return Operand::of(CellValue::text(t));
}

inline bool isMissing(const Args& args, std::size_t i)
{
    return i >= args.size() || args[i]->kind == FormulaNode::Kind::Missing;
}

// Compensated summation, so that long columns of cents add up exactly. A
// total past the range of a number stays so (its compensation, infinity
// less infinity, means nothing), so that the sum is "#NUM!" and not the 0
// that infinity and minus infinity cancel to.
struct Total
{
    double total = 0;
    double compensation = 0;
    void add(double x)
    {
        const double t = total + x;
        compensation += std::fabs(total) >= std::fabs(x) ? (total - t) + x : (x - t) + total;
        total = t;
    }
    double value() const
    {
        return std::isfinite(total) ? Calculator::approxAdd(total, compensation) : total;
    }
};

// Whether x lies within [low, high], the bounds a number is checked against
// before it becomes a count, index, code, day or month: never for a number
// that is not finite, which a check written as "x < low || x > high" lets
// through.
constexpr bool within(double x, double low, double high)
{
    return x >= low && x <= high;
}

// A number taken at 15 (or digits) significant digits, as spreadsheets
// show it, so that 2.675 * 100 counts as 267.5 and not as the
// 267.49999999999997 it computes to.
double significant(double x, int digits = 15);

// The whole part of a number as the reference spreadsheet takes it: at 15
// significant digits (2.9999999999999996 is 3) up to 2^41, past which a
// number holds no fraction worth rounding (2^53 stays 2^53).
double whole(double x);

// The argument as a number, or the error that prevents one.
CellValue numberArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx);

// The argument as a whole number (truncated), with a default when it is left
// out; one past the range of a 32-bit integer is an illegal argument.
bool integerArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
                double fallback, double& out, CellValue& error);

// The argument as a number, with a default when it is left out.
bool realArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             double fallback, double& out, CellValue& error);

bool textArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             QString& out, CellValue& error);

// Reads the arguments as numbers into values, whose entries hold the
// defaults of those left out; the call gives from `required` to
// values.size() arguments.
bool readNumbers(Calculator& calc, const Args& args, const EvalContext& ctx, std::size_t required,
                 std::vector<double>& values, CellValue& error);

// The days from start to end in a calendar of twelve months of 30 days, by
// the US method (European false) or the European one.
double days360(const QDate& start, const QDate& end, bool european);

// At most this many places of an array a function takes one by one (as
// a column of a million rows holds); an array of more (an expression over
// a whole sheet) is refused with "#NUM!" where its places past the values
// it holds would each have to be taken.
constexpr double MaxPlacesOneByOne = double(1 << 26);

// At most this many places of an array a function takes as runs of one
// value (SUM, COUNT, MIN ...), as many as the largest array the reference
// spreadsheet makes (256 whole columns); a larger one is "#NUM!".
constexpr double MaxArrayPlaces = double(1 << 28);

// Whether the array's places can be taken one by one.
inline bool takesOneByOne(const CellArray& values)
{
    return values.places() <= MaxPlacesOneByOne;
}

// Which error a range or array of several columns gives where a function
// reads it cell by cell and stops at the first error, as the reference
// spreadsheet reads it: down each column, the first column first (AVERAGE,
// MAX, the statistics functions ...), or row by row (NPV).
enum class ErrorOrder { DownColumns, ByRows };

// The first error down the columns among the places met(row, col) is
// given: the one of the leftmost column, the topmost of that column.
struct FirstErrorDown
{
    int row = 0;
    int col = 0;
    CellValue error;

    void meet(int r, int c, const CellValue& v)
    {
        if (v.isError() && (!error.isError() || c < col || (c == col && r < row))) {
            row = r;
            col = c;
            error = v;
        }
    }
};

// The last error down the columns among the places met(row, col) is
// given: the one of the rightmost column, the lowest of that column. SUMIF,
// SUMIFS and their kin read the values they take so, each error replacing
// the one before, and give the last.
struct LastErrorDown
{
    int row = 0;
    int col = 0;
    CellValue error;

    void meet(int r, int c, const CellValue& v)
    {
        if (v.isError() && (!error.isError() || c > col || (c == col && r > row))) {
            row = r;
            col = c;
            error = v;
        }
    }
};

// The first error of the area down its columns, given the first met
// reading it row by row (met, at row and col): only the columns before
// col may hold one further down, the cells after it are not read.
FirstErrorDown firstErrorDown(Calculator& calc, const SheetArea& area, int row, int col,
                              const CellValue& met);
// The same, finding first the first error reading it row by row; none when
// it holds none.
FirstErrorDown firstErrorDown(Calculator& calc, const SheetArea& area);

// The first error of the array down its columns; none when it holds none.
CellValue firstErrorDown(const CellArray& values);

// Visits the values of the arguments: every cell that holds something in a
// reference argument (fromReference true) and the value of every other
// argument. The visitor returns false to stop; the first error it meets in
// a range or array of several columns is the first in the order given.
void visitArgumentValues(Calculator& calc, const Args& args, const EvalContext& ctx,
                         const std::function<bool(const CellValue&, bool fromReference)>& visit,
                         ErrorOrder order = ErrorOrder::DownColumns);

// Which error a function gives of those its arguments hold, as the
// reference spreadsheet settles it. An error an argument computes (1/0 or
// NA() given, not read from a cell) is the answer at once, the first so
// computed. Else each argument gives the first error it holds (of a range
// or array, the first in the ErrorOrder), or the error a text given
// directly is where the function takes none, and of those the function
// gives:
enum class ArgumentErrors {
    // the first argument's: MEDIAN, MODE, LARGE and the others that sort
    // their numbers, CONCAT;
    First,
    // the last argument's: STDEV, VAR, DEVSQ, GEOMEAN, HARMEAN,
    // AND, OR, XOR;
    Last,
    // as SUM's kin read them, from the last argument back: an error read
    // from an argument that names one cell replaces the one found, a
    // range's counts only when none is, and a text given directly ends the
    // reading (SUM, AVERAGE, MIN, MAX, PRODUCT, AVERAGEA, MAXA, MINA,
    // AVEDEV);
    SumsFromLast,
    // the same, from the first argument on (NPV).
    SumsFromFirst,
};

// What one argument gave of the errors a function settles.
struct ArgumentError
{
    CellValue error;    // none when the argument gave none
    bool cell = false;  // the argument names one cell ("E1", not "E1:E1")
    bool range = false; // read from a reference or array, not given directly
};

// The error the function gives of those its arguments gave, in their order,
// by the rule; none when none did. With rangeEnds (SUM), reading from the
// last argument back ends at a range that gave one.
CellValue settledError(const std::vector<ArgumentError>& errors, ArgumentErrors rule,
                       bool rangeEnds = false);

// Whether an argument is one cell written as such ("E1", not "E1:E1").
bool isCellReference(const FormulaNode& arg);

// Visits the values of the arguments as visitArgumentValues does, each
// argument until take(value, fromReference, problem) sets the error that
// value is to the function and returns false; the error the function gives,
// settled by the rule, or none.
CellValue visitSettled(
    Calculator& calc, const Args& args, const EvalContext& ctx,
    const std::function<bool(const CellValue&, bool fromReference, CellValue& problem)>& take,
    ArgumentErrors rule, ErrorOrder order = ErrorOrder::DownColumns);

// The numbers of the arguments as SUM takes them, appended to out; the
// error that SUM would give instead, if any.
CellValue collectNumbers(Calculator& calc, const Args& args, const EvalContext& ctx,
                         std::vector<double>& out);

// The numbers of the arguments as the statistics functions (STDEV, VAR,
// MODE, LARGE, NPV ...) take them, appended to out: numbers and truth
// values, in references and given directly; texts in references are passed
// over, a text given directly is an error in the list of arguments. The
// error the function gives instead, settled by the rule, if any.
CellValue collectSample(Calculator& calc, const Args& args, const EvalContext& ctx,
                        std::vector<double>& out, ArgumentErrors rule = ArgumentErrors::First,
                        ErrorOrder order = ErrorOrder::DownColumns);

// Texts are cut and counted by character, as the reference spreadsheet
// does: a character past the 16-bit range (a surrogate pair) counts as one,
// and no cut leaves half of one, which a text sent on to a database would
// carry as a broken character.
qsizetype characterCount(QStringView text);

// Where the character after the first characters of the text begins (the
// text's size past its end).
qsizetype unitsOf(QStringView text, double characters);

// Whether a text of that length in characters may be what a formula
// builds: longer texts are "#VALUE!", checked before they are built, so
// that a book of a few formulas doubling a text cannot exhaust memory.
inline bool fitsText(double length)
{
    return length <= double(Calculator::MaxTextLength);
}

// Whether the text is one a formula may build.
bool fitsText(QStringView text);

// The function tables of the files beside the main one.
void addReferenceFunctions(Table& table);
void addNumberTextDateFunctions(Table& table);
void addNewerFunctions(Table& table);
void addDateTimeFunctions(Table& table);
void addFinanceFunctions(Table& table);
void addDepreciationFunctions(Table& table);
void addDatabaseFunctions(Table& table);
void addMeasureFunctions(Table& table);
void addNumeralFunctions(Table& table);
void addStatisticsFunctions(Table& table);
void addPairedStatisticsFunctions(Table& table);
void addMathFunctions(Table& table);
void addTextFunctions(Table& table);

} // namespace wexo::sheet::functions
