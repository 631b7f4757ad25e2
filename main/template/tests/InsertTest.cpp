/*
 * Tests inserting rows and columns into a form whose insertion points and template lines come from
 * defined names. Those names are row and column formulas, so the engine rereads them after each
 * insertion. InsertRow and InsertColumn copy the template line and write a code and a heading.
 * NewRow and NewColumn pick the next free number from the codes already on the sheet. A second
 * fixture drives sheet buttons: each test stores a semicolon-separated command in the
 * Button1_click name and fires the click handler. Its block groups, SetCell and UnHideNextRow
 * commands are checked, and refused commands throw TemplateError and leave the sheet unchanged.
 */
#include "EngineFixture.h"
#include "main/template/TemplateError.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;

namespace {

// A form with room for inserted rows before row 12 (template row 14,
// heading in column 3) and inserted columns before column 6 (template
// column 8, heading in row 3). The names are references, so they move
// with the lines inserted before them.
class InsertedLines : public BookFixture
{
protected:
    InsertedLines()
    {
        // Defined as ROW(...) so the value is 12 now and becomes 13 after a row is inserted at or
        // above row 12.
        book.defineName(QStringLiteral("InsertRowBeforeNum"), QStringLiteral("ROW(Sheet1!$A$12)"));
        book.defineName(QStringLiteral("InsertRowCopyNum"), QStringLiteral("ROW(Sheet1!$A$14)"));
        book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("3"));
        book.defineName(QStringLiteral("InsertColBeforeNum"),
                        QStringLiteral("COLUMN(Sheet1!$F$1)"));
        book.defineName(QStringLiteral("InsertColCopyNum"), QStringLiteral("COLUMN(Sheet1!$H$1)"));
        book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
        book.defineName(QStringLiteral("HeaderFY"), QStringLiteral("2002"));
        book.defineName(QStringLiteral("HeaderColCode"), QStringLiteral("\"BE\""));
        // Runs after every name above is defined. Names defined later in a single test are read by
        // the engine where the test uses them.
        engine.RetrieveWorkbookValues();
        put(14, 1, QStringLiteral("template row"));
        put(14, 4, QStringLiteral("row copy"));
        sheet().setRowHeight(14, 33);
        put(1, 8, QStringLiteral("template column"));
        put(5, 8, QStringLiteral("column copy"));
        // Template row 14 and template column 8 carry contents and a size that the tests expect to
        // find copied into each inserted line.
        sheet().setColWidth(8, 71);
        // A cell far from the insertion points, so the used range spans past both of them.
        put(20, 10, QStringLiteral("end"));
    }
};

TEST_F(InsertedLines, RowsGoBeforeTheNameAtEachCallAndCopyTheTemplateRow)
{
    engine.InsertRow(QStringLiteral("[RW,,USEL,01CS.1.R.001"), QStringLiteral("First"));
    engine.InsertRow(QStringLiteral("[RW,,USEL,01CS.1.R.002"), QString());
    // First insert lands at row 12 and pushes the name to 13; the second lands at 13. The template
    // row moves from 14 to 16, hence "template row" at row 16.
    for (int row : {12, 13}) {
        SCOPED_TRACE(row);
        // The template row moved down with the insertions and was copied
        // from where it stood after each.
        EXPECT_EQ(shown(row, 4), QStringLiteral("row copy"));
        EXPECT_EQ(sheet().rowHeight(row), 33);
        // The heading cell of each inserted row must be left unlocked so the user can type in it.
        EXPECT_FALSE(sheet().format(row, 3).locked);
    }
    EXPECT_EQ(shown(12, 1), QStringLiteral("[RW,,USEL,01CS.1.R.001"));
    EXPECT_EQ(shown(12, 3), QStringLiteral("First"));
    EXPECT_EQ(shown(13, 1), QStringLiteral("[RW,,USEL,01CS.1.R.002"));
    // An empty heading writes nothing: the raw entry is empty, not just the shown text.
    EXPECT_EQ(sheet().entry(13, 3), QString());
    EXPECT_EQ(shown(16, 1), QStringLiteral("template row"));
    // After the last insertion, the selection is the heading cell (column 3) of that row.
    EXPECT_EQ(sheet().selection(), QList<sheet::CellRange>{sheet::CellRange::cell(13, 3)});
}

TEST_F(InsertedLines, ColumnsCopyTheTemplateColumnAndItsWidth)
{
    // Inserted before column 6, with the code in row 1 and the heading in row 3
    // (InsertColHeadRowNum). Row 5 and the width 71 come from the template column 8.
    engine.InsertColumn(QStringLiteral(".C.001,2002,BE]"), QStringLiteral("Col"));
    EXPECT_EQ(shown(1, 6), QStringLiteral(".C.001,2002,BE]"));
    EXPECT_EQ(shown(3, 6), QStringLiteral("Col"));
    EXPECT_EQ(shown(5, 6), QStringLiteral("column copy"));
    EXPECT_EQ(sheet().colWidth(6), 71);
    EXPECT_FALSE(sheet().format(3, 6).locked);
    EXPECT_EQ(sheet().selection(), QList<sheet::CellRange>{sheet::CellRange::cell(3, 6)});
}

TEST_F(InsertedLines, NewRowTakesTheNextNumberOfTheSheet)
{
    struct Case
    {
        const char* name;
        const char* formAbbr;
        QStringList codes; // column-1 texts above the insertion point
        const char* head;
    };
    // Each case lists column-1 codes and the code NewRow must write. For "numeric order" the
    // highest number is 10 (not the last one written), so the result is 011. After 999 the next
    // number is 1000, with no wrap to three digits. In "a number past every type" the number
    // exceeds any built-in integer. The result drops the leading zeros and carries into a new
    // digit.
    const Case cases[] = {
        {"none", "01CS", {}, "[RW,,USEL,01CS.1.R.001"},
        {"numeric order",
         "01CS",
         {"[RW,,USEL,01CS.1.R.001", "[RW,,USEL,01CS.1.R.010", "[RW,,USEL,01CS.1.R.002"},
         "[RW,,USEL,01CS.1.R.011"},
        {"after 999", "01CS", {"[RW,,USEL,01CS.1.R.999"}, "[RW,,USEL,01CS.1.R.1000"},
        {"other letters and texts ignored",
         "01CS",
         {"[RW,,USEL,01CS.1.C.050", "[RW,,USEL,01CS", "plain", "[RW,4,USEL,X,2003,BB]"},
         "[RW,,USEL,01CS.1.R.001"},
        {"form code with dots", "A.B", {"[RW,,USEL,A.B.1.R.004"}, "[RW,,USEL,A.B.1.R.005"},
        {"form code inside the number", "01", {"[RW,,USEL,01.1.R.001"}, "[RW,,USEL,01.1.R.002"},
        // Every row code counts, whatever its mode, position or close: a
        // number in use is never handed out again.
        {"any mode and position",
         "01EXP",
         {"[RW,3,USEL,01EXP.1.R.007", "[RW,,USEL,01EXP.1.R.001"},
         "[RW,,USEL,01EXP.1.R.008"},
        {"read-only and closed codes",
         "01CS",
         {"[R,,USEL,01CS.1.R.004]", "[RW,2,USEL,01CS.1.R.006.C.002,2003,BB]"},
         "[RW,,USEL,01CS.1.R.007"},
        {"a number past every type",
         "01CS",
         {"[RW,,USEL,01CS.1.R.0099999999999999999999999999"},
         "[RW,,USEL,01CS.1.R.100000000000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reread each pass, because the previous case's NewRow moved the insertion point down by
        // one.
        const int before = int(engine.FormulaNumeric(QStringLiteral("InsertRowBeforeNum")));
        // Clears column 1 above the insertion point, so codes left by earlier cases do not count.
        for (int row = 2; row < before; ++row)
            put(row, 1, QString());
        int row = 2;
        for (const QString& code : c.codes)
            put(row++, 1, code);
        engine.setFormAbbr(QString::fromUtf8(c.formAbbr));
        engine.NewRow();
        // The new row sits just above where the name now points.
        const int inserted = int(engine.FormulaNumeric(QStringLiteral("InsertRowBeforeNum"))) - 1;
        EXPECT_EQ(shown(inserted, 1), QString::fromUtf8(c.head));
        EXPECT_EQ(sheet().activeRow(), inserted);
        // NewRow leaves the cursor on the heading column of the new row.
        EXPECT_EQ(sheet().activeCol(), 3);
    }
}

TEST_F(InsertedLines, NewColumnEndsInTheHeaderDataSet)
{
    // C.001 and C.003 are counted, giving 004. The full code in column 5 does not raise the
    // number. The year and code after the number come from HeaderFY and HeaderColCode.
    put(1, 3, QStringLiteral(".C.001,2003,BB]"));
    put(1, 4, QStringLiteral(".C.003,2003,BB]"));
    put(1, 5, QStringLiteral("[RW,2,USEL,X.C.9,2003,BB]"));
    engine.NewColumn();
    EXPECT_EQ(shown(1, 6), QStringLiteral(".C.004,2002,BE]"));
    EXPECT_EQ(sheet().activeRow(), 3);
    EXPECT_EQ(sheet().activeCol(), 6);
}

TEST_F(InsertedLines, WriteBindingsFollowTheirCells)
{
    // The names encode a cell as R<row>__C<col>__S1. Inserting a row before 12 and a column before
    // 6 renames R12__C3 to R13__C3 and R13__C7 to R14__C8. R11__C3, above the row and left of the
    // column, keeps its name.
    book.defineName(QStringLiteral("R11__C3__S1"), QStringLiteral("\"W,,USEL,A,2003,BB\""));
    book.defineName(QStringLiteral("R12__C3__S1"), QStringLiteral("\"W,,USEL,B,2003,BB\""));
    book.defineName(QStringLiteral("R13__C7__S1"), QStringLiteral("\"W,,USEL,C,2003,BB\""));
    engine.InsertRow(QStringLiteral("[RW,,USEL,01CS.1.R.001"), QStringLiteral("Row"));
    engine.InsertColumn(QStringLiteral(".C.001,2002,BE]"), QStringLiteral("Col"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("R11__C3__S1")),
              QStringLiteral("\"W,,USEL,A,2003,BB\""));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("R13__C3__S1")),
              QStringLiteral("\"W,,USEL,B,2003,BB\""));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("R14__C8__S1")),
              QStringLiteral("\"W,,USEL,C,2003,BB\""));
    EXPECT_FALSE(book.hasName(QStringLiteral("R12__C3__S1")));
}

TEST_F(InsertedLines, OtherDesignationsShowTheLiveTotalOnceItsDefinitionChanged)
{
    // The detail total covers D11:D12, and the summary cell D30 holds template text. The Original
    // name stores the definition as a quoted string, so it matches until the definition changes.
    book.defineName(QStringLiteral("OtherDesigSummary"), QStringLiteral("Sheet1!$D$30"));
    book.defineName(QStringLiteral("OtherDesigDetailTotal"),
                    QStringLiteral("SUM(Sheet1!$D$11:$D$12)"));
    book.defineName(QStringLiteral("OtherDesigDetailTotalOriginal"),
                    u'"' + book.nameDefinition(QStringLiteral("OtherDesigDetailTotal")) + u'"');
    put(30, 4, QStringLiteral("as the template has it"));
    engine.SetupOtherDesignations();
    // While the total's definition still equals its original, the summary cell is not replaced.
    EXPECT_EQ(shown(30, 4), QStringLiteral("as the template has it"));
    put(11, 4, QStringLiteral("5"));
    // The row is inserted at 12, inside D11:D12, so the range grows to D11:D13. The summary moves
    // from row 30 to 31.
    engine.NewRow(); // inside the detail range: its definition grows
    put(12, 4, QStringLiteral("7"));
    book.recalc();
    EXPECT_EQ(sheet().formula(31, 4), QStringLiteral("OtherDesigDetailTotal"));
    // 5 in D11 plus 7 in the new row D12 gives 12, so the summary now holds the live formula.
    EXPECT_EQ(sheet().number(31, 4), 12);
}

// Sheet buttons over a two-row block group: template rows 5 and 6, the
// counter in C2, the base row 10 in C3.
class SheetButtons : public BookFixture
{
protected:
    SheetButtons()
    {
        put(2, 3, QStringLiteral("0"));
        put(3, 3, QStringLiteral("10"));
        put(5, 5, QStringLiteral("[RW,,USEL,L.{LINE}.A,2003,BB]"));
        put(6, 5, QStringLiteral("{LINE}/{LINE}"));
        sheet().setRowHeight(5, 20);
        sheet().setRowHeight(6, 30);
        put(11, 1, QStringLiteral("after the blocks"));
        // Two groups over the same counter, base and template row, differing only in their
        // trailing fields.
        book.defineName(QStringLiteral("Pair"), QStringLiteral("\"x;C2;C3;5;PAIR.COUNT;2;2\""));
        book.defineName(QStringLiteral("Single"), QStringLiteral("\"x;C2;C3;5;ONE.COUNT;4\""));
    }
    // The handler reads the command from the Button1_click name, so each click redefines it as a
    // quoted string first.
    void click(const QString& command)
    {
        book.defineName(QStringLiteral("Button1_click"), u'"' + command + u'"');
        engine.F1Book1_ObjClick_Handler(QStringLiteral("Button1"), 1);
    }
};

TEST_F(SheetButtons, TheSecondBlockOfAPairFollowsTheFirst)
{
    click(QStringLiteral("InsertRow;Pair"));
    // Counter 0 inserts after base row 10, at rows 11 and 12. Counter 1 inserts at rows 13 and 14.
    // The counter ends at 2 and the rows are numbered 001 to 004.
    click(QStringLiteral("InsertRow;Pair"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("2"));
    const char* expected[] = {"001", "002", "003", "004"};
    for (int k = 0; k < 4; ++k) {
        const int row = 11 + k;
        const QString number = QString::fromUtf8(expected[k]);
        EXPECT_EQ(shown(row, 5), k % 2 == 0
                                     ? QStringLiteral("[RW,,USEL,L.%1.A,2003,BB]").arg(number)
                                     : number + u'/' + number)
            << row;
        EXPECT_EQ(sheet().rowHeight(row), k % 2 == 0 ? 20 : 30) << row;
    }
    // Four rows went in above, so the text from row 11 now stands at row 15.
    EXPECT_EQ(shown(15, 1), QStringLiteral("after the blocks"));
    // The selection lands on row 13, the first row of the block added by the second click.
    EXPECT_EQ(sheet().selection(), QList<sheet::CellRange>{sheet::CellRange::cell(13, 2)});
}

TEST_F(SheetButtons, SeveralBlocksAtOnceAfterACounter)
{
    put(2, 3, QStringLiteral("2"));
    // Counter 2 means two single-row blocks already follow base row 10. The three new blocks go in
    // at rows 13 to 15, numbered 003 to 005. The returned 13 is the first inserted row, and the
    // counter rises to 5.
    EXPECT_EQ(engine.FormInsertRowSetup(QStringLiteral("Single"), 3), 13);
    EXPECT_EQ(shown(2, 3), QStringLiteral("5"));
    EXPECT_EQ(shown(13, 5), QStringLiteral("[RW,,USEL,L.003.A,2003,BB]"));
    EXPECT_EQ(shown(15, 5), QStringLiteral("[RW,,USEL,L.005.A,2003,BB]"));
    // The insertion is below row 11, so its text does not move.
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the blocks"));
}

TEST_F(SheetButtons, SetCellAndUnknownCommands)
{
    put(8, 2, QStringLiteral("=1+1"));
    // SetCell overwrites the formula in B8 with plain text.
    click(QStringLiteral("SetCell;B8;Yes"));
    EXPECT_EQ(sheet().entry(8, 2), QStringLiteral("Yes"));
    // A lowercase command name, an unknown command and an empty command each leave B8 as it was.
    for (const char* command : {"setcell;B8;No", "Nothing;B8;No", ""}) {
        click(QString::fromUtf8(command));
        EXPECT_EQ(sheet().entry(8, 2), QStringLiteral("Yes")) << command;
    }
}

TEST_F(SheetButtons, UnHideNextRowShowsTheFirstRowWithoutTheMarker)
{
    struct Case
    {
        const char* command;
        int shownRow; // 0: nothing changes
    };
    // Rows 20 and 21 hold the marker X in column 2; row 22 is empty and hidden. Only the case
    // whose range reaches 22, with a nonzero first row and column and a nonempty marker, shows row
    // 22. It also writes the marker into that row.
    const Case cases[] = {
        {"UnHideNextRow;20;20;2;X", 0},  {"UnHideNextRow;20;22;2;", 0},
        {"UnHideNextRow;0;22;2;X", 0},   {"UnHideNextRow;20;22;0;X", 0},
        {"UnHideNextRow;20;22;2;X", 22}, {"UnHideNextRow;20;21;2;X", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (int row = 20; row <= 22; ++row) {
            put(row, 2, row < 22 ? QStringLiteral("X") : QString());
            sheet().setRowHidden(row, row == 22);
        }
        click(QString::fromUtf8(c.command));
        EXPECT_EQ(sheet().isRowHidden(22), c.shownRow != 22);
        EXPECT_EQ(sheet().entry(22, 2), c.shownRow == 22 ? QStringLiteral("X") : QString());
    }

    // Rows span the whole sheet: over rows past 32,767 the button shows the
    // next row, and a row past the sheet's end is refused, naming the field.
    for (int row = 40001; row <= 40003; ++row) {
        put(row, 2, row < 40003 ? QStringLiteral("X") : QString());
        sheet().setRowHidden(row, row == 40003);
    }
    click(QStringLiteral("UnHideNextRow;40001;40010;2;X"));
    EXPECT_FALSE(sheet().isRowHidden(40003));
    try {
        // 1048577 lies past the sheet's last row, so the button is refused with a message naming
        // field 3.
        click(QStringLiteral("UnHideNextRow;40001;1048577;2;X"));
        ADD_FAILURE() << "not refused";
    } catch (const TemplateError& error) {
        EXPECT_EQ(error.number(), TemplateError::OutsideSheet);
        EXPECT_TRUE(error.description().contains(
            QStringLiteral("The button \"Button1\" (UnHideNextRow): field 3 (the last row) is "
                           "\"1048577\", which is no row of the sheet")))
            << error.description().toStdString();
    }
}

// The template row of a group is read by the number it begins with, as the
// selected column and the height are: "5x" is row 5, where the button was
// refused.
TEST_F(SheetButtons, TheTemplateRowReadsTheNumberItBeginsWith)
{
    // The fields after "5x" (N;2;2) are read as in the Pair group, so one click adds a two-row
    // block.
    book.defineName(QStringLiteral("Loose"), QStringLiteral("\"x;C2;C3;5x;N;2;2\""));
    click(QStringLiteral("InsertRow;Loose"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("1"));
    EXPECT_EQ(shown(11, 5), QStringLiteral("[RW,,USEL,L.001.A,2003,BB]"));
    EXPECT_EQ(shown(12, 5), QStringLiteral("002/002"));
    EXPECT_EQ(shown(13, 1), QStringLiteral("after the blocks"));
}

// A button naming a group the book lacks, or a group that cannot be placed,
// used to insert a blank row near the top; it is refused with the button's
// name and the group, and nothing moves.
TEST_F(SheetButtons, GroupsThatCannotBePlacedAreRefusedWithTheButton)
{
    // The group's template row 12 lies below the base row 10 that C3 holds.
    book.defineName(QStringLiteral("Below"), QStringLiteral("\"x;C2;C3;12;N;2\""));
    struct Case
    {
        const char* command;
        const char* refusal;
    };
    const Case cases[] = {
        {"InsertRow;Pairs", "The button \"Button1\" (InsertRow): Block group \"Pairs\": the book "
                            "defines no such name"},
        {"InsertCol;", "The button \"Button1\" (InsertCol): No block group is named"},
        {"InsertRow;Below", "The button \"Button1\" (InsertRow): Block group \"Below\": the "
                            "template row 12 is not above the base row 10; blocks are inserted "
                            "after the base row and copy the template from above it, so the "
                            "template's last row (12) must be at most the base row. Move the base "
                            "down (let the base cell show 12 or more, such as =ROW(A12)) or the "
                            "template block up (to end at row 10)"},
    };
    for (const Case& c : cases) {
        try {
            click(QString::fromUtf8(c.command));
            ADD_FAILURE() << "not refused: " << c.command;
        } catch (const TemplateError& error) {
            EXPECT_EQ(error.description().toStdString(), c.refusal);
        }
        // After each refusal, the counter, the row-11 text and the used range (row 11, column 5)
        // prove that nothing was inserted or moved.
        EXPECT_EQ(shown(2, 3), QStringLiteral("0")) << c.command;
        EXPECT_EQ(shown(11, 1), QStringLiteral("after the blocks")) << c.command;
        EXPECT_EQ(sheet().lastRow(), 11) << c.command;
        EXPECT_EQ(sheet().lastCol(), 5) << c.command;
    }
}

} // namespace
