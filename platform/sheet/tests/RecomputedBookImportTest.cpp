// Books the reference spreadsheet wrote, computed again and compared with
// the results it computed, one book per calculation setting:
//  - data/criteria (make_criteria.py): the conditional aggregates and
//    lookups, under each way of matching texts and of regarding case;
//  - data/functions (make_functions.py): functions whose results hang on
//    how that spreadsheet reads its arguments (array expressions in
//    SUMPRODUCT, SEARCH's wildcards, years, dates in texts, truth values in
//    texts, edge cases), under each way SEARCH matches;
//  - data/textcuts (make_textcuts.py): LEFT, RIGHT, MID, LEN, FIND and
//    SEARCH on texts that hold characters past the 16-bit range;
//  - data/references (make_references.py): references across sheets, the
//    union and intersection of ranges, which of several errors a sum
//    gives, and rounding functions' arguments as each format names them;
//  - data/formfunctions (make_form_functions.py): the functions report
//    forms use beyond the basic ones (SUBTOTAL over hidden rows and nested
//    subtotals, times and dates, finance, statistics, numbers, texts) with
//    their argument rules and errors, and texts formulas build up to the
//    longest allowed;
//  - data/schedule (make_schedule.py): the interest and principal of a
//    loan's payments, functions of single values over arrays, array
//    constants, times with fractions of a second, the 30/360 year fraction
//    at the end of February, TEXT with nine decimals of a second, and
//    which error a sum of a column that holds several gives;
//  - data/financeforms (make_finance_forms.py): the functions of a finance
//    form beyond those (ISO weeks, cumulative interest and repayment,
//    values and rates of dated cash flows, MIRR, percent ranks, population
//    spreads, MODE.SNGL and FREQUENCY) with their argument rules and errors;
//  - data/syntaxes (make_syntaxes.py): INDIRECT of that spreadsheet's own
//    references ("Probe.B1"), ADDRESS with a sheet, TEXTJOIN with several
//    delimiters, VALUE of truth values, times past 24 hours and with long
//    fractions of a second, and approximate lookups over ranges that hold
//    error cells;
//  - data/rangeends (make_range_ends.py): ranges whose ends are functions
//    that give a reference (INDEX, OFFSET, INDIRECT, CHOOSE, IF) or names;
//  - data/aggregates (make_aggregates.py): AGGREGATE with each function and
//    option over errors, hidden and filtered rows and nested totals,
//    ERROR.TYPE of each error, and TRANSPOSE;
//  - data/textjoins (make_textjoins.py): TEXTJOIN and CONCAT over arrays,
//    and the functions that take a range or array whole given arrays;
//  - data/lookups (make_lookups.py): approximate lookups over keys sorted
//    and not, with errors, texts and empty cells, and the "last match"
//    idiom, over ranges and arrays;
//  - data/statistics (make_statistics.py): ranks with ties, inclusive and
//    exclusive percentiles, spreads, regression lines, covariances, modes,
//    percent ranks and means, with their argument rules and errors;
//  - data/rangeplaces (make_range_places.py): ISBLANK at each place of a
//    range in an array expression, percent ranks' significant digits,
//    ranks of numbers outside the numbers ranked, which error a range or
//    array of several columns gives, and errors where a function makes a
//    text of a number;
//  - data/formextras (make_form_extras.py): RANK.AVG of an empty cell,
//    which error SUMIF, SUMIFS, MEDIAN, SUBTOTAL and the others that read
//    several ranges give of several, and the functions a finance form may
//    use beyond the others (depreciation, rates, fractional prices, the
//    database functions, sums over pairs, GCD and LCM, COMBIN and PERMUT,
//    angles, CONVERT, roman and other numerals and the base conversions,
//    NUMBERVALUE, UNICHAR, HYPERLINK and CELL("format")).
#include "TsvRows.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

using namespace wexo::sheet;

namespace {

struct RecomputedBook
{
    const char* folder;
    const char* file;
    CriterionSyntax syntax;
    bool caseSensitive;
    int column;        // of the folder's expected.tsv
    int formulaColumn; // of the sheet, which holds case k in row k
};

void PrintTo(const RecomputedBook& book, std::ostream* out)
{
    *out << book.folder << '/' << book.file;
}

QString dataFile(const RecomputedBook& book, const QString& name)
{
    return QStringLiteral(WEXO_SHEET_TEST_DATA "/%1/%2").arg(QLatin1String(book.folder), name);
}

// Each line: the formula, then its result in each book of the folder.
QList<QStringList> expectedResults(const RecomputedBook& book)
{
    return tsvRows(dataFile(book, QStringLiteral("expected.tsv")));
}

// Where ours keeps apart on purpose, by formula, in every book: the
// reference spreadsheet reads a character past the 16-bit range as two
// halves here. CODE of one is its first UTF-8 byte, where it gives 0;
// PROPER takes one for the letter (or other character) it is, where it
// takes each half for no letter and capitalises what follows.
const QHash<QString, QString> departures{
    {QStringLiteral("CODE(A1)"), QStringLiteral("240")},
    {QStringLiteral("PROPER(\"\U00010428\U00010428 \U00010428x\")"),
     QStringLiteral("\U00010400\U00010428 \U00010400x")},
    {QStringLiteral("PROPER(A2)"), QStringLiteral("A\U00010000b\U00010001")},
    // Over thousands of periods that spreadsheet's sums drift from the
    // exact ones (-1900000.00543 for -1900000.00416, a loan of 100000 repaid
    // as -99999.9987); ours are the exact ones to 15 digits.
    {QStringLiteral("CUMIPMT(0.001,20000,100000,1,20000,0)"), QStringLiteral("-1900000.00416371")},
    {QStringLiteral("CUMIPMT(0.001,20000,100000,5000,20000,1)"),
     QStringLiteral("-1398701.33237201")},
    {QStringLiteral("CUMPRINC(0.001,20000,100000,1,20000,0)"), QStringLiteral("-100000")},
    {QStringLiteral("CUMPRINC(0.001,20000,100000,5000,20000,1)"),
     QStringLiteral("-99900.0693492584")},
    // It stops its search short of a rate near -100% that ours
    // finds (-1000 paid, 300 received two months later).
    {QStringLiteral("XIRR(B1:B2,D1:D2)"), QStringLiteral("-0.999340591866683")},
    // It takes an error among MIRR's values for the value before it; ours
    // gives the error.
    {QStringLiteral("MIRR(C1:C6,0.1,0.1)"), QStringLiteral("#DIV/0!")},
    {QStringLiteral("MIRR(H1:H4,0.1,0.1)"), QStringLiteral("#DIV/0!")},
    // It keeps the hours of a time below 65,536 by dropping the rest, or
    // reads 0 past them; ours reads them all.
    {QStringLiteral("\"1000000:00\"+0"), QStringLiteral("41666.6666666667")},
    {QStringLiteral("\"99999999999:00\"+0"), QStringLiteral("4166666666.625")},
};

// Where ours keeps apart on purpose in .xlsx books: ADDRESS names a sheet
// as that format writes references ("Data!$C$2"), where that spreadsheet
// writes its own ("Data.$C$2") in every format; INDIRECT reads both.
const QHash<QString, QString> xlsxDepartures{
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"Data\")"), QStringLiteral("Data!$C$2")},
    {QStringLiteral("ADDRESS(2,3,4,TRUE,\"Data\")"), QStringLiteral("Data!C2")},
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"My Sheet\")"), QStringLiteral("'My Sheet'!$C$2")},
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"It's\")"), QStringLiteral("'It''s'!$C$2")},
    {QStringLiteral("ADDRESS(2,3,2,1,\"Data\")"), QStringLiteral("Data!C$2")},
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"Nosheet\")"), QStringLiteral("Nosheet!$C$2")},
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"a.b\")"), QStringLiteral("a.b!$C$2")},
    {QStringLiteral("ADDRESS(2,3,1,TRUE,\"1st\")"), QStringLiteral("'1st'!$C$2")},
    // That spreadsheet reads "E1:IF(" and "E1:NA(" in an .xlsx book as a
    // range of columns up to IF or NA, and the rest as no formula; ours
    // joins the cell and the function's reference, as in the .ods.
    {QStringLiteral("SUM(E1:IF(1,E3,E4))"), QStringLiteral("8")},
    {QStringLiteral("SUM(E1:IF(0,E3,E4))"), QStringLiteral("9")},
    {QStringLiteral("SUM(E1:NA())"), QStringLiteral("#N/A")},
    // That spreadsheet writes the character 0 as "_x0000_" in the cell's
    // saved value, which a reader of that format takes for the character.
    {QStringLiteral("UNICHAR(A4)"), QString(QChar(0))},
};

class RecomputedBookTest : public ::testing::TestWithParam<RecomputedBook>
{
};

TEST_P(RecomputedBookTest, ResultsEqualTheReferenceSpreadsheet)
{
    const RecomputedBook& param = GetParam();
    Book book;
    WorkbookImport::read(book, dataFile(param, QLatin1String(param.file)));
    EXPECT_EQ(book.criterionSyntax(), param.syntax);
    EXPECT_EQ(book.caseSensitive(), param.caseSensitive);
    book.recalc();
    const Sheet& sheet = book.sheet(1);
    const int col = param.formulaColumn;
    const QList<QStringList> cases = expectedResults(param);
    ASSERT_FALSE(cases.isEmpty());
    for (int k = 0; k < cases.size(); ++k) {
        QString expected = departures.value(cases[k][0], cases[k].value(param.column));
        if (QLatin1String(param.file).endsWith(QLatin1String(".xlsx")))
            expected = xlsxDepartures.value(cases[k][0], expected);
        // A function given too few arguments, Err:511 there, is #VALUE!
        // here, as that spreadsheet saves it in .xlsx books.
        if (expected == QLatin1String("Err:511"))
            expected = QStringLiteral("#VALUE!");
        const CellValue value = sheet.value(k + 1, col);
        SCOPED_TRACE(cases[k][0].toStdString() + " -> " +
                     sheet.shownText(k + 1, col).toStdString());
        ASSERT_FALSE(sheet.formula(k + 1, col).isEmpty());
        // An .xlsx file holds the truth values formulas yield as 1 and 0,
        // or, of array formulas, as TRUE and FALSE.
        const auto number = wexo::NumberFormat::parseShownText(expected);
        if (value.isBoolean() &&
            (expected == QLatin1String("TRUE") || expected == QLatin1String("FALSE"))) {
            EXPECT_EQ(value.booleanValue(), expected == QLatin1String("TRUE"));
        } else if (number && (value.isNumber() || value.isBoolean())) {
            const double want = number->toDouble();
            EXPECT_NEAR(value.toNumber(), want, std::fabs(want) * 1e-12);
        } else {
            EXPECT_EQ(sheet.shownText(k + 1, col).toStdString(), expected.toStdString());
        }
    }
}

const RecomputedBook books[] = {
    {"criteria", "criteria-wildcards.ods", CriterionSyntax::Wildcards, true, 1, 5},
    {"criteria", "criteria-plain.ods", CriterionSyntax::Plain, true, 2, 5},
    {"criteria", "criteria-regex.ods", CriterionSyntax::RegularExpressions, true, 3, 5},
    {"criteria", "criteria-insensitive.ods", CriterionSyntax::Wildcards, false, 4, 5},
    {"criteria", "criteria.xlsx", CriterionSyntax::Wildcards, false, 5, 5},
    {"functions", "functions-wildcards.ods", CriterionSyntax::Wildcards, true, 1, 6},
    {"functions", "functions-plain.ods", CriterionSyntax::Plain, true, 2, 6},
    {"functions", "functions-regex.ods", CriterionSyntax::RegularExpressions, true, 3, 6},
    {"functions", "functions.xlsx", CriterionSyntax::Wildcards, false, 4, 6},
    {"textcuts", "textcuts-plain.ods", CriterionSyntax::RegularExpressions, true, 1, 3},
    {"textcuts", "textcuts.xlsx", CriterionSyntax::Wildcards, false, 2, 3},
    {"references", "references.ods", CriterionSyntax::RegularExpressions, true, 1, 6},
    {"references", "references.xlsx", CriterionSyntax::Wildcards, false, 2, 6},
    {"formfunctions", "formfunctions-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"formfunctions", "formfunctions.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"schedule", "schedule-ods.ods", CriterionSyntax::Wildcards, true, 1, 8},
    {"schedule", "schedule.xlsx", CriterionSyntax::Wildcards, false, 2, 8},
    {"financeforms", "financeforms-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"financeforms", "financeforms.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"syntaxes", "syntaxes-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"syntaxes", "syntaxes.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"rangeends", "rangeends-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"rangeends", "rangeends.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"aggregates", "aggregates-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"aggregates", "aggregates.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"textjoins", "textjoins-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"textjoins", "textjoins.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"lookups", "lookups-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"lookups", "lookups.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"statistics", "statistics-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"statistics", "statistics.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"rangeplaces", "rangeplaces-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"rangeplaces", "rangeplaces.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
    {"formextras", "formextras-ods.ods", CriterionSyntax::Wildcards, true, 1, 7},
    {"formextras", "formextras.xlsx", CriterionSyntax::Wildcards, false, 2, 7},
};

INSTANTIATE_TEST_SUITE_P(
    Books, RecomputedBookTest, ::testing::ValuesIn(books), [](const auto& info) {
        QString name = QString::fromLatin1(info.param.file);
        return name.remove(QRegularExpression(QStringLiteral("\\W"))).toStdString();
    });

} // namespace
