#pragma once

#include "CellFormat.h"
#include "CellRange.h"
#include "CellValue.h"
#include "FormulaNode.h"

#include <QString>
#include <cstdint>

namespace wexo::sheet {

// One stored cell: a constant or a formula, its last computed value and its
// format. Sheets own their cells; callers read them through Sheet.
class Cell
{
public:
    bool hasFormula() const { return m_formula != nullptr; }
    const FormulaNodePtr& formula() const { return m_formula; }
    // The constant, or for a formula its value as last computed (callers go
    // through Sheet::value to have it brought up to date).
    const CellValue& storedValue() const { return m_value; }
    const CellFormat& format() const { return m_format; }
    // True when the cell holds neither a constant nor a formula.
    bool isBlank() const { return !m_formula && m_value.isEmpty(); }
    // The cells of the array formula the cell belongs to, computed as one
    // array whose values they show; null for any other cell.
    const CellRange* arrayRange() const { return m_array.r1 > 0 ? &m_array : nullptr; }

private:
    friend class Sheet;
    friend class Book;
    friend class Calculator;

    FormulaNodePtr m_formula;
    CellValue m_value;
    CellFormat m_format;
    CellRange m_array{0, 0, 0, 0};
    // Recalculation bookkeeping: the book generation the value belongs to,
    // the book's row visibility it rests on (0: none, so hiding or showing
    // rows leaves it current), and whether the cell is on the evaluation
    // path right now.
    std::uint64_t m_generation = 0;
    std::uint64_t m_visibility = 0;
    bool m_visiting = false;   // its precedents are being brought up to date
    bool m_evaluating = false; // its formula is being evaluated
};

} // namespace wexo::sheet
