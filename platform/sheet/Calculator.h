#pragma once

#include "Book.h"
#include "CellArray.h"
#include "CellValue.h"
#include "FormulaNode.h"
#include "LookupKeys.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace wexo::sheet {

// What a formula node evaluates to: a value, or a reference to one or more
// areas (which functions such as SUM, ROW and INDEX take as such), or an
// array (an array constant, or an operator that meets one), whose first
// value is the value for everything that takes one value.
struct Operand
{
    CellValue value;
    std::vector<SheetArea> areas;
    std::shared_ptr<const CellArray> array = nullptr;

    bool isReference() const { return !areas.empty(); }
    static Operand of(const CellValue& v) { return Operand{v, {}, nullptr}; }
    static Operand of(CellArray&& values)
    {
        const CellValue first = values.at(0, 0);
        return Operand{first, {}, std::make_shared<const CellArray>(std::move(values))};
    }
};

// Where a formula is evaluated: the sheet and cell that hold it. Inside the
// definition of a defined name, the name's base cell too: relative
// references there move by the distance from the base to the cell.
struct EvalContext
{
    int sheet = 1;
    int row = 1;
    int col = 1;
    int depth = 0;
    int baseRow = 0; // 0: not inside a name
    int baseCol = 0;
};

// Evaluates formulas of a book with spreadsheet semantics and keeps cell
// values up to date. A value is current when it belongs to the book's
// present generation; a stale formula is brought up to date together with
// the stale formulas it depends on, deepest first, without recursion, so long
// chains do not exhaust the stack.
class Calculator
{
public:
    explicit Calculator(const Book& book);

    // The value of a cell, brought up to date.
    CellValue cellValue(int sheet, int row, int col);
    // Brings every formula up to date, also when recalculation is manual.
    void recalcAll();
    // The value of a formula evaluated in the given place.
    CellValue evaluateFormula(const FormulaNode& formula, const EvalContext& context);

    // --- for functions ---------------------------------------------------------
    Operand evaluate(const FormulaNode& node, const EvalContext& context);
    // A single value: references give their one cell, or the cell of the
    // evaluating row or column (implicit intersection), or "#VALUE!".
    CellValue scalar(const Operand& operand, const EvalContext& context);
    CellValue scalar(const FormulaNode& node, const EvalContext& context)
    {
        return scalar(evaluate(node, context), context);
    }
    // Calls visit for every cell of the area that holds something, row by
    // row, with its up-to-date value.
    void forEachValue(const SheetArea& area,
                      const std::function<void(int row, int col, const CellValue&)>& visit);
    // As forEachValue, until visit returns false: the cells after it are
    // neither read nor brought up to date. False when stopped so.
    bool forEachValueWhile(const SheetArea& area,
                           const std::function<bool(int row, int col, const CellValue&)>& visit);
    // The last row of the run of formulas (or errors the file holds) down a
    // column from a row that holds one: where the run of like cells the
    // reference spreadsheet reads a column by ends.
    int formulaRunEnd(int sheet, int col, int row);
    // The text the cell shows: its up-to-date value formatted by its number
    // format.
    QString shownText(int sheet, int row, int col);
    // The last used row and column of a sheet, to bound whole rows and columns.
    int lastRow(int sheet) const;
    int lastCol(int sheet) const;
    const Book& book() const { return m_book; }

    // The sorted numbers of a range or array a function takes whole, and
    // the error that stands in their way; read is false until the first
    // function that uses them fills them in.
    struct SortedNumbers
    {
        std::vector<double> values;
        CellValue error;
        bool read = false;
    };
    // While a function applies at each place of an array, a range or array
    // it takes whole (node) stays the same at every place: its numbers are
    // kept from keepNumbers to forgetNumbers, so that
    // LARGE(A1:A8000,ROW(A1:A8000)) reads and sorts its range once, not at
    // each of 8,000 places. keptNumbers gives them, null for a node not kept.
    void keepNumbers(const FormulaNode* node)
    {
        m_keptNumbers.emplace_back(node, std::make_unique<SortedNumbers>());
    }
    void forgetNumbers(const FormulaNode* node);
    SortedNumbers* keptNumbers(const FormulaNode& node);
    // The places of the keys approximate lookups found in a line in this
    // calculation (see LookupKeys), null when none are kept.
    LookupKeys::Places lookupKeys(const LookupKeys::Line& line) const
    {
        return m_lookupKeys.find(line, m_book.m_generation, m_book.m_visibility);
    }
    // Keeps them for the lookups after it when the line is long and every
    // formula in it is current, so that the values read stay its own.
    void keepLookupKeys(const LookupKeys::Line& line, LookupKeys::Places places);
    // Whether a row of the sheet is hidden (by hand, or by a filter with
    // byFilterOnly), noting that this generation's values rest on it.
    bool isRowHidden(const Sheet& sheet, int row, bool byFilterOnly);

    // Coercions of spreadsheet arithmetic and text functions: a number (or
    // the error that prevents one), a text, a truth value.
    // Texts read as numbers are also dates, times and fractions
    // ("12/31/2020", "10:30", "1 1/2"); truth values are the numbers 1 and 0,
    // in texts too.
    static CellValue toNumber(const CellValue& value);
    // The text of a value: a number at up to 15 significant digits, a truth
    // value as 1 or 0; of an error the name it shows, which is what a
    // criterion compares. A function that makes a text of a value takes
    // textOf, where an error stays that error and never becomes its name.
    static QString toText(const CellValue& value);
    static CellValue textOf(const CellValue& value)
    {
        return value.isError() ? value : CellValue::text(toText(value));
    }
    static CellValue toBoolean(const CellValue& value);
    // Spreadsheet comparison: numbers and truth values before texts; texts
    // in alphabetical order, and when case counts, texts that differ only in
    // case with lower case first ("a" before "A", both before "b"); numbers
    // equal within rounding noise.
    static int compare(const CellValue& a, const CellValue& b, bool caseSensitive = false);
    // The operators of formulas on values: a sign or percent (node), and
    // the arithmetic, comparison and "&" operators (op as in FormulaNode).
    static CellValue unary(const FormulaNode& node, const CellValue& operand);
    static CellValue binary(char op, const CellValue& left, const CellValue& right,
                            bool caseSensitive);
    // The longest text a formula builds, in characters as LEN counts them,
    // as REPT allows it; a longer one is "#VALUE!".
    static constexpr qsizetype MaxTextLength = 32767;
    // x to the power y: an odd root of a negative number is negative; no
    // finite result is "#NUM!".
    static CellValue power(double x, double y);
    static double approxAdd(double a, double b);
    static bool approxEqual(double a, double b);

private:
    // Whether formulas are to be computed no more for now: the book's
    // interruption question answered yes, or is being asked (see
    // Book::setInterruption).
    bool halted();
    Cell* findCell(int sheet, int row, int col) const;
    // What a stale formula waits for: another stale formula (cell), or an
    // area of several cells whose stale formulas it reads.
    struct Precedent
    {
        int sheet = 0;
        int row = 0;
        int col = 0;
        Cell* cell = nullptr; // null for an area
        CellRange range;
    };
    // The walk through an area's stale formulas, from its last cell back to
    // its first: every formula that refers to the area while it is walked
    // takes the walk up where it stands, since the cells behind it are
    // current or being brought up to date. So each area is walked once,
    // however many of the formulas met on the way refer to it.
    struct AreaWalk
    {
        int row = 0; // the place the walk goes on back from
        int col = 0;
        bool done = false;
    };
    void bringUpToDate(int sheet, int row, int col, Cell& cell);
    void evaluateCell(int sheet, int row, int col, Cell& cell);
    void evaluateArrayFormula(int sheet, Cell& cell);
    void collectStale(const FormulaNode& node, const EvalContext& context,
                      std::vector<Precedent>& out);
    // The walk of an area, begun at its last cell when new.
    AreaWalk& areaWalk(const Precedent& area);
    // The next stale formula of the walk not being brought up to date,
    // moving the walk past it; null at the walk's end.
    Cell* nextStale(const Precedent& area, AreaWalk& walk, int& row, int& col);
    // Visits the stored cells of the range row by row until visit returns
    // false; false when stopped so.
    bool forEachStoredCell(int sheet, const CellRange& range,
                           const std::function<bool(int, int, Cell&)>& visit);
    Operand evaluateReference(const FormulaRef& ref, const EvalContext& context);
    Operand evaluateName(const QString& name, const EvalContext& context);
    static EvalContext insideName(const DefinedName& name, const EvalContext& context);
    Operand evaluateBinary(const FormulaNode& node, const EvalContext& context);
    Operand evaluateUnary(const FormulaNode& node, const EvalContext& context);
    // The cells two references share ("A1:C3 B2:D4"); "#REF!" when none.
    Operand evaluateIntersection(const FormulaNode& node, const EvalContext& context);
    // The smallest range that holds two references ("E1:INDEX(E:E,5)").
    Operand evaluateRange(const FormulaNode& node, const EvalContext& context);

public:
    // The smallest range that holds the areas of two references, which
    // evaluateRange gives; an error when an end is no reference.
    static Operand rangeBetween(const Operand& left, const Operand& right);

private:
    const DefinedName* visibleName(const QString& name, int sheet) const;
    bool isActive(const DefinedName* name) const;
    // Current for this generation and the rows hidden now (when it rests on
    // them), or computed at all while recalculation is manual.
    bool isCurrent(const Cell& cell) const
    {
        return (cell.m_generation == m_book.m_generation && visibilityCurrent(cell.m_visibility)) ||
               (m_manual && cell.m_generation != 0);
    }
    bool isCurrent(const Book::SettledArea& area) const
    {
        return area.generation == m_book.m_generation && visibilityCurrent(area.visibility);
    }
    bool visibilityCurrent(std::uint64_t visibility) const
    {
        return visibility == 0 || visibility == m_book.m_visibility;
    }
    // A value read from the cell: the formula being evaluated rests on the
    // rows hidden when the cell's value does.
    void noteRead(const Cell& cell)
    {
        m_restsOnVisibility = m_restsOnVisibility || cell.m_visibility != 0;
    }

    // An area the book keeps as read whole in this generation (see
    // Book::m_settled), else null; keeping one.
    const Book::SettledArea* settled(const SheetArea& area) const;
    // Whether the area was one of the last read whole in this generation;
    // notes it as read.
    bool readBefore(const SheetArea& area);
    void settle(const SheetArea& area, std::vector<std::tuple<int, int, CellValue>>&& values,
                bool restsOnVisibility);

    Book& m_book;
    // Names whose definitions are being walked: meeting one again is a
    // circular definition, answered at once instead of unfolding it.
    std::vector<const DefinedName*> m_activeNames;
    // See keepNumbers: a few at a time. Each stays where it is while others
    // are kept and forgotten, as reading a range may compute formulas that
    // keep their own.
    std::vector<std::pair<const FormulaNode*, std::unique_ptr<SortedNumbers>>> m_keptNumbers;
    int m_directDepth = 0;
    // The areas walked while a formula is brought up to date, by sheet and
    // range; kept while bringUpToDate calls nest.
    std::map<std::tuple<int, int, int, int, int>, AreaWalk> m_areaWalks;
    int m_bringDepth = 0;
    // The runs of formulas found down columns, by sheet and column: each
    // known stretch from its first row to its run's last (see
    // formulaRunEnd), so that the cells of a column that all read it find
    // their run once.
    std::map<std::pair<int, int>, std::map<int, int>> m_formulaRuns;
    // A stale cell reached too deep inside bringUpToDate (see MaxBringDepth):
    // the evaluations under way are dropped up to the outermost work list,
    // which brings it up to date and evaluates them again.
    Precedent m_putOff;
    // The cells the put-off left on the way, the deepest first, each with
    // whether it was being evaluated (rather than waiting for others).
    std::vector<std::pair<Precedent, bool>> m_putOffWay;
    LookupKeys m_lookupKeys;
    // Automatic recalculation is off and no full recalculation was asked.
    bool m_manual = false;
    // The formula being evaluated read which rows are hidden, or a value
    // that rests on them.
    bool m_restsOnVisibility = false;
};

} // namespace wexo::sheet
