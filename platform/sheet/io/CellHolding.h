#pragma once

#include <QString>
#include <QtGlobal>

namespace wexo::sheet {

// What the sheets of a book read from a file will hold, all sheets
// together, counted as the reader meets them, so that a file made to
// exhaust memory is refused before it has (see PackageLimits): the cells
// the book will hold, at most PackageLimits::MostCells, and the bytes of
// the sheets' markup, at most PackageLimits::LargestPart beside
// PackageLimits::BytesPerCell for each cell element read.
class CellHolding
{
public:
    // Counts cells the book will hold; throws std::runtime_error past the
    // bound, naming where the cell stands (the sheet and its part) and the
    // cell.
    void hold(qint64 cells, const QString& where, int row, int col);
    // Counts a cell element read, held or not.
    void read() { ++m_elements; }
    // Counts bytes of a sheet's markup read; throws std::runtime_error when
    // they run past what the cell elements read allow, naming where.
    void readBytes(qint64 bytes, const QString& where);

private:
    qint64 m_cells = 0;
    qint64 m_elements = 0;
    qint64 m_bytes = 0;
};

} // namespace wexo::sheet
