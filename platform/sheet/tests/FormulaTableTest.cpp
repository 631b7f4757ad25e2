// Formula results compared with a reference spreadsheet: data/formulas holds
// the book (fixture.tsv, names.tsv), the formulas and the values LibreOffice
// computed for them (expected.tsv, written by make_expected.py).
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

using namespace wexo::sheet;

namespace {

QList<QStringList> readTsv(const QString& name)
{
    QFile file(QStringLiteral(WEXO_FORMULA_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    QList<QStringList> rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty())
            rows.append(line.split(QLatin1Char('\t')));
    }
    return rows;
}

// The fixture book: the same cells and names the reference book had.
void fillFixture(Book& book)
{
    bool first = true;
    for (const QStringList& row : readTsv(QStringLiteral("fixture.tsv"))) {
        int index = book.sheetIndex(row[0]);
        if (!index) {
            if (first)
                book.sheet(1).setName(row[0]);
            else
                book.addSheet(row[0]);
            index = book.sheetIndex(row[0]);
        }
        first = false;
        const CellRange at = *A1Reference::parseArea(row[1]);
        Sheet& sheet = book.sheet(index);
        const QString value = row[2].mid(2);
        switch (row[2][0].toLatin1()) {
        case 'n':
            sheet.setNumber(at.r1, at.c1, value.toDouble());
            break;
        case 'b':
            sheet.setConstant(at.r1, at.c1, CellValue::boolean(value == QLatin1String("TRUE")));
            break;
        case 'f':
            sheet.setFormula(at.r1, at.c1, value);
            break;
        default:
            sheet.setConstant(at.r1, at.c1, CellValue::text(value));
        }
    }
    for (const QStringList& row : readTsv(QStringLiteral("names.tsv")))
        book.defineName(row[0], row[1], row.size() > 2 ? book.sheetIndex(row[2]) : 0);
}

// Where we keep to the other common spreadsheet on purpose: references are
// written with "!" after the sheet (as INDIRECT reads them back).
const QHash<QString, QString> deliberateDifferences{
    {QStringLiteral("ADDRESS(1,1,1,TRUE,\"Data Two\")"), QStringLiteral("'Data Two'!$A$1")},
    {QStringLiteral("ADDRESS(1,1,4,TRUE,\"Sheet1\")"), QStringLiteral("Sheet1!A1")},
    {QStringLiteral("CELL(\"address\",'Data Two'!A1)"), QStringLiteral("'Data Two'!$A$1")},
    {QStringLiteral("CHAR(0)"), QStringLiteral("#VALUE!")},
};

} // namespace

TEST(FormulaTable, ResultsEqualTheReferenceSpreadsheet)
{
    Book book;
    fillFixture(book);
    const QList<QStringList> cases = readTsv(QStringLiteral("expected.tsv"));
    ASSERT_GT(cases.size(), 100);
    Sheet& sheet = book.sheet(1);
    for (int k = 0; k < cases.size(); ++k)
        sheet.setFormula(k + 1, 8, cases[k][0], false);

    for (int k = 0; k < cases.size(); ++k) {
        const QString formula = cases[k][0];
        const QString expected = deliberateDifferences.value(formula, cases[k].value(1));
        const CellValue value = sheet.value(k + 1, 8);
        const QString shown = sheet.shownText(k + 1, 8);
        SCOPED_TRACE(formula.toStdString() + " -> " + shown.toStdString());
        if (expected == QLatin1String("Err:502")) {
            // An argument outside what the function takes, "#VALUE!" in
            // .xlsx files.
            EXPECT_EQ(value, CellValue::error(CellValue::Error::IllegalArgument));
            continue;
        }
        if (expected.startsWith(QLatin1String("Err:"))) {
            // The reference spreadsheet's other codes of its own: any error.
            EXPECT_TRUE(value.isError());
            continue;
        }
        const auto number = wexo::NumberFormat::parseShownText(expected);
        if (value.isNumber() && number) {
            const double want = number->toDouble();
            EXPECT_NEAR(value.toNumber(), want, std::fabs(want) * 1e-12 + 1e-15);
        } else {
            EXPECT_EQ(shown.toStdString(), expected.toStdString());
        }
    }
}
