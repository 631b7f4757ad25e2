// Looks given to places that hold no cell: whole rows, whole columns and
// runs of cells as the reference spreadsheet saves them (see
// data/workbooks/make_zebra.py), and a long run of hidden empty rows (see
// make_hidden_run.py). The looks show where they were given, and the rows
// stay hidden, yet the book holds only the cells that hold something.
#include "TsvRows.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

QString dataFile(const char* name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") + QLatin1String(name);
}

int cellCount(const Book& book)
{
    int count = 0;
    for (int i = 1; i <= book.sheetCount(); ++i)
        book.sheet(i).forEachCell([&](int, int, const Cell&) { ++count; });
    return count;
}

} // namespace

TEST(StyledPlaces, LooksOfRowsAndColumnsShowWithoutCells)
{
    const QColor shade(0xdd, 0xee, 0xff);
    const struct
    {
        const char* file;
        int sheet;
        int shadedRow; // a row shaded across the sheet, and the far places
        int plainRow;  // a row between, plain
        int row;       // a cell the book holds, and its value
        int col;
        double value;
        bool bold;
        const char* numberFormat;
    } books[] = {
        {"zebra.ods", 1, 1999, 1998, 3, 1, 42, false, "General"},
        {"zebra.xlsx", 1, 1999, 1998, 3, 1, 42, false, "General"},
        {"farcolumns.ods", 16, 1048575, 0, MaxRow, MaxCol, 7, true, "#,##0.00"},
    };
    for (const auto& b : books) {
        SCOPED_TRACE(b.file);
        Book book;
        WorkbookImport::read(book, dataFile(b.file));
        // At most the cells that hold something and a styled edge cell a row.
        EXPECT_LE(cellCount(book), 2000);
        const Sheet& sheet = book.sheet(b.sheet);
        EXPECT_EQ(sheet.value(b.row, b.col), CellValue::number(b.value));
        for (int col : {2, 100, MaxCol - 1}) {
            SCOPED_TRACE(col);
            const CellFormat shaded = sheet.format(b.shadedRow, col);
            EXPECT_EQ(shaded.patternStyle, CellFormat::Solid);
            EXPECT_EQ(shaded.patternForeground, shade);
            EXPECT_EQ(shaded.bold, b.bold);
            EXPECT_EQ(shaded.numberFormat, QLatin1String(b.numberFormat));
            if (b.plainRow > 0) {
                EXPECT_EQ(sheet.format(b.plainRow, col).patternStyle, CellFormat::NoPattern);
            }
        }
    }
}

// A sheet shaded every other row through the cells of each row, as the
// reference spreadsheet saves it (zebrarows.*, see make_zebra.py): each
// shaded (even) row is its two cells and one shaded cell repeated 1,022
// times (.ods), or a shaded cell for each place (.xlsx). The shade shows
// across the row, yet the run costs one look and the cell at its end, which
// keeps the used area as wide as the run.
TEST(StyledPlaces, ARunOfStyledEmptyCellsIsOneLook)
{
    const QColor shade(0xdd, 0xee, 0xff);
    for (const char* file : {"zebrarows.ods", "zebrarows.xlsx"}) {
        SCOPED_TRACE(file);
        Book book;
        WorkbookImport::read(book, dataFile(file));
        const Sheet& sheet = book.sheet(1);
        // Each row its two cells and the one at the end of its run.
        EXPECT_LE(cellCount(book), 201 * 3);
        EXPECT_EQ(sheet.lastCol(), 1024);
        EXPECT_EQ(sheet.value(199, 1), CellValue::text(QStringLiteral("Line 199")));
        EXPECT_EQ(sheet.value(200, 2), CellValue::number(200));
        for (int col : {1, 2, 3, 500, 1024}) {
            SCOPED_TRACE(col);
            EXPECT_EQ(sheet.format(200, col).patternStyle, CellFormat::Solid);
            EXPECT_EQ(sheet.format(200, col).patternForeground, shade);
            EXPECT_EQ(sheet.format(199, col).patternStyle, CellFormat::NoPattern);
        }
        EXPECT_EQ(sheet.format(200, 1025).patternStyle, CellFormat::NoPattern);
    }
}

// A cell given the default format in a row of another keeps the default
// look: A1 and A3 of the zebra hold a text and a number, XFD3 nothing.
TEST(StyledPlaces, CellsOfTheDefaultFormatInAShadedRowStayPlain)
{
    for (const char* file : {"zebra.xlsx", "zebra.ods"}) {
        SCOPED_TRACE(file);
        Book book;
        WorkbookImport::read(book, dataFile(file));
        const Sheet& sheet = book.sheet(1);
        for (const auto& [row, col] : {std::pair{1, 1}, {3, 1}, {3, MaxCol}})
            EXPECT_EQ(sheet.format(row, col).patternStyle, CellFormat::NoPattern)
                << row << "," << col;
        for (const auto& [row, col] : {std::pair{1, 2}, {3, 2}, {3, MaxCol - 1}})
            EXPECT_EQ(sheet.format(row, col).patternStyle, CellFormat::Solid) << row << "," << col;
    }
}

// Which format a place takes where a column's, a row's and a cell's own
// are given (looksorder.xlsx, written as other programs write a package; see
// make_column_looks.py): a cell's own (s="0" the default), else a cell that
// names none takes its row's (customFormat) over its column's, as do the
// places without a cell; a value set into such a place, as a template's load
// sets one, shows as the reference spreadsheet shows it there
// (looksorder-filled.tsv) and takes the fill it prints there.
TEST(StyledPlaces, ACellsOwnFormatElseItsRowsElseItsColumnsIsShown)
{
    Book book;
    WorkbookImport::read(book, dataFile("looksorder.xlsx"));
    Sheet& sheet = book.sheet(1);
    for (const QStringList& place : tsvRows(dataFile("looksorder-values.tsv"))) {
        const auto cell = A1Reference::parseArea(place.value(0));
        ASSERT_TRUE(cell) << place.join(u' ').toStdString();
        sheet.setValueText(cell->r1, cell->c1, place.value(1));
    }
    const QList<QStringList> shown = tsvRows(dataFile("looksorder-filled.tsv"));
    ASSERT_EQ(shown.size(), 11);
    for (int row = 1; row <= shown.size(); ++row) {
        for (int col = 1; col <= shown[row - 1].size(); ++col)
            EXPECT_EQ(sheet.shownText(row, col), shown[row - 1][col - 1])
                << A1Reference::cell(row, col).toStdString();
    }
    const QColor yellow(0xff, 0xff, 0x99);
    const QColor green(0xcc, 0xff, 0xcc);
    const struct
    {
        const char* place;
        QColor fill; // not valid: none
    } fills[] = {{"E3", yellow},  {"E4", {}},     {"E5", yellow}, {"E6", green},  {"B6", green},
                 {"E8", {}},      {"B7", {}},     {"E9", {}},     {"B11", green}, {"E11", green},
                 {"E20", yellow}, {"G11", green}, {"G12", {}}};
    for (const auto& expected : fills) {
        const CellRange at = *A1Reference::parseArea(QLatin1String(expected.place));
        const CellFormat format = sheet.format(at.r1, at.c1);
        EXPECT_EQ(format.patternStyle == CellFormat::Solid ? format.patternForeground : QColor(),
                  expected.fill)
            << expected.place;
    }
}

TEST(StyledPlaces, ARunOfHiddenRowsOfAnyLengthStaysHidden)
{
    Book book;
    WorkbookImport::read(book, dataFile("hiddenrun.ods"));
    Sheet& sheet = book.sheet(1);
    for (int row : {2, 1001, 1002, 40009})
        EXPECT_TRUE(sheet.isRowHidden(row)) << row;
    for (int row : {1, 40010, 40012})
        EXPECT_FALSE(sheet.isRowHidden(row)) << row;
    EXPECT_EQ(sheet.value(40011, 1), CellValue::number(8041));
    // Showing a row inside the run keeps the rest of it hidden.
    sheet.setRowHidden(20000, false);
    EXPECT_FALSE(sheet.isRowHidden(20000));
    EXPECT_TRUE(sheet.isRowHidden(19999));
    EXPECT_TRUE(sheet.isRowHidden(20001));
}
