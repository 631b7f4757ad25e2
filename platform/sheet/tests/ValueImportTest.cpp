// Cells that a reader easily loses or misreads, in books the reference
// spreadsheet wrote, and the formulas that see them, compared with what
// that spreadsheet shows (data/values, see make_values.py).
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/values/") + name;
}

struct ValuesBook
{
    const char* file;
    bool caseSensitive;
};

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
        book.recalc();
    }

    Book book;
};

TEST_P(ValueImportTest, TextsCompareWithRegardToCaseAsTheFileSays)
{
    EXPECT_EQ(book.caseSensitive(), GetParam().caseSensitive);
}

const ValuesBook books[] = {
    {"values.ods", true},
    {"values-nocase.ods", false},
    {"values.xlsx", false},
};

INSTANTIATE_TEST_SUITE_P(Books, ValueImportTest, ::testing::ValuesIn(books), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.file);
    return name.remove(QRegularExpression(QStringLiteral("\\W"))).toStdString();
});

} // namespace
