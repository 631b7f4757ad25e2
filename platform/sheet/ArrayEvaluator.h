#pragma once

#include "Calculator.h"
#include "CellArray.h"

#include <memory>
#include <vector>

namespace wexo::sheet {

// Evaluates expressions as arrays, where an array formula stands and where
// a function takes an array (SUMPRODUCT's arguments, MATCH's and LOOKUP's
// lookup arrays): a reference gives its cells, ROW and COLUMN of one the
// numbers of its rows or columns, and the operators apply to each value of
// the arrays they meet, an array of one row or column spreading over the
// other's rows or columns, arrays of different sizes meeting on the rows
// and columns both have. Every function takes part: the parameters it takes
// whole (a range or array: SUM's, COUNTIF's range, LARGE's values) receive
// their expression evaluated as an array, and where an array meets one of
// its parameters of single values the function applies at each place of
// it. Where a function that counts or totals a range at each place
// (SUBTOTAL, COUNTIF, SUMIF ...) meets OFFSET over an array, the range
// OFFSET gives at each place is that place's range.
//
// In an ordinary formula the same holds for a function's parameters of
// single values that meet an array constant (ROUND({1.25,2.35},1)), and for
// the parameters that take an array whatever is entered (see takesArrays);
// a range given for a single value there is its one cell in the formula's
// row or column.
class ArrayEvaluator
{
public:
    // At most this many values held one by one in an array; a larger one
    // is "#VALUE!" rather than all the memory there is.
    static constexpr long long MaxCells = 1 << 20;
    // At most this many cells read by a function applied at each place of
    // an array beside a range or array it takes whole (the places times the
    // cells of what it takes whole, or the cells of each place's range
    // OFFSET gives): SUMIF(A1:A9000,ROW(A1:A9000)) reads 81 million; a
    // larger one is "#VALUE!" rather than minutes spent on one formula.
    // LARGE, SMALL, RANK and the percentiles sort what they take whole
    // once for all the places, and read it once.
    static constexpr double MaxKeptReads = double(1 << 26);

    ArrayEvaluator(Calculator& calc, const EvalContext& context);

    // Whether an ordinary formula's call of the function evaluates an
    // argument as an array or applies at each place of one (formulaCall).
    static bool takesArrays(const FormulaNode& call);

    CellArray evaluate(const FormulaNode& node);
    // The value, reference or array the node gives evaluated as an array.
    Operand operand(const FormulaNode& node, bool keepReferences = false);
    // A function called in an ordinary formula (see takesArrays).
    Operand formulaCall(const FormulaNode& call);

    // The operators of formulas at each place of their operands.
    static CellArray unary(const FormulaNode& node, const CellArray& operand);
    static CellArray binary(char op, const CellArray& left, const CellArray& right,
                            bool caseSensitive);

private:
    // An argument's values, which a copy of the call reads one at a time
    // through node as the function applies at each place. Of a range given
    // to a function that asks about cells (ISBLANK), node is at each place
    // that place's cell (cells.sheet 0: none).
    struct Held
    {
        std::shared_ptr<FormulaNode> node;
        CellArray values;
        SheetArea cells{};
    };
    // The arguments of a copy of a call, and how much it reads.
    struct Call
    {
        std::shared_ptr<FormulaNode> node;
        std::vector<Held> mapped;
        // Arguments that give a range at each place: OFFSET copies whose
        // arguments are among mapped, and where the call reads their range.
        std::vector<std::pair<std::size_t, std::shared_ptr<FormulaNode>>> rangeAtEachPlace;
        double keptCells = 0;
    };

    CellArray fromOperand(const Operand& operand);
    double cellsRead(const Operand& operand) const;
    Operand arrayCall(const FormulaNode& node, bool keepReferences);
    CellArray rowsOrColumns(const FormulaNode& node);
    // Holds one argument of the call evaluated as an array (whole) or
    // for a single value.
    void holdArgument(Call& call, std::size_t i, bool whole);
    // Sets the call's mapped arguments to their values (or cells) at a
    // place (see combine).
    static void holdPlace(const Call& call, const std::vector<const CellValue*>& at, int row,
                          int col);
    // The call applied at each place of its mapped arguments.
    Operand applyAtEachPlace(Call& call, bool keepReferences);
    // The array of the operands' combined size whose every value is apply
    // of the operands' values at its place, apply(values, row, col) from 0
    // (row and col -1 for the places past the values held one by one).
    template <class Apply>
    static CellArray combine(const std::vector<const CellArray*>& operands, Apply apply);

    Calculator& m_calc;
    EvalContext m_context;
};

} // namespace wexo::sheet
