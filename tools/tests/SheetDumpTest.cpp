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

} // namespace
