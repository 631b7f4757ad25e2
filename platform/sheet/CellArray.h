#pragma once

#include "CellValue.h"

#include <vector>

namespace wexo::sheet {

// The values of an array expression, rows by cols. Only the first
// blockRows by blockCols of them are held one by one; all others are
// `rest`, so that a whole column costs no more than the cells its sheet
// uses. A single value is one row and column held as `rest`.
struct CellArray
{
    int rows = 1;
    int cols = 1;
    int blockRows = 0;
    int blockCols = 0;
    std::vector<CellValue> block; // row by row
    CellValue rest;

    static CellArray single(const CellValue& value)
    {
        CellArray array;
        array.rest = value;
        return array;
    }
    // The value at a row and column from 0; an array of one row or column
    // gives its one for every row (column) of a larger one it meets.
    const CellValue& at(int row, int col) const
    {
        const int r = rows == 1 ? 0 : row;
        const int c = cols == 1 ? 0 : col;
        return r < blockRows && c < blockCols
                   ? block[std::size_t(r) * std::size_t(blockCols) + std::size_t(c)]
                   : rest;
    }
    bool isSingle() const { return rows == 1 && cols == 1; }
};

} // namespace wexo::sheet
