#pragma once

#include <QString>

namespace wexo::sheet {

// OpenDocument formula syntax turned into the A1 syntax the book parses:
// "of:=SUM([.B2:.B5];[$Data.A1])" becomes "SUM(B2:B5,Data!A1)", a span of
// sheets "[$Jul.B2:$Sep.B2]" becomes "Jul:Sep!B2:B2", the intersection
// operator "!" a blank, and the rows of an array constant, "{1;2|3;4}",
// "{1,2;3,4}". The union operator "~" stays, as the book parses it.
// FLOOR and CEILING, which take a mode in this format, become FLOOR.ODF and
// CEILING.ODF; FLOOR and CEILING in the book are those of .xlsx files,
// written COM.MICROSOFT.FLOOR and COM.MICROSOFT.CEILING here.
class OdsFormula
{
public:
    // A formula, with or without its "of:=" prefix; the result has no "=".
    static QString toA1(const QString& formula);
    // A bare reference as OpenDocument names a range ("$Form.$A$1:.$B$5"):
    // "Form!$A$1:$B$5"; across sheets ("$Jul.B2:$Sep.B4"): "Jul:Sep!B2:B4".
    static QString referenceToA1(const QString& reference);
};

} // namespace wexo::sheet
