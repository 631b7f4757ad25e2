#include "QStringPrinter.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

struct RoundTrip
{
    const char* input;
    const char* written;
};

} // namespace

TEST(FormulaParser, WritesFormulasBackAsEntered)
{
    Book book;
    book.addSheet("Data Two");
    const RoundTrip cases[] = {
        {"sum(a1:b2)", "SUM(A1:B2)"},
        {"='Data Two'!$A$1+Sheet1!B$2", "'Data Two'!$A$1+Sheet1!B$2"},
        {"-2^2", "-2^2"},
        {"SUM(A:A,$3:$5)", "SUM(A:A,$3:$5)"},
        {"IF(A1,,2)", "IF(A1,,2)"},
        {"\"a\"\"b\"&C3", "\"a\"\"b\"&C3"},
        {"SUM((A1,B2))", "SUM((A1,B2))"},
        {"A1 <= 2", "A1<=2"},
        {"1.5E+3*50%", "1500*50%"},
        {"true", "TRUE"},
        {"Rate_1*2", "Rate_1*2"},
        {"B2:A1", "A1:B2"},
        {"SUM(A1:C3 B2:D4)", "SUM(A1:C3 B2:D4)"},
        {"Rate  A1:B2", "Rate A1:B2"},
        {"sl\u01F0okup(1)", "sl\u01F0okup(1)"}, // no ASCII name: kept as written
        {"VLOOKUP(2,{1,\"a\";2,\"b\"},2,FALSE)", "VLOOKUP(2,{1,\"a\";2,\"b\"},2,FALSE)"},
        {"SUM({ -2.5E+2 , +1 ; true , #N/A })", "SUM({-250,1;TRUE,#N/A})"},
        // The range operator between ends that are not both cells.
        {"sum(e1:index(e:e,5))", "SUM(E1:INDEX(E:E,5))"},
        {"SUM(OFFSET(E1,1,0):OFFSET(E1,3,0))", "SUM(OFFSET(E1,1,0):OFFSET(E1,3,0))"},
        {"SUM(E1:IF(A1,E3,E4))", "SUM(E1:IF(A1,E3,E4))"},
        {"SUM(E1:NA())", "SUM(E1:NA())"},
        {"SUM(e1:1)", "SUM(E1:1)"},
        {"-INDEX(E1:E5,2): E4", "-INDEX(E1:E5,2):E4"},
        {"SUM(E1:INDEX(E:E,3) E2:E5)", "SUM(E1:INDEX(E:E,3) E2:E5)"},
        {"SUM(Rate:INDEX(E:E,3))", "SUM(Rate:INDEX(E:E,3))"},
    };
    for (const RoundTrip& c : cases) {
        book.current().setFormula(1, 1, c.input, false);
        EXPECT_EQ(book.current().formula(1, 1).toStdString(), c.written) << c.input;
    }
}

TEST(FormulaParser, RejectsMalformedFormulas)
{
    Book book;
    for (const char* text : {"1+", "SUM(1", "\"abc", "A1)", "*2", "#FOO!", "", "{1,2;3}", "{1,A1}",
                             "{1,2", "{}", "{1,-x}", "{TRUEX}"}) {
        try {
            book.current().setFormula(1, 1, text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const SheetError& e) {
            EXPECT_EQ(e.number(), SheetError::BadFormula) << text;
        }
    }
}

TEST(FormulaParser, UndefinedNameFailsWith20006UnlessImporting)
{
    Book book;
    Sheet& sheet = book.current();
    try {
        sheet.setFormula(1, 1, "LastCol");
        ADD_FAILURE() << "an undefined name was accepted";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.number(), 20006);
    }
    EXPECT_TRUE(sheet.formula(1, 1).isEmpty());

    sheet.setFormula(1, 1, "LastCol", false);
    EXPECT_EQ(sheet.shownText(1, 1), QStringLiteral("#NAME?"));
    book.defineName("LastCol", "7");
    EXPECT_EQ(sheet.number(1, 1), 7);
}

TEST(FormulaParser, UnknownSheetIsAnInvalidReference)
{
    Book book;
    book.current().setFormula(1, 1, "'No Such'!A1+1");
    EXPECT_EQ(book.current().shownText(1, 1), QStringLiteral("#REF!"));
    EXPECT_EQ(book.current().formula(1, 1), QStringLiteral("'No Such'!A1+1"));
}

// What a formula is written back as reads again as the same formula: its
// numbers keep their value to the last digit, and a sheet whose name holds
// a colon is quoted apart from a span of sheets.
TEST(FormulaParser, WrittenFormulasReadBackToTheSameValues)
{
    Book book;
    book.addSheet("a:b:c");
    book.addSheet("Sep");
    book.sheet(1).setNumber(1, 1, 1);
    book.sheet(2).setNumber(1, 1, 20);
    book.sheet(3).setNumber(1, 1, 300);
    const RoundTrip cases[] = {
        {"123456789012345678", "123456789012345680"},
        {"-123456789012345678+0", "-123456789012345680+0"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"1.2345678901234567E+300", "1.2345678901234567E+300"},
        {"0.1+1E-300", "0.1+1E-300"},
        {"'a:b:c'!A1", "'a:b:c'!A1"},
        {"SUM(Sheet1:'a:b:c'!A1)", "SUM(Sheet1:'a:b:c'!A1)"},
        {"SUM('a:b:c':Sep!A1)", "SUM('a:b:c':Sep!A1)"},
        {"SUM(Sheet1:Sep!A1)", "SUM(Sheet1:Sep!A1)"},
        {"'x:y:z'!A1", "x:'y:z'!A1"},
        // Ends that are no references, joined only as a range would be.
        {"SUM(A: B)", "SUM(A: B)"},
        {"SUM(1: 2)", "SUM(1: 2)"},
        // Numbers that joined would read as rows (as the reference
        // spreadsheet does, 1E+1:8 is the number ten and eight).
        {"SUM(1E+1:8)", "SUM(10: 8)"},
        {"SUM(2:1E+1:8)", "SUM(2: 10: 8)"},
        {"SUM(A1:1E+1:8)", "SUM(A1:10: 8)"},
        {"SUM((1E+1):8,1:1E0)", "SUM((10):8,1: 1)"},
    };
    Sheet& sheet = book.sheet(1);
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.input);
        sheet.setFormula(2, 1, c.input, false);
        const QString written = sheet.formula(2, 1);
        EXPECT_EQ(written.toStdString(), c.written);
        sheet.setFormula(3, 1, written, false);
        EXPECT_EQ(sheet.formula(3, 1), written);
        EXPECT_EQ(sheet.shownText(3, 1), sheet.shownText(2, 1));
        if (sheet.value(2, 1).isNumber()) {
            EXPECT_EQ(sheet.number(3, 1), sheet.number(2, 1));
        }
    }
    const std::pair<const char*, double> sums[] = {
        {"'a:b:c'!A1", 20}, {"SUM(Sheet1:'a:b:c'!A1)", 21}, {"SUM('a:b:c':Sep!A1)", 320}};
    for (const auto& [formula, sum] : sums) {
        sheet.setFormula(2, 1, formula, false);
        EXPECT_EQ(sheet.number(2, 1), sum) << formula;
    }
}

// A bare word of a cell's formula that the book defines as a name is that
// name even where it also reads as a cell ("ab2", "XFD1"), as the reference
// spreadsheet reads it; with "$", a sheet or ":" the word is a reference,
// and a word no name visible from the cell's sheet holds stays the cell.
TEST(FormulaParser, DefinedNamesWinOverBareWordsThatReadAsCells)
{
    Book book;
    book.addSheet("Two");
    Sheet& sheet = book.sheet(1);
    const struct
    {
        int row;
        int col;
        double value;
    } cells[] = {{1, 1, 5},      {2, 28, 7},     {3, 28, 8}, {2, 1162, 9},
                 {1, 16384, 11}, {2, 16384, 12}, {3, 3, 13}};
    for (const auto& c : cells)
        sheet.setNumber(c.row, c.col, c.value);
    book.defineName("arr2", "={1;2;3;4}");
    book.defineName("ab2", "={1;2;3}");
    book.defineName("XFD1", "={10;20}");
    book.defineName("c3", "={1;2}", 2); // Two's own
    const struct
    {
        const char* formula;
        double value;
        const char* written;
    } cases[] = {
        {"ROWS(arr2)", 4, "ROWS(arr2)"},
        {"ROWS(ARR2)", 4, "ROWS(ARR2)"},
        {"SUM(ab2)", 6, "SUM(ab2)"},
        {"AB2", 1, "AB2"},
        {"SUM(xfd1)", 30, "SUM(xfd1)"},
        {"ROWS(arr2)+ab2", 5, "ROWS(arr2)+ab2"},
        {"A1", 5, "A1"},
        {"XFD2", 12, "XFD2"},
        {"$AB$3", 8, "$AB$3"},
        {"AB$2", 7, "AB$2"},
        {"$ARR2", 9, "$ARR2"},
        {"Sheet1!ab2", 7, "Sheet1!AB2"},
        {"SUM(XFD1:XFD2)", 23, "SUM(XFD1:XFD2)"},
        {"ROWS(arr2:arr3)", 2, "ROWS(ARR2:ARR3)"},
        {"SUM(AB2:AB3)", 15, "SUM(AB2:AB3)"},
        {"c3", 13, "C3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        sheet.setFormula(20, 1, QString::fromLatin1(c.formula));
        EXPECT_EQ(sheet.value(20, 1), CellValue::number(c.value));
        EXPECT_EQ(sheet.formula(20, 1), QString::fromLatin1(c.written));
    }
    // On the sheet whose name it is, the local name wins.
    book.sheet(2).setFormula(1, 1, QStringLiteral("ROWS(c3)"));
    EXPECT_EQ(book.sheet(2).value(1, 1), CellValue::number(2));
    // Without the name, the word is the cell again.
    book.removeName("ab2");
    sheet.setFormula(20, 1, QStringLiteral("SUM(ab2)"));
    EXPECT_EQ(sheet.value(20, 1), CellValue::number(7));
    // A name's definition reads such a word as the cell (relative to A1).
    book.defineName("aa1", "ab2*10");
    sheet.setFormula(1, 1, QStringLiteral("SUM(aa1)"));
    EXPECT_EQ(sheet.value(1, 1), CellValue::number(70));
}
