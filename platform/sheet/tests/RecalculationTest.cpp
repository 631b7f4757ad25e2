#include "QStringPrinter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace wexo::sheet;

TEST(Recalculation, FollowsDependenciesInAnyEntryOrder)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setFormula(1, 3, "B1*2");
    sheet.setFormula(1, 2, "A1+1");
    sheet.setNumber(1, 1, 4);
    EXPECT_EQ(sheet.number(1, 3), 10);
    sheet.setNumber(1, 1, 9);
    EXPECT_EQ(sheet.number(1, 3), 20);
    book.defineName("Base", "Sheet1!$A$1");
    sheet.setFormula(2, 1, "Base*3");
    EXPECT_EQ(sheet.number(2, 1), 27);
    book.setNameDefinition("Base", "Sheet1!$B$1");
    EXPECT_EQ(sheet.number(2, 1), 30);
}

TEST(Recalculation, LongChainsDoNotExhaustTheStack)
{
    Book book;
    Sheet& sheet = book.current();
    const int length = 100000;
    sheet.setNumber(1, 1, 1);
    for (int r = 2; r <= length; ++r)
        sheet.setFormula(r, 1, QStringLiteral("A%1+1").arg(r - 1));
    EXPECT_EQ(sheet.number(length, 1), length);
    sheet.setNumber(1, 1, 2);
    book.recalc();
    EXPECT_EQ(sheet.number(length, 1), length + 1);
}

// A recalculation asks its question as it goes and stops at a yes, leaving
// what it did not reach stale, and goes on once the question is taken away;
// while the question is asked, reads compute nothing.
TEST(Recalculation, StopsWhenItsInterruptionSaysSo)
{
    Book book;
    Sheet& sheet = book.current();
    const int rows = 3000;
    for (int r = 1; r <= rows; ++r) {
        sheet.setNumber(r, 1, 1);
        sheet.setFormula(r, 2, QStringLiteral("SUM(A$1:A$%1)").arg(rows), false);
    }
    int asked = 0;
    CellValue readWhileAsked;
    book.setInterruption([&] {
        ++asked;
        readWhileAsked = sheet.value(rows, 2);
        return true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    book.recalc();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(book.interrupted());
    EXPECT_TRUE(readWhileAsked.isEmpty());
    EXPECT_TRUE(sheet.value(rows, 2).isEmpty()); // stale, never computed
    book.setInterruption({});
    EXPECT_EQ(sheet.number(rows, 2), rows);
}

// Many formulas over one area read it once for a recalculation; what they
// read follows every change to the area's cells, numbers and formulas alike,
// and a cell of it still being computed (a circle) or left stale by an
// interruption is not taken for its value.
TEST(Recalculation, RunningTotalsOverOneAreaFollowEveryChange)
{
    Book book;
    Sheet& sheet = book.current();
    const int rows = 200;
    for (int r = 1; r < rows; ++r)
        sheet.setNumber(r, 1, 1);
    sheet.setFormula(rows, 1, "D1*2", false);
    sheet.setNumber(1, 4, 5);
    for (int r = 1; r <= rows; ++r)
        sheet.setFormula(r, 2, QStringLiteral("SUM(A$1:A$%1)").arg(rows), false);
    book.recalc();
    EXPECT_EQ(sheet.number(1, 2), rows - 1 + 10);
    EXPECT_EQ(sheet.number(rows, 2), rows - 1 + 10);
    sheet.setNumber(1, 4, 50);
    sheet.setNumber(7, 1, 8);
    book.recalc();
    EXPECT_EQ(sheet.number(1, 2), rows + 6 + 100);
    EXPECT_EQ(sheet.number(rows, 2), rows + 6 + 100);

    // C1 reads the area of C while C3, which reads C1, is being computed:
    // C3 is then #CIRC! to C1 alone, and 7 in the end.
    for (int r = 2; r <= rows; ++r)
        sheet.setNumber(r, 3, 1);
    sheet.setFormula(3, 3, QStringLiteral("IFERROR(SUM(C1:C%1),7)").arg(rows), false);
    sheet.setFormula(1, 3, QStringLiteral("SUM(C2:C%1)").arg(rows), false);
    sheet.setFormula(1, 5, QStringLiteral("SUM(C2:C%1)").arg(rows), false);
    book.recalc();
    EXPECT_EQ(sheet.shownText(1, 3), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.number(3, 3), 7);
    EXPECT_EQ(sheet.number(1, 5), rows - 2 + 7);
    sheet.setNumber(3, 3, 1);
    EXPECT_EQ(sheet.number(1, 5), rows - 1);

    book.setInterruption([] { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sheet.setNumber(2, 1, 3);
    book.recalc();
    book.setInterruption({});
    EXPECT_EQ(sheet.number(rows, 2), rows + 8 + 100);
}

// The template engine hides rows of a form after its load: the totals that
// leave hidden or filtered rows out follow, as the reference spreadsheet
// computes them for the same rows hidden (10, 20, 30: 60, 40 without row 2,
// 30 without the filtered row 3).
TEST(Recalculation, SubtotalsFollowRowsHiddenOrFilteredAfterTheirLoad)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 3; ++r)
        sheet.setNumber(r, 1, 10 * r);
    sheet.setFormula(1, 2, "SUBTOTAL(109,A1:A3)");
    sheet.setFormula(2, 2, "SUBTOTAL(9,A1:A3)");
    sheet.setFormula(3, 2, "SUBTOTAL(102,A1:A3)");
    struct Step
    {
        const char* what;
        std::function<void()> change;
        double visibleSum, sum, visibleCount;
    };
    const Step steps[] = {
        {"all shown", [] {}, 60, 60, 3},
        {"row 2 hidden", [&] { sheet.setRowHidden(2, true); }, 40, 60, 2},
        {"row 2 hidden again", [&] { sheet.setRowHidden(2, true); }, 40, 60, 2},
        {"row 2 shown, row 3 filtered",
         [&] {
             sheet.setRowHidden(2, false);
             sheet.setRowFiltered(3, true);
         },
         30, 30, 2},
        {"row 3 no longer filtered but hidden", [&] { sheet.setRowFiltered(3, false); }, 30, 60, 2},
        {"row 3 shown", [&] { sheet.setRowHidden(3, false); }, 60, 60, 3},
        {"A3 written, row 1 hidden before a read",
         [&] {
             sheet.setNumber(3, 1, 30);
             sheet.setRowHidden(1, true);
         },
         50, 60, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(sheet.number(1, 2), step.visibleSum);
        EXPECT_EQ(sheet.number(2, 2), step.sum);
        EXPECT_EQ(sheet.number(3, 2), step.visibleCount);
    }
}

// Hiding, filtering or showing rows computes again what rests on which rows
// are hidden (SUBTOTAL, and what reads it directly, through a name, through
// an area many formulas read or through INDIRECT) and nothing else: a read
// of any other formula afterwards finds it current. An interruption that
// answers yes tells which reads compute: a computation asks it, and stops.
TEST(Recalculation, HidingRowsComputesAgainOnlyWhatRestsOnThem)
{
    Book book;
    Sheet& sheet = book.current();
    const int rows = 300;
    for (int r = 1; r <= rows; ++r) {
        sheet.setNumber(r, 1, 1);
        sheet.setFormula(r, 2, QStringLiteral("SUM(A$1:A%1)").arg(r), false);
    }
    book.defineName("Visible", "Sheet1!$C$1");
    sheet.setFormula(1, 3, QStringLiteral("SUBTOTAL(109,A1:A%1)").arg(rows), false);
    sheet.setFormula(2, 3, "C1*2", false);
    sheet.setFormula(3, 3, "Visible+1", false);
    sheet.setFormula(4, 3, "INDIRECT(\"C\"&1)-1", false);
    sheet.setFormula(5, 3, QStringLiteral("SUBTOTAL(9,A1:A%1)").arg(rows), false);
    for (int r = 1; r <= 100; ++r)
        sheet.setFormula(r, 4, "SUM($C$1:$C$100)", false);
    sheet.setFormula(1, 5, QStringLiteral("SUM(B1:B%1)").arg(rows), false);
    book.recalc();

    struct Step
    {
        const char* what;
        std::function<void()> change;
        double visible, unfiltered;
    };
    const Step steps[] = {
        {"row 10 hidden", [&] { sheet.setRowHidden(10, true); }, rows - 1, rows},
        {"row 20 hidden", [&] { sheet.setRowHidden(20, true); }, rows - 2, rows},
        {"row 30 filtered", [&] { sheet.setRowFiltered(30, true); }, rows - 3, rows - 1},
        {"row 10 shown", [&] { sheet.setRowHidden(10, false); }, rows - 2, rows - 1},
        {"row 30 no longer filtered", [&] { sheet.setRowFiltered(30, false); }, rows - 2, rows},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        book.setInterruption([] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        step.change();
        EXPECT_EQ(sheet.number(rows, 2), rows);
        EXPECT_EQ(sheet.number(1, 5), rows * (rows + 1) / 2);
        EXPECT_FALSE(book.interrupted());
        book.setInterruption({});
        const double v = step.visible;
        EXPECT_EQ(sheet.number(1, 3), v);
        EXPECT_EQ(sheet.number(2, 3), 2 * v);
        EXPECT_EQ(sheet.number(3, 3), v + 1);
        EXPECT_EQ(sheet.number(4, 3), v - 1);
        EXPECT_EQ(sheet.number(5, 3), step.unfiltered);
        for (int r : {1, 50, 100})
            EXPECT_EQ(sheet.number(r, 4), v + 2 * v + v + 1 + v - 1 + step.unfiltered);
    }
    // A formula that no longer reads a subtotal no longer follows the rows.
    sheet.setFormula(2, 3, "A1*2", false);
    book.recalc();
    book.setInterruption([] { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sheet.setRowHidden(40, true);
    EXPECT_EQ(sheet.number(2, 3), 2);
    EXPECT_FALSE(book.interrupted());
    book.setInterruption({});
    EXPECT_EQ(sheet.number(1, 3), rows - 3);
}

TEST(Recalculation, CyclesBecomeErrorsAndRecover)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setFormula(1, 1, "B1+1");
    sheet.setFormula(1, 2, "SUM(A1:A3)");
    sheet.setFormula(5, 5, "E5");
    const int ring = 20000;
    for (int r = 1; r <= ring; ++r)
        sheet.setFormula(r, 7, QStringLiteral("G%1+1").arg(r == 1 ? ring : r - 1));
    sheet.setFormula(2, 3, "IF(FALSE,C2,7)");
    sheet.setFormula(1, 4, "IFERROR(A1,0)");
    book.recalc();
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(5, 5), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(ring / 2, 7), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.number(2, 3), 7);
    EXPECT_EQ(sheet.number(1, 4), 0);

    sheet.setNumber(1, 2, 5);
    EXPECT_EQ(sheet.number(1, 1), 6);
    EXPECT_EQ(sheet.number(1, 4), 6);
}

// Chains whose links a reference function finds (OFFSET, INDIRECT, a range
// between two OFFSETs) compute from the far end at any length, and a circle
// of such links is "#CIRC!" at each of its cells.
TEST(Recalculation, ChainsThroughReferenceFunctionsComputeAtAnyLength)
{
    struct Chain
    {
        const char* link; // %1: the row
        int length;
        bool circle;
    };
    const Chain chains[] = {
        {"OFFSET(A%1,1,0)+1", 20000, false},
        {"INDIRECT(\"A\"&(ROW()+1))+1", 50000, false},
        {"SUM(OFFSET(A%1,1,0):OFFSET(A%1,1,0))+1", 3000, false},
        {"SUM(OFFSET(A%1,1,0):OFFSET(A%1,1,0))+1", 10000, true},
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.link);
        Book book;
        Sheet& sheet = book.current();
        for (int r = 1; r <= chain.length; ++r)
            sheet.setFormula(
                r, 1,
                QString::fromLatin1(chain.link).replace(QLatin1String("%1"), QString::number(r)),
                false);
        if (chain.circle)
            sheet.setFormula(chain.length, 1, "OFFSET(A1,0,0)+1", false);
        else
            sheet.setNumber(chain.length + 1, 1, 1);
        book.recalc();
        for (const int r : {1, chain.length / 2, chain.length}) {
            if (chain.circle)
                EXPECT_EQ(sheet.shownText(r, 1), QStringLiteral("#CIRC!")) << r;
            else
                EXPECT_EQ(sheet.number(r, 1), chain.length + 2 - r) << r;
        }
    }
}

// A range whose ends are functions (INDEX, OFFSET, INDIRECT) reads the cells
// its ends find now, formulas among them brought up to date first, and
// follows what moves its ends; inserted rows move the references inside it.
TEST(Recalculation, RangesEndingInFunctionsFollowTheirCellsAndEnds)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 5; ++r)
        sheet.setNumber(r, 5, r);
    sheet.setFormula(3, 5, "E2*10"); // E3: 20
    sheet.setNumber(1, 1, 4);        // A1: where the range ends
    sheet.setFormula(1, 2, "SUM(E1:INDEX(E1:E5,A1))");
    sheet.setFormula(2, 2, "SUM(OFFSET(E1,1,0):OFFSET(E1,A1-1,0))");
    sheet.setFormula(3, 2, "SUM(INDIRECT(\"E2\"):INDIRECT(\"E\"&A1))");
    sheet.setFormula(4, 2, "ROWS(E1:INDEX(E:E,A1))");
    EXPECT_EQ(sheet.number(1, 2), 27);
    EXPECT_EQ(sheet.number(2, 2), 26);
    EXPECT_EQ(sheet.number(3, 2), 26);
    sheet.setNumber(2, 5, 3); // E3 becomes 30
    EXPECT_EQ(sheet.number(1, 2), 38);
    EXPECT_EQ(sheet.number(2, 2), 37);
    EXPECT_EQ(sheet.number(3, 2), 37);
    sheet.setNumber(1, 1, 2);
    EXPECT_EQ(sheet.number(1, 2), 4);
    EXPECT_EQ(sheet.number(2, 2), 3);
    EXPECT_EQ(sheet.number(3, 2), 3);
    EXPECT_EQ(sheet.number(4, 2), 2);
    sheet.insertRange(1, -1, 1, -1, Sheet::InsertRows);
    EXPECT_EQ(sheet.formula(2, 2).toStdString(), "SUM(E2:INDEX(E2:E6,A2))");
    EXPECT_EQ(sheet.number(2, 2), 4);
}

// Formulas that each read a whole range they stand in: a circle as wide as
// the range, whose cells are each "#CIRC!", found walking the range once
// for all of them (an array formula over A1:XFD2 reading its own 32,768
// cells set aside a place for each cell at each of them); a range beside
// it computes, and the circle is gone once the range leaves its cells.
TEST(Recalculation, ACircleOverARangeIsFoundOnce)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setArrayFormula({1, 1, 2, MaxCol}, QStringLiteral("ROW()+SUM(A1:XFD2)"));
    const int rows = 1000;
    for (int r = 1; r <= rows; ++r) {
        sheet.setFormula(r + 2, 1, QStringLiteral("ROW()+SUM($A$3:$A$%1)").arg(rows + 2));
        sheet.setFormula(r + 2, 2,
                         QStringLiteral("SUM($C$3:$C$%1)%2")
                             .arg(rows + 2)
                             .arg(r > 1 ? QStringLiteral("+B%1").arg(r + 1) : QString()));
        sheet.setNumber(r + 2, 3, 1);
    }
    book.recalc();
    const CellValue circular = CellValue::error(CellValue::Error::Circular);
    for (const auto& [row, col] :
         {std::pair(1, 1), std::pair(2, MaxCol), std::pair(3, 1), std::pair(rows + 2, 1)})
        EXPECT_EQ(sheet.value(row, col), circular) << row << "," << col;
    EXPECT_EQ(sheet.value(rows + 2, 2), CellValue::number(double(rows) * rows));
    sheet.setArrayFormula({1, 1, 2, MaxCol}, QStringLiteral("SUM(C3:C4)"));
    EXPECT_EQ(sheet.value(2, MaxCol), CellValue::number(2));
    EXPECT_EQ(sheet.value(3, 1), circular);
}

// SUM over a column that holds its own cell, beside other errors: the
// error is the one of the run of formulas its last error stands in, as
// for any other error, which the reference spreadsheet gives (Err:522 for
// "#CIRC!"), whether the circle's cell is met first or after another.
TEST(Recalculation, ErrorsAroundACircleThroughARangeFollowTheRunsOfTheColumn)
{
    const struct
    {
        const char* cells[4];
        int row;
        const char* shown;
    } cases[] = {
        {{"=1/0", "=SUM(A1:A3)", "5", ""}, 2, "#DIV/0!"},
        {{"5", "=SUM(B1:B3)", "=1/0", ""}, 2, "#CIRC!"},
        {{"=NA()", "=SUM(C1:C3)+1", "=1/0", ""}, 2, "#N/A"},
        {{"x", "=SUM(D1:D3)", "=NA()", ""}, 2, "#CIRC!"},
        {{"", "=SUM(E1:E3)", "=E2", ""}, 3, "#CIRC!"},
        {{"=F1", "t", "=NA()", "=SUM(F1:F3)"}, 4, "#N/A"},
        {{"=1/0", "=SUM(G1:G4)", "t", "=NA()"}, 2, "#N/A"},
        {{"5", "=SUM(H1:H4)", "t", "=NA()"}, 2, "#N/A"},
        {{"=I1", "=1/0", "t", "=SUM(I1:I3)"}, 4, "#CIRC!"},
        {{"=J1", "=1/0", "=NA()", "=SUM(J1:J3)"}, 4, "#CIRC!"},
        {{"=NA()", "=K1", "t", "=SUM(K1:K3)"}, 4, "#N/A"},
    };
    Book book;
    Sheet& sheet = book.current();
    int col = 0;
    for (const auto& c : cases) {
        ++col;
        for (int row = 1; row <= 4; ++row) {
            const QString cell = QString::fromUtf8(c.cells[row - 1]);
            if (cell.startsWith(QLatin1Char('=')))
                sheet.setFormula(row, col, cell.mid(1), false);
            else if (bool number = false; cell.toDouble(&number), number)
                sheet.setNumber(row, col, cell.toDouble());
            else if (!cell.isEmpty())
                sheet.setConstant(row, col, CellValue::text(cell));
        }
    }
    book.recalc();
    col = 0;
    for (const auto& c : cases) {
        ++col;
        EXPECT_EQ(sheet.shownText(c.row, col), QString::fromUtf8(c.shown)) << "column " << col;
    }
}

TEST(Recalculation, FormulasReadOtherSheetsAndNames)
{
    Book book;
    book.addSheet("Two");
    book.sheet(2).setFormula(1, 1, "Sheet1!A1*10");
    book.defineName("Local", "Two!$B$1", 1);
    book.sheet(1).setFormula(1, 1, "Local+1");
    book.sheet(2).setNumber(1, 2, 4);
    EXPECT_EQ(book.sheet(2).number(1, 1), 50);
}

TEST(Recalculation, SelfReferringNamesAreCircularNotEndless)
{
    Book book;
    book.defineName("Twice", "Twice+Twice");
    book.defineName("Ping", "Pong*2");
    book.defineName("Pong", "Ping+Sheet1!A1");
    EXPECT_EQ(book.evaluate("Twice").errorValue(), CellValue::Error::Circular);
    EXPECT_TRUE(book.evaluate("Ping").isError());
    book.current().setFormula(2, 2, "Ping", false);
    book.recalc();
    EXPECT_EQ(book.current().shownText(2, 2), QStringLiteral("#CIRC!"));
}

TEST(Recalculation, ReferencesOnBranchesNotTakenMakeNoCycle)
{
    for (const bool fromFirst : {true, false}) {
        Book book;
        Sheet& sheet = book.current();
        sheet.setConstant(1, 3, CellValue::boolean(false));
        sheet.setFormula(1, 1, "IF(C1,B1,1)");
        sheet.setFormula(1, 2, "IF(C1,2,A1)");
        if (fromFirst) {
            EXPECT_EQ(sheet.number(1, 1), 1);
        }
        EXPECT_EQ(sheet.number(1, 2), 1);
        EXPECT_EQ(sheet.number(1, 1), 1);
        sheet.setConstant(1, 3, CellValue::boolean(true));
        EXPECT_EQ(sheet.number(1, 1), 2);
    }
}

TEST(Recalculation, ACircleThroughANameIsCircular)
{
    Book book;
    Sheet& sheet = book.current();
    book.defineName("Total", "Sheet1!$A$1");
    sheet.setFormula(1, 1, "Total+1");
    sheet.setFormula(1, 2, "A1*2");
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("#CIRC!"));
    book.defineName("Column", "Sheet1!$C$1:$C$3");
    book.defineName("Indirect", "Column");
    sheet.setFormula(2, 3, "SUM(Indirect)");
    sheet.setFormula(3, 3, "INDEX(Column,2)+1");
    EXPECT_EQ(sheet.shownText(2, 3), QStringLiteral("#CIRC!"));
    EXPECT_EQ(sheet.shownText(3, 3), QStringLiteral("#CIRC!"));
    // A longer ring, entered in either order, and a relative name that
    // points back at the cell using it.
    book.defineName("Loop", "Sheet1!$E$6");
    sheet.setFormula(6, 5, "E5+1");
    sheet.setFormula(5, 5, "Loop*2");
    book.defineName("Here", "Sheet1!A1");
    sheet.setFormula(8, 8, "Here+1");
    for (const auto& [row, col] : {std::pair(5, 5), std::pair(6, 5), std::pair(8, 8)})
        EXPECT_EQ(sheet.shownText(row, col), QStringLiteral("#CIRC!")) << row << "," << col;
    EXPECT_EQ(book.evaluate("Loop").errorValue(), CellValue::Error::Circular);
}

TEST(Recalculation, ManualRecalculationKeepsValuesUntilAsked)
{
    Book book;
    Sheet& sheet = book.current();
    sheet.setNumber(1, 1, 2);
    sheet.setFormula(1, 2, "A1*10");
    EXPECT_EQ(sheet.number(1, 2), 20);
    ASSERT_TRUE(book.autoRecalc());

    book.setAutoRecalc(false);
    sheet.setNumber(1, 1, 3);
    EXPECT_EQ(sheet.number(1, 2), 20);
    // A formula entered meanwhile is computed from the values as they stand.
    sheet.setFormula(1, 3, "B1+A1");
    EXPECT_EQ(sheet.number(1, 3), 23);
    book.recalc();
    EXPECT_EQ(sheet.number(1, 2), 30);
    EXPECT_EQ(sheet.number(1, 3), 33);

    sheet.setNumber(1, 1, 4);
    EXPECT_EQ(sheet.number(1, 3), 33);
    book.setAutoRecalc(true);
    EXPECT_EQ(sheet.number(1, 3), 44);
}

TEST(Recalculation, RelativeReferencesInNamesFollowTheCellThatUsesThem)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 4; ++r) {
        sheet.setNumber(r, 1, r * 10);
        sheet.setNumber(r, 6, r);
    }
    // "The cell to the left", "column A of this row", and a product of two
    // columns of this row, each relative to its own base cell.
    book.defineName("Left", "Sheet1!A1", 0, 1, 2);
    book.defineName("RowA", "Sheet1!$A1");
    book.defineName("RowProduct", "Sheet1!$A2*Sheet1!$F2", 0, 2, 3);
    struct Case
    {
        const char* formula;
        int row;
        int col;
        double expected;
    };
    const Case cases[] = {
        {"Left*2", 2, 2, 40},          // A2
        {"Left*2", 3, 2, 60},          // A3
        {"RowA", 3, 3, 30},            // $A3
        {"RowA", 4, 5, 40},            // the column stays A
        {"RowProduct", 2, 3, 40},      // $A2 * $F2
        {"RowProduct", 4, 3, 160},     // $A4 * $F4
        {"SUM(Left)", 1, 2, 10},       // a range function takes it as a reference
        {"COLUMN(Left)", 6, 1, 16384}, // left of column A wraps round the sheet
    };
    for (const Case& c : cases) {
        sheet.setFormula(c.row, c.col, c.formula);
        EXPECT_EQ(sheet.number(c.row, c.col), c.expected) << c.formula << " at " << c.row;
    }
    // Read as areas, a name stands where cell A1 would use it.
    const QList<SheetArea> areas = book.nameAreas("RowA");
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas.front().range, CellRange::cell(1, 1));
}

TEST(Recalculation, FormulasTooDeepToWalkAreRefused)
{
    Book book;
    Sheet& sheet = book.current();
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('(')) + QStringLiteral("1") +
               QString(depth, QLatin1Char(')'));
    };
    const auto calls = [](int depth) {
        return QStringLiteral("ABS(").repeated(depth) + QStringLiteral("1") +
               QString(depth, QLatin1Char(')'));
    };
    const auto terms = [](int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QStringLiteral("1");
        return parts.join(QLatin1Char('+'));
    };
    EXPECT_EQ(book.evaluate(nested(100)).toNumber(), 1);
    EXPECT_EQ(book.evaluate(calls(100)).toNumber(), 1);
    EXPECT_EQ(book.evaluate(terms(1000)).toNumber(), 1000);
    for (const QString& deep :
         {nested(10000), calls(10000), QStringLiteral("-").repeated(10000) + QStringLiteral("1"),
          terms(1100), terms(12800)}) {
        EXPECT_THROW(sheet.setFormula(1, 1, deep), SheetError) << deep.left(20).toStdString();
        // Typed in, it stays text.
        sheet.setText(1, 1, QLatin1Char('=') + deep);
        EXPECT_TRUE(sheet.value(1, 1).isText());
    }
}

// Arguments that would have a function step through 1E+300 factors or
// periods (where the reference spreadsheet does not finish) or turn a number
// past a 64-bit integer into one end in a bounded number of steps with the
// answer or the refusal a number that large gets.
TEST(Recalculation, HugeArgumentsEndInABoundedNumberOfSteps)
{
    Book book;
    book.setOdsErrorCodes(true);
    const auto shown = [&](const char* formula) {
        const CellValue v = book.evaluate(QString::fromLatin1(formula));
        return v.isError() ? book.errorText(v.errorValue()) : QString();
    };
    const auto number = [&](const char* formula) {
        return book.evaluate(QString::fromLatin1(formula)).toNumber();
    };
    EXPECT_EQ(shown("COMBIN(1E+300,1E+299)"), QStringLiteral("#NUM!"));
    EXPECT_EQ(number("COMBIN(1E+15,1E+15-1)"), 1e15);
    EXPECT_EQ(shown("PERMUT(1E+300,1E+300)"), QStringLiteral("#NUM!"));
    EXPECT_EQ(shown("PERMUT(1E+20,1E+20)"), QStringLiteral("#NUM!"));
    EXPECT_EQ(shown("VDB(10000,1000,1E+300,0,1E+300)"), QStringLiteral("Err:502"));
    EXPECT_EQ(shown("VDB(10000,1000,200000,0,150000)"), QStringLiteral("Err:502"));
    EXPECT_NEAR(number("VDB(10000,1000,100000,0,100000)"), 9000, 1e-6);
    EXPECT_EQ(number("GCD(1E+308,2^60)"), std::ldexp(1.0, 60));
    EXPECT_EQ(number("LEN(BASE(1E+308,2))"), 1024);
    EXPECT_EQ(shown("DECIMAL(REPT(\"Z\",32767),36)"), QStringLiteral("#NUM!"));
    EXPECT_EQ(shown("ROMAN(1E+300)"), QStringLiteral("Err:502"));
    EXPECT_EQ(shown("DEC2HEX(-1E+300)"), QStringLiteral("Err:502"));
    EXPECT_EQ(shown("CONVERT(1E+308,\"km\",\"mm\")"), QStringLiteral("Err:502"));
}

// A function applied at each place of an array beside a range it takes
// whole reads the range once for every place (COUNTIF), or once for all of
// them where it ranks it (LARGE): a book cannot make one formula read more
// than a bounded number of cells that way.
TEST(Recalculation, FunctionsAtEachPlaceOfAnArrayReadABoundedNumberOfCells)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 9000; ++r)
        sheet.setNumber(r, 1, r % 7);
    sheet.setFormula(1, 2, "SUMPRODUCT(COUNTIF(A1:A9000,ROW(A1:A9000)))");
    sheet.setFormula(2, 2, "SUMPRODUCT(LARGE(A1:A5,ROW(A1:A5)))");
    sheet.setFormula(3, 2, "SUMPRODUCT(SMALL(A1:A2000,ROW(A1:A2000)))");
    sheet.setFormula(4, 2, "SUMPRODUCT(LARGE(A1:A9000,ROW(A1:A9000)))");
    EXPECT_EQ(sheet.shownText(1, 2), QStringLiteral("#VALUE!"));
    EXPECT_EQ(sheet.number(2, 2), 1 + 2 + 3 + 4 + 5);
    double sum = 0;
    for (int r = 1; r <= 2000; ++r)
        sum += r % 7;
    EXPECT_EQ(sheet.number(3, 2), sum);
    // LARGE reads its range once, not at each of its 9,000 places.
    for (int r = 2001; r <= 9000; ++r)
        sum += r % 7;
    EXPECT_EQ(sheet.number(4, 2), sum);
}

// Functions that join or count a range's places visit the cells it holds and
// count the places between them: over a sheet that holds its first and last
// cell, and over a range whose ends span 200 sheets, each such cell computes
// in what its cells cost. The sheets are found by name among 20,000.
TEST(Recalculation, FunctionsOverARangeVisitTheCellsItHolds)
{
    Book book;
    Sheet& data = book.addSheet("D");
    data.setNumber(1, 1, 1);
    data.setText(MaxRow, MaxCol, "z");
    const double places = double(MaxRow) * MaxCol;
    const std::pair<const char*, CellValue> cases[] = {
        {"CONCAT(D!A:XFD)", CellValue::text("1z")},
        {"TEXTJOIN(\",\",1,D!A:XFD)", CellValue::text("1,z")},
        {"TEXTJOIN(\"\",0,D!A:XFD,D!A:XFD)", CellValue::text("1z1z")},
        {"TEXTJOIN(\",\",0,D!A:XFD)", CellValue::error(CellValue::Error::Value)},
        {"COUNTIF(D!A:XFD,1)", CellValue::number(1)},
        {"COUNTIF(D!A:XFD,\"\")", CellValue::number(places - 2)},
        {"COUNTIFS(D!A:XFD,\"<>1\",D!A:XFD,\"<>z\")", CellValue::number(places - 2)},
        {"SUMIF(D!A:XFD,\"<>z\")", CellValue::number(1)},
        {"CONCAT(S1!A1:INDEX(S200!A:XFD,1048576,16384))", CellValue::text(QString(400, 'x'))},
    };
    for (int s = 1; s <= 200; ++s) {
        Sheet& sheet = book.addSheet(QStringLiteral("S%1").arg(s));
        sheet.setText(1, 1, "x");
        sheet.setText(MaxRow, MaxCol, "x");
    }
    Sheet& sheet = book.sheet(1);
    int row = 0;
    for (const auto& [formula, expected] : cases)
        sheet.setFormula(++row, 1, formula);
    book.recalc();
    row = 0;
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(sheet.value(++row, 1), expected) << formula;

    for (int s = 201; s <= 20000; ++s)
        book.addSheet(QStringLiteral("S%1").arg(s));
    sheet.setFormula(1, 2, "'s19999'!A1&S20000!A2");
    EXPECT_EQ(book.sheetIndex("s20000"), 20002);
    EXPECT_EQ(sheet.shownText(1, 2), QString());
    book.sheet(20002).setName("Last");
    EXPECT_EQ(book.sheetIndex("LAST"), 20002);
    EXPECT_EQ(book.sheetIndex("S20000"), 0);
}

// Many approximate lookups over one line of keys read it once in a
// recalculation: what they find must follow the keys as they stand after
// every edit, keys that are formulas computed in the same recalculation,
// and an error that ends the keys.
TEST(Recalculation, ApproximateLookupsFollowTheirKeysThroughEveryEdit)
{
    Book book;
    Sheet& sheet = book.current();
    constexpr int Keys = 300;
    for (int r = 1; r <= Keys; ++r) {
        sheet.setFormula(r, 1, "ROW()*2+$D$1", false);
        sheet.setNumber(r, 3, r);
    }
    const auto lookedUp = [](int k) { return 80 * k + 1; };
    const char* const formulas[] = {"MATCH(%1,$A$1:$A$300,1)", "VLOOKUP(%1,$A$1:$C$300,3)",
                                    "LOOKUP(%1,$A$1:$A$300,$C$1:$C$300)"};
    for (int k = 1; k <= 7; ++k) {
        for (int f = 0; f < 3; ++f)
            sheet.setFormula(k, 5 + f, QString(formulas[f]).arg(lookedUp(k)), false);
    }
    // The last row whose key is not past the value, before errorRow.
    const auto expect = [&](double shift, int errorRow) {
        book.recalc();
        for (int k = 1; k <= 7; ++k) {
            int found = 0;
            for (int r = 1; r <= Keys && r != errorRow; ++r)
                found = 2 * r + shift <= lookedUp(k) ? r : found;
            for (int f = 0; f < 3; ++f) {
                EXPECT_EQ(sheet.value(k, 5 + f),
                          found ? CellValue::number(found) : CellValue::error(CellValue::Error::NA))
                    << formulas[f] << " of " << lookedUp(k) << " shifted by " << shift;
            }
        }
    };
    sheet.setNumber(1, 4, 3);
    expect(3, 0);
    sheet.setNumber(1, 4, 83);
    expect(83, 0);
    sheet.setFormula(200, 1, "1/0", false);
    expect(83, 200);
}
