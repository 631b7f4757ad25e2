#pragma once

#include "CellFormat.h"
#include "CellRange.h"

#include <functional>
#include <map>
#include <vector>

namespace wexo::sheet {

// The looks of a sheet's places that hold no cell, kept as ranges: whole
// rows, whole columns and runs of places styled alike cost one entry each,
// not one for every place they cover. The sheet is cut into bands of rows
// looking alike, each band into runs of columns; a look given to an area
// cuts the bands and runs at its edges, and neighbours that end up alike
// join again.
class SheetLooks
{
public:
    SheetLooks();

    // The look of the place.
    const CellFormat& at(int row, int col) const;
    // Changes the look of every place of the area as change does.
    void apply(const CellRange& area, const std::function<void(CellFormat&)>& change);
    void set(const CellRange& area, const CellFormat& format);
    // Rows (columns) inserted at first move the looks below (right of)
    // them; the lines inserted take the look of the line before them.
    void insertRows(int first, int count);
    void insertCols(int first, int count);
    // The most runs a sheet's looks may take: looks crossing each other
    // (every column its own, every row its own) multiply.
    static constexpr std::size_t MostRuns = 2'000'000;

private:
    // The runs of one band: the first column of each and its look (an
    // index into m_formats); a run reaches the next one's first column.
    using Runs = std::map<int, int>;

    int lookIndex(const CellFormat& format);
    // Makes a band (run) begin at the row (column), unless it is past the
    // sheet.
    void splitBand(int row);
    void splitRun(Runs& runs, int col);
    // Joins neighbouring bands and runs that look alike from first to last.
    void joinBands(int first, int last);
    // Joins the runs alike from the one before first to the one at last.
    void joinRuns(Runs& runs, int first, int last);
    void recount();

    std::vector<CellFormat> m_formats; // the looks given, the plain one first
    std::map<int, Runs> m_bands;       // by their first row
    std::size_t m_runCount = 1;
};

} // namespace wexo::sheet
