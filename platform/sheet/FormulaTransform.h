#pragma once

#include "FormulaNode.h"

#include <functional>

namespace wexo::sheet {

// Rewrites the references of a formula tree. The function may change the
// reference it is given and answers whether it did; the result shares every
// unchanged subtree with the input and is the input itself when nothing
// changed.
FormulaNodePtr transformReferences(const FormulaNodePtr& node,
                                   const std::function<bool(FormulaRef&)>& change);

// Moves the references of a formula that is copied by (rows, cols): relative
// parts move, absolute parts stay, parts pushed off the sheet make the
// reference invalid ("#REF!"). remapSheet, when given, maps the sheet number
// of a sheet-qualified reference (for a copy into another book); it answers
// 0 for a sheet the target lacks.
FormulaNodePtr moveReferences(const FormulaNodePtr& node, int rows, int cols,
                              const std::function<int(int)>& remapSheet = {});

// Adjusts the references of a formula held on sheet hostSheet (0: a workbook
// name, whose unqualified references belong to no sheet) for count rows
// (or columns) inserted before position at on sheet target: references at or
// after the insertion point move on, areas that straddle it grow.
FormulaNodePtr insertIntoReferences(const FormulaNodePtr& node, int hostSheet, int target,
                                    bool rows, int at, int count);

} // namespace wexo::sheet
