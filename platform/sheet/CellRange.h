#pragma once

namespace wexo::sheet {

// Largest sheet, as the common workbook formats allow.
inline constexpr int MaxRow = 1048576;
inline constexpr int MaxCol = 16384;

// A rectangle of cells, 1-based and inclusive. A single cell has r1 == r2 and
// c1 == c2.
struct CellRange
{
    int r1 = 1;
    int c1 = 1;
    int r2 = 1;
    int c2 = 1;

    static CellRange cell(int row, int col) { return {row, col, row, col}; }
    bool contains(int row, int col) const
    {
        return row >= r1 && row <= r2 && col >= c1 && col <= c2;
    }
    int rows() const { return r2 - r1 + 1; }
    int cols() const { return c2 - c1 + 1; }
    bool operator==(const CellRange&) const = default;
};

} // namespace wexo::sheet
