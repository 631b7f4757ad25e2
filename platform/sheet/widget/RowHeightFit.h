#pragma once

namespace wexo::sheet {

class Sheet;

// Fits the rows of automatic height (Sheet::fittedRows) to what they hold,
// as the reference spreadsheet does on opening a file: a row grows to its
// tallest cell, a text set to wrap taking as many lines as it breaks into
// in its column, and never falls below the height of a row of 10-point
// text. Rows that hold nothing keep the height the file gives them.
class RowHeightFit
{
public:
    static void fit(Sheet& sheet);
};

} // namespace wexo::sheet
