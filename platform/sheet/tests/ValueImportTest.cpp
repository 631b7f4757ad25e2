// Cells that a reader easily loses or misreads, in books the reference
// spreadsheet wrote, and the formulas that see them, compared with what
// that spreadsheet shows (data/values, see make_values.py).
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <ostream>

using namespace wexo::sheet;

namespace {

// Joins a file name to the values folder of the test data; `expectedCells` and the phonetic test
// read their files through it.
QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/values/") + name;
}

// What each cell shows, by row from 1 and column from 1; a line break
// within a cell is written \n.
QList<QStringList> expectedCells()
{
    QFile file(dataFile(QStringLiteral("expected.tsv")));
    // A file that cannot be opened only marks the test failed and yields no rows, which the
    // `ASSERT_FALSE(rows.isEmpty())` in the shown-text test then stops on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QStringList cells = in.readLine().split(QLatin1Char('\t'));
        for (QString& cell : cells)
            cell.replace(QLatin1String("\\n"), QLatin1String("\n"));
        rows.append(cells);
    }
    return rows;
}

// One parameter of the suite: the book to read, and whether that book should compare texts with
// regard to case.
struct ValuesBook
{
    const char* file;
    bool caseSensitive;
};

// Lets gtest print a parameter as its file name rather than as raw bytes.
void PrintTo(const ValuesBook& book, std::ostream* out)
{
    *out << book.file;
}

class ValueImportTest : public ::testing::TestWithParam<ValuesBook>
{
protected:
    void SetUp() override
    {
        WorkbookImport::read(book, dataFile(QLatin1String(GetParam().file)));
        // Recalculating after the read makes formula cells hold computed values before any test
        // looks at them.
        book.recalc();
    }

    Book book;
};

TEST_P(ValueImportTest, CellsHoldWhatTheFileHolds)
{
    const Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.value(1, 1), CellValue::text(QStringLiteral("abc")));
    // Row 2 holds an empty text, which differs from row 4, where the cell holds nothing at all.
    EXPECT_EQ(sheet.value(2, 1), CellValue::text(QString()));
    EXPECT_EQ(sheet.value(3, 1), CellValue::text(QStringLiteral("x")));
    EXPECT_TRUE(sheet.value(4, 1).isEmpty());
    EXPECT_EQ(sheet.value(5, 1), CellValue::boolean(true));
    EXPECT_EQ(sheet.value(6, 1), CellValue::boolean(false));
    EXPECT_EQ(sheet.value(7, 1), CellValue::number(-0.0456));
    // A time of day kept as a fraction of a day: 13.5 / 24 is half past one in the afternoon.
    EXPECT_EQ(sheet.value(9, 1), CellValue::number(13.5 / 24));
    EXPECT_EQ(sheet.value(10, 1), CellValue::text(QStringLiteral("two\nlines")));
    EXPECT_EQ(sheet.value(11, 1), CellValue::text(QStringLiteral("noted")));
}

TEST_P(ValueImportTest, CellsShowWhatTheReferenceSpreadsheetShows)
{
    const Sheet& sheet = book.sheet(1);
    const QList<QStringList> rows = expectedCells();
    ASSERT_FALSE(rows.isEmpty());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // Rows and columns are counted from 0 in the list but from 1 in the sheet, hence the
            // `+ 1`; the trace also names the cell's formula.
            SCOPED_TRACE(QStringLiteral("row %1 column %2 %3")
                             .arg(r + 1)
                             .arg(c + 1)
                             .arg(sheet.formula(r + 1, c + 1))
                             .toStdString());
            EXPECT_EQ(sheet.shownText(r + 1, c + 1).toStdString(), rows[r][c].toStdString());
        }
    }
}

TEST_P(ValueImportTest, TextsCompareWithRegardToCaseAsTheFileSays)
{
    EXPECT_EQ(book.caseSensitive(), GetParam().caseSensitive);
}

const ValuesBook books[] = {
    {"values.ods", true},
    {"values-nocase.ods", false},
    {"values.xlsx", false},
};

// Strips every non-word character, so "values-nocase.ods" becomes the test name "valuesnocaseods".
INSTANTIATE_TEST_SUITE_P(Books, ValueImportTest, ::testing::ValuesIn(books), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.file);
    return name.remove(QRegularExpression(QStringLiteral("\\W"))).toStdString();
});

// Shared strings with phonetic guides (see make_phonetic.py) show their own
// text, never the guide.
TEST(PhoneticGuide, SharedStringsShowTheirTextNotTheGuide)
{
    Book book;
    WorkbookImport::read(book, dataFile(QStringLiteral("phonetic.xlsx")));
    const Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.value(1, 1), CellValue::text(QStringLiteral("東京")));
    EXPECT_EQ(sheet.value(2, 1), CellValue::text(QStringLiteral("大阪")));
    EXPECT_EQ(sheet.value(3, 1), CellValue::text(QStringLiteral("Plain")));
}

} // namespace
