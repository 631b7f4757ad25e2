#pragma once

#include "FormulaNode.h"

#include <QString>
#include <functional>

namespace wexo::sheet {

// Parses formula text (without the leading "=") into a tree, with the
// operator precedence of spreadsheets: reference operators (the range ":"
// between ends that are not both cells, intersection " ", union "~"), then
// negation, percent, "^" (left to right, so -2^2 is 4), "*" "/", "+" "-",
// "&", and the comparisons last.
class FormulaParser
{
public:
    // Sheet number for a sheet name, 0 when the book has no such sheet.
    using SheetLookup = std::function<int(const QString&)>;
    // Whether a word is a name the formula sees.
    using NameLookup = std::function<bool(const QString&)>;

    // Throws SheetError BadFormula. With allowUnion, areas may be joined by
    // "," at the top level, as the definitions of defined names are. A bare
    // word that reads as a cell ("ab2": no "$", no sheet, no ":") and that
    // names says is a name is that name.
    static FormulaNodePtr parse(const QString& text, const SheetLookup& sheets, bool allowUnion,
                                const NameLookup& names = {});

    // Whether a sheet name must be written in single quotes: one that does
    // not read as a name, reads as a cell, or holds a colon, which would
    // read as a span of sheets ("Jul:Sep").
    static bool sheetNeedsQuotes(const QString& name);
};

} // namespace wexo::sheet
