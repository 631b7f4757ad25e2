#pragma once

#include <QString>

namespace wexo::sheet {

// The cells the array formulas of a file fill, all sheets together: a few
// bytes of a file may declare an array of a million cells, each of which the
// book then holds, so that the arrays of one file together fill at most
// Most (a column of 262,144 rows).
class ArrayCellCount
{
public:
    static constexpr double Most = double(1 << 18);

    // Adds an array formula's cells; throws std::runtime_error past the
    // bound, naming where it stands (the sheet or part) and its range.
    void add(const QString& where, const QString& range, double cells);

private:
    double m_cells = 0;
};

} // namespace wexo::sheet
