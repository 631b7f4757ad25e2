/*
 * Tests how the template engine carries out "I" (instruction) directives on a sheet: shading,
 * borders, locking, hiding rows and columns, copying cells and asking for input. Each test builds
 * a directive string and passes it through the fixture's run helper, just as a scan of the cell
 * would. The helper resolves the directive's target and hands both the target and the scanned row
 * to the engine, then the test inspects the sheet's formats and entries.
 */
#include "EngineFixture.h"
#include "main/template/CellDirective.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::sheet::CellFormat;
using wexo::tmpl::test::BookFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

class Instructions : public BookFixture
{
protected:
    // Runs an instruction as the scan would for a directive at (row, col).
    void run(const QString& call, int row, int col)
    {
        // The scanned row is passed on as well as the target because COPYCELL reads its source
        // from the scanned row, not from the target's row.
        const CellDirective d(call);
        const auto [r, c] = d.target(row, col);
        engine.RunInstruction(d, r, c, row);
    }
    // Pattern style 1 marks a cell that SHADECELL has shaded.
    bool shaded(int row, int col) { return sheet().format(row, col).patternStyle == 1; }
};

TEST_F(Instructions, RectangleGuard)
{
    // The directive always sits in (5, 3). After the colours and pattern, the optional parts give
    // the last row and last column of the rectangle that starts at the target.
    struct Case
    {
        const char* call; // found in (5, 3)
        QList<std::pair<int, int>> shadedCells;
    };
    const Case cases[] = {
        {"I,,SHADECELL,255,255,1", {{5, 3}}},
        {"I,,SHADECELL,255,255,1,6,4", {{5, 3}, {5, 4}, {6, 3}, {6, 4}}},
        {"I,,SHADECELL,255,255,1,4", {}},   // last row above the target
        {"I,,SHADECELL,255,255,1,0,2", {}}, // last column left of it
        {"I,2.2,SHADECELL,255,255,1,3", {{2, 2}, {3, 2}}},
    };
    for (const Case& c : cases) {
        // Each case gets an empty book, so shading left by an earlier case cannot pass for this
        // case's result.
        sheet::Book fresh;
        engine.setF1Book(&fresh);
        run(QString::fromUtf8(c.call), 5, 3);
        int count = 0;
        // Checking every cell of an 8x8 grid also catches shading that lands outside the expected
        // rectangle.
        for (int r = 1; r <= 8; ++r) {
            for (int col = 1; col <= 8; ++col) {
                const bool expected = c.shadedCells.contains({r, col});
                EXPECT_EQ(fresh.current().format(r, col).patternStyle == 1, expected)
                    << c.call << " at " << r << "," << col;
                count += expected;
            }
        }
        // If an expected cell lay outside the grid, this count would fall short of the list's
        // size.
        EXPECT_EQ(count, c.shadedCells.size());
    }
    // Points the engine back at the fixture's book once the local books are gone.
    engine.setF1Book(&book);
}

TEST_F(Instructions, FormatsPerCellOrForTheWholeRange)
{
    CellFormat bold = sheet().format(2, 3);
    bold.bold = true;
    sheet().setFormat(2, 3, bold);
    // Per cell: each cell keeps its own font.
    run(QStringLiteral("I,,SHADECELL,65280,255,2,2,3"), 2, 2);
    EXPECT_TRUE(sheet().format(2, 3).bold);
    EXPECT_FALSE(sheet().format(2, 2).bold);
    EXPECT_EQ(sheet().format(2, 3).patternStyle, 2);
    EXPECT_EQ(sheet().format(2, 2).patternForeground, QColor(255, 0, 0));
    EXPECT_EQ(sheet().format(2, 2).patternBackground, QColor(0, 255, 0));
    // Whole range: the range's format (its first cell's) goes to every cell.
    run(QStringLiteral("I,,BORDERSTYLECOLORCELL,3,2,16711680,2,3,1"), 2, 2);
    EXPECT_FALSE(sheet().format(2, 3).bold);
    for (int c = 2; c <= 3; ++c) {
        EXPECT_EQ(sheet().format(2, c).borders[CellFormat::Bottom].style, CellFormat::Medium);
        EXPECT_EQ(sheet().format(2, c).borders[CellFormat::Bottom].color, QColor(0, 0, 255));
    }
    // The engine keeps the format it applied last.
    EXPECT_EQ(engine.CellFormat().borders[CellFormat::Bottom].style, CellFormat::Medium);
    run(QStringLiteral("I,,BORDERSTYLECELL,0,5"), 4, 4);
    // A call that sets only the colour keeps the Thick style that the previous call gave the same
    // left border.
    run(QStringLiteral("I,,BORDERCOLORCELL,0,255"), 4, 4);
    EXPECT_EQ(sheet().format(4, 4).borders[CellFormat::Left].style, CellFormat::Thick);
    EXPECT_EQ(sheet().format(4, 4).borders[CellFormat::Left].color, QColor(255, 0, 0));
    // Locking: empty unlocks, any other number locks.
    const std::pair<const char*, bool> locks[] = {{"I,,CELLLOCK,", false},
                                                  {"I,,CELLLOCK,1", true},
                                                  {"I,,CELLLOCK,0", false},
                                                  {"I,,CELLLOCK,2", true}};
    for (const auto& [call, locked] : locks) {
        run(QString::fromUtf8(call), 6, 2);
        EXPECT_EQ(sheet().format(6, 2).locked, locked) << call;
    }
}

TEST_F(Instructions, HideRowsAndColumns)
{
    run(QStringLiteral("I,,HIDEROWS,1,7"), 5, 2);
    EXPECT_TRUE(sheet().isRowHidden(5));
    EXPECT_TRUE(sheet().isRowHidden(7));
    EXPECT_FALSE(sheet().isRowHidden(8));
    // With 0 nothing is hidden, not even the directive's own row.
    run(QStringLiteral("I,,HIDEROWS,0"), 6, 2);
    EXPECT_FALSE(sheet().isRowHidden(6));
    run(QStringLiteral("I,,HIDEROWS,1,3"), 5, 2); // last row above: nothing
    EXPECT_FALSE(sheet().isRowHidden(4));
    // The empty last-row part leaves the rows alone, so only columns 2 through 4 are hidden.
    run(QStringLiteral("I,,hidecols,1,,4"), 5, 2); // keywords are upper-cased
    EXPECT_TRUE(sheet().isColHidden(2));
    EXPECT_TRUE(sheet().isColHidden(4));
    EXPECT_FALSE(sheet().isColHidden(5));
}

TEST_F(Instructions, CopyCell)
{
    put(5, 3, QStringLiteral("own row"));
    put(2, 4, QStringLiteral("other"));
    struct Case
    {
        const char* call; // found in (5, 2), written to its target
        int row, col;
        const char* text;
    };
    // With an empty source row, COPYCELL copies from the scanned row, 5.
    const Case cases[] = {
        {"I,.8,COPYCELL,,3", 5, 8, "own row"},  {"I,.9,COPYCELL,2,4", 5, 9, "other"},
        {"I,.10,COPYCELL,5,", 5, 10, ""},       // no source column: nothing
        {"I,.11,COPYCELL,x,3", 5, 11, ""},      // not a number: nothing
        {"I,7.2,COPYCELL,,3", 7, 2, "own row"}, // the scanned row, not the target's
    };
    for (const Case& c : cases) {
        run(QString::fromUtf8(c.call), 5, 2);
        EXPECT_EQ(sheet().entry(c.row, c.col), QString::fromUtf8(c.text)) << c.call;
    }
}

TEST_F(Instructions, InputCellAsksThroughTheDialogService)
{
    // Expectations are used in the order they were queued: the first answers "Typed" and the
    // second cancels.
    ScopedDialogScript dialogs;
    dialogs
        ->expectInput(TextMatch::exact(QStringLiteral("Title")),
                      TextMatch::exact(QStringLiteral("Enter the name")))
        .answer(QStringLiteral("Typed"));
    dialogs->expectInput(TextMatch::exact(QStringLiteral("Again")), TextMatch::any()).cancel();
    put(3, 3, QStringLiteral("before"));
    run(QStringLiteral("I,,INPUTCELL,Enter the name,Title"), 3, 2);
    EXPECT_EQ(sheet().entry(3, 2), QStringLiteral("Typed"));
    // Cancelling clears the cell, even though it held "before".
    run(QStringLiteral("I,,INPUTCELL,Prompt,Again"), 3, 3);
    EXPECT_EQ(sheet().entry(3, 3), QString());
}

} // namespace
