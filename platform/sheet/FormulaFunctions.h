#pragma once

#include "FormulaNode.h"

#include <QString>
#include <vector>

namespace wexo::sheet {

class Calculator;
struct EvalContext;
struct Operand;

// A spreadsheet function: it receives its argument nodes unevaluated, so IF
// and IFERROR evaluate only the branch they take and ROW, INDEX and the like
// see references as references.
using FormulaFunction = Operand (*)(Calculator&, const std::vector<FormulaNodePtr>&,
                                    const EvalContext&);

// The function of that upper-case name; null for a function we do not have
// (the formula then yields "#NAME?").
FormulaFunction findFormulaFunction(const QString& name);

} // namespace wexo::sheet
