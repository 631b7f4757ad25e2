// Constants written as no spreadsheet writes them, in books the reference
// spreadsheet saved and an author then rewrote (data/readers, see
// make_readers.py): .ods dates and times whose hours, minutes or seconds are
// past a day's or far past what an integer holds, and .xlsx numbers with
// blanks, signs or letters around them. Each cell holds what that
// spreadsheet reads of it, as the formula =A<n>*1 beside it shows; run under
// the sanitizer build, the huge times also show that no integer overflows.
#include "TsvRows.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/readers/") + name;
}

TEST(MisreadValueImportTest, ConstantsHoldWhatTheReferenceSpreadsheetReads)
{
    QList<QStringList> rows = tsvRows(dataFile(QStringLiteral("expected.tsv")));
    ASSERT_GT(rows.size(), 1);
    rows.removeFirst(); // header
    std::map<QString, std::unique_ptr<Book>> books;
    for (const QStringList& line : rows) {
        ASSERT_EQ(line.size(), 4);
        auto& book = books[line[0]];
        if (!book) {
            book = std::make_unique<Book>();
            WorkbookImport::read(*book, dataFile(line[0]));
            book->recalc();
        }
        SCOPED_TRACE((line[0] + QStringLiteral(" row ") + line[1] + QStringLiteral(" text \"") +
                      line[2] + QLatin1Char('"'))
                         .toStdString());
        EXPECT_EQ(book->sheet(1).shownText(line[1].toInt(), 2).toStdString(),
                  line[3].toStdString());
    }
}

} // namespace
