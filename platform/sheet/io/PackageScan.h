#pragma once

#include "ImportContext.h"
#include "platform/sheet/CellValue.h"

#include <QByteArray>
#include <QList>
#include <vector>

namespace wexo::sheet {

// What the workbook reader of liborcus 0.17 leaves out or misreads, read
// from the package's XML directly:
//  - .xlsx: cell protection and hidden rows and columns written as
//    "true"/"false" (it takes only "1"), and sheet protection;
//  - .ods: number formats of cells, sheet protection, hidden rows and
//    columns, defined names,
//    percentage and currency values, and texts whose cell shows other text
//    than it holds (its paragraph holds the shown text).
struct PackageScan
{
    struct Protection
    {
        bool locked = true;
        bool hidden = false;
    };
    struct Value
    {
        int sheet = 0;
        int row = 0;
        int col = 0;
        CellValue value;
    };

    // Protection of each cell format, by xf index (.xlsx only).
    std::optional<std::vector<Protection>> cellProtection;
    QList<bool> sheetProtected;   // by sheet, from 0
    QList<QList<int>> hiddenRows; // by sheet, rows from 1
    QList<QList<int>> hiddenCols;
    // Number format codes by cell format (xf) index, empty where the file's
    // own reading stands (.ods only: liborcus 0.17 drops them).
    std::vector<QString> cellNumberFormats;
    std::vector<ImportContext::Name> names;
    std::vector<Value> values;

    static PackageScan xlsx(const QByteArray& package);
    static PackageScan ods(const QByteArray& package);
};

} // namespace wexo::sheet
