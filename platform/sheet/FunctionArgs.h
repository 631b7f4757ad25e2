#pragma once

#include "Calculator.h"
#include "FormulaFunctions.h"

#include <QHash>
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

// A number taken at 15 (or digits) significant digits, as spreadsheets
// show it, so that 2.675 * 100 counts as 267.5 and not as the
// 267.49999999999997 it computes to.
double significant(double x, int digits = 15);

// The argument as a number, or the error that prevents one.
CellValue numberArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx);

// The argument as a whole number (truncated), with a default when it is left
// out.
bool integerArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
                double fallback, double& out, CellValue& error);

// The argument as a number, with a default when it is left out.
bool realArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             double fallback, double& out, CellValue& error);

bool textArg(Calculator& calc, const Args& args, std::size_t i, const EvalContext& ctx,
             QString& out, CellValue& error);

// The function tables of the files beside the main one.
void addReferenceFunctions(Table& table);
void addNumberTextDateFunctions(Table& table);
void addNewerFunctions(Table& table);

} // namespace wexo::sheet::functions
