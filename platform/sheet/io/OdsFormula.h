#pragma once

#include <QString>

namespace wexo::sheet {

// OpenDocument formula syntax turned into the A1 syntax the book parses:
// "of:=SUM([.B2:.B5];[$Data.A1])" becomes "SUM(B2:B5,Data!A1)".
class OdsFormula
{
public:
    // A formula, with or without its "of:=" prefix; the result has no "=".
    static QString toA1(const QString& formula);
    // A bare reference as OpenDocument names a range ("$Form.$A$1:.$B$5"):
    // "Form!$A$1:$B$5".
    static QString referenceToA1(const QString& reference);
};

} // namespace wexo::sheet
