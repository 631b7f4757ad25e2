#pragma once

#include "ArrayCellCount.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/CellRange.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <orcus/types.hpp>
#include <string_view>
#include <vector>

namespace wexo::sheet {

class Book;

// What the reader gathers while a workbook file streams in. Formulas, names
// and formats wait for the end of the file: a formula may name a sheet or a
// name not read yet, and a file may give its cell formats after its cells.
struct ImportContext
{
    struct Formula
    {
        int sheet = 0; // from 1
        int row = 0;   // from 1
        int col = 0;
        QString text; // empty: a copy of the shared formula's first cell
        std::optional<std::size_t> sharedIndex;
        // An array formula: the cells it fills, row and col their first.
        std::optional<CellRange> array;
    };
    struct Name
    {
        QString name;
        QString definition;
        int scope = 0;      // 0 workbook, else the sheet
        bool range = false; // a bare range address rather than a formula
        // The cell its relative references are relative to.
        int baseRow = 1;
        int baseCol = 1;
    };
    struct Format
    {
        int sheet = 0;
        CellRange range;
        std::size_t xf = 0;
    };
    struct FillDown
    {
        int sheet = 0;
        int row = 0;
        int col = 0;
        int count = 0;
    };

    explicit ImportContext(Book& target) : book(target) {}

    Book& book;
    // Formulas and name definitions come in the OpenDocument syntax.
    bool odsSyntax = false;
    // The shared strings by index, as places in texts: an entry without
    // text takes no string of its own (NoText), so that a part of millions
    // of empty entries takes a few bytes for each.
    // An entry longer than a cell holds keeps no text either (TooLong): a
    // cell that takes it refuses the file.
    static constexpr std::int32_t NoText = -1;
    static constexpr std::int32_t TooLong = -2;
    std::vector<std::int32_t> stringPlaces;
    std::vector<QString> texts;
    QString sharedString(std::size_t index) const
    {
        return index < stringPlaces.size() && stringPlaces[index] >= 0
                   ? texts[std::size_t(stringPlaces[index])]
                   : QString();
    }
    bool sharedStringTooLong(std::size_t index) const
    {
        return index < stringPlaces.size() && stringPlaces[index] == TooLong;
    }
    std::vector<CellFormat> cellFormats; // by cell format (xf) index
    // .xlsx: the format of the style Normal, which the places no cell, row
    // or column formats show.
    std::optional<CellFormat> defaultFormat;
    std::vector<Formula> formulas;
    // The cells of the array formulas set so far.
    ArrayCellCount arrayCells;
    std::vector<Name> names;
    std::vector<Format> formats;
    std::vector<FillDown> fills;
    // Rows of an .ods file in which liborcus 0.17 counts columns without
    // the covered cells of merged areas: from which of its columns how far
    // the true column lies to the right, by sheet and row.
    QHash<QPair<int, int>, QList<QPair<int, int>>> columnShifts;

    // Column elements of an .ods file by sheet: the first column each one
    // stands for and how many it repeats. liborcus 0.17 counts a repeated
    // element as one column when it gives column sizes.
    QHash<int, QList<QPair<int, int>>> columnRuns;

    // The true column of a cell liborcus places at col.
    int column(int sheet, int row, int col) const
    {
        const auto shifts = columnShifts.constFind({sheet, row});
        if (shifts == columnShifts.constEnd())
            return col;
        int offset = 0;
        for (const auto& [from, by] : *shifts) {
            if (col >= from)
                offset = by;
        }
        return std::min(col + offset, MaxCol);
    }

    // The true columns, first and last, of the column liborcus gives a size
    // for at col.
    QPair<int, int> sizedColumns(int sheet, int col) const
    {
        const auto runs = columnRuns.constFind(sheet);
        if (runs == columnRuns.constEnd())
            return {col, col};
        if (col > runs->size())
            return {MaxCol + 1, MaxCol};
        const auto& [first, count] = runs->at(col - 1);
        return {first, std::min(first + count - 1, MaxCol)};
    }
};

// Sizes arrive in the file's own unit; the sheet keeps points. A .xlsx
// column width counts widths of the digit "0" of the default font, cell
// margins included; the reference spreadsheet measures that digit at 5.55
// points (10-point Arial) and shows and prints the columns so wide.
inline double lengthInPoints(double value, orcus::length_unit_t unit)
{
    constexpr double DigitWidth = 5.55;
    switch (unit) {
    case orcus::length_unit_t::xlsx_column_digit:
        return value * DigitWidth;
    case orcus::length_unit_t::centimeter:
        return value * 72 / 2.54;
    case orcus::length_unit_t::millimeter:
        return value * 72 / 25.4;
    case orcus::length_unit_t::inch:
        return value * 72;
    case orcus::length_unit_t::twip:
        return value / 20;
    case orcus::length_unit_t::pixel:
        return value * 0.75;
    default:
        return value;
    }
}

inline QString fromUtf8View(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace wexo::sheet
