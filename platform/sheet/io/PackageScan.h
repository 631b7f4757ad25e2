#pragma once

#include "ArrayCellCount.h"
#include "ImportContext.h"
#include "OdsCellStyles.h"
#include "platform/sheet/CellValue.h"
#include "platform/sheet/CriterionSyntax.h"
#include "platform/sheet/PrintSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <vector>

namespace wexo::sheet {

// What the workbook reader of liborcus 0.17 leaves out or misreads, read
// from the package's XML directly:
//  - .xlsx: cell protection, wrapped, turned, shrunk and indented text
//    (its interface carries none of them), hidden rows and columns written
//    as "true"/"false" (it takes only "1"), sheet protection, texts kept in
//    their cells (t="inlineStr"), which it drops, shared strings that
//    hold no text, which it reads as the entry before, and constant numbers
//    past the range of a number ("1e999"), which it reads as the digits
//    before their exponent;
//  - .ods: number formats, boldness, wrapping, turns, shrinking and
//    indents of cell styles, sheet protection,
//    hidden rows and columns, defined names, percentage, currency, time
//    and truth values, empty texts, texts whose cell shows other text than
//    it holds (its paragraph holds the shown text), texts of several
//    paragraphs and texts with runs of blanks (stored as space elements);
//  - both: the page setup of each sheet, hidden sheets, merged areas, push buttons drawn
//    on the sheets, the document title, how criteria match texts and
//    whether texts compare with regard to case.
// Reading refuses (throws std::runtime_error) a sheet whose repeat counts
// spell out more cells than PackageLimits allows, and a text it reads itself
// (those liborcus drops or misreads) that is longer than a cell holds (see
// CellTextBound), naming the sheet and the cell; the texts liborcus reads
// are counted as it hands them on (ImportSharedStrings, ImportSheet).
struct PackageScan
{
    // What a cell format (xf) of an .xlsx file gives beyond liborcus's
    // reading: its protection, whether its text wraps, and how it is
    // turned, shrunk or indented.
    struct CellXf
    {
        bool locked = true;
        bool hidden = false;
        bool wrapText = false;
        CellFormat::TextLayout layout;
        // The alignment its turn gives in place of General (a
        // CellFormat::HAlign; General when it is not turned).
        int turnedAlignment = CellFormat::AlignGeneral;
        // Whether its border draws a side: the book keeps a cell for each
        // place it formats.
        bool bordered = false;
    };
    struct Value
    {
        int sheet = 0;
        int row = 0;
        int col = 0;
        CellValue value;
    };
    // A push button drawn on a sheet: over cells, or (anchored to the page)
    // at a place in points from the sheet's top-left corner.
    struct Button
    {
        int sheet = 0;
        QString name;
        QString caption;
        std::optional<CellRange> cells;
        QRectF place;
    };

    // By xf index (.xlsx only).
    std::optional<std::vector<CellXf>> cellXfs;
    // The shared strings (.xlsx): how many the part holds, and those
    // without text as runs of (first index, count) in ascending order.
    std::size_t sharedStrings = 0;
    std::vector<std::pair<std::size_t, std::size_t>> emptyStrings;
    // The shared strings that carry a phonetic guide, with their own text
    // (ascending indexes): liborcus 0.17 passes the guide in its place.
    std::vector<std::pair<std::size_t, QString>> guidedStrings;
    QList<bool> sheetProtected; // by sheet, from 0
    QList<bool> sheetHidden;    // by sheet, from 0
    // By sheet, runs of hidden rows from 1 as (first row, count).
    QList<QList<QPair<int, int>>> hiddenRows;
    QList<QList<int>> filteredRows; // by sheet, the hidden rows a filter hid
    QList<QList<int>> hiddenCols;
    // The rows whose height is automatic, by sheet, as runs of (first row,
    // count): .ods rows of optimal height, .xlsx rows without a height of
    // their own (customHeight).
    QList<QList<QPair<int, int>>> fittedRows;
    // .xlsx: the width of the columns a sheet part gives none, in
    // characters, where the part names it (by sheet, from 0).
    QList<std::optional<double>> defaultColWidths;
    // .ods: cells given a cell style, by their own table:style-name or by
    // their column's default cell style, and the look (number format,
    // boldness and alignment) of each style named. liborcus 0.17 drops the number formats
    // of styles and reads neither named styles given to cells nor columns'
    // default styles. A column's default counts only for the cells without
    // a style of their own.
    struct StyledCells
    {
        int sheet = 0;
        CellRange range;
        int look = 0; // into cellLooks
    };
    std::vector<OdsCellStyles::Look> cellLooks;
    // .ods: the look of the cell style "Default", which every place without
    // a style of its own or of its column takes, as the reference
    // spreadsheet reads it.
    OdsCellStyles::Look defaultLook;
    // .xlsx: rows given a cell format (xf) of their own, which the places of
    // the row without a cell show; liborcus 0.17 does not pass them on.
    struct StyledRows
    {
        int sheet = 0; // from 1
        int first = 0;
        int last = 0;
        std::size_t xf = 0;
    };
    std::vector<StyledRows> styledRows;
    // .xlsx: the cells of those rows, or of formatted columns, given the
    // default format (xf 0, which liborcus 0.17 passes for no cell), which
    // they keep.
    std::vector<ImportContext::Format> defaultCells;
    // .xlsx: columns given a cell format (xf) of their own (by sheet from 1,
    // each a run of whole columns alike), which the places without a cell
    // show below the formats of rows; liborcus 0.17 does not pass them on.
    std::vector<ImportContext::Format> columnFormats;
    // .xlsx: the formats of the empty cells left out of the sheet parts the
    // reader is handed (see condensedSheets), as runs of cells alike in a
    // row; they take their cells as the reader's formats do.
    std::vector<ImportContext::Format> droppedFormats;
    // .xlsx: by part name, the sheet parts from which empty cells were left
    // out, each in place of its part for the reader (packageForReader).
    QHash<QByteArray, QByteArray> condensedSheets;
    std::vector<StyledCells> columnStyles;
    std::vector<StyledCells> cellStyles;
    std::vector<ImportContext::Name> names;
    std::vector<Value> values;
    // .ods: the cells of rows repeated with values, which liborcus 0.17 sets
    // in the first of the rows only: range's first row holds them, in
    // columns c1..c2, and rows r1+1..r2 take copies. A formula stays in the
    // first row alone, as the reference spreadsheet reads it. Other programs
    // than the reference spreadsheet write such rows.
    struct RepeatedCells
    {
        int sheet = 0; // from 1
        CellRange range;
    };
    std::vector<RepeatedCells> repeatedCells;
    // .ods: the formulas of covered cells (inside merged areas), which
    // liborcus 0.17 leaves out, in the file's syntax.
    std::vector<ImportContext::Formula> coveredFormulas;
    // .ods: the array formulas, by sheet (from 1) and the range each fills;
    // liborcus reads their formulas as ordinary ones.
    struct ArrayRange
    {
        int sheet = 0;
        CellRange range;
    };
    std::vector<ArrayRange> arrays;
    // .xlsx: the cells of the array formulas. liborcus sets aside a place
    // for every result of an array formula before it hands the formula on,
    // so that they are counted before it reads the sheets, as it reads them;
    // the import counts them again as they arrive (ImportContext).
    ArrayCellCount arrayCells;
    QList<PrintSettings> pageSetup; // by sheet, from 0
    std::vector<Button> buttons;
    QList<QList<CellRange>> merges; // by sheet, from 0
    // .ods: see ImportContext::columnShifts and columnRuns.
    QHash<QPair<int, int>, QList<QPair<int, int>>> columnShifts;
    QHash<int, QList<QPair<int, int>>> columnRuns;
    QString title;
    // How criteria match texts: always with wildcards in .xlsx; in .ods the
    // document's calculation settings, whose defaults (the element or its
    // attributes left out) are regular expressions.
    CriterionSyntax criterionSyntax = CriterionSyntax::Wildcards;
    // Whether texts compare with regard to case: never in .xlsx; in .ods the
    // document's calculation settings, whose default is that they do.
    bool caseSensitive = false;
    // Whether the file holds error values as .ods files do (see
    // Book::odsErrorCodes).
    bool odsErrorCodes = false;

    // Refuses (throws std::runtime_error) a package with an XML part that is
    // not well-formed; liborcus, which stops the process on such parts,
    // must not look at a package before it passes. The sheets are checked
    // by the scans that read them.
    static void checkParts(const QByteArray& package);
    // Reads the sheets a piece at a time, and refuses (std::runtime_error)
    // a book that would hold more than PackageLimits allows (CellHolding).
    static PackageScan xlsx(const QByteArray& package);
    // The package the reader of liborcus is to read: this one, with the
    // sheet parts of condensedSheets in place of theirs (stored), every
    // other part as it is.
    QByteArray packageForReader(const QByteArray& package) const;
    static PackageScan ods(const QByteArray& package);
};

} // namespace wexo::sheet
