/*
 * Checks NumberFormat against a table of what a reference spreadsheet shows and against
 * hand-picked cases. referenceCases reads that table once per test that needs it, and render sends
 * each row to formatText or formatNumber depending on whether its value is quoted. The other tests
 * cover numberMayShow, the four-section amount format, values at the edges of a format's range,
 * General's fifteen-digit rounding, isFigure, and parseShownText. The last test formats, parses
 * and formats again to check that rounding is stable.
 */
#include "platform/sheet/NumberFormat.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

using wexo::NumberFormat;

namespace {

// One row of the reference table: the format code, the value it is applied to, and the text the
// reference spreadsheet showed.
struct ShownCase
{
    QString code;
    QString value; // a number, or text in double quotes
    QString shown;
};

// data/number-formats/expected.tsv: what a reference spreadsheet shows for
// each format and value (made by make_expected.py beside it).
std::vector<ShownCase> referenceCases()
{
    QFile file(QStringLiteral(WEXO_SHEET_TEST_DATA "/number-formats/expected.tsv"));
    // If the file is missing, the list comes back empty. ShowsWhatTheReferenceSpreadsheetShows
    // then fails at its ASSERT_GT, but NumberMayShowCoversWhatNumbersShow's table loop just runs
    // zero times.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    // Exactly one line is dropped unread, so the table must start with a single header line.
    in.readLine(); // header
    std::vector<ShownCase> cases;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        // Rows without exactly three tab-separated fields are skipped silently; for example, a
        // trailing tab makes four fields and drops the row.
        if (fields.size() == 3)
            cases.push_back({fields[0], fields[1], fields[2]});
    }
    return cases;
}

QString render(const ShownCase& c)
{
    const NumberFormat format(c.code);
    if (c.value.startsWith(QLatin1Char('"')))
        return format.formatText(c.value.mid(1, c.value.size() - 2));
    return format.formatNumber(c.value.toDouble());
}

TEST(NumberFormatTest, ShowsWhatTheReferenceSpreadsheetShows)
{
    const auto cases = referenceCases();
    ASSERT_GT(cases.size(), 0u) << "reference table missing";
    for (const ShownCase& c : cases) {
        EXPECT_EQ(render(c).toStdString(), c.shown.toStdString())
            << "format " << c.code.toStdString() << " value " << c.value.toStdString();
    }
}

// What a number may show: every character of every number of the reference
// table is answered yes, and a character only literal text shows is
// answered from the format's own literal text.
TEST(NumberFormatTest, NumberMayShowCoversWhatNumbersShow)
{
    for (const ShownCase& c : referenceCases()) {
        // numberMayShow is about numbers, so text-valued rows say nothing about it.
        if (c.value.startsWith(QLatin1Char('"')))
            continue;
        const NumberFormat format(c.code);
        // Every character a number actually rendered to must be answered yes.
        for (const QChar ch : render(c))
            EXPECT_TRUE(format.numberMayShow(ch))
                << "format " << c.code.toStdString() << " char " << QString(ch).toStdString();
    }
    struct Case
    {
        const char* code;
        char ch;
        bool mayShow;
    };
    // Bracketed directives such as [Red] and [h] are not shown, so '[' and ']' are no there. An
    // escaped, quoted or currency-text bracket is shown, so it is yes.
    const Case cases[] = {
        {"General", '[', false},
        {"#,##0;[Red](#,##0)", '[', false},
        {"#,##0;[Red](#,##0)", '(', true},
        {"[h]:mm", ']', false},
        {"0\\]", ']', true},
        {"\"[\"0", '[', true},
        {"[$[-409]0", '[', true},
        {"0;0;0;\\[@", '[', true},
        {"0.00", '{', false},
        {"0.00", '7', true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat(QString::fromLatin1(c.code)).numberMayShow(QLatin1Char(c.ch)),
                  c.mayShow)
            << c.code << " " << c.ch;
    }
}

// The report forms' amount format: zero shows nothing and any text shows the
// fixed marker, whatever it says.
TEST(NumberFormatTest, AmountFormatOfTheReportForms)
{
    // Sections are positive;negative;zero;text. The empty third section shows zero as nothing, and
    // the text section has no @, only escaped literals, so every text shows the same marker.
    const NumberFormat amount(
        QStringLiteral("###,##0.00;-###,##0.00;;\\(\\N\\O\\ \\V\\A\\L\\U\\E\\)"));
    EXPECT_EQ(amount.formatNumber(0), QString());
    EXPECT_EQ(amount.formatNumber(-1234567.885), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(amount.formatText(QString()), QStringLiteral("(NO VALUE)"));
    EXPECT_EQ(amount.formatText(QStringLiteral("12")), QStringLiteral("(NO VALUE)"));
}

TEST(NumberFormatTest, SectionsAndEdgeValues)
{
    struct Case
    {
        const char* code;
        double value;
        std::string shown;
    };
    // Fixed formats never switch to an exponent, so 1e300 under "0.00" writes all 301 integer
    // digits. Day -1 showing 12/29/1899 puts day 0 at 12/30/1899, and 2958465 is the last day
    // still shown.
    const Case cases[] = {
        {"", 12.5, "12.5"}, // an empty code is General
        {"0*-", 5, "5"},    // a fill has no width to fill
        {"0.00", 1e300, "1" + std::string(300, '0') + ".00"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0", std::numeric_limits<double>::infinity(), "#NUM!"},
        {"m/d/yyyy", -1, "12/29/1899"}, // days before 1900 are dates too
        {"m/d/yyyy", -693595, "###"},   // no date before the first day
        {"[h]:mm", 1e300, "###"},       // nor after the last
        {"m/d/yyyy", 2958465, "12/31/9999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat(QString::fromUtf8(c.code)).formatNumber(c.value).toStdString(),
                  c.shown)
            << "format " << c.code << " value " << c.value;
    }
}

TEST(NumberFormatTest, GeneralNumbers)
{
    EXPECT_EQ(NumberFormat::formatGeneral(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(NumberFormat::formatGeneral(-1234.5), QStringLiteral("-1234.5"));
    EXPECT_EQ(NumberFormat::formatGeneral(1e20), QStringLiteral("1E+20"));
    EXPECT_EQ(NumberFormat::formatGeneral(1.5e-12), QStringLiteral("1.5E-12"));
    EXPECT_EQ(NumberFormat::formatGeneral(1.0 / 3), QStringLiteral("0.333333333333333"));
    // Fifteen significant digits, the sixteenth rounding: a binary value just
    // below a half rounds down, an exact half to the even digit.
    EXPECT_EQ(NumberFormat::formatGeneral(123456789012345.6), QStringLiteral("123456789012346"));
    EXPECT_EQ(NumberFormat::formatGeneral(0.1234567890123449), QStringLiteral("0.123456789012345"));
    EXPECT_EQ(NumberFormat::formatGeneral(100000000000000.5), QStringLiteral("100000000000000"));
    EXPECT_EQ(NumberFormat::formatGeneral(100000000000001.5), QStringLiteral("100000000000002"));
    // Sixteen integer digits round to fifteen significant ones, 1.00000000000000E+15, and the
    // trailing zeros drop to give 1E+15. The exact 1e15 on the next line keeps its sixteen digits
    // in plain form.
    EXPECT_EQ(NumberFormat::formatGeneral(1000000000000002.5), QStringLiteral("1E+15"));
    EXPECT_EQ(NumberFormat::formatGeneral(1e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(NumberFormat::formatGeneral(-999999999999999.0), QStringLiteral("-999999999999999"));
    // Rounded to fifteen digits this becomes 1E-8, which General still writes in decimal form.
    EXPECT_EQ(NumberFormat::formatGeneral(9.999999999999999e-9), QStringLiteral("0.00000001"));
    EXPECT_EQ(NumberFormat::formatGeneral(-2.5e-7), QStringLiteral("-0.00000025"));
    EXPECT_TRUE(NumberFormat().isGeneral());
    EXPECT_FALSE(NumberFormat(QStringLiteral("0.00")).isGeneral());
    EXPECT_TRUE(NumberFormat(QStringLiteral("m/d/yyyy")).isDateTime());
}

TEST(NumberFormatTest, FiguresAreFormatsThatPlaceDigits)
{
    // A figure places digits with 0 or #. General, text, dates and literal-only sections do not
    // count, and a format is a figure if only its first section places digits, as with "0.00;;;@".
    const std::pair<const char*, bool> cases[] = {
        {"General", false},
        {"@", false},
        {"m/d/yyyy", false},
        {"h:mm AM/PM", false},
        {"\"Yes\";\"No\"", false},
        {"0", true},
        {"#,##0.00", true},
        {"0%", true},
        {"###,##0.00;-###,##0.00;;\\(\\N\\O\\ \\V\\A\\L\\U\\E\\)", true},
        {"0.00;;;@", true},
    };
    for (const auto& [code, figure] : cases)
        EXPECT_EQ(NumberFormat(QString::fromUtf8(code)).isFigure(), figure) << code;
}

TEST(NumberFormatTest, ParsesShownTextExactly)
{
    struct Case
    {
        const char* shown;
        std::optional<QString> value;
    };
    // Parentheses and a leading minus both mean negative, and currency signs are dropped. A
    // percent divides by 100, so "12.3%" gives 0.123. Grouping commas must come in threes, so
    // "1,2" fails. The result is a decimal string, which keeps digits a double would lose, as the
    // 18-digit case shows.
    const Case cases[] = {
        {"1,234.50", QStringLiteral("1234.5")},
        {"-1,234,567.89", QStringLiteral("-1234567.89")},
        {"(1,500)", QStringLiteral("-1500")},
        {"(42.00) ", QStringLiteral("-42")},
        {"$1,234.50", QStringLiteral("1234.5")},
        {"-$1,234.50", QStringLiteral("-1234.5")},
        {"12.3%", QStringLiteral("0.123")},
        {"-5.00%", QStringLiteral("-0.05")},
        {"0.1", QStringLiteral("0.1")},
        {".5", QStringLiteral("0.5")},
        {"0.00", QStringLiteral("0")},
        {"-0", QStringLiteral("0")},
        {"1.23E+04", QStringLiteral("12300")},
        {"1.5E-03", QStringLiteral("0.0015")},
        {"123456789012345678.25", QStringLiteral("123456789012345678.25")},
        {"", std::nullopt},
        {"(NO VALUE)", std::nullopt},
        {"1,2", std::nullopt},
        {"12abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"E5", std::nullopt},
        {"e+5", std::nullopt},
        {"[R,,USEL,A]", std::nullopt},
        {"\u0661", std::nullopt}, // a digit, but not one a shown number uses
        {"$.25", QStringLiteral("0.25")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::parseShownText(QString::fromUtf8(c.shown)), c.value)
            << "shown " << c.shown;
    }
}

// What a format shows reads back as the number it rounded to.
TEST(NumberFormatTest, ShownTextReadsBack)
{
    const char* codes[] = {"#,##0.00", "#,##0;(#,##0)", "0.0%", "\"$\"#,##0.00_);(\"$\"#,##0.00)"};
    // The values mix halves, negatives and fractions, so every sign section and every rounding
    // path gets used. For example, 0.07 under "0.0%" shows "7.0%", which parses back to 0.07 and
    // must show "7.0%" again.
    const double values[] = {0, 1234.565, -98765.4321, 0.07, -0.75};
    for (const char* code : codes) {
        const NumberFormat format{QString::fromUtf8(code)};
        for (double value : values) {
            const QString shown = format.formatNumber(value);
            // Parsing the shown text gives the rounded value, not the original one. Formatting
            // that value again must reproduce the text unchanged, or rounding would drift on each
            // pass.
            const auto back = NumberFormat::parseShownText(shown);
            ASSERT_TRUE(back.has_value()) << code << " " << shown.toStdString();
            EXPECT_EQ(format.formatNumber(back->toDouble()), shown) << code;
        }
    }
}

} // namespace
