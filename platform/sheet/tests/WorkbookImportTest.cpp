#include "platform/sheet/io/WorkbookImport.h"

#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/io/OdsFormula.h"
#include "platform/sheet/io/OdsNumberStyles.h"
#include "platform/sheet/io/OdsStyleFamilies.h"
#include "platform/sheet/tests/QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

QString dataFile(const char* name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/") + QLatin1String(name);
}

// The template keeps a fixed name whatever its format.
QString copiedAs(const QTemporaryDir& dir, const QString& source, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target));
    return target;
}

int readError(Book& book, const QString& path)
{
    try {
        WorkbookImport::read(book, path);
    } catch (const SheetError& e) {
        return e.number();
    }
    return 0;
}

// form.xlsx and form.ods hold the same report form (see make_workbooks.py).
class WorkbookImportTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        type = WorkbookImport::read(
            book, copiedAs(dir, dataFile(GetParam()), QStringLiteral("FORM.VTS")));
        book.recalc();
    }
    bool isXlsx() const { return type == WorkbookImport::FileType::Xlsx; }

    QTemporaryDir dir;
    Book book;
    WorkbookImport::FileType type{};
};

TEST_P(WorkbookImportTest, RecognisesTheFileByContent)
{
    EXPECT_EQ(type, QString::fromLatin1(GetParam()).endsWith(QLatin1String(".xlsx"))
                        ? WorkbookImport::FileType::Xlsx
                        : WorkbookImport::FileType::Ods);
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.sheet(1).name(), QStringLiteral("Form"));
    EXPECT_EQ(book.sheet(2).name(), QStringLiteral("Data"));
    EXPECT_FALSE(book.isModified());
}

TEST_P(WorkbookImportTest, CellsAndFormulasInA1Syntax)
{
    const Sheet& form = book.sheet(1);
    const Sheet& data = book.sheet(2);
    EXPECT_EQ(form.value(1, 1), CellValue::text(QStringLiteral("Revenue Limit")));
    EXPECT_EQ(form.value(2, 2), CellValue::number(1234.567));
    EXPECT_EQ(form.value(3, 2), CellValue::number(0));
    EXPECT_EQ(form.value(4, 2), CellValue::text(QStringLiteral("x")));
    EXPECT_EQ(form.value(2, 4), CellValue::number(37469));
    EXPECT_EQ(form.value(2, 3), CellValue::number(0.125));

    struct Formula
    {
        const Sheet* sheet;
        int row;
        int col;
        const char* text;
    };
    const Formula formulas[] = {
        {&form, 5, 2, "B2*2"},       {&form, 6, 2, "SUM(B2:B5)"},
        {&form, 7, 2, "Data!A1*10"}, {&form, 8, 2, "IF(B2>1000,\"big\",\"small\")"},
        {&form, 9, 2, "\"a\"&A2"},   {&data, 3, 1, "ROUND(A1/8,1)"},
        {&data, 4, 1, "Total+1"},
    };
    for (const Formula& f : formulas)
        EXPECT_EQ(f.sheet->formula(f.row, f.col).toStdString(), f.text);

    EXPECT_DOUBLE_EQ(form.number(6, 2), 1234.567 * 3);
    EXPECT_EQ(form.value(7, 2), CellValue::number(420));
    EXPECT_EQ(form.value(8, 2), CellValue::text(QStringLiteral("big")));
    EXPECT_EQ(form.value(9, 2), CellValue::text(QStringLiteral("aBase")));
    EXPECT_EQ(data.value(3, 1), CellValue::number(5.3));
    EXPECT_DOUBLE_EQ(data.number(4, 1), 1234.567 * 3 + 1);
}

TEST_P(WorkbookImportTest, DefinedNamesInA1Form)
{
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Area")), QStringLiteral("Form!$A$1:$B$5"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Total")), QStringLiteral("Form!$B$6"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("InsertRowBeforeNum")), QStringLiteral("5"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Label")), QStringLiteral("\"hello\""));
    // StartingCell belongs to the sheet Data only.
    book.setCurrentSheet(1);
    EXPECT_FALSE(book.hasName(QStringLiteral("StartingCell")));
    book.setCurrentSheet(2);
    EXPECT_EQ(book.nameDefinition(QStringLiteral("StartingCell")), QStringLiteral("\"3,2\""));
}

TEST_P(WorkbookImportTest, HiddenRowsColumnsAndSizes)
{
    const Sheet& form = book.sheet(1);
    EXPECT_TRUE(form.isRowHidden(10));
    EXPECT_FALSE(form.isRowHidden(9));
    EXPECT_TRUE(form.isColHidden(5));
    EXPECT_FALSE(form.isColHidden(4));
    EXPECT_NEAR(form.rowHeight(3), 30, 0.5);
    EXPECT_NEAR(form.rowHeight(2), 12.8, 0.5);
    // Twenty characters wide: about 105 points (.xlsx) or 111 (.ods, which
    // stores the width in inches as the writer measured it).
    EXPECT_GT(form.colWidth(2), 100);
    EXPECT_LT(form.colWidth(2), 115);
}

TEST_P(WorkbookImportTest, ProtectionFillsBordersAndFonts)
{
    const Sheet& form = book.sheet(1);
    EXPECT_TRUE(form.isProtected());
    EXPECT_FALSE(book.sheet(2).isProtected());
    EXPECT_TRUE(form.format(1, 1).locked);
    EXPECT_FALSE(form.format(2, 2).locked);
    EXPECT_FALSE(form.isEditable(1, 1));
    EXPECT_TRUE(form.isEditable(2, 2));
    EXPECT_TRUE(form.format(2, 3).hidden);
    EXPECT_FALSE(form.format(2, 2).hidden);

    EXPECT_EQ(form.format(2, 2).patternStyle, CellFormat::Solid);
    EXPECT_EQ(form.format(2, 2).patternForeground, QColor(255, 255, 0));
    EXPECT_EQ(form.format(3, 2).patternStyle, CellFormat::NoPattern);
    EXPECT_EQ(form.format(6, 2).borders[CellFormat::Top].style, CellFormat::Thin);
    EXPECT_EQ(form.format(6, 2).borders[CellFormat::Bottom].style, CellFormat::Double);
    EXPECT_EQ(form.format(6, 2).borders[CellFormat::Left].style, CellFormat::NoBorder);
    EXPECT_TRUE(form.format(1, 1).bold);
    EXPECT_FALSE(form.format(1, 2).bold);
}

TEST_P(WorkbookImportTest, ShownTextFollowsTheNumberFormats)
{
    const Sheet& form = book.sheet(1);
    EXPECT_EQ(form.shownText(2, 2), QStringLiteral("1,234.57"));
    EXPECT_EQ(form.shownText(3, 2), QString());
    EXPECT_EQ(form.shownText(4, 2), QStringLiteral("(NO VALUE)"));
    EXPECT_EQ(form.shownText(5, 2), QStringLiteral("2,469.13"));
    EXPECT_EQ(form.shownText(2, 3), QStringLiteral("12.5%"));
    EXPECT_EQ(form.shownText(2, 4), QStringLiteral("8/1/2002"));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookImportTest,
                         ::testing::Values("form.xlsx", "form.ods"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

// report.xlsx and report.ods: a form's page setup, a merged heading, a
// relative name and the texts and percentages the reader must keep (see
// make_workbooks.py).
class ReportImportTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { WorkbookImport::read(book, dataFile(GetParam())); }

    Book book;
};

TEST_P(ReportImportTest, PageSetupComesWithTheSheet)
{
    EXPECT_EQ(book.title(), QStringLiteral("County Report Book"));
    const PrintSettings& report = book.sheet(1).printSettings();
    EXPECT_TRUE(report.landscape);
    EXPECT_EQ(report.paperSize, QPageSize::Legal);
    // Each format spells the bold face its own way; a part without a place
    // code is the centre.
    const QString centre = QStringLiteral("&CCounty Office\nBudget Year");
    EXPECT_TRUE(report.header == QStringLiteral("&L&\"Arial,Bold\"Form R") + centre ||
                report.header == QStringLiteral("&L&BForm R&B") + centre)
        << report.header.toStdString();
    EXPECT_TRUE(report.footer == QStringLiteral("&CPage &P of &N") ||
                report.footer == QStringLiteral("Page &P of &N"))
        << report.footer.toStdString();
    EXPECT_NEAR(report.leftMargin, 36, 0.5);
    EXPECT_NEAR(report.topMargin, 54, 0.5);
    EXPECT_NEAR(report.headerMargin, 21.6, 0.5);
    ASSERT_TRUE(report.printArea.has_value());
    EXPECT_EQ(*report.printArea, (CellRange{1, 1, 90, 4}));
    EXPECT_EQ(report.titleRowFirst, 1);
    EXPECT_EQ(report.titleRowLast, 2);
    EXPECT_EQ(report.titleColFirst, 0);
    EXPECT_EQ(report.scale, 90);
    EXPECT_FALSE(report.fitToPage);
    EXPECT_EQ(report.pageOrder, PrintSettings::AcrossThenDown);
    EXPECT_TRUE(report.centerHorizontally);
    EXPECT_FALSE(report.centerVertically);

    const PrintSettings& other = book.sheet(2).printSettings();
    EXPECT_FALSE(other.landscape);
    EXPECT_EQ(other.paperSize, QPageSize::Letter);
    EXPECT_TRUE(other.fitToPage);
    EXPECT_EQ(other.fitWidth, 1);
    EXPECT_EQ(other.fitHeight, 0);
    EXPECT_FALSE(other.printArea.has_value());
    EXPECT_EQ(other.pageOrder, PrintSettings::DownThenAcross);
}

TEST_P(ReportImportTest, BlanksPercentagesAndRelativeNames)
{
    Sheet& report = book.sheet(1);
    EXPECT_EQ(report.merges(), (QList<CellRange>{{1, 1, 1, 4}}));
    EXPECT_EQ(report.value(1, 6), CellValue::text(QStringLiteral("  padded  ")));
    EXPECT_EQ(report.shownText(2, 6), QStringLiteral("10.00%"));
    EXPECT_EQ(report.number(2, 6), 0.1);
    // Line is the cell of column B in the row that uses it.
    EXPECT_EQ(report.number(3, 8), 4);
    EXPECT_EQ(report.number(4, 8), 5);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, ReportImportTest,
                         ::testing::Values("report.xlsx", "report.ods"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

// Files of other writers: shared formulas, truth values and "1" flags.
TEST(WorkbookImportSharedTest, SharedFormulasMoveWithTheirCells)
{
    Book book;
    EXPECT_EQ(WorkbookImport::read(book, dataFile("shared.xlsx")), WorkbookImport::FileType::Xlsx);
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(sheet.formula(row, 2), QStringLiteral("A%1*2").arg(row));
        EXPECT_EQ(sheet.number(row, 2), row * 20);
    }
    EXPECT_EQ(sheet.value(5, 1), CellValue::boolean(true));
    EXPECT_TRUE(sheet.isRowHidden(3));
    EXPECT_FALSE(sheet.isRowHidden(2));
    EXPECT_TRUE(sheet.isColHidden(3));
    EXPECT_FALSE(sheet.format(5, 2).locked);
    EXPECT_TRUE(sheet.format(5, 1).locked);
}

// What the reader takes from a .xlsx sheet part beside liborcus, read around
// cells written with a namespace prefix (see make_workbooks.py).
// 3,000 cells each one more than the cell below, read through a range
// between two OFFSETs, as the reference spreadsheet saved them: A1 is 3001.
TEST(WorkbookImportSharedTest, ChainsThroughRangeEndsComputeFromTheBottomUp)
{
    for (const char* file : {"chains.ods", "chains.xlsx"}) {
        Book book;
        WorkbookImport::read(book,
                             QStringLiteral(WEXO_SHEET_TEST_DATA "/chains/") + QLatin1String(file));
        book.recalc();
        EXPECT_EQ(book.sheet(1).number(1, 1), 3001) << file;
        EXPECT_EQ(book.sheet(1).number(3000, 1), 2) << file;
    }
}

// 20,000 cells each adding its row to the sum of the whole column, a circle
// through a range, as the reference spreadsheet saved them: every cell is
// in the circle (it shows Err:522 in each).
TEST(WorkbookImportSharedTest, ACircleThroughARangeIsCircularInEveryCell)
{
    for (const char* file : {"circles.ods", "circles.xlsx"}) {
        Book book;
        WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/circles/") +
                                       QLatin1String(file));
        book.recalc();
        const Sheet& sheet = book.sheet(1);
        int circular = 0;
        for (int row = 1; row <= 20000; ++row)
            circular += sheet.value(row, 1) == CellValue::error(CellValue::Error::Circular);
        EXPECT_EQ(circular, 20000) << file;
    }
}

// A sheet knows its place in the book on every path that makes sheets: a
// new book, an added sheet, a renamed one, a book cleared, and a file read
// into a book that held more sheets than the file: each sheet is found by
// its name at its place, and its formulas read its own cells.
TEST(WorkbookImportSharedTest, SheetsKeepTheirPlaceOnEveryPathThatMakesThem)
{
    const auto expectPlaces = [](Book& book) {
        for (int i = 1; i <= book.sheetCount(); ++i) {
            Sheet& sheet = book.sheet(i);
            EXPECT_EQ(sheet.index(), i) << sheet.name().toStdString();
            EXPECT_EQ(book.sheetIndex(sheet.name()), i) << sheet.name().toStdString();
            sheet.setNumber(MaxRow, 1, i);
            sheet.setFormula(MaxRow, 2, QStringLiteral("A%1*10").arg(MaxRow), false);
            EXPECT_EQ(sheet.number(MaxRow, 2), i * 10) << sheet.name().toStdString();
        }
    };
    Book book;
    expectPlaces(book);
    for (const char* name : {"Two", "Three", "Four", "Five"})
        book.addSheet(QString::fromLatin1(name));
    book.sheet(3).setName(QStringLiteral("Third"));
    expectPlaces(book);
    book.clear();
    ASSERT_EQ(book.sheetCount(), 1);
    expectPlaces(book);
    for (const char* name : {"Two", "Three", "Four", "Five"})
        book.addSheet(QString::fromLatin1(name));
    WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/arrays/runs.ods"));
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheet(2).name(), QStringLiteral("D"));
    EXPECT_EQ(book.sheetIndex(QStringLiteral("Five")), 0);
    book.recalc();
    EXPECT_EQ(book.sheet(1).number(1, 1), 14); // SUM of D's four numbers
    expectPlaces(book);
}

TEST(WorkbookImportSharedTest, SheetPartFactsAroundTheCells)
{
    Book book;
    ASSERT_EQ(WorkbookImport::read(book, dataFile("scanned.xlsx")), WorkbookImport::FileType::Xlsx);
    const Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.number(2, 1), 1);
    EXPECT_EQ(sheet.formula(3, 1), QStringLiteral("\"</x:sheetData>\""));
    EXPECT_EQ(sheet.number(4, 1), 4);
    EXPECT_TRUE(sheet.isRowHidden(2));
    EXPECT_FALSE(sheet.isRowHidden(3));
    EXPECT_FALSE(sheet.isColHidden(1));
    EXPECT_TRUE(sheet.isColHidden(2));
    EXPECT_TRUE(sheet.isColHidden(3));
    EXPECT_FALSE(sheet.isColHidden(4));
    EXPECT_TRUE(sheet.isProtected());
    EXPECT_EQ(sheet.merges(), (QList<CellRange>{{5, 1, 6, 3}}));
    const PrintSettings& print = sheet.printSettings();
    EXPECT_TRUE(print.landscape);
    EXPECT_EQ(print.paperSize, QPageSize::Legal);
    EXPECT_TRUE(print.fitToPage);
    EXPECT_NEAR(print.leftMargin, 36, 0.5);
    EXPECT_EQ(print.header, QStringLiteral("&CScanned"));
}

// Manual page breaks and first page numbers as the reference spreadsheet
// saves them (pagebreaks.*), and bounded where a file asks too much
// (manybreaks.*; see make_page_breaks.py).
TEST(WorkbookImportSharedTest, PageBreaksAndFirstPageNumbers)
{
    for (const char* name : {"pagebreaks.xlsx", "pagebreaks.ods"}) {
        SCOPED_TRACE(name);
        Book book;
        WorkbookImport::read(book, dataFile(name));
        ASSERT_EQ(book.sheetCount(), 3);
        const PrintSettings& first = book.sheet(1).printSettings();
        EXPECT_EQ(first.rowBreaks, (QList<int>{11, 21}));
        EXPECT_EQ(first.colBreaks, QList<int>{4});
        EXPECT_EQ(first.firstPageNumber, 0);
        EXPECT_EQ(book.sheet(2).printSettings().rowBreaks, QList<int>{9});
        EXPECT_EQ(book.sheet(2).printSettings().firstPageNumber, 1);
        EXPECT_EQ(book.sheet(3).printSettings().firstPageNumber, 0);
    }
    for (const char* name : {"manybreaks.xlsx", "manybreaks.ods"}) {
        SCOPED_TRACE(name);
        Book book;
        WorkbookImport::read(book, dataFile(name));
        EXPECT_EQ(book.sheet(1).printSettings().rowBreaks.size(), PrintSettings::MaxPageBreaks);
        EXPECT_EQ(book.sheet(2).printSettings().firstPageNumber, PrintSettings::MaxFirstPageNumber);
    }
}

// Columns that align their cells through their default cell styles, saved
// by the reference spreadsheet (alignment.*, see make_column_alignment.py):
// the cells without a style of their own take the column's alignment.
TEST(WorkbookImportSharedTest, ColumnStylesAlignTheirCells)
{
    for (const char* name : {"alignment.ods", "alignment.xlsx"}) {
        SCOPED_TRACE(name);
        Book book;
        WorkbookImport::read(book, dataFile(name));
        const Sheet& sheet = book.sheet(1);
        const int columns[] = {CellFormat::AlignLeft, CellFormat::AlignRight,
                               CellFormat::AlignCenter, CellFormat::AlignGeneral};
        for (int col = 1; col <= 4; ++col) {
            for (int row = 1; row <= 2; ++row)
                EXPECT_EQ(sheet.format(row, col).horizontalAlignment, columns[col - 1])
                    << row << "," << col;
        }
        EXPECT_EQ(sheet.format(3, 2).horizontalAlignment, CellFormat::AlignGeneral);
    }
}

// Texts turned, stacked, shrunk to fit and indented, as the reference
// spreadsheet saved them in each format (see make_text_layout.py): turns
// anticlockwise in degrees, indents in points.
TEST(WorkbookImportSharedTest, TextLayoutComesWithTheCellFormat)
{
    const struct
    {
        int row;
        int col;
        int rotation;
        bool stacked;
        bool shrinkToFit;
        double indent;
    } cases[] = {
        {2, 2, 90, false, false, 0},   {2, 3, 90, false, false, 0},   {2, 4, 270, false, false, 0},
        {2, 5, 45, false, false, 0},   {2, 6, 0, true, false, 0},     {2, 7, 90, false, false, 0},
        {4, 1, 0, false, true, 0},     {4, 3, 0, false, true, 0},     {6, 1, 0, false, false, 8.4},
        {7, 1, 0, false, false, 25.2}, {8, 1, 0, false, false, 16.8}, {10, 1, 0, false, false, 0},
    };
    for (const char* name : {"textlayout.ods", "textlayout.xlsx"}) {
        Book book;
        WorkbookImport::read(book, dataFile(name));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " row " + std::to_string(c.row) + " column " +
                         std::to_string(c.col));
            const CellFormat::TextLayout layout = book.sheet(1).format(c.row, c.col).layout;
            EXPECT_EQ(layout.rotation, c.rotation);
            EXPECT_EQ(layout.stacked, c.stacked);
            EXPECT_EQ(layout.shrinkToFit, c.shrinkToFit);
            EXPECT_NEAR(layout.indent, c.indent, 0.05);
        }
    }
}

// Fonts of cell styles that also wrap, turn, shrink or indent their text,
// as the reference spreadsheet saved them in each format (see
// make_cell_fonts.py): a style's own font, a font the named style it is
// built on gives, a column's default cell style, and no style of the
// cell's own, where the document's default cell style gives 9 points (the
// first format of the .xlsx).
TEST(WorkbookImportSharedTest, CellStylesGiveTheirFonts)
{
    const struct
    {
        int row;
        double size;
        bool bold;
        bool italic;
        const char* odsName;
        const char* xlsxName;
        QRgb colour;
    } cases[] = {
        {1, 6, false, false, "Arial", "Arial", 0x000000},
        {2, 8, true, true, "Arial", "Arial", 0x000000},
        {3, 14, false, false, "Liberation Serif", "Times New Roman", 0xc00000},
        {4, 7, false, false, "Arial", "Arial", 0x000000},
        {5, 12, false, false, "Arial", "Arial", 0x000000},
        {6, 8, false, false, "Arial", "Arial", 0x000000},
        {7, 6, false, true, "Arial", "Arial", 0x0000c0},
        {8, 6, false, true, "Arial", "Arial", 0x0000c0},
        {9, 9, false, false, "Arial", "Arial", 0x000000},
        {14, 6, false, false, "Arial", "Arial", 0x000000},
    };
    for (const char* name : {"cellfonts.ods", "cellfonts.xlsx"}) {
        Book book;
        const bool ods =
            WorkbookImport::read(book, dataFile(name)) == WorkbookImport::FileType::Ods;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " row " + std::to_string(c.row));
            const CellFormat format = book.sheet(1).format(c.row, 2);
            EXPECT_DOUBLE_EQ(format.fontSize, c.size);
            EXPECT_EQ(format.bold, c.bold);
            EXPECT_EQ(format.italic, c.italic);
            EXPECT_EQ(format.fontName, QLatin1String(ods ? c.odsName : c.xlsxName));
            EXPECT_EQ(format.fontColor.rgb() & 0xffffff, c.colour);
        }
    }
}

// Neighbouring columns of one width stored as one repeated column element
// (see make_workbooks.py): every column of the run takes the width, and the
// columns after it keep their own.
TEST(WorkbookImportSharedTest, RepeatedOdsColumnsEachTakeTheirWidth)
{
    Book book;
    ASSERT_EQ(WorkbookImport::read(book, dataFile("widths.ods")), WorkbookImport::FileType::Ods);
    const Sheet& sheet = book.sheet(1);
    const double inches[] = {1, 2, 2, 0.5, 1.5, 1.5, 1.5, 0.75};
    for (int col = 1; col <= 8; ++col) {
        EXPECT_NEAR(sheet.colWidth(col), inches[col - 1] * 72, 0.5) << "column " << col;
        EXPECT_EQ(sheet.value(1, col), CellValue::text(QString(QChar(u'A' + col - 1))));
    }
}

// Rows repeated with values in them and values in the covered cells of
// merged areas, as other programs than the reference spreadsheet write
// them (repeatedvalues.ods, see make_repeated_values.py): no value the file
// holds is dropped, and the sums are those the reference spreadsheet
// computes (a formula of a repeated row stays in its first row there). A
// repeat that spells out too many cells is refused naming the file, the
// sheet and the row.
TEST(WorkbookImportSharedTest, RepeatedRowsAndCoveredCellsKeepTheirValues)
{
    Book book;
    WorkbookImport::read(book, dataFile("repeatedvalues.ods"));
    book.recalc();
    const double computed[] = {15, 3, 10, 135879, 3000, 6, 2, 9, 3, 5};
    for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(book.sheet(1).value(row, 1), CellValue::number(computed[row - 1])) << row;
    const Sheet& data = book.sheet(2);
    EXPECT_EQ(data.value(3, 1), CellValue::number(5));
    EXPECT_EQ(data.value(3, 2), CellValue::text(QStringLiteral("five")));
    EXPECT_EQ(data.value(3, 4), CellValue::number(45293));
    EXPECT_TRUE(data.formula(2, 3).isEmpty());
    EXPECT_EQ(data.value(3003, 1), CellValue::boolean(true));
    EXPECT_EQ(data.value(3004, 3), CellValue::number(3));
    EXPECT_EQ(data.value(3005, 2), CellValue::text(QStringLiteral("b")));
    EXPECT_EQ(data.value(3006, 2), CellValue::number(2));
    EXPECT_EQ(data.value(3008, 1), CellValue::number(4));

    Book refused;
    try {
        WorkbookImport::read(refused, dataFile("repeats.ods"));
        ADD_FAILURE() << "read";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.description(),
                  QStringLiteral("The workbook %1 could not be read: sheet Sheet1, row 1: its "
                                 "repeat counts spell out more than 100,000 cells")
                      .arg(dataFile("repeats.ods")));
    }
}

// Generators keep texts in their cells (t="inlineStr"): each is read, rich
// text as its characters, without the phonetic runs.
TEST(WorkbookImportSharedTest, TextsKeptInTheirCells)
{
    Book book;
    WorkbookImport::read(book, dataFile("inline.xlsx"));
    const Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.value(2, 2), CellValue::text(QStringLiteral("[R,,USEL,X,2003,BB]")));
    EXPECT_EQ(sheet.value(2, 3), CellValue::text(QStringLiteral("rich text")));
    EXPECT_EQ(sheet.value(2, 4), CellValue::number(5));
    EXPECT_EQ(sheet.value(2, 5), CellValue::text(QStringLiteral("Name")));
}

// A form as an author makes it in the reference spreadsheet, saved in each
// format: the functions it saves under a prefix (_xlfn. in .xlsx,
// COM.MICROSOFT. in .ods) are read by their names and computed.
class AuthoredImportTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        WorkbookImport::read(book, dataFile(GetParam()));
        book.recalc();
    }
    Book book;
};

TEST_P(AuthoredImportTest, PrefixedFunctionsAreComputed)
{
    const Sheet& form = book.sheet(1);
    const CellValue values[] = {CellValue::text(QStringLiteral("ab")),
                                CellValue::number(7),
                                CellValue::text(QStringLiteral("y")),
                                CellValue::text(QStringLiteral("two")),
                                CellValue::text(QStringLiteral("a-b")),
                                CellValue::number(-2),
                                CellValue::number(2)};
    for (int col = 1; col <= 7; ++col)
        EXPECT_EQ(form.value(3, col), values[col - 1])
            << "column " << col << " " << form.formula(3, col).toStdString();
}

// Number formats and bold come from the cell's own style, or else from its
// column's default cell style; named styles pass theirs on to the styles
// built on them.
TEST_P(AuthoredImportTest, CellAndColumnStylesShowAsSaved)
{
    const Sheet& form = book.sheet(1);
    struct Shown
    {
        int row;
        int col;
        const char* text;
        bool bold;
    };
    for (const Shown& cell : {Shown{1, 1, "Revenue", true}, Shown{1, 2, "8,530,750.00", false},
                              Shown{1, 3, "10.00%", false}, Shown{2, 1, "Total", true},
                              Shown{2, 2, "0.00", true}, Shown{2, 3, "0.00%", false}}) {
        EXPECT_EQ(form.shownText(cell.row, cell.col), QLatin1String(cell.text))
            << cell.row << "," << cell.col;
        EXPECT_EQ(form.format(cell.row, cell.col).bold, cell.bold) << cell.row << "," << cell.col;
    }
}

TEST_P(AuthoredImportTest, FlagNamesKeepWhatTheProgramStored)
{
    EXPECT_EQ(book.nameDefinition(QStringLiteral("Landscape")), QStringLiteral("TRUE()"));
    EXPECT_EQ(book.nameDefinition(QStringLiteral("InsertFirstCol")), QStringLiteral("\"TRUE\""));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, AuthoredImportTest,
                         ::testing::Values("authored.xlsx", "authored.ods"), [](const auto& info) {
                             return std::string(
                                 QString::fromLatin1(info.param).endsWith(QLatin1String(".ods"))
                                     ? "Ods"
                                     : "Xlsx");
                         });

TEST(WorkbookImportErrorTest, FilesThatAreNoWorkbookFailWith20012)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("TEXT.VTS"));
    QFile out(text);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("just some text\n");
    out.close();

    QFile form(dataFile("form.xlsx"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    const QByteArray whole = form.readAll();
    const QString truncated = dir.filePath(QStringLiteral("CUT.VTS"));
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() / 2));
    cut.close();

    for (const QString& path : {dir.filePath(QStringLiteral("MISSING.VTS")), text, truncated}) {
        Book book;
        book.sheet(1).setNumber(1, 1, 7);
        EXPECT_EQ(readError(book, path), SheetError::FileNotOpened) << path.toStdString();
        EXPECT_EQ(book.sheetCount(), 1);
    }
}

// A package that claims more than it may expand to, spells out cells by the
// million, repeats past the sheet's end or holds a damaged part is refused
// before liborcus reads it.
TEST(WorkbookImportErrorTest, HostilePackagesAreRefusedWith20012)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile form(dataFile("form.xlsx"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    const QByteArray whole = form.readAll();
    // Every part's stated size, expanded or packed (central directory and
    // local headers: field offsets in each), becomes a gigabyte.
    struct Claim
    {
        const char* file;
        int central;
        int local;
    };
    QStringList claiming;
    for (const Claim& claim : {Claim{"EXPANDED.VTS", 24, 22}, Claim{"PACKED.VTS", 20, 18}}) {
        QByteArray bytes = whole;
        for (const auto& [signature, offset] :
             {std::pair("PK\x01\x02", claim.central), std::pair("PK\x03\x04", claim.local)}) {
            for (qsizetype at = bytes.indexOf(signature); at >= 0;
                 at = bytes.indexOf(signature, at + 4)) {
                const char gigabyte[4] = {0, 0, 0, 0x40};
                bytes.replace(at + offset, 4, gigabyte, 4);
            }
        }
        claiming << dir.filePath(QLatin1String(claim.file));
        QFile out(claiming.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // The zip reader opens a package by its directory, whatever its first
    // bytes, and takes every entry that follows, whatever count the end
    // record states: the claims are read the same way.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        claiming << dir.filePath(QLatin1String(name));
        QFile out(claiming.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    const qsizetype lastEntry = whole.lastIndexOf("PK\x01\x02");
    const qsizetype endRecord = whole.lastIndexOf("PK\x05\x06");
    ASSERT_GT(lastEntry, 0);
    ASSERT_GT(endRecord, lastEntry);
    QByteArray unmarked = whole;
    unmarked.replace(0, 4, QByteArray(4, '\0'));
    unmarked.replace(lastEntry + 24, 4, QByteArray("\x1c\x0c\x00\x5b", 4)); // 1.5 GB
    write("UNMARKED.VTS", unmarked);
    QByteArray uncounted = whole;
    uncounted.replace(lastEntry + 24, 4, QByteArray("\x1c\x0c\x00\x5b", 4));
    for (const int field : {8, 10})
        uncounted.replace(endRecord + field, 2, QByteArray("\x01\x00", 2));
    write("UNCOUNTED.VTS", uncounted);

    for (const QString& path :
         claiming + QStringList{dataFile("repeats.ods"), dataFile("overflow.ods"),
                                dataFile("damaged.ods"), dataFile("damaged.xlsx"),
                                dataFile("cells-damaged.xlsx"), dataFile("entity.xlsx"),
                                dataFile("family.ods")}) {
        Book book;
        EXPECT_EQ(readError(book, path), SheetError::FileNotOpened) << path.toStdString();
        EXPECT_EQ(book.sheetCount(), 1);
        EXPECT_EQ(book.sheet(1).lastRow(), 0);
    }
}

// A part whose elements nest by the thousand, far deeper than any
// spreadsheet program writes, is refused before a reader holds its levels in
// memory, and the refusal names the file and the part (the files of
// make_hostile_nesting.py).
TEST(WorkbookImportErrorTest, DeepNestingIsRefusedNamingFileAndPart)
{
    const std::pair<const char*, const char*> nested[] = {
        {"nested-sheet.xlsx", "xl/worksheets/sheet1.xml"},
        {"nested-strings.xlsx", "xl/sharedStrings.xml"},
        {"nested-content.ods", "content.xml"},
        {"nested-styles.ods", "styles.xml"}};
    for (const auto& [file, part] : nested) {
        SCOPED_TRACE(file);
        Book book;
        try {
            WorkbookImport::read(book, dataFile(file));
            ADD_FAILURE() << "read";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.number(), SheetError::FileNotOpened);
            EXPECT_EQ(e.description(),
                      QStringLiteral("The workbook %1 could not be read: its part %2 is damaged "
                                     "(its elements nest more than 256 levels deep)")
                          .arg(dataFile(file), QLatin1String(part)));
        }
        EXPECT_EQ(book.sheet(1).lastRow(), 0);
    }
}

// Column and row properties stand only in a style of their own family,
// directly inside it.
TEST(OdsStyleFamiliesTest, RefusesPropertiesOfAnotherFamily)
{
    struct Case
    {
        const char* family;
        const char* properties;
        int depth; // of the properties; the style stands at 3
        bool refused;
    };
    const Case cases[] = {
        {"table-column", "table-column-properties", 4, false},
        {"table-row", "table-row-properties", 4, false},
        {"table-row", "table-column-properties", 4, true},
        {"table-column", "table-row-properties", 4, true},
        {"table-cell", "table-row-properties", 4, true},
        {"", "table-column-properties", 4, true},
        {"table-cell", "table-cell-properties", 4, false},
        {"table-cell", "text-properties", 4, false},
        {"table-row", "table-column-properties", 5, false}, // not the style's own
    };
    for (const Case& c : cases) {
        OdsStyleFamilies families;
        families.start(1, u"document-content", u"");
        families.start(2, u"automatic-styles", u"");
        families.start(3, u"style", QString::fromLatin1(c.family));
        bool refused = false;
        try {
            families.start(c.depth, QString::fromLatin1(c.properties), u"");
        } catch (const std::runtime_error&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.family << " " << c.properties << " " << c.depth;
    }
    // Once the style has ended, nothing stands in it.
    OdsStyleFamilies families;
    families.start(2, u"style", u"table-row");
    families.end(2);
    EXPECT_NO_THROW(families.start(3, u"table-column-properties", u""));
}

TEST(OdsFormulaTest, TurnsOpenDocumentSyntaxIntoA1)
{
    const std::pair<const char*, const char*> formulas[] = {
        {"of:=[.B2]*2", "B2*2"},
        {"of:=SUM([.B2:.B5])", "SUM(B2:B5)"},
        {"of:=[$Data.A1]*10", "Data!A1*10"},
        {"of:=IF([.B2]>1000;\"big;\";\"small\")", "IF(B2>1000,\"big;\",\"small\")"},
        {"of:=\"say \"\"[.A1]\"\"\"&[.A2]", "\"say \"\"[.A1]\"\"\"&A2"},
        {"of:=[$'My Sheet'.$A$1:.$B$2]", "'My Sheet'!$A$1:$B$2"},
        {"ROUND([.A1]/8;1)", "ROUND(A1/8,1)"},
        {"5", "5"},
        {"of:=VLOOKUP(2;{1;\"a|b\"|2;\"c\"};2)|1", "VLOOKUP(2,{1,\"a|b\";2,\"c\"},2)|1"},
    };
    for (const auto& [ods, a1] : formulas)
        EXPECT_EQ(OdsFormula::toA1(QString::fromUtf8(ods)).toStdString(), a1);
    EXPECT_EQ(OdsFormula::referenceToA1(QStringLiteral("$Form.$A$1:.$B$5")),
              QStringLiteral("Form!$A$1:$B$5"));
    EXPECT_EQ(OdsFormula::referenceToA1(QStringLiteral("$'Q.1 Data'.C3")),
              QStringLiteral("'Q.1 Data'!C3"));
}

TEST(OdsNumberStylesTest, StylesBecomeFormatCodes)
{
    const QByteArray xml = R"(<office:document-styles
        xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
        xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
        xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"><office:styles>
      <number:number-style style:name="N0"><number:number number:min-integer-digits="1"/></number:number-style>
      <number:number-style style:name="A0"><number:number number:decimal-places="2"
        number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
      <number:number-style style:name="A1"><number:text>-</number:text><number:number
        number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"
        number:grouping="true"/></number:number-style>
      <number:number-style style:name="A2"><number:text/></number:number-style>
      <number:text-style style:name="A"><number:text>(NO VALUE)</number:text>
        <style:map style:condition="value()&gt;0" style:apply-style-name="A0"/>
        <style:map style:condition="value()&lt;0" style:apply-style-name="A1"/>
        <style:map style:condition="value()=0" style:apply-style-name="A2"/></number:text-style>
      <number:percentage-style style:name="P"><number:number number:decimal-places="1"
        number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
      <number:currency-style style:name="C0"><number:currency-symbol>$</number:currency-symbol>
        <number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>
      <number:currency-style style:name="C"><number:text>(</number:text><number:currency-symbol/>
        <number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/>
        <number:text>)</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="C0"/></number:currency-style>
      <number:date-style style:name="D"><number:month number:style="long"/><number:text>/</number:text>
        <number:day/><number:text>/</number:text><number:year number:style="long"/><number:text> </number:text>
        <number:hours/><number:text>:</number:text><number:minutes number:style="long"/>
        <number:text> </number:text><number:am-pm/></number:date-style>
      <number:number-style style:name="E"><number:scientific-number number:decimal-places="2"
        number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
      <number:text-style style:name="T"><number:text>Note: </number:text><number:text-content/></number:text-style>
    </office:styles></office:document-styles>)";
    OdsNumberStyles styles;
    styles.read(xml);

    struct Case
    {
        const char* style;
        double number;
        const char* shown;
    };
    const Case cases[] = {
        {"N0", 1234.5, "1234.5"},
        {"A", 1234.567, "1,234.57"},
        {"A", -0.5, "-0.50"},
        {"A", 0, ""},
        {"P", 0.1234, "12.3%"},
        {"C", -1500, "($1,500)"},
        {"C", 1500, "$1,500"},
        {"E", 12345, "1.23E+04"},
        {"D", 37469.75, "08/1/2002 6:00 PM"},
    };
    for (const Case& c : cases) {
        const wexo::NumberFormat format(styles.code(QString::fromLatin1(c.style)));
        EXPECT_EQ(format.formatNumber(c.number).toStdString(), c.shown)
            << c.style << " = " << format.code().toStdString();
    }
    EXPECT_EQ(wexo::NumberFormat(styles.code(QStringLiteral("A"))).formatText(QStringLiteral("x")),
              QStringLiteral("(NO VALUE)"));
    EXPECT_EQ(wexo::NumberFormat(styles.code(QStringLiteral("T"))).formatText(QStringLiteral("x")),
              QStringLiteral("Note: x"));
    EXPECT_TRUE(styles.code(QStringLiteral("missing")).isEmpty());
}

} // namespace
