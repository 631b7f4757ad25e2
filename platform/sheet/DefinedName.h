#pragma once

#include "FormulaNode.h"

#include <QString>

namespace wexo::sheet {

// A defined name of the book: workbook-wide (sheet 0) or local to one sheet.
// Its definition is a formula ("Sheet1!$A$1:$B$5", "\"text\"",
// "Sheet1!$A$1,Sheet1!$C$3", "ROW(Other)+1"); a definition that does not
// parse is kept as written and evaluates to "#NAME?". Relative references
// move with the cell that uses the name, counted from the base cell.
struct DefinedName
{
    QString name;
    int sheet = 0;
    FormulaNodePtr definition; // null when the text did not parse
    QString rawText;           // the text as written when it did not parse
    // The cell relative references are relative to.
    int baseRow = 1;
    int baseCol = 1;
};

} // namespace wexo::sheet
