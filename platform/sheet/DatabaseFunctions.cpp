// The database functions: DSUM, DAVERAGE, DCOUNT, DMAX and DMIN of a field
// of the records of a database (a range whose first row names its fields)
// that a criteria range selects, as the reference spreadsheet selects them:
// the criteria's first row names fields of the database, each row below
// holds conditions that a record meets together (as COUNTIF's criteria),
// and a record is selected when it meets the conditions of any row; an
// empty row holds none and selects nothing, criteria without a row of
// conditions select every record.
#include "Criterion.h"
#include "FunctionArgs.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace wexo::sheet::functions {

namespace {

// One condition of a criteria row: the database's column (from 0) and what
// its cell meets.
struct Condition
{
    int column = 0;
    Criterion criterion;
};

// The one area a database or criteria argument names; an error in the list
// of arguments for anything else, or the argument's own error.
std::optional<SheetArea> areaArg(Calculator& calc, const Args& args, std::size_t i,
                                 const EvalContext& ctx, CellValue& error)
{
    const Operand op = calc.evaluate(*args[i], ctx);
    if (op.isReference() && op.areas.size() == 1)
        return op.areas.front();
    error =
        op.value.isError() && !op.isReference() ? op.value : CellValue::error(Error::ParameterList);
    return std::nullopt;
}

// The column (from 0) of the database whose first row names the field,
// compared without regard to case; none when no column does.
std::optional<int> fieldColumn(Calculator& calc, const SheetArea& database, const QString& name)
{
    const CellRange& r = database.range;
    for (int c = r.c1; c <= r.c2; ++c) {
        const CellValue heading = calc.cellValue(database.sheet, r.r1, c);
        if (!heading.isEmpty() &&
            Calculator::toText(heading).compare(name, Qt::CaseInsensitive) == 0)
            return c - r.c1;
    }
    return std::nullopt;
}

// The column (from 0) the field argument names: a text names a field, a
// number counts columns from 1; none with DCOUNT's field left out, the
// records themselves counted.
bool fieldArg(Calculator& calc, const Args& args, const EvalContext& ctx, const SheetArea& database,
              std::optional<int>& column, CellValue& error)
{
    if (isMissing(args, 1))
        return true;
    const CellValue field = calc.scalar(*args[1], ctx);
    if (field.isError()) {
        error = field;
        return false;
    }
    if (field.isText()) {
        column = fieldColumn(calc, database, field.textValue());
        if (!column)
            error = CellValue::error(Error::ParameterList);
        return column.has_value();
    }
    const double n = std::trunc(field.toNumber());
    if (!within(n, 1, database.range.cols())) {
        error = CellValue::error(Error::Value);
        return false;
    }
    column = int(n) - 1;
    return true;
}

// The rows of conditions of the criteria range; an error in the list of
// arguments when its first row names a field the database lacks.
bool criteriaRows(Calculator& calc, const SheetArea& database, const SheetArea& criteria,
                  std::vector<std::vector<Condition>>& rows, CellValue& error)
{
    const CellRange& r = criteria.range;
    const int lastRow = std::min(r.r2, std::max(r.r1, calc.lastRow(criteria.sheet)));
    rows.resize(std::size_t(lastRow - r.r1));
    for (int c = r.c1; c <= r.c2; ++c) {
        const CellValue heading = calc.cellValue(criteria.sheet, r.r1, c);
        const std::optional<int> column = fieldColumn(calc, database, Calculator::toText(heading));
        if (!column) {
            error = CellValue::error(Error::ParameterList);
            return false;
        }
        for (int row = r.r1 + 1; row <= lastRow; ++row) {
            const CellValue v = calc.cellValue(criteria.sheet, row, c);
            if (!v.isEmpty())
                rows[std::size_t(row - r.r1 - 1)].push_back(
                    {*column, Criterion(v, calc.book().criterionSyntax())});
        }
    }
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return row.empty(); }),
        rows.end());
    return true;
}

// Whether the record (a row of the database) meets the conditions of a
// row of the criteria, or there are none.
bool selected(Calculator& calc, const SheetArea& database, int row,
              const std::vector<std::vector<Condition>>& rows)
{
    const auto meets = [&](const Condition& condition) {
        const int col = database.range.c1 + condition.column;
        return condition.criterion.matches(calc.cellValue(database.sheet, row, col), [&] {
            return calc.shownText(database.sheet, row, col);
        });
    };
    return rows.empty() || std::any_of(rows.begin(), rows.end(), [&](const auto& conditions) {
               return std::all_of(conditions.begin(), conditions.end(), meets);
           });
}

enum class Aggregate { Sum, Average, Count, Max, Min };

// DSUM, DAVERAGE, DCOUNT, DMAX and DMIN(database, field, criteria): the
// numbers of the field of the selected records, the first error among
// them the answer (of all but DCOUNT's records counted without a field).
template <Aggregate What>
Operand fnDatabase(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 3)
        return fail(Error::Value);
    CellValue error;
    const std::optional<SheetArea> database = areaArg(calc, args, 0, ctx, error);
    std::optional<int> column;
    if (!database || !fieldArg(calc, args, ctx, *database, column, error))
        return result(error);
    const std::optional<SheetArea> criteria = areaArg(calc, args, 2, ctx, error);
    std::vector<std::vector<Condition>> rows;
    if (!criteria || !criteriaRows(calc, *database, *criteria, rows, error))
        return result(error);
    if (!column && What != Aggregate::Count)
        return fail(Error::ParameterList);
    Total sum;
    double count = 0;
    std::optional<double> bound;
    const CellRange& r = database->range;
    const int lastRow = std::min(r.r2, std::max(r.r1, calc.lastRow(database->sheet)));
    for (int row = r.r1 + 1; row <= lastRow; ++row) {
        if (!selected(calc, *database, row, rows))
            continue;
        if (!column) {
            ++count;
            continue;
        }
        const CellValue v = calc.cellValue(database->sheet, row, r.c1 + *column);
        if (v.isError())
            return result(v);
        if (!v.isNumber() && !v.isBoolean())
            continue;
        const double x = v.toNumber();
        sum.add(x);
        ++count;
        if (!bound || (What == Aggregate::Max ? x > *bound : x < *bound))
            bound = x;
    }
    switch (What) {
    case Aggregate::Sum:
        return finite(sum.value());
    case Aggregate::Average:
        return count == 0 ? fail(Error::Div0) : finite(sum.value() / count);
    case Aggregate::Count:
        return number(count);
    default:
        return number(bound.value_or(0));
    }
}

} // namespace

void addDatabaseFunctions(Table& table)
{
    table.insert(QStringLiteral("DSUM"), fnDatabase<Aggregate::Sum>);
    table.insert(QStringLiteral("DAVERAGE"), fnDatabase<Aggregate::Average>);
    table.insert(QStringLiteral("DCOUNT"), fnDatabase<Aggregate::Count>);
    table.insert(QStringLiteral("DMAX"), fnDatabase<Aggregate::Max>);
    table.insert(QStringLiteral("DMIN"), fnDatabase<Aggregate::Min>);
}

} // namespace wexo::sheet::functions
