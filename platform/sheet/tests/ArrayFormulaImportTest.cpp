// Array formulas and array arguments in the book the reference spreadsheet
// wrote in both formats (data/arrays, see make_arrays.py): array formulas
// over one cell and over ranges (conditional sums, maxima, counts, values
// spread over several cells, places past the array), ordinary formulas
// whose functions meet array constants and array expressions, and the
// functions that rank a range built inside SUMPRODUCT. Each cell shows what
// that spreadsheet shows; the formulas and their ranges read back as the
// file holds them.
#include "QStringPrinter.h"
#include "TsvRows.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/arrays/") + name;
}

class ArrayBookTest : public testing::TestWithParam<const char*>
{
};

TEST_P(ArrayBookTest, CellsShowTheReferenceSpreadsheetsValues)
{
    Book book;
    WorkbookImport::read(book, dataFile(QString::fromLatin1(GetParam())));
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const QRegularExpression address(QStringLiteral("^([A-Z]+)(\\d+)$"));
    const QRegularExpression arrayFormula(QStringLiteral("^\\{=(.*)\\}$"));
    for (const QStringList& row : tsvRows(dataFile(QStringLiteral("expected.tsv")))) {
        ASSERT_EQ(row.size(), 4);
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        const auto at = address.match(row[0]);
        const int r = at.captured(2).toInt();
        const int c = A1Reference::columnNumber(at.captured(1));
        EXPECT_EQ(sheet.shownText(r, c), row[2]);
        EXPECT_EQ(row[2], row[3]) << "the .xlsx keeps what the .ods shows";
        // An array formula reads back with the range it fills, in every
        // cell of it; an ordinary one without.
        const auto array = arrayFormula.match(row[1]);
        EXPECT_EQ(sheet.formula(r, c), array.hasMatch() ? array.captured(1) : row[1]);
        EXPECT_EQ(sheet.arrayRange(r, c).has_value(), array.hasMatch());
    }
    EXPECT_EQ(sheet.arrayRange(2, 10), (CellRange{1, 10, 3, 10}));
    EXPECT_EQ(sheet.arrayRange(2, 12), (CellRange{1, 11, 2, 12}));
    EXPECT_EQ(sheet.arrayRange(4, 10), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArrayBookTest, testing::Values("arrays.ods", "arrays.xlsx"));

// A value the array formula's cells depend on changes them all, and an
// array formula entered by hand computes as one read from a file does.
TEST(ArrayFormula, RecomputesWhenItsCellsChangeAndCanBeEntered)
{
    Book book;
    WorkbookImport::read(book, dataFile(QStringLiteral("arrays.xlsx")));
    Sheet& sheet = book.sheet(1);
    sheet.setNumber(2, 4, 10);                             // D2: 3 -> 10
    EXPECT_EQ(sheet.value(2, 10), CellValue::number(20));  // J2 {=D1:D3*2}
    EXPECT_EQ(sheet.value(1, 1), CellValue::number(27));   // A1 sums D>2
    EXPECT_EQ(sheet.value(2, 12), CellValue::number(100)); // L2 {=D1:D2*{1,10}}
    sheet.setArrayFormula(CellRange{1, 14, 2, 14}, QStringLiteral("=D1:D2+1"));
    EXPECT_EQ(sheet.value(1, 14), CellValue::number(2));
    EXPECT_EQ(sheet.value(2, 14), CellValue::number(11));
    // A cell typed over leaves the array; the others keep computing.
    sheet.setNumber(1, 14, 7);
    EXPECT_EQ(sheet.arrayRange(1, 14), std::nullopt);
    EXPECT_EQ(sheet.value(2, 14), CellValue::number(11));
    EXPECT_THROW(sheet.setArrayFormula(CellRange{1, 1, MaxRow, 3}, QStringLiteral("=1")),
                 SheetError);
}

// Array formulas over whole columns of a sheet that holds four numbers, as
// the reference spreadsheet saved and computed them (make_runs.py): SUM,
// COUNT, COUNTA, AVERAGE, MIN, MAX, PRODUCT and SUMPRODUCT take the places
// past the numbers as one run up to the largest array that spreadsheet
// makes (256 whole columns); past it the array is one error (its Err:538,
// "#NUM!" here), which COUNT passes over and COUNTA counts once.
TEST(ArrayFormula, FunctionsTakeTheRestOfAWholeColumnArrayAsOneRun)
{
    Book book;
    WorkbookImport::read(book, dataFile(QStringLiteral("runs.ods")));
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const QList<QStringList> rows = tsvRows(dataFile(QStringLiteral("runs.tsv")));
    ASSERT_EQ(rows.size(), 13);
    for (const QStringList& row : rows) {
        ASSERT_EQ(row.size(), 3);
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        const int r = row[0].mid(1).toInt();
        EXPECT_EQ(sheet.formula(r, 1), row[1]);
        EXPECT_EQ(sheet.shownText(r, 1),
                  row[2] == QLatin1String("Err:538") ? QStringLiteral("#NUM!") : row[2]);
    }
}

// Array formulas over more cells than a file's arrays may fill (one over
// the whole sheet, or several each of a size an array may be) refuse the
// file, naming the part or sheet and the range and saying the bound; one
// whose range is written inside out reads. Never a crash, and no memory set aside for them.
TEST(ArrayFormula, ArraysPastTheirBoundRefuseTheFile)
{
    const struct
    {
        const char* file;
        const char* where;
        const char* range;
    } refused[] = {
        {"arrays-whole-sheet.xlsx", "xl/worksheets/sheet1.xml", "J1:XFD1048576"},
        {"arrays-many.xlsx", "xl/worksheets/sheet1.xml", "K1:K200000"},
        {"arrays-many.ods", "sheet Arrays", "K1"},
        // The workbook where the package's relationships name it, an empty
        // one at the usual place.
        {"elsewhere-arrays.xlsx", "wb/worksheets/sheet1.xml", "A1:A1048576"},
        // The sheet named by its relationship, with a decoy id beside it
        // (make_relationship_decoys.py).
        {"decoy-foreign-id.xlsx", "xl/worksheets/sheet1.xml", "A1:A1048576"},
        {"decoy-plain-id.xlsx", "xl/worksheets/sheet1.xml", "A1:A1048576"},
        // The formula's type and range prefixed with the workbook's namespace.
        {"decoy-prefixed-array.xlsx", "xl/worksheets/sheet1.xml", "A1:A1048576"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        Book book;
        try {
            WorkbookImport::read(book, dataFile(QString::fromLatin1(c.file)));
            ADD_FAILURE() << "read";
        } catch (const SheetError& e) {
            for (const char* part : {c.file, c.where, c.range, "array formula",
                                     "larger than the spreadsheet component takes", "262144"})
                EXPECT_TRUE(e.description().contains(QLatin1String(part)))
                    << e.description().toStdString();
        }
    }
    Book insideOut;
    WorkbookImport::read(insideOut, dataFile(QStringLiteral("arrays-inside-out.xlsx")));
    insideOut.recalc();
    EXPECT_EQ(insideOut.sheet(1).value(2, 10), CellValue::number(6));
    // A sheet element of another namespace is no sheet: the book's one
    // sheet keeps its own part's protection.
    Book decoy;
    WorkbookImport::read(decoy, dataFile(QStringLiteral("decoy-foreign-sheet.xlsx")));
    ASSERT_EQ(decoy.sheetCount(), 1);
    EXPECT_EQ(decoy.sheet(1).name(), QStringLiteral("Form"));
    EXPECT_TRUE(decoy.sheet(1).isProtected());
}

// TRANSPOSE in array formulas over a row and over a block of cells, in the
// book the reference spreadsheet wrote in both formats (data/aggregates,
// see make_aggregates.py): each cell shows its place of the turned range
// or array, "#N/A" past it.
class TransposedBlockTest : public testing::TestWithParam<std::pair<const char*, int>>
{
};

TEST_P(TransposedBlockTest, CellsShowTheReferenceSpreadsheetsValues)
{
    const auto [file, column] = GetParam();
    const QString folder = QStringLiteral(WEXO_SHEET_TEST_DATA "/aggregates/");
    Book book;
    WorkbookImport::read(book, folder + QLatin1String(file));
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const QRegularExpression address(QStringLiteral("^([A-Z]+)(\\d+)$"));
    const QList<QStringList> rows = tsvRows(folder + QStringLiteral("blocks.tsv"));
    ASSERT_FALSE(rows.isEmpty());
    for (const QStringList& row : rows) {
        ASSERT_EQ(row.size(), 4);
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        const auto at = address.match(row[0]);
        const int r = at.captured(2).toInt();
        const int c = A1Reference::columnNumber(at.captured(1));
        EXPECT_EQ(sheet.shownText(r, c), row[column]);
        EXPECT_EQ(QStringLiteral("{=%1}").arg(sheet.formula(r, c)), row[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TransposedBlockTest,
                         testing::Values(std::pair{"aggregates-ods.ods", 2},
                                         std::pair{"aggregates.xlsx", 3}));

// The package scan reads the parts the reader reads, by the relationships
// it follows (make_workbook_elsewhere.py): a workbook moved to wb/ beside an
// empty one at the usual place reads with what only the scan gives (a text
// kept in its cell); a package naming its workbook in a way the reader does
// not follow, or naming two, is refused with what it names.
TEST(ArrayFormula, TheScanFollowsTheRelationshipsTheReaderFollows)
{
    Book book;
    WorkbookImport::read(book, dataFile(QStringLiteral("elsewhere.xlsx")));
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("Moved"));
    EXPECT_EQ(book.sheet(1).value(1, 1), CellValue::text(QStringLiteral("Here")));
    EXPECT_EQ(book.sheet(1).value(1, 2), CellValue::number(5));
    const struct
    {
        const char* file;
        const char* named;
    } refused[] = {
        {"elsewhere-absolute.xlsx", "_rels/.rels names the part \"/wb/workbook.xml\""},
        {"elsewhere-twice.xlsx", "2 workbook parts (wb/workbook.xml, xl/workbook.xml)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        Book hostile;
        try {
            WorkbookImport::read(hostile, dataFile(QString::fromLatin1(c.file)));
            ADD_FAILURE() << "read";
        } catch (const SheetError& e) {
            EXPECT_TRUE(e.description().contains(QLatin1String(c.named)))
                << e.description().toStdString();
        }
    }
}

// Defined names whose text also reads as a cell address (arr2, ab2, xfd1,
// d9, a sheet's own amk3), in the book the reference spreadsheet wrote in
// both formats (make_names_like_cells.py): a bare word the book defines is
// the name; with "$", a sheet or ":" it is the cell, as in a name's own
// definition. Each cell shows what that spreadsheet shows.
class NamesLikeCellsTest : public testing::TestWithParam<const char*>
{
};

TEST_P(NamesLikeCellsTest, CellsShowTheReferenceSpreadsheetsValues)
{
    Book book;
    WorkbookImport::read(book, dataFile(QString::fromLatin1(GetParam())));
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    for (const QStringList& row : tsvRows(dataFile(QStringLiteral("names-like-cells.tsv")))) {
        ASSERT_EQ(row.size(), 4);
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        const int r = row[0].mid(1).toInt();
        EXPECT_EQ(sheet.shownText(r, 1), row[2]);
        EXPECT_EQ(row[2], row[3]) << "the .xlsx keeps what the .ods shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, NamesLikeCellsTest,
                         testing::Values("names-like-cells.ods", "names-like-cells.xlsx"));

} // namespace
