#include "EngineFixture.h"
#include "main/template/CellDirective.h"
#include "main/template/TemplateError.h"
#include "main/template/TemplateSql.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QFile>
#include <algorithm>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// A sheet with a two-row template block in rows 5 and 6 ("{LINE}" in
// column 5), the counter in C2 (0), the base row in C3 (10), and the county
// code the query asks for in B4.
class RecordSets : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        put(2, 3, QStringLiteral("0"));
        put(3, 3, QStringLiteral("10"));
        put(4, 2, QStringLiteral("31"));
        put(5, 5, QStringLiteral("LINE.{LINE}"));
        put(6, 5, QStringLiteral("LINE.{LINE}.B"));
        sheet().setRowHeight(6, 30);
        put(10, 1, QStringLiteral("base"));
        put(11, 1, QStringLiteral("after the block"));
        book.defineName(QStringLiteral("Leas"), QStringLiteral("\"x;C2;C3;5;LEAS.COUNT;2;2\""));
    }

    void run(const QString& call, int row, int col)
    {
        const CellDirective d(QString(call).replace(QStringLiteral("WEXO."), state.DBOwner));
        const auto [r, c] = d.target(row, col);
        engine->RunInstruction(d, r, c, row);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, RecordSets, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST_P(RecordSets, TwoRowBlocksOfThreeFields)
{
    run(QStringLiteral("I,,LOADRS,\"select LEAID, Name, LEAType from WEXO.LEA where CCode = ? "
                       "order by LEAID\",Leas,,4,2"),
        3, 2);
    // Three records: rows 11 to 16, each record on both rows of its block.
    const char* rows[][3] = {
        {"31100", "Quillan County Office of Education", "C"},
        {"31410", "Larkmoor Union Elementary School District", "D"},
        {"31420", "Sedgewick Valley Administrative Agency", "D"},
    };
    for (int k = 0; k < 3; ++k) {
        for (int line = 0; line < 2; ++line) {
            const int row = 11 + 2 * k + line;
            for (int f = 0; f < 3; ++f)
                EXPECT_EQ(shown(row, 2 + f), QString::fromUtf8(rows[k][f])) << row << "," << f;
        }
        EXPECT_EQ(sheet().entry(11 + 2 * k, 5),
                  QStringLiteral("LINE.%1").arg(2 * k + 1, 3, 10, QChar(u'0')));
        EXPECT_EQ(sheet().entry(12 + 2 * k, 5),
                  QStringLiteral("LINE.%1.B").arg(2 * k + 2, 3, 10, QChar(u'0')));
        EXPECT_DOUBLE_EQ(sheet().rowHeight(12 + 2 * k), 30);
    }
    EXPECT_EQ(shown(2, 3), QStringLiteral("3"));
    EXPECT_EQ(shown(17, 1), QStringLiteral("after the block"));
}

// An entry directive of the template block that the scan read before the
// list copied it comes back in every line, numbered, for the scan to read;
// one whose key holds no {LINE} cannot, and is named once.
TEST_P(RecordSets, EntryDirectivesReadBeforeTheListComeBackNumbered)
{
    put(5, 6, QStringLiteral("[RW,,USEL,RS.{LINE}.NOTE,2003,BB]"));
    put(6, 7, QStringLiteral("[RW,,USEL,RS.FIXED,2003,BB]"));
    engine->LoadSheetValues();
    // As the scan leaves them: each replaced by what it read.
    put(5, 6, QString());
    put(6, 7, QString());
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::any(),
        TextMatch::contains(QStringLiteral(
            "Block group \"Leas\": the entry directive of the template cell G6 was read before "
            "the list copied it, and its key holds no {LINE}")));
    run(QStringLiteral("I,,LOADRS,\"select LEAID from WEXO.LEA where CCode = ? order by "
                       "LEAID\",Leas,,4,2"),
        3, 2);
    dialogs.verify();
    for (const int line : {1, 3, 5})
        EXPECT_EQ(sheet().entry(10 + line, 6),
                  QStringLiteral("[RW,,USEL,RS.%1.NOTE,2003,BB]").arg(line, 3, 10, QChar(u'0')));
    for (const int row : {12, 14, 16})
        EXPECT_TRUE(sheet().entry(row, 7).isEmpty()) << row;
}

TEST_P(RecordSets, EmptyResultChangesNothing)
{
    put(4, 2, QStringLiteral("99"));
    run(QStringLiteral("I,,LOADRS,\"select LEAID from WEXO.LEA where CCode = ?\",Leas,,4,2"), 3, 2);
    EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
}

TEST_P(RecordSets, FailingQueryIsShownAndWritesNothing)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordset")),
                           TextMatch::any());
    run(QStringLiteral(
            "I,,LOADRS,\"select LEAID from WEXO.NOSUCHTABLE where CCode = ?\",Leas,,4,2"),
        3, 2);
    dialogs.verify();
    EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
}

TEST_P(RecordSets, ColumnsAcross)
{
    book.defineName(QStringLiteral("Cols"), QStringLiteral("\"x;C2;C3;5;N;2;2\""));
    put(3, 3, QStringLiteral("8"));
    run(QStringLiteral("I,,CLOADRS,\"select LEAID, LEAType from WEXO.LEA where CCode = '47' "
                       "order by LEAID\",Cols"),
        20, 2);
    // Two records of two columns each: columns 9 and 10, then 11 and 12.
    for (int col : {9, 10}) {
        EXPECT_EQ(shown(20, col), QStringLiteral("47100"));
        EXPECT_EQ(shown(21, col), QStringLiteral("C"));
    }
    for (int col : {11, 12}) {
        EXPECT_EQ(shown(20, col), QStringLiteral("47801"));
        EXPECT_EQ(shown(21, col), QStringLiteral("J"));
    }
    EXPECT_EQ(sheet().entry(5, 11), QStringLiteral("LINE.003"));
}

// Fields come into their cells as values: a text beginning with "=" as
// that text, never a live formula; figures as numbers; codes as written.
TEST_P(RecordSets, FieldsAreValuesNeverFormulas)
{
    addElement(QStringLiteral("RS.1"), QStringLiteral("=10*10"));
    addElement(QStringLiteral("RS.2"), QStringLiteral("4585401.60"));
    addElement(QStringLiteral("RS.3"), QStringLiteral("01"));
    put(4, 2, QStringLiteral("RS.%"));
    book.defineName(QStringLiteral("Cols"), QStringLiteral("\"x;C2;C3;5;N;1;1\""));
    const QString query =
        QStringLiteral("\"select valueDATA from WEXO.USERELEMENT where elementCODES like ? "
                       "order by elementCODES\"");
    run(QStringLiteral("I,,LOADRS,%1,Leas,,4,2").arg(query), 3, 2);
    put(2, 3, QStringLiteral("0"));
    put(3, 3, QStringLiteral("8"));
    run(QStringLiteral("I,,CLOADRS,%1,Cols,,4,2").arg(query), 30, 2);
    // LOADRS: one record per two-row block from row 11, in column 2;
    // CLOADRS: one record per column from column 9, in row 30.
    const std::pair<int, int> places[][3] = {{{11, 2}, {13, 2}, {15, 2}},
                                             {{30, 9}, {30, 10}, {30, 11}}};
    for (const auto& at : places) {
        const auto [row, col] = at[0];
        EXPECT_TRUE(sheet().formula(row, col).isEmpty());
        EXPECT_EQ(shown(row, col), QStringLiteral("=10*10"));
        EXPECT_DOUBLE_EQ(sheet().value(at[1].first, at[1].second).toNumber(), 4585401.6);
        EXPECT_EQ(sheet().value(at[2].first, at[2].second).textValue(), QStringLiteral("01"));
    }
}

TEST_P(RecordSets, Refusals)
{
    const char* calls[] = {
        // A cell text is never appended: the query needs its marker.
        "I,,LOADRS,\"select LEAID from WEXO.LEA where CCode = \",Leas,,4,2",
        "I,,LOADRS,\"delete from WEXO.LEA where CCode = ?\",Leas,,4,2",
        "I,,CLOADRS,\"select 1 from WEXO.LEA; drop table WEXO.LEA\",Leas",
    };
    for (const char* call : calls) {
        try {
            run(QString::fromUtf8(call), 3, 2);
            ADD_FAILURE() << "not refused: " << call;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), TemplateSql::Refused) << call;
        }
    }
    EXPECT_EQ(
        database->value(database->sql(QStringLiteral("select count(*) from WEXO.LEA"))).toInt(), 9);
    // CLOADRS needs a number of columns per record.
    book.defineName(QStringLiteral("Short"), QStringLiteral("\"x;C2;C3;5;N;2\""));
    EXPECT_THROW(run(QStringLiteral("I,,CLOADRS,\"select LEAID from WEXO.LEA\",Short"), 3, 2),
                 RuntimeError);
}

// A block group that cannot be placed is refused before the query runs or a
// row moves, naming the field at fault; so is a directive the blocks would
// push down or copy, which the scan would meet again and run without end.
TEST_P(RecordSets, BlockGroupMistakesAreRefusedBeforeAnythingMoves)
{
    struct Case
    {
        const char* name;
        const char* group; // the definition of "Bad", or none
        int row;           // of the directive
        const char* refusal;
    };
    const char* query = "select LEAID from WEXO.LEA where CCode = '31'";
    const Case cases[] = {
        {"no such group", nullptr, 3, "Block group \"Bad\": the book defines no such name"},
        {"counter not a cell", "\"x;Nowhere;C3;5;N;2;2\"", 3, "field 2 (the counter cell)"},
        {"text as the template row", "\"x;C2;C3;five;N;2;2\"", 3,
         "field 4 (the template row) is \"five\", not a number"},
        {"text in the base cell", "\"x;C2;B4;5;N;2;2\"", 3,
         "the base cell B4 shows \"x31\", not a row number"},
        {"template below the base", "\"x;C2;C3;12;N;2;1\"", 3,
         "the template row 12 is not above the base row 10"},
        {"template reaching past the base", "\"x;C2;C3;10;N;2;2\"", 3,
         "the template row 10 is not above the base row 10"},
        {"directive after the insertion point", "\"x;C2;C3;5;N;2;2\"", 12,
         "at or after row 11 where the blocks are inserted"},
        {"directive in the template block", "\"x;C2;C3;5;N;2;2\"", 6,
         "the directive stands in the template block"},
    };
    put(4, 2, QStringLiteral("x31"));
    for (const Case& c : cases) {
        if (c.group)
            book.defineName(QStringLiteral("Bad"), QString::fromUtf8(c.group));
        else if (book.hasName(QStringLiteral("Bad")))
            book.removeName(QStringLiteral("Bad"));
        try {
            run(QStringLiteral("I,,LOADRS,\"%1\",Bad").arg(QString::fromUtf8(query)), c.row, 2);
            ADD_FAILURE() << "not refused: " << c.name;
        } catch (const TemplateError& error) {
            EXPECT_EQ(error.number(), TemplateError::BlockGroup) << c.name;
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.refusal)))
                << c.name << ": " << error.description().toStdString();
        }
        EXPECT_EQ(shown(2, 3), QStringLiteral("0")) << c.name;
        EXPECT_EQ(shown(11, 1), QStringLiteral("after the block")) << c.name;
        EXPECT_EQ(sheet().lastRow(), 11) << c.name;
    }
}

// Rows and columns are read over the whole sheet: a list whose base row
// lies below row 32,767 is placed there, and a number no row or column of
// the sheet has is refused, naming the field, before anything moves.
TEST_P(RecordSets, RowAndColumnNumbersSpanTheWholeSheet)
{
    const QString query =
        QStringLiteral("select LEAID from WEXO.LEA where CCode = '31' order by LEAID");
    put(3, 3, QStringLiteral("40010"));
    put(40011, 1, QStringLiteral("below the base"));
    run(QStringLiteral("I,,LOADRS,\"%1\",Leas").arg(query), 3, 2);
    EXPECT_EQ(shown(40011, 2), QStringLiteral("31100"));
    EXPECT_EQ(shown(40012, 2), QStringLiteral("31100"));
    EXPECT_EQ(shown(40016, 2), QStringLiteral("31420"));
    EXPECT_EQ(shown(40017, 1), QStringLiteral("below the base"));
    EXPECT_EQ(sheet().entry(40015, 5), QStringLiteral("LINE.005"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("3"));

    struct Case
    {
        const char* name;
        const char* group; // the definition of "Far"
        const char* base;  // what C3 shows
        const char* call;  // after the query's mode, position and keyword
        const char* refusal;
    };
    const Case cases[] = {
        {"base cell", "\"x;C2;C3;5;N;2;2\"", "2000000", "I,,LOADRS",
         "Block group \"Far\": field 3 (the base cell C3) shows a row number that is "
         "\"2000000\", which is no row of the sheet (rows 1 to 1048576)"},
        {"template row", "\"x;C2;C3;1048577;N;2;2\"", "10", "I,,LOADRS",
         "Block group \"Far\": field 4 (the template row) is \"1048577\", which is no row"},
        {"rows per block", "\"x;C2;C3;5;N;2;9000000000\"", "10", "I,,LOADRS",
         "field 7 (rows per block) is \"9000000000\""},
        {"columns per block", "\"x;C2;C3;5;N;2;16385\"", "10", "I,,CLOADRS",
         "field 7 (columns per block) is \"16385\", which is no column of the sheet (columns 1 "
         "to 16384)"},
        {"row of the position", "\"x;C2;C3;5;N;2;2\"", "10", "I,1048577.2,LOADRS",
         "part 2 (the position) is \"1048577.2\", which is no row of the sheet"},
        {"column of the position", "\"x;C2;C3;5;N;2;2\"", "10", "I,.16385,LOADRS",
         "part 2 (the position) is \".16385\", which is no column of the sheet"},
        {"row of the position below 1", "\"x;C2;C3;5;N;2;2\"", "10", "I,-5.2,LOADRS",
         "part 2 (the position) is \"-5.2\", which is no row of the sheet (rows 1 to 1048576)"},
        {"column 0 of the position", "\"x;C2;C3;5;N;2;2\"", "10", "I,3.0,LOADRS",
         "part 2 (the position) is \"3.0\", which is no column of the sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(2, 3, QStringLiteral("0"));
        put(3, 3, QString::fromUtf8(c.base));
        book.defineName(QStringLiteral("Far"), QString::fromUtf8(c.group));
        const int lastRow = sheet().lastRow();
        try {
            run(QStringLiteral("%1,\"%2\",Far").arg(QString::fromUtf8(c.call), query), 3, 2);
            ADD_FAILURE() << "not refused";
        } catch (const TemplateError& error) {
            EXPECT_EQ(error.number(), TemplateError::OutsideSheet);
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.refusal)))
                << error.description().toStdString();
        }
        EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
        EXPECT_EQ(sheet().lastRow(), lastRow);
    }
    // A cell whose text a query is given lies anywhere on the sheet.
    put(3, 3, QStringLiteral("10"));
    try {
        run(QStringLiteral(
                "I,,LOADRS,\"select LEAID from WEXO.LEA where CCode = ?\",Leas,,1048577,2"),
            3, 2);
        ADD_FAILURE() << "not refused";
    } catch (const TemplateError& error) {
        EXPECT_TRUE(error.description().contains(
            QStringLiteral("part 7 is \"1048577\", which is no row of the sheet")))
            << error.description().toStdString();
    }
}

// The guard against a directive the blocks would meet again reads the row
// the directive stands in, not the row its position names: one in row 15
// whose fields go to row 3 inserted blocks without end, and one in row 4
// whose fields go to row 20 runs.
TEST_P(RecordSets, TheGuardReadsTheRowTheDirectiveStandsIn)
{
    const QString directive =
        QStringLiteral("[I,%1,LOADRS,\"select LEAID, Name from %2LEA where CCode = ? order by "
                       "LEAID\",Leas,,4,2]");
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Workbook...Row 15 Col 8")),
        TextMatch::contains(QStringLiteral("the directive stands in row 15, at or after row 11")));
    put(15, 8, directive.arg(QStringLiteral("3.2"), state.DBOwner));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
    EXPECT_EQ(sheet().lastRow(), 15);

    put(15, 8, QString());
    put(4, 8, directive.arg(QStringLiteral("20.2"), state.DBOwner));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_EQ(shown(2, 3), QStringLiteral("3"));
    EXPECT_EQ(shown(11, 2), QStringLiteral("31100"));
    EXPECT_EQ(shown(12, 3), QStringLiteral("Quillan County Office of Education"));
    EXPECT_EQ(shown(15, 2), QStringLiteral("31420"));
    EXPECT_EQ(shown(17, 1), QStringLiteral("after the block"));
}

// Fields 6 and 7 of a block group (the line selected afterwards, the lines
// per block) are read by the number they begin with, text as 0 and so one
// line; debug mode lists them among the template's mistakes. CLOADRS alone
// takes field 7 strictly.
TEST_P(RecordSets, BlockFieldsSixAndSevenReadTheNumberTheyBeginWith)
{
    engine->setDebugFlag(true);
    ScopedDialogScript dialogs;
    const QString query =
        QStringLiteral("\"select LEAID from %1LEA where CCode = ? order by LEAID\"")
            .arg(state.DBOwner);
    book.defineName(QStringLiteral("TwoRows"), QStringLiteral("\"x;C2;C3;5;N;x;2rows\""));
    run(QStringLiteral("I,,LOADRS,%1,TwoRows,,4,2").arg(query), 3, 2);
    for (int row : {11, 12})
        EXPECT_EQ(shown(row, 2), QStringLiteral("31100")) << row;
    EXPECT_EQ(shown(15, 2), QStringLiteral("31420"));
    EXPECT_EQ(shown(16, 5), QStringLiteral("LINE.006.B"));

    put(2, 3, QStringLiteral("0"));
    put(3, 3, QStringLiteral("30"));
    book.defineName(QStringLiteral("OneRow"), QStringLiteral("\"x;C2;C3;5;N;1e3;x\""));
    run(QStringLiteral("I,,LOADRS,%1,OneRow,,4,2").arg(query), 3, 2);
    EXPECT_EQ(shown(31, 2), QStringLiteral("31100"));
    EXPECT_EQ(shown(32, 2), QStringLiteral("31410"));
    EXPECT_EQ(shown(33, 2), QStringLiteral("31420"));
    EXPECT_EQ(shown(33, 5), QStringLiteral("LINE.003"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("3"));
    EXPECT_EQ(engine->Mistakes(),
              (QStringList{"Name TwoRows: field 6 (the column selected afterwards) is \"x\": only "
                           "a number at its start counts, so it is read as 0",
                           "Name TwoRows: field 7 (rows per block) is \"2rows\": only a number at "
                           "its start counts, so it is read as 2",
                           "Name OneRow: field 6 (the column selected afterwards) is \"1e3\": "
                           "only a number at its start counts, so it is read as 1",
                           "Name OneRow: field 7 (rows per block) is \"x\": only a number at its "
                           "start counts, so it is read as 1"}));

    put(2, 3, QStringLiteral("0"));
    put(3, 3, QStringLiteral("8"));
    const int lastCol = sheet().lastCol();
    try {
        run(QStringLiteral("I,,CLOADRS,%1,TwoRows,,4,2").arg(query), 40, 2);
        ADD_FAILURE() << "CLOADRS took \"2rows\" as a number";
    } catch (const RuntimeError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("\"2rows\", not a number")))
            << error.description().toStdString();
    }
    EXPECT_EQ(sheet().lastCol(), lastCol);
}

// A record-set directive naming a group the book lacks used to insert rows
// before itself and meet itself again for ever: it is now reported once,
// with its sheet and cell, and the scan goes on past it.
TEST_P(RecordSets, MissingGroupIsReportedOnceAndTheScanGoesOn)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::exact(QStringLiteral("Loading Workbook...Row 3 Col 2")),
        TextMatch::regex(QStringLiteral("Block group \"Missing\".*\\(sheet Sheet1, cell B3\\)")));
    put(3, 2,
        QString(QStringLiteral("[I,,LOADRS,\"select LEAID from WEXO.LEA\",Missing]"))
            .replace(QStringLiteral("WEXO."), state.DBOwner));
    put(3, 7, QStringLiteral("[I,,CLOADRS,\"select LEAID from WEXO.LEA\",Missing]"));
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...Row 3 Col 7")),
                           TextMatch::contains(QStringLiteral("(sheet Sheet1, cell G3)")));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
    EXPECT_EQ(sheet().lastRow(), 11);
}

// A list longer than the sheet is refused before anything moves: the box
// says it does not fit, what it needs, what fits and what to change; the
// counter still shows the blocks the sheet holds.
TEST_P(RecordSets, AListPastTheSheetsEndSaysWhatItNeeds)
{
    const QString numbers = QStringLiteral("select i from (with recursive r(i) as (select 1 "
                                           "union all select i + 1 from r where i < %1) select i "
                                           "from r) t");
    struct Case
    {
        QString directive;
        const char* group;
        const char* base;
        const char* message;
    };
    const Case cases[] = {
        {QStringLiteral("[I,,LOADRS,\"%1\",Big]").arg(numbers.arg(60000)), "\"x;C2;C3;5;N;2;20\"",
         "30",
         "The list does not fit the sheet: its 60000 records of 20 rows each need 1200000 rows "
         "after row 30, and the sheet ends at row 1048576, so at most 52427 records fit. Have "
         "the query return fewer records, or give each record fewer rows (field 7 of the block "
         "group \"Big\"); nothing of the list was loaded (sheet Sheet1, cell B3)"},
        {QStringLiteral("[I,,CLOADRS,\"%1\",Big]").arg(numbers.arg(20000)), "\"x;C2;C3;5;N;2;1\"",
         "8",
         "its 20000 records of 1 column each need 20000 columns after column H, and the sheet "
         "ends at column XFD, so at most 16376 records fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        book.defineName(QStringLiteral("Big"), QString::fromUtf8(c.group));
        put(3, 3, QString::fromUtf8(c.base));
        put(3, 2, c.directive);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Loading Workbook...Row 3 Col 2")),
                               TextMatch::contains(QString::fromUtf8(c.message)));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        dialogs.verify();
        EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
        EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
        EXPECT_EQ(sheet().lastRow(), 11);
    }
}

// The database's own error box of a directive names the directive's sheet
// and cell too, not only the box that follows it.
TEST_P(RecordSets, DatabaseErrorBoxNamesTheDirectivesCell)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordset")),
                           TextMatch::contains(QStringLiteral("sheet Sheet1, cell B3")));
    put(3, 2,
        QString(QStringLiteral("[I,,LOADRS,\"select LEAID from WEXO.NOSUCHTABLE where CCode = "
                               "?\",Leas,,4,2]"))
            .replace(QStringLiteral("WEXO."), state.DBOwner));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
}

// A record set whose rows hold more than a template may read stops its
// cell with a message that names the bound, the sheet and the cell, and
// writes nothing: it took all the program's memory before.
TEST_P(RecordSets, LoadPastTheReadBoundStopsItsCell)
{
    const bool sqlite = GetParam() == db::test::TestEngine::SQLite;
    const QString wide =
        sqlite ? QStringLiteral("hex(zeroblob(15000))") : QStringLiteral("repeat('x', 30000)");
    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordset")),
                           TextMatch::regex(QStringLiteral("more than the 64 MiB of values that "
                                                           "a template may read(.|\n)*sheet "
                                                           "Sheet1, cell B3")));
    put(3, 2,
        QStringLiteral("[I,,LOADRS,\"select %1 as v from (with recursive r(i) as (select 1 union "
                       "all select i + 1 from r where i < 1200) select i from r) t\",Leas]")
            .arg(wide));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    dialogs.verify();
    EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
    EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
}

// A read directive fills one cell from the first row of its query and
// reads no other, on the server too: here the second row fails as it is
// made.
TEST_P(RecordSets, ReadOfOneValueReadsOneRow)
{
    put(3, 2,
        QStringLiteral("[R,,SELECT,\"select case when i = 1 then 'first' else "
                       "cast(abs(-9223372036854775807 - 1 + (i - 2)) as text) end as v from (with "
                       "recursive r(i) as (select 1 union all select i + 1 from r where i < "
                       "200000) select i from r) t\",v]"));
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_EQ(shown(3, 2), QStringLiteral("first"));
}

// The most memory the process has held since the mark was last set back
// (VmHWM), in bytes.
qint64 peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Sets the mark of the most memory held back to what the process holds now.
void resetPeakMemory()
{
    QFile marks(QStringLiteral("/proc/self/clear_refs"));
    if (marks.open(QIODevice::WriteOnly))
        marks.write("5");
}

// A query of a template brings into the program no more of its result than
// the read bound, whatever the query returns: one cell's query reads the
// first row, a record set stops at 64 MiB of values, or at the rows whose
// values alone take that, and a value past the bound never arrives. On
// PostgreSQL the driver took each whole result first: a million rows of
// 2,000 characters took about 4 GB of the program's memory.
TEST_P(RecordSets, AReadHoldsNoMoreOfAResultThanItsBound)
{
    const bool sqlite = GetParam() == db::test::TestEngine::SQLite;
    const QString rows = QStringLiteral("from (with recursive r(i) as (select 1 union all select "
                                        "i + 1 from r where i < %1) select i from r) t");
    const QString wide =
        sqlite ? QStringLiteral("hex(zeroblob(1000))") : QStringLiteral("repeat('x', 2000)");
    // One value of 400,000,000 characters: made by the query on SQLite,
    // whose limits hold what a template statement makes, and stored on
    // PostgreSQL, where the server compresses it to a few megabytes (in an
    // explanation: an element value holds at most 1,048,576).
    QString huge = QStringLiteral("select hex(zeroblob(200000000)) as v");
    if (!sqlite) {
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, ColCode, "
                           "TRCID, Parm1, Parm2, Parm3, Explanation) values ('12345', 2003, "
                           "'BS1', 'BB', 'HF.BIG', '', '', '', repeat('x', 400000000))")));
        huge = QStringLiteral("select Explanation as v from %1EXPLANATION where TRCID = 'HF.BIG'")
                   .arg(state.DBOwner);
    }
    const QString many =
        QStringLiteral("select i") + QStringLiteral(", i").repeated(999) + u' ' + rows.arg(30000);
    struct Case
    {
        QString directive;
        QString shows; // nothing when the cell is refused
        QString why;
    };
    const QString pastBytes = QStringLiteral("more than the 64 MiB of values");
    const Case cases[] = {
        {QStringLiteral("[R,,SELECT,\"select %1 as v %2\",v]").arg(wide, rows.arg(1000000)),
         QString(2000, sqlite ? u'0' : u'x'), QString()},
        {QStringLiteral("[I,,LOADRS,\"select %1 as v %2\",Leas]").arg(wide, rows.arg(1000000)),
         QString(), pastBytes},
        {QStringLiteral("[I,,LOADRS,\"%1\",Leas]").arg(many), QString(), pastBytes},
        {QStringLiteral("[R,,SELECT,\"%1\",v]").arg(huge), QString(),
         sqlite ? QString() : pastBytes},
    };
    constexpr qint64 Bound = 512LL * 1024 * 1024;
    // The address sanitizer's allocator sets freed memory aside and adds its
    // own, so under it the process's peak says nothing of what a read held.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool PeakMeasured = false;
#else
    constexpr bool PeakMeasured = true;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directive.left(120).toStdString());
        ScopedDialogScript dialogs;
        const bool load = c.directive.contains(QStringLiteral("LOADRS"));
        if (c.shows.isEmpty()) {
            dialogs->expectMessage(
                TextMatch::exact(load ? QStringLiteral("Database Error in GetRecordset")
                                      : QStringLiteral("Database Error in GetRecordsetA")),
                load ? TextMatch::regex(c.why + QStringLiteral("(.|\n)*sheet Sheet1, cell B3"))
                     : TextMatch::contains(c.why));
            if (!load) {
                dialogs->expectMessage(
                    TextMatch::exact(QStringLiteral("Loading Workbook...Row 3 Col 2")),
                    TextMatch::contains(QStringLiteral("(sheet Sheet1, cell B3)")));
            }
        }
        put(3, 2, c.directive);
        resetPeakMemory();
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        const qint64 peak = peakMemory();
        dialogs.verify();
        if (PeakMeasured) {
            EXPECT_GT(peak, 0);
            EXPECT_LT(peak, Bound) << peak / (1024 * 1024) << " MiB";
        }
        if (!c.shows.isEmpty()) {
            EXPECT_EQ(shown(3, 2), c.shows);
        }
        EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
        EXPECT_EQ(shown(11, 1), QStringLiteral("after the block"));
    }
}

// What a form's loads bring into the program is bounded for the whole form,
// not only for each read: ten cells of a value of 30 million characters
// each (each read within its bound) took 778 MB, a record set of 1,600
// columns by 1,300 rows 877 MB, one of 100,000 rows into a block of 20
// cells 847 MB. A load past the form's bound is refused at its cell before
// it makes a cell, and the process stays under 512 MB.
TEST_P(RecordSets, AFormsLoadsHoldNoMoreThanItsBound)
{
    const bool sqlite = GetParam() == db::test::TestEngine::SQLite;
    // A text of 30,000,000 characters, stored as an explanation (an element
    // value holds at most 1,048,576 on PostgreSQL).
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, "
                       "Parm1, Parm2, Parm3, Explanation) values ('12345', 2003, 'BS1', 'BB', "
                       "'HF.WIDE', '', '', '', %1)")
            .arg(sqlite ? QStringLiteral("hex(zeroblob(15000000))")
                        : QStringLiteral("repeat('x', 30000000)"))));
    const QString rows = QStringLiteral("from (with recursive r(i) as (select 1 union all select "
                                        "i + 1 from r where i < %1) select i from r) t");
    const QString tenReads =
        QStringLiteral("[R,,SELECT,\"select Explanation as v from %1EXPLANATION where TRCID = "
                       "'HF.WIDE'\",v]")
            .arg(state.DBOwner);
    const QString wide = QStringLiteral("[I,,LOADRS,\"select i") +
                         QStringLiteral(", i").repeated(1599) + u' ' + rows.arg(1300) +
                         QStringLiteral("\",Leas]");
    const QString many =
        QStringLiteral("[I,,LOADRS,\"select i as v %1\",Leas]").arg(rows.arg(100000));
    constexpr qint64 Bound = 512LL * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool PeakMeasured = false;
#else
    constexpr bool PeakMeasured = true;
#endif
    struct Case
    {
        QString directive;
        QList<int> rows; // the rows of column B that hold it
        int blockCells;  // texts in the template block's first row
    };
    const Case cases[] = {
        {tenReads, {3, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0},
        {wide, {3}, 0},
        {many, {3}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directive.left(100).toStdString());
        for (int k = 0; k < c.blockCells; ++k)
            put(5, 6 + k, QStringLiteral("text %1").arg(k));
        for (const int row : c.rows)
            put(row, 2, c.directive);
        auto previous = ui::DialogService::install(std::make_unique<ui::ScriptedDialogService>());
        const auto& dialogs =
            static_cast<const ui::ScriptedDialogService&>(ui::DialogService::instance());
        resetPeakMemory();
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        const qint64 peak = peakMemory();
        if (PeakMeasured) {
            EXPECT_LT(peak, Bound) << peak / (1024 * 1024) << " MiB";
        }
        // Each cell shows its value or a box names it; at most two values of
        // 60 MB of text fit in the form's 128 MiB.
        int filled = 0;
        for (const int row : c.rows) {
            if (shown(row, 2).size() == 30000000) {
                ++filled;
                continue;
            }
            const QString cell = QStringLiteral("sheet Sheet1, cell B%1").arg(row);
            EXPECT_TRUE(
                std::any_of(dialogs.shown().cbegin(), dialogs.shown().cend(),
                            [&](const ui::ShownDialog& box) { return box.text.contains(cell); }))
                << row;
        }
        EXPECT_LE(filled, 2);
        const bool bounded = std::any_of(
            dialogs.shown().cbegin(), dialogs.shown().cend(), [](const ui::ShownDialog& box) {
                return box.text.contains(QStringLiteral("at most 128 MiB of values and make at "
                                                        "most 500,000 cells"));
            });
        // SQLite refuses a text of 30 million characters, and a statement of
        // 1,600 columns, in a template statement by its own limits.
        if (!sqlite || c.blockCells > 0) {
            EXPECT_TRUE(bounded);
        }
        EXPECT_EQ(shown(2, 3), QStringLiteral("0"));
        ui::DialogService::install(std::move(previous));
        for (const int row : c.rows)
            put(row, 2, QString());
    }
}

} // namespace
