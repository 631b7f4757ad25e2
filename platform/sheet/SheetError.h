#pragma once

#include "platform/base/RuntimeError.h"

namespace wexo::sheet {

// A failure of the spreadsheet component. The first three numbers are the
// ones callers act on; the rest are reported like any other run-time error.
class SheetError : public RuntimeError
{
public:
    enum Number {
        NameNotFound = 20006,  // a defined name that does not exist
        FileNotOpened = 20012, // a workbook file that cannot be opened or read
        LoadCancelled = 20023, // a load the user cancelled
        BadFormula = 20101,    // formula text that does not parse
        BadReference = 20102,  // reference text that does not name cells
        BadArgument = 20103,   // an index, bound, size or code out of range
    };

    SheetError(int number, const QString& description)
        : RuntimeError(number, description, QStringLiteral("Sheet"))
    {}
};

} // namespace wexo::sheet
