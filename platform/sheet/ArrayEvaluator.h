#pragma once

#include "Calculator.h"
#include "CellArray.h"

namespace wexo::sheet {

// Evaluates the arguments of the functions that take arrays without array
// entry (SUMPRODUCT): a reference gives its cells, and the operators and
// the functions of single values (ABS, LEN, ROUND, IF ...) apply to each
// value of the arrays they meet, an array of one row or column spreading
// over the other's rows or columns, arrays of different sizes meeting on
// the rows and columns both have. Any other node is evaluated as in a
// formula: a reference it yields gives its cells, a value one value.
class ArrayEvaluator
{
public:
    // At most this many values held one by one in an array; a larger one
    // is "#VALUE!" rather than all the memory there is.
    static constexpr long long MaxCells = 1 << 20;

    ArrayEvaluator(Calculator& calc, const EvalContext& context);

    CellArray evaluate(const FormulaNode& node);

private:
    CellArray fromOperand(const Operand& operand);
    CellArray function(const FormulaNode& node);
    // The array of the operands' combined size whose every value is apply
    // of the operands' values at its place.
    template <class Apply> CellArray combine(const std::vector<CellArray>& operands, Apply apply);

    Calculator& m_calc;
    EvalContext m_context;
};

} // namespace wexo::sheet
