// One array evaluation for every function: array formulas, array constants
// and array expressions where a function takes a range or array, functions
// applied at each place of an array, and the bound on what that reads. The
// values are those the reference spreadsheet shows for the same formulas
// (data/arrays holds the book it wrote).
#include "QStringPrinter.h"
#include "platform/sheet/Book.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

// D1:D5 1,3,5,3,9; E1:E5 x,y,x,x,y; F1:F5 3,1,4,1,5; the name Quarters a
// constant of four rows.
void fillData(Book& book)
{
    Sheet& sheet = book.sheet(1);
    const double d[] = {1, 3, 5, 3, 9};
    const char* e[] = {"x", "y", "x", "x", "y"};
    const double f[] = {3, 1, 4, 1, 5};
    for (int r = 1; r <= 5; ++r) {
        sheet.setNumber(r, 4, d[r - 1]);
        sheet.setConstant(r, 5, CellValue::text(QString::fromLatin1(e[r - 1])));
        sheet.setNumber(r, 6, f[r - 1]);
    }
    book.defineName(QStringLiteral("Quarters"), QStringLiteral("={1;2;3;4}"));
}

struct Case
{
    const char* formula;
    const char* shown;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.formula;
}

class ArrayEvaluationTest : public testing::TestWithParam<Case>
{
};

// Entered as an ordinary formula in row 10 (where a range given for a
// single value meets no cell of the formula's row).
TEST_P(ArrayEvaluationTest, OrdinaryFormulaShowsTheReferenceSpreadsheetsValue)
{
    Book book;
    fillData(book);
    Sheet& sheet = book.sheet(1);
    sheet.setFormula(10, 1, QString::fromLatin1(GetParam().formula));
    EXPECT_EQ(sheet.shownText(10, 1), QString::fromLatin1(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayEvaluationTest,
    testing::Values(
        // Array constants and array expressions outside SUMPRODUCT.
        Case{"SUM(ROUND({1.25,2.35},1))", "3.7"}, Case{"AVERAGE(ROUND({1.25,2.35},1))", "1.85"},
        Case{"SUM(ABS({-1,-2}))", "3"}, Case{"SUM(LEN({\"a\",\"bb\"}))", "3"},
        Case{"SUM(IFERROR(1/{0,1},10))", "11"}, Case{"SUBTOTAL(9,{1,2})", "3"},
        Case{"COUNTIF({1,2,3},\">1\")", "2"}, Case{"ROWS(Quarters)", "4"},
        Case{"SUM(Quarters*2)", "20"}, Case{"INDEX(D1:D5,MATCH(1,(D1:D5=3)*(E1:E5=\"x\"),0))", "3"},
        // LOOKUP searches and answers from arrays as from ranges: a table
        // answers from its last row (column); an answer array is read along
        // the line searched and has no place past its end, where a range
        // goes on into the cells beyond it.
        Case{"LOOKUP(2.5,{1,2,3},{\"a\",\"b\",\"c\"})", "b"},
        Case{"LOOKUP(2,{1,2,3;\"a\",\"b\",\"c\"})", "b"},
        Case{"LOOKUP(2,{1,\"a\";2,\"b\";3,\"c\"})", "b"},
        Case{"LOOKUP(\"b\",{\"a\",\"b\",\"c\"},{1,2,3})", "2"}, Case{"LOOKUP(6,{1,3,5})", "5"},
        Case{"LOOKUP(0,{1,2,3},{\"a\",\"b\",\"c\"})", "#N/A"},
        Case{"LOOKUP(3,{1,2,3},{\"a\",\"b\"})", "#N/A"},
        Case{"LOOKUP(2,{1,2,3},{\"a\";\"b\";\"c\";\"d\"})", "#N/A"},
        Case{"LOOKUP(4,D1:D5,{\"a\",\"b\",\"c\",\"d\",\"e\"})", "#N/A"},
        Case{"LOOKUP(4,{1,3,5},E1:E5)", "y"}, Case{"LOOKUP(5,{1,2,3},E1:E2)", "x"},
        Case{"LOOKUP(2,{1,2;3,4;5,6},{\"a\",\"b\",\"c\"})", "a"},
        // A table given to answer from is refused (Err:504 in a book read
        // from .ods).
        Case{"LOOKUP(3,{1,2,3},{\"a\",\"b\";\"c\",\"d\"})", "#VALUE!"},
        // A range given for single values meets no cell of row 10.
        Case{"SUM(D1:D5*2)", "#VALUE!"}, Case{"MAX(D1:D5-F1:F5)", "#VALUE!"},
        // The range argument of LARGE, SMALL and RANK inside SUMPRODUCT is
        // built, not applied at each place.
        Case{"SUMPRODUCT(SMALL(ABS(F1:F5-3),1))", "0"},
        Case{"SUMPRODUCT(LARGE(IF(F1:F5>1,F1:F5,0),1))", "5"},
        Case{"SUMPRODUCT(SMALL(N(F1:F5),1))", "1"},
        Case{"SUMPRODUCT(RANK(F1:F5,ABS(F1:F5)))", "14"},
        // RANK compares exactly: a number a rounding above is above.
        Case{"RANK(1,{3,1,1.0000000000000002,0.9999999999999999,3,7,-2})", "5"},
        Case{"RANK(1,{3,1,1.0000000000000002,0.9999999999999999,3,7,-2},1)", "3"},
        Case{"SUMPRODUCT(RANK({1,3,7},{3,1,1.0000000000000002,0.9999999999999999,3,7,-2}))", "8"},
        Case{"SUMPRODUCT(RANK({1,3,7},{3,1,1.0000000000000002,0.9999999999999999,3,7,-2},1))",
             "15"},
        Case{"RANK(0.3,{0.1,0.3,1,3}+{0.2,0,0,0})", "4"},
        Case{"SUMPRODUCT(LARGE(OFFSET(F1,0,0,ROW(F1:F5)),1))", "5"},
        Case{"SUMPRODUCT(LARGE(F1:F5*1,1))", "5"}, Case{"SUMPRODUCT(LARGE(ROUND(F1:F5,0),2))", "4"},
        Case{"SUMPRODUCT(LARGE(ROW(F1:F5),1))", "5"},
        // Functions that count a range at each place keep OFFSET's.
        Case{"SUMPRODUCT(SUBTOTAL(9,OFFSET(F1,ROW(F1:F5)-1,0)))", "14"},
        Case{"SUMPRODUCT(COUNTIF(OFFSET(F1,0,0,ROW(F1:F5)),\">2\"))", "9"},
        // The analysis functions take single values only.
        Case{"SUMPRODUCT(QUOTIENT(D1:D5,2))", "#VALUE!"},
        // ISBLANK asks at each place of a range about its cell, past the
        // used rows and columns too; a computed array has no empty cell.
        Case{"SUMPRODUCT(--ISBLANK(D1:D8))", "3"}, Case{"SUMPRODUCT(--ISBLANK(D:D))", "1048571"},
        Case{"SUMPRODUCT(--ISBLANK(G:G))", "1048576"},
        Case{"SUMPRODUCT(ISBLANK(D1:E6)*ROW(D1:E6))", "12"},
        Case{"SUMPRODUCT(--ISBLANK(D1:D8*1))", "0"}));

class ArrayFormulaTest : public testing::TestWithParam<Case>
{
};

// Entered as an array formula (Ctrl+Shift+Enter) in one cell.
TEST_P(ArrayFormulaTest, ShowsTheReferenceSpreadsheetsValue)
{
    Book book;
    fillData(book);
    Sheet& sheet = book.sheet(1);
    sheet.setArrayFormula(CellRange::cell(10, 1), QString::fromLatin1(GetParam().formula));
    EXPECT_EQ(sheet.shownText(10, 1), QString::fromLatin1(GetParam().shown));
    EXPECT_EQ(sheet.formula(10, 1), QString::fromLatin1(GetParam().formula));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayFormulaTest,
    testing::Values(Case{"SUM(IF(D1:D5>2,D1:D5))", "20"}, Case{"MAX(IF(E1:E5=\"x\",D1:D5))", "5"},
                    Case{"SUM(D1:D5*(E1:E5=\"x\"))", "9"}, Case{"COUNT(IF(D1:D5>2,D1:D5))", "4"},
                    Case{"MIN(IF(D1:D5>2,D1:D5))", "3"},
                    Case{"AVERAGE(IF(E1:E5=\"y\",D1:D5))", "6"}, Case{"SUM(LEN(E1:E5))", "5"},
                    Case{"SUM(D1:D5*2)", "42"}, Case{"MAX(D1:D5-F1:F5)", "4"},
                    Case{"SUM(ROUND(D1:D5/4,0))", "5"}, Case{"SUM(IF(ISNUMBER(E1:F5),1))", "5"}));

// An array formula over several cells: each shows its place of the array;
// an array of one row or column spreads, places past the array are #N/A.
TEST(ArrayFormula, FillsItsCellsFromOneArray)
{
    Book book;
    fillData(book);
    Sheet& sheet = book.sheet(1);
    sheet.setArrayFormula(CellRange{1, 10, 4, 10}, QStringLiteral("D1:D3*2"));
    sheet.setArrayFormula(CellRange{1, 11, 2, 13}, QStringLiteral("D1:D2*{1,10}"));
    EXPECT_EQ(sheet.shownText(1, 10), QStringLiteral("2"));
    EXPECT_EQ(sheet.shownText(2, 10), QStringLiteral("6"));
    EXPECT_EQ(sheet.shownText(3, 10), QStringLiteral("10"));
    EXPECT_EQ(sheet.shownText(4, 10), QStringLiteral("#N/A"));
    EXPECT_EQ(sheet.shownText(2, 12), QStringLiteral("30"));
    EXPECT_EQ(sheet.shownText(1, 13), QStringLiteral("#N/A"));
    // Moved down with the rows inserted above it, it still reads its data.
    sheet.insertRange(1, 1, 2, 1, Sheet::InsertRows);
    EXPECT_EQ(sheet.arrayRange(5, 10), (CellRange{3, 10, 6, 10}));
    EXPECT_EQ(sheet.shownText(4, 10), QStringLiteral("6"));
    sheet.setNumber(4, 4, 20);
    EXPECT_EQ(sheet.shownText(4, 10), QStringLiteral("40"));
}

// Array expressions over a whole sheet that holds one number cost what the
// sheet holds: the places past its used part are taken together where a
// function counts, joins or tests them, and refused with "#NUM!" where each
// would have to be held or added (a column's million places are not).
TEST(ArrayEvaluation, ExpressionsOverAWholeSheetCostItsUsedPart)
{
    Book book;
    book.addSheet("D").setNumber(1, 1, 5);
    Sheet& sheet = book.sheet(1);
    const CellValue refused = CellValue::error(CellValue::Error::Num);
    const std::pair<const char*, CellValue> cases[] = {
        {"AGGREGATE(9,6,D!Z:XFD*1)", refused},
        {"AGGREGATE(14,6,D!A:XFD*1,1)", refused},
        {"SUBTOTAL(9,D!A:XFD*1)", refused},
        {"SUM(D!A:XFD*1)", refused},
        {"ROWS(INDEX(D!A:XFD*1,0,0))", CellValue::number(MaxRow)},
        {"AND(D!A:XFD>0)", CellValue::boolean(false)},
        {"OR(D!A:XFD>0)", CellValue::boolean(true)},
        {"XOR(D!A1:B2=0)", CellValue::boolean(true)},
        {"CONCAT(D!A:XFD&\"\")", CellValue::text("5")},
        {"COUNTIF(D!A:XFD*1,5)", CellValue::number(1)},
        {"COUNTIF(D!A:XFD*1,0)", CellValue::number(double(MaxRow) * MaxCol - 1)},
        {"COUNTBLANK(IF(D!A:XFD>0,1,\"\"))", CellValue::number(double(MaxRow) * MaxCol - 1)},
        {"SUM(D!A:B*1)", CellValue::number(5)},
    };
    int row = 0;
    for (const auto& [formula, expected] : cases) {
        ++row;
        sheet.setArrayFormula(CellRange{row, 1, row, 1}, QString::fromLatin1(formula));
        EXPECT_EQ(sheet.value(row, 1), expected) << formula;
    }
}

// A function applied at each place of an array beside a range it takes
// whole reads that range at every place: what it reads is counted (the
// ranges OFFSET gives, the places of all the arrays together) and one
// formula reads no more than a bound. LARGE, SMALL and RANK sort the range
// once for all the places and read it once.
TEST(ArrayEvaluation, WhatFunctionsAtEachPlaceReadIsBounded)
{
    Book book;
    Sheet& sheet = book.current();
    for (int r = 1; r <= 20000; ++r)
        sheet.setNumber(r, 1, r % 7);
    const auto sumTo = [](int rows) {
        double sum = 0;
        for (int r = 1; r <= rows; ++r)
            sum += r % 7;
        return sum;
    };
    // The ranks of 1 to 1000 modulo 7 (numbers among them: one outside
    // has no rank) among A1:A8000, from the largest, in each of 1000
    // columns.
    double ranks = 0;
    for (int k = 1; k <= 1000; ++k) {
        ranks += 1;
        for (int r = 1; r <= 8000; ++r)
            ranks += r % 7 > k % 7;
    }
    const struct
    {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"SUMPRODUCT(SUBTOTAL(9,OFFSET(A1,ROW(A1:A20000)-1,0,20000)))", "#VALUE!"},
        {"SUMPRODUCT(COUNTIF(OFFSET(A1,0,0,20000),ROW(A1:A20000)))", "#VALUE!"},
        {"SUMPRODUCT(COUNTIF(A1:A9000,ROW(A1:A9000)))", "#VALUE!"},
        {"SUMPRODUCT(LARGE(OFFSET(A1,0,0,20000),ROW(A1:A20000)))", "59998"},
        {"SUMPRODUCT(LARGE(A1:A9000,ROW(A1:A9000)))", "27000"},
        {"SUMPRODUCT(RANK(MOD(ROW(A1:A1000),7),A1:A8000,COLUMN(A1:ALL1)*0))", "3426571000"},
    };
    EXPECT_EQ(sumTo(20000), 59998);
    EXPECT_EQ(sumTo(9000), 27000);
    EXPECT_EQ(ranks * 1000, 3426571000);
    int row = 1;
    for (const auto& c : cases) {
        sheet.setFormula(row, 2, QString::fromLatin1(c.formula));
        EXPECT_EQ(sheet.shownText(row++, 2), QString::fromLatin1(c.shown)) << c.formula;
    }
    // Under the bound, the shapes that read at each place compute.
    sheet.setFormula(row, 2, "SUMPRODUCT(SUBTOTAL(9,OFFSET(A1,ROW(A1:A2000)-1,0,3)))");
    double sum = 0;
    double equal = 0;
    for (int r = 1; r <= 2000; ++r) {
        sum += r % 7 + (r + 1) % 7 + (r + 2) % 7;
        equal += r % 7 != 0;
    }
    EXPECT_EQ(sheet.number(row++, 2), sum);
    sheet.setFormula(row, 2, "SUMPRODUCT(COUNTIF(A1:A2000,ROW(A1:A2000)))");
    EXPECT_EQ(sheet.number(row++, 2), equal);
}

// LARGE, SMALL, RANK and the percentiles applied at each place of an array
// sort the range they take whole once for all the places: each place gives
// what the function gives there alone, over a range with ties, numbers a
// rounding apart, a text and a truth value, over one holding an error, and
// over formulas that themselves rank at each place.
TEST(ArrayEvaluation, RankingAtEachPlaceGivesWhatEachPlaceGivesAlone)
{
    const char* functions[] = {
        "LARGE(%1,ROW(%2))",  "SMALL(%1,ROW(%2))",         "RANK(%2,%1)",
        "RANK(%2,%1,1)",      "PERCENTILE(%1,ROW(%2)/10)", "QUARTILE(%1,MOD(ROW(%2),5))",
        "PERCENTRANK(%1,%2)",
    };
    const struct
    {
        const char* range;
        int rows;
        const char* column;
    } ranges[] = {{"A1:A9", 9, "A"}, {"B1:B4", 4, "B"}, {"C1:C4", 4, "C"}};
    for (const char* function : functions) {
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::string(function) + " over " + range.range);
            Book book;
            Sheet& sheet = book.current();
            const double numbers[] = {3, 1, 1 + 0x1p-52, 1 - 0x1p-53, 3, 0, 0, 7, -2};
            for (int r = 1; r <= 9; ++r)
                sheet.setNumber(r, 1, numbers[r - 1]);
            sheet.setConstant(6, 1, CellValue::text(QStringLiteral("x")));
            sheet.setConstant(7, 1, CellValue::boolean(true));
            sheet.setNumber(1, 2, 1);
            sheet.setFormula(2, 2, QStringLiteral("1/0"));
            sheet.setNumber(3, 2, 3);
            sheet.setNumber(4, 2, 2);
            for (int r = 1; r <= 4; ++r)
                sheet.setFormula(r, 3,
                                 QStringLiteral("SUMPRODUCT(LARGE(A1:A9,ROW(A1:A%1)))").arg(r));
            const QString text = QString::fromLatin1(function);
            sheet.setArrayFormula(CellRange{1, 5, range.rows, 5},
                                  text.arg(QLatin1String(range.range), QLatin1String(range.range)));
            for (int r = 1; r <= range.rows; ++r) {
                const QString cell = QLatin1String(range.column) + QString::number(r);
                sheet.setFormula(r, 6, text.arg(QLatin1String(range.range), cell));
            }
            for (int r = 1; r <= range.rows; ++r)
                EXPECT_EQ(sheet.shownText(r, 5), sheet.shownText(r, 6)) << "row " << r;
        }
    }
}

} // namespace
