#include "tools/sheetdump/SheetDump.h"

#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

QStringList dumpOf(Book& book)
{
    QString text;
    QTextStream out(&text);
    SheetDump::write(book, out);
    out.flush();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(SheetDumpTest, ListsCellsNamesAndHiddenRowsOfATemplate)
{
    Book book;
    WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/form.xlsx"));
    book.recalc();
    book.setCurrentSheet(1);
    const QStringList lines = dumpOf(book);

    const char* expected[] = {
        "sheet\t1\tForm\tprotected",
        "Form!A1\t\t\"Revenue Limit\"\tRevenue Limit",
        "Form!B2\t\t1234.567\t1,234.57",
        "Form!B3\t\t0\t",
        "Form!B4\t\t\"x\"\t(NO VALUE)",
        "Form!B6\t=SUM(B2:B5)\t3703.701\t3,703.70",
        "Form!B8\t=IF(B2>1000,\"big\",\"small\")\t\"big\"\tbig",
        "hidden-rows\tForm\t10",
        "hidden-columns\tForm\t5",
        "sheet\t2\tData\t",
        "Data!A4\t=Total+1\t3704.701\t3704.701",
        "name\tTotal\t\tForm!$B$6\t3703.701",
        "name\tLabel\t\t\"hello\"\t\"hello\"",
        "name\tStartingCell\tData\t\"3,2\"\t\"3,2\"",
    };
    for (const char* line : expected)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_EQ(book.currentSheet(), 1);
    // Empty cells are not listed.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("Form!C1\t")));
}

// A sheet whose four cells stand at its corners (array formulas at three
// of them): the dump lists the cells the sheet holds, in row order, without
// walking the seventeen billion places between them.
TEST(SheetDumpTest, ListsTheCellsOfASparseSheetInRowOrder)
{
    Book book;
    WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/sparse-edges.ods"));
    book.recalc();
    const QStringList expected{
        QStringLiteral("sheet\t1\tEdges\t"),
        QStringLiteral("Edges!A1\t\t2\t2"),
        QStringLiteral("Edges!XFD1\t=A1*3\t6\t6"),
        QStringLiteral("Edges!A1048576\t=A1+1\t3\t3"),
        QStringLiteral("Edges!XFD1048576\t=SUM(A1,XFD1)\t8\t8"),
    };
    EXPECT_EQ(dumpOf(book), expected);
}

// A book whose number formats repeat a long text (make_repeated_text.py):
// no shown text of the dump is longer than a cell holds.
TEST(SheetDumpTest, NoShownTextIsLongerThanACellHolds)
{
    Book book;
    WorkbookImport::read(book, QStringLiteral(WEXO_SHEET_TEST_DATA "/workbooks/repeatedtext.xlsx"));
    book.recalc();
    const QStringList lines = dumpOf(book);
    ASSERT_EQ(lines.size(), 66); // the sheet and its 65 cells
    for (const QString& line : lines)
        EXPECT_LE(line.section(QLatin1Char('\t'), -1).size(), 32767) << line.left(20).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Texts!C1\t\t\"ab\"\tababab")));
}

} // namespace
