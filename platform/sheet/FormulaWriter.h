#pragma once

#include "FormulaNode.h"

#include <QString>
#include <functional>

namespace wexo::sheet {

// Writes a parsed formula back as text (without "="), as the user wrote it
// except for spacing and with references where they are now.
class FormulaWriter
{
public:
    // Name of a sheet by number.
    using SheetName = std::function<QString(int)>;

    static QString write(const FormulaNode& node, const SheetName& sheetName);
    static QString reference(const FormulaRef& ref, const SheetName& sheetName);
    // A sheet name as a reference writes it, in single quotes when needed.
    static QString quotedSheet(const QString& name);
    // A span of sheets ("Jul:Sep", "'Jul 1:Sep 1'") as a reference writes it.
    static QString quotedSpan(const QString& first, const QString& last);
    // A number as formulas and cells write it in general form.
    static QString number(double value);
};

} // namespace wexo::sheet
