#pragma once

#include "CellValue.h"

#include <algorithm>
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
    double places() const { return double(rows) * double(cols); }

    // Visits every value row by row, the places past the held values in a
    // row (or in all the rows after them) once with how many; the visitor,
    // visit(value, times), returns false to stop; so does this.
    template <class Visit> bool forEachRun(Visit visit) const
    {
        const int heldRows = std::min(rows, blockRows);
        const int heldCols = std::min(cols, blockCols);
        for (int r = 0; r < heldRows; ++r) {
            for (int c = 0; c < heldCols; ++c) {
                if (!visit(at(r, c), 1.0))
                    return false;
            }
            if (cols > heldCols && !visit(rest, double(cols - heldCols)))
                return false;
        }
        return rows <= heldRows || visit(rest, double(rows - heldRows) * double(cols));
    }
};

} // namespace wexo::sheet
