// Numbers that are no numbers, in books the reference spreadsheet wrote and
// in books a hostile author rewrote (data/nonfinite, see
// make_nonfinite.py): values past the range of a number, as formulas
// compute them or as constants hold them, and numbers far past what a
// count, index, code, day or month can be, handed on to the functions that
// convert them; sums past the range; formulas no spreadsheet reads and the
// cells that use them. Each is an error where that spreadsheet shows one,
// never a figure, and its dependents get the error, never 0. Run under the
// sanitizer build, these books also show that no such number reaches a
// conversion.
#include "QStringPrinter.h"
#include "TsvRows.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/nonfinite/") + name;
}

std::unique_ptr<Book> readBook(const QString& name)
{
    auto book = std::make_unique<Book>();
    WorkbookImport::read(*book, dataFile(name));
    book->recalc();
    return book;
}

struct NonFiniteBook
{
    const char* file;
    int column; // of expected.tsv
};

void PrintTo(const NonFiniteBook& book, std::ostream* out)
{
    *out << book.file;
}

// Where ours keeps apart on purpose, in both books: an error all the same.
// The reference spreadsheet sums in more precision than a number holds, so
// a sum that passes the range on its way and comes back has a result
// there; here it is past the range. It reads a text past the range as the
// largest number; here that is past the range too, or no number VALUE
// reads. It refuses a multiple or quotient past the range as an illegal
// argument, where here it is past the range ("#NUM!"), and SEARCH's start
// far before the text, where here it finds nothing as FIND does
// ("#VALUE!").
const QStringList departures{
    QStringLiteral("SUM(A1,A2,-A1)"),
    QStringLiteral("VALUE(\"1e999\")"),
    QStringLiteral("\"1e999\"+0"),
    QStringLiteral("MROUND(1E308,1E-300)"),
    QStringLiteral("QUOTIENT(1E308,1E-300)"),
    QStringLiteral("FLOOR(-1E308,1E-300)"),
    QStringLiteral("SEARCH(\"a\",\"abc\",-1E300)"),
};

// Where either is noise: the time of day 1E300 hours on, the digits of
// 1E300 past the 17th.
const QStringList noise{QStringLiteral("TIME(1E300,0,0)"), QStringLiteral("TEXT(1E300,\"0\")")};

// The formulas that use B3:B5, which hold formulas no spreadsheet reads.
const QRegularExpression unreadUse(QStringLiteral("B[345]\\b"));

class NonFiniteBookTest : public ::testing::TestWithParam<NonFiniteBook>
{
};

// A formula no spreadsheet reads is an error in its cell, whatever the
// fault the reference spreadsheet names ("Err:520", "Err:509", "Err:510";
// "#N/A", "#NAME?", "#VALUE!" in the .xlsx it saves): "#NAME?" here, for a
// formula whose names and operators cannot be told apart. Its dependents get
// that error where that spreadsheet's get its own.
TEST_P(NonFiniteBookTest, ResultsAreErrorsWhereTheReferenceSpreadsheetShowsThem)
{
    const NonFiniteBook& param = GetParam();
    const auto book = readBook(QLatin1String(param.file));
    const Sheet& sheet = book->sheet(1);
    for (int row = 3; row <= 5; ++row) {
        EXPECT_EQ(sheet.shownText(row, 2), QStringLiteral("#NAME?")) << row;
        EXPECT_FALSE(sheet.formula(row, 2).isEmpty()) << row;
    }
    const QList<QStringList> cases = tsvRows(dataFile(QStringLiteral("expected.tsv")));
    ASSERT_FALSE(cases.isEmpty());
    for (int k = 0; k < cases.size(); ++k) {
        const QString& formula = cases[k][0];
        QString expected = cases[k].value(param.column);
        CellValue::Error error;
        if (formula.contains(unreadUse) && (expected.startsWith(QLatin1String("Err:")) ||
                                            CellValue::errorFromText(expected, error)))
            expected = QStringLiteral("#NAME?");
        const int row = k + 1;
        SCOPED_TRACE(formula.toStdString() + " -> " + sheet.shownText(row, 7).toStdString());
        ASSERT_FALSE(sheet.formula(row, 7).isEmpty());
        const CellValue value = sheet.value(row, 7);
        const auto number = wexo::NumberFormat::parseShownText(expected);
        if (number && (value.isNumber() || value.isBoolean())) {
            const double want = number->toDouble();
            EXPECT_NEAR(value.toNumber(), want, std::fabs(want) * 1e-12);
        } else if (departures.contains(formula)) {
            EXPECT_TRUE(value.isError());
        } else if (noise.contains(formula)) {
            EXPECT_FALSE(value.isError());
        } else {
            EXPECT_EQ(sheet.shownText(row, 7).toStdString(), expected.toStdString());
        }
    }
}

const NonFiniteBook books[] = {
    {"nonfinite-ods.ods", 1},
    {"nonfinite.xlsx", 2},
};

INSTANTIATE_TEST_SUITE_P(
    Books, NonFiniteBookTest, ::testing::ValuesIn(books), [](const auto& info) {
        QString name = QString::fromLatin1(info.param.file);
        return name.remove(QRegularExpression(QStringLiteral("\\W"))).toStdString();
    });

// Constants past the range of a number, or no number ("nan", "inf",
// "1e999", "NaN", "-1e999") on percentage, currency and plain cells: each
// is "#NUM!", and so is every formula that uses it (A+1, SUM, LARGE's
// position, EDATE's months, WEEKDAY, OFFSET, ROUND's digits, SUBTOTAL's
// code, DATE's month ...) but ISERROR, which is TRUE. The reference
// spreadsheet keeps apart here: it reads those of an .ods and "nan" and
// "inf" of an .xlsx as 0, which would give figures as right from a number
// the file does not hold. The others of an .xlsx it keeps and shows as
// "INF", "NaN" or "#FMT", and every formula that uses them is an error
// there too ("#NUM!" or "Err:502", constants.tsv) but ISERROR, which is
// FALSE, and VLOOKUP, which reads no number as column 1.
TEST(NonFiniteConstantTest, ConstantsPastTheRangeAreErrorsTheirDependentsGet)
{
    const QList<QStringList> rows = tsvRows(dataFile(QStringLiteral("constants.tsv")));
    ASSERT_FALSE(rows.isEmpty());
    std::map<QString, std::unique_ptr<Book>> books;
    for (const QStringList& line : rows) {
        const QString& file = line[0];
        auto& book = books[file];
        if (!book)
            book = readBook(file);
        const Sheet& sheet = book->sheet(1);
        const int row = line[1].toInt();
        SCOPED_TRACE(file.toStdString() + " row " + line[1].toStdString());
        EXPECT_EQ(sheet.shownText(row, 1), QStringLiteral("#NUM!"));
        const bool referenceKept = !line[2].contains(QLatin1Char('0'));
        for (int col = 2; col < line.size() - 1; ++col) {
            const QString formula = sheet.formula(row, col);
            SCOPED_TRACE(formula.toStdString());
            const bool isError = formula.startsWith(QLatin1String("ISERROR("));
            EXPECT_EQ(sheet.shownText(row, col),
                      isError ? QStringLiteral("TRUE") : QStringLiteral("#NUM!"));
            const QString& reference = line[col + 1];
            CellValue::Error error;
            if (referenceKept && !isError && !formula.startsWith(QLatin1String("VLOOKUP("))) {
                EXPECT_TRUE(reference.startsWith(QLatin1String("Err:")) ||
                            CellValue::errorFromText(reference, error))
                    << reference.toStdString();
            }
        }
    }
}

} // namespace
