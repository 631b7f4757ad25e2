#pragma once

#include "Calculator.h"
#include "CellArray.h"

#include <memory>
#include <vector>

namespace wexo::sheet {

// Evaluates the arguments of the functions that take arrays without array
// entry (SUMPRODUCT): a reference gives its cells, ROW and COLUMN of one
// the numbers of its rows or columns, and the operators and the functions
// of single values (ABS, LEN, ROUND, IF, LN, HOUR ...) apply to each value
// of the arrays they meet, an array of one row or column spreading over
// the other's rows or columns, arrays of different sizes meeting on the
// rows and columns both have. A function that takes a range beside its
// single values (LARGE, RANK, SUBTOTAL) keeps the range and applies at
// each value of the others; a reference that OFFSET gives there at each
// value is that place's range. Any other node is evaluated as in a
// formula: a reference it yields gives its cells, a value or an array
// constant its values.
class ArrayEvaluator
{
public:
    // At most this many values held one by one in an array; a larger one
    // is "#VALUE!" rather than all the memory there is.
    static constexpr long long MaxCells = 1 << 20;
    // At most this many cells read by a function applied at each place of
    // an array beside a range it keeps (the places times the range's used
    // cells: LARGE(A1:A9000,ROW(A1:A9000)) reads 81 million); a larger one
    // is "#VALUE!" rather than minutes spent on one formula.
    static constexpr double MaxKeptReads = double(1 << 26);

    ArrayEvaluator(Calculator& calc, const EvalContext& context);

    CellArray evaluate(const FormulaNode& node);

    // The operators of formulas at each place of their operands.
    static CellArray unary(const FormulaNode& node, const CellArray& operand);
    static CellArray binary(char op, const CellArray& left, const CellArray& right,
                            bool caseSensitive);

private:
    // An array whose values are held in nodes, which a copy of the formula
    // reads in place of the argument that gave it.
    struct Held
    {
        std::shared_ptr<FormulaNode> node;
        CellArray values;
    };

    CellArray fromOperand(const Operand& operand);
    double usedCells(const Operand& operand) const;
    CellArray function(const FormulaNode& node);
    CellArray rowsOrColumns(const FormulaNode& node);
    // A copy of the function node whose arguments of single values that
    // give arrays read held nodes instead, added to held; the arguments a
    // function takes as ranges stay, but for the functions in them, and
    // the used cells of the ranges they give are added to keptCells.
    FormulaNodePtr withHeldArguments(const FormulaNode& node, std::vector<Held>& held,
                                     double& keptCells);
    // The array of the operands' combined size whose every value is apply
    // of the operands' values at its place.
    template <class Apply>
    static CellArray combine(const std::vector<CellArray>& operands, Apply apply);

    Calculator& m_calc;
    EvalContext m_context;
};

} // namespace wexo::sheet
