#pragma once

#include "CellRange.h"

#include <QList>
#include <QString>
#include <optional>
#include <string_view>

namespace wexo::sheet {

// Reading and writing cell references in "A1" style.
class A1Reference
{
public:
    // "A", "Z", "AA", ... for 1, 26, 27, ...
    static QString columnName(int col);
    // 1 for "A" (either case); 0 when the text is not a column name in range.
    static int columnNumber(const QString& letters);

    // "B3" or, absolute, "$B$3".
    static QString cell(int row, int col, bool absolute = false);
    // "B3:C4", or the single cell's text when the range is one cell.
    static QString range(const CellRange& range, bool absolute = false);

    // One area: "B3", "$B$3", "B3:C4", "A:C" (whole columns), "2:5" (whole
    // rows). No sheet prefix. Nothing when the text is not an area.
    static std::optional<CellRange> parseArea(const QString& text);
    // The same for UTF-8 text. A plain cell address ("B12"), as workbook
    // files give each cell's place, is read straight from the bytes.
    static std::optional<CellRange> parseArea(std::string_view utf8);
    // Areas separated by "," or ";", each optionally prefixed with a sheet
    // name and "!" (the prefix is ignored). Throws SheetError BadReference.
    static QList<CellRange> parseAreas(const QString& text);
};

} // namespace wexo::sheet
