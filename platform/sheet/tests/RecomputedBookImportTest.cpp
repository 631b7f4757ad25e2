// The conditional aggregates and lookups of books the reference spreadsheet
// wrote, computed again and compared with the results it computed
// (data/criteria, see make_criteria.py): one book per calculation setting.
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

QString dataFile(const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/criteria/") + name;
}

// Each line: the formula, then its result under wildcards, plain matching,
// regular expressions, wildcards ignoring case, and in the .xlsx book.
QList<QStringList> expectedResults()
{
    QFile file(dataFile(QStringLiteral("expected.tsv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QStringList> rows;
    QTextStream in(&file);
    while (!in.atEnd())
        rows.append(in.readLine().split(QLatin1Char('\t')));
    return rows;
}

struct CriteriaBook
{
    const char* file;
    CriterionSyntax syntax;
    bool caseSensitive;
    int column; // of expected.tsv
};

class CriteriaImportTest : public ::testing::TestWithParam<CriteriaBook>
{
};

TEST_P(CriteriaImportTest, ResultsEqualTheReferenceSpreadsheet)
{
    Book book;
    WorkbookImport::read(book, dataFile(QLatin1String(GetParam().file)));
    EXPECT_EQ(book.criterionSyntax(), GetParam().syntax);
    EXPECT_EQ(book.caseSensitive(), GetParam().caseSensitive);
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const QList<QStringList> cases = expectedResults();
    ASSERT_FALSE(cases.isEmpty());
    for (int k = 0; k < cases.size(); ++k) {
        const QString expected = cases[k].value(GetParam().column);
        const CellValue value = sheet.value(k + 1, 5);
        SCOPED_TRACE(cases[k][0].toStdString() + " -> " + sheet.shownText(k + 1, 5).toStdString());
        ASSERT_FALSE(sheet.formula(k + 1, 5).isEmpty());
        // An .xlsx file holds the truth values formulas yield as 1 and 0.
        const auto number = wexo::NumberFormat::parseShownText(expected);
        if (number && (value.isNumber() || value.isBoolean())) {
            const double want = number->toDouble();
            EXPECT_NEAR(value.toNumber(), want, std::fabs(want) * 1e-12);
        } else {
            EXPECT_EQ(sheet.shownText(k + 1, 5).toStdString(), expected.toStdString());
        }
    }
}

const CriteriaBook books[] = {
    {"criteria-wildcards.ods", CriterionSyntax::Wildcards, true, 1},
    {"criteria-plain.ods", CriterionSyntax::Plain, true, 2},
    {"criteria-regex.ods", CriterionSyntax::RegularExpressions, true, 3},
    {"criteria-insensitive.ods", CriterionSyntax::Wildcards, false, 4},
    {"criteria.xlsx", CriterionSyntax::Wildcards, false, 5},
};

INSTANTIATE_TEST_SUITE_P(
    Books, CriteriaImportTest, ::testing::ValuesIn(books), [](const auto& info) {
        QString name = QString::fromLatin1(info.param.file);
        return name.remove(QRegularExpression(QStringLiteral("\\W"))).toStdString();
    });

} // namespace
