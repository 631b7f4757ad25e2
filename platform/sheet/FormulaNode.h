#pragma once

#include "CellArray.h"
#include "CellValue.h"

#include <QString>
#include <memory>
#include <vector>

namespace wexo::sheet {

struct FormulaNode;
using FormulaNodePtr = std::shared_ptr<const FormulaNode>;

// A reference inside a formula. Positions are sheet positions (1-based), not
// offsets: the absolute flags only decide what happens when the formula is
// copied elsewhere. Whole rows or columns leave the other axis at its full
// extent.
struct FormulaRef
{
    // 0: the sheet of the cell (or name) that holds the formula; above 0:
    // that sheet of the book by number.
    int sheet = 0;
    // Above 0: the last sheet of a span of sheets ("Jul:Sep!B2" holds B2 of
    // every sheet from Jul to Sep), after sheet.
    int lastSheet = 0;
    int r1 = 1;
    int c1 = 1;
    int r2 = 1;
    int c2 = 1;
    bool absR1 = false;
    bool absC1 = false;
    bool absR2 = false;
    bool absC2 = false;
    bool isArea = false;    // written as a range ("A1:A1" stays a range)
    bool wholeRows = false; // "3:5"
    bool wholeCols = false; // "B:D"
    // A reference that no longer points anywhere (moved off the sheet, or a
    // sheet the book does not have): it yields "#REF!". The text keeps the
    // sheet name (or span of names, "Jul:Sep") written when a sheet is
    // unknown.
    bool invalid = false;
    QString unknownSheet;
};

// One node of a parsed formula.
struct FormulaNode
{
    enum class Kind {
        Number,  // number
        Text,    // text (a literal in double quotes)
        Boolean, // number != 0
        Error,   // error; text: the whole formula as written, when it did not parse
        Reference,
        Name,     // text: the name as written
        Function, // text: upper-case function name; children: arguments
        Unary,    // op '-' or '+'; children[0]
        Percent,  // children[0] followed by "%"
        Binary,   // op: + - * / ^ & = < > l (<=) g (>=) n (<>), ':' (range), ' '
                  // (intersection); children[0..1]
        Union,    // areas joined by "," (op '~': by "~"); children
        Paren,    // children[0] in parentheses, kept to write the text back
        Missing,  // an argument left out, as in IF(A1,,2)
        Array,    // an array constant {1,2;3,4}: children row by row, `columns` to a row
    };

    Kind kind = Kind::Number;
    double number = 0;
    QString text;
    CellValue::Error error = CellValue::Error::Null;
    FormulaRef ref;
    char op = 0;
    std::vector<FormulaNodePtr> children;
    int columns = 0;
    // Array: values an array evaluation holds for a copy of a formula
    // instead of children (none of a formula as written).
    std::shared_ptr<const CellArray> values;
    // Levels of the tree below and including this node.
    int height = 1;
};

} // namespace wexo::sheet
