/*
 * Checks structural edits to a sheet: inserting rows or columns, which moves the cells at and past
 * the insertion and rewrites each reference, name, row setting, merged area and print setting that
 * reaches them, and copying a range, which shifts relative references by the distance from source
 * to destination. Each test builds a fresh Book, makes the edit and reads the result back through
 * the sheet. insertRange takes first row, first column, last row, last column and a type, with -1
 * in the dimension the type does not use. copyRange takes the destination corners, the source
 * sheet, then the source corners.
 */
#include "QStringPrinter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

// One insertion case: a formula before the edit, where count rows or columns go in, and the
// formula expected once its cell has moved.
struct Adjustment
{
    const char* before;
    int at; // first inserted row (column)
    int count;
    const char* after;
};

} // namespace

TEST(StructureEdit, InsertedRowsMoveAndGrowReferences)
{
    // Tracing {"SUM(B2:B5)", 4, 2}: rows 4 and 5 go in between B2 and B5, so the range keeps its
    // top and its end moves two rows to B7. An insertion at row 2 moves the whole range instead.
    const Adjustment cases[] = {
        {"SUM(B2:B5)", 1, 1, "SUM(B3:B6)"},     // before the range
        {"SUM(B2:B5)", 2, 1, "SUM(B3:B6)"},     // at its first row
        {"SUM(B2:B5)", 4, 2, "SUM(B2:B7)"},     // inside: grows
        {"SUM(B2:B5)", 5, 1, "SUM(B2:B6)"},     // at its last row: grows
        {"SUM(B2:B5)", 6, 1, "SUM(B2:B5)"},     // after it
        {"$B$4+B$4+$B4", 3, 1, "$B$5+B$5+$B5"}, // absolute references move too
        {"SUM(A:A)+SUM(3:4)", 3, 2, "SUM(A:A)+SUM(5:6)"},
        {"Two!B4+B4", 3, 1, "Two!B4+B5"}, // other sheets do not move
    };
    for (const Adjustment& c : cases) {
        Book book;
        book.addSheet("Two");
        Sheet& sheet = book.current();
        // Row 20 lies below every insertion in the table, so the formula's cell ends at row 20 +
        // count.
        sheet.setFormula(20, 10, c.before);
        sheet.insertRange(c.at, -1, c.at + c.count - 1, -1, Sheet::InsertRows);
        EXPECT_EQ(sheet.formula(20 + c.count, 10).toStdString(), c.after)
            << c.before << " at " << c.at;
    }
}

TEST(StructureEdit, InsertedColumnsMoveAndGrowReferences)
{
    const Adjustment cases[] = {
        {"SUM(B2:D2)", 1, 1, "SUM(C2:E2)"},
        {"SUM(B2:D2)", 3, 1, "SUM(B2:E2)"},
        {"SUM(B2:D2)", 5, 1, "SUM(B2:D2)"},
        {"SUM(B:B)+SUM(2:2)", 2, 1, "SUM(C:C)+SUM(2:2)"},
    };
    for (const Adjustment& c : cases) {
        Book book;
        Sheet& sheet = book.current();
        // Column 10 lies right of every insertion, so the cell ends at column 10 + count.
        sheet.setFormula(20, 10, c.before);
        sheet.insertRange(-1, c.at, -1, c.at + c.count - 1, Sheet::InsertColumns);
        EXPECT_EQ(sheet.formula(20, 10 + c.count).toStdString(), c.after) << c.before;
    }
}

TEST(StructureEdit, InsertionCarriesCellsNamesFormatsAndRowSettings)
{
    Book book;
    book.addSheet("Two");
    Sheet& sheet = book.current();
    sheet.setNumber(5, 2, 7);
    CellFormat grey;
    grey.patternStyle = CellFormat::Solid;
    sheet.setFormat(5, 2, grey);
    sheet.setRowHidden(6, true);
    sheet.setRowFiltered(3, true);
    sheet.setRowFiltered(9, true);
    sheet.setRowHeight(5, 30);
    book.defineName("Total", "Sheet1!$B$5");
    book.defineName("Span", "Sheet1!$B$2:$B$8,Two!$B$2:$B$8");
    book.sheet(2).setFormula(1, 1, "Sheet1!B5*2");

    // Rows 4 and 5 go in, so everything from row 4 down moves by two: the number and its format go
    // from row 5 to 7, hidden row 6 to 8, and filtered row 9 to 11, while filtered row 3 stays.
    sheet.insertRange(4, -1, 5, -1, Sheet::InsertRows);

    EXPECT_EQ(sheet.number(7, 2), 7);
    EXPECT_TRUE(sheet.value(5, 2).isEmpty());
    EXPECT_EQ(sheet.format(7, 2).patternStyle, int(CellFormat::Solid));
    EXPECT_TRUE(sheet.isRowHidden(8));
    EXPECT_FALSE(sheet.isRowHidden(6));
    EXPECT_FALSE(sheet.isRowFiltered(8));
    EXPECT_TRUE(sheet.isRowFiltered(3));
    EXPECT_TRUE(sheet.isRowFiltered(11));
    // A filtered row also reads as hidden.
    EXPECT_TRUE(sheet.isRowHidden(11));
    EXPECT_FALSE(sheet.isRowFiltered(9));
    // A filtered row shown again is a row like any other.
    sheet.setRowHidden(11, false);
    EXPECT_FALSE(sheet.isRowFiltered(11));
    EXPECT_EQ(sheet.rowHeight(7), 30);
    EXPECT_EQ(book.nameDefinition("Total"), QStringLiteral("Sheet1!$B$7"));
    // Only the Sheet1 part of the name moves; the Two range lies on a sheet that got no rows.
    EXPECT_EQ(book.nameDefinition("Span"), QStringLiteral("Sheet1!$B$2:$B$10,Two!$B$2:$B$8"));
    EXPECT_EQ(book.sheet(2).formula(1, 1), QStringLiteral("Sheet1!B7*2"));
    // The other sheet's formula follows the moved cell and recomputes to 7 * 2.
    EXPECT_EQ(book.sheet(2).number(1, 1), 14);
    // lastRow follows the moved cell, not the hidden and filtered rows 8 and 11.
    EXPECT_EQ(sheet.lastRow(), 7);
}

TEST(StructureEdit, ReferencesPushedOffTheSheetBecomeInvalid)
{
    Book book;
    Sheet& sheet = book.current();
    // A row inserted above the sheet's last row pushes B1048576 past the end, so the formula shows
    // #REF!.
    sheet.setFormula(1, 1, "B1048576+1");
    sheet.insertRange(5, -1, 5, -1, Sheet::InsertRows);
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("#REF!"));
    // An insert type of 3 is refused with SheetError.
    EXPECT_THROW(sheet.insertRange(1, 1, 1, 1, 3), SheetError);
}

TEST(StructureEdit, CopyMovesRelativeReferencesAndRepeatsTheSource)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 6; ++r)
        sheet.setNumber(r, 1, r * 10);
    sheet.setFormula(1, 2, "A1*$A$1");
    sheet.setText(1, 3, "[RW,,USEL,F.{LINE}]");
    CellFormat unlocked;
    unlocked.locked = false;
    sheet.setFormat(1, 2, unlocked);

    // One source row into four destination rows: the row is repeated.
    sheet.copyRange(3, 2, 6, 3, sheet, 1, 2, 1, 3);
    for (int r = 3; r <= 6; ++r) {
        // Each copy shifts the relative A1 by its row offset while $A$1 stays, so row r computes
        // r*10 times 10.
        EXPECT_EQ(sheet.formula(r, 2), QStringLiteral("A%1*$A$1").arg(r));
        EXPECT_EQ(sheet.number(r, 2), r * 10 * 10);
        EXPECT_EQ(sheet.entry(r, 3), QStringLiteral("[RW,,USEL,F.{LINE}]"));
        EXPECT_FALSE(sheet.format(r, 2).locked);
    }
    // A copy that would reach above row 1 leaves an invalid reference.
    sheet.setFormula(6, 7, "A2");
    // From row 6 column 7 to row 1 column 5 is five rows up and two columns left, which takes A2
    // above row 1 and left of column A.
    sheet.copyRange(1, 5, 1, 5, sheet, 6, 7, 6, 7);
    EXPECT_EQ(sheet.shownText(1, 5), QStringLiteral("#REF!"));
}

TEST(StructureEdit, CopyFromAnotherBookMapsSheetsByName)
{
    Book source;
    source.sheet(1).setName("Data");
    source.addSheet("Rates");
    source.current().setFormula(2, 2, "Rates!A1+A2");
    source.current().setFormula(2, 3, "Missing!A1");
    source.defineName("Source", "Data!$A$1");

    Book target;
    target.addSheet("Rates");
    target.sheet(2).setNumber(11, 3, 5);
    target.current().setNumber(12, 3, 2);
    // Source row 2, columns 2-3 land at row 12, columns 4-5: ten rows down and two columns right.
    // So Rates!A1 becomes Rates!C11, naming the target's own Rates sheet, and A2 becomes C12; 5 +
    // 2 gives 7.
    target.current().copyRange(12, 4, 12, 5, source.current(), 2, 2, 2, 3);

    EXPECT_EQ(target.current().formula(12, 4), QStringLiteral("Rates!C11+C12"));
    EXPECT_EQ(target.current().number(12, 4), 7);
    // No sheet in the target book is named Missing, so that reference is invalid.
    EXPECT_EQ(target.current().shownText(12, 5), QStringLiteral("#REF!"));
}

TEST(StructureEdit, OverlappingCopyReadsTheSourceFirst)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setNumber(1, 1, 1);
    sheet.setNumber(2, 1, 2);
    // A2:A3 takes A1:A2; writing before reading would copy the 1 into A2 and then that 1 again
    // into A3.
    sheet.copyRange(2, 1, 3, 1, sheet, 1, 1, 2, 1);
    EXPECT_EQ(sheet.number(2, 1), 1);
    EXPECT_EQ(sheet.number(3, 1), 2);
}

TEST(StructureEdit, MergedAreasStayOneCellThroughEdits)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.merge(CellRange{2, 2, 3, 4}); // B2:D3
    sheet.merge(CellRange::cell(6, 6)); // one cell is no merge
    ASSERT_EQ(sheet.merges().size(), 1);
    EXPECT_EQ(sheet.mergeAt(3, 4), (CellRange{2, 2, 3, 4}));
    EXPECT_FALSE(sheet.mergeAt(4, 4).has_value());

    // Selecting any of its cells makes the first one active.
    sheet.setActiveCell(3, 3);
    EXPECT_EQ(sheet.activeRow(), 2);
    EXPECT_EQ(sheet.activeCol(), 2);
    EXPECT_EQ(sheet.selection().front(), (CellRange{2, 2, 3, 4}));

    struct Insert
    {
        int type;
        int at;
        CellRange after;
    };
    const Insert inserts[] = {
        {Sheet::InsertRows, 1, {3, 2, 4, 4}},    // above: moves down
        {Sheet::InsertRows, 4, {3, 2, 5, 4}},    // inside: widens
        {Sheet::InsertColumns, 9, {3, 2, 5, 4}}, // right of it: stays
        {Sheet::InsertColumns, 2, {3, 3, 5, 5}}, // at its first column: moves right
    };
    // The inserts run in order on the one merge, each starting from where the one before left it.
    // A row inserted at 4, the merge's last row, widens it as an insert inside does.
    for (const Insert& i : inserts) {
        if (i.type == Sheet::InsertRows)
            sheet.insertRange(i.at, -1, i.at, -1, i.type);
        else
            sheet.insertRange(-1, i.at, -1, i.at, i.type);
        ASSERT_EQ(sheet.merges().size(), 1);
        EXPECT_EQ(sheet.merges().front(), i.after) << i.type << " at " << i.at;
    }

    // A copy brings the merged areas wholly inside its source, once per
    // repetition, and splits those it lands on.
    Sheet& other = book.addSheet("Other");
    other.merge(CellRange{1, 1, 1, 2});
    other.merge(CellRange{9, 9, 10, 10});
    // The source C3:D4 cuts through the merge C3:E5, so none is brought, and the merge I9:J10 the
    // copy lands on is removed.
    other.copyRange(9, 9, 12, 10, sheet, 3, 3, 4, 4);
    EXPECT_EQ(other.merges(), (QList<CellRange>{{1, 1, 1, 2}}));
    // The one-row, two-column merge copied into a two-row, four-column area repeats four times.
    other.copyRange(20, 1, 21, 4, other, 1, 1, 1, 2);
    EXPECT_EQ(other.merges(),
              (QList<CellRange>{
                  {1, 1, 1, 2}, {20, 1, 20, 2}, {20, 3, 20, 4}, {21, 1, 21, 2}, {21, 3, 21, 4}}));
    // Unmerging drops each merge that meets the range, not only those wholly inside it: B20:C21
    // touches all four copies.
    other.unmerge(CellRange{20, 2, 21, 3});
    EXPECT_EQ(other.merges(), (QList<CellRange>{{1, 1, 1, 2}}));
}

// Page breaks stay before the rows (columns) that begin their pages.
TEST(StructureEdit, PrintAreaTitlesAndPageBreaksFollowInsertedLines)
{
    Book book;
    Sheet& sheet = book.current();
    PrintSettings settings;
    settings.printArea = CellRange{1, 1, 40, 4};
    settings.titleRowFirst = 1;
    settings.titleRowLast = 2;
    settings.titleColFirst = 2;
    settings.titleColLast = 2;
    settings.rowBreaks = {5, 10, 30};
    settings.colBreaks = {1, 3};
    sheet.setPrintSettings(settings);
    // Five rows at 10: the area's end goes from 40 to 45 and the break at 30 to 35. The break at
    // 10 moves with the row that began its page, to 15, while the title rows 1-2 and the break at
    // 5 stay.
    sheet.insertRange(10, -1, 14, -1, Sheet::InsertRows);  // inside the area
    // A column before everything moves each column setting right by one: the area, the title
    // column and both column breaks.
    sheet.insertRange(-1, 1, -1, 1, Sheet::InsertColumns); // before everything
    const PrintSettings& after = sheet.printSettings();
    EXPECT_EQ(after.printArea, (CellRange{1, 2, 45, 5}));
    EXPECT_EQ(after.titleRowFirst, 1);
    EXPECT_EQ(after.titleRowLast, 2);
    EXPECT_EQ(after.titleColFirst, 3);
    EXPECT_EQ(after.titleColLast, 3);
    EXPECT_EQ(after.rowBreaks, (QList<int>{5, 15, 35}));
    EXPECT_EQ(after.colBreaks, (QList<int>{2, 4}));
}
