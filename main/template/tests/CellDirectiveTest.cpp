#include "main/template/CellDirective.h"

#include "main/template/TemplateNumber.h"
#include "util/WexoUtilities.h"

#include <gtest/gtest.h>

using namespace wexo::tmpl;

namespace {

TEST(CellDirective, Tokens)
{
    struct Case
    {
        const char* text;
        int n;
        const char* token;
    };
    const Case cases[] = {
        // Quoted SQL keeps its commas; the quotes are not part of the token.
        {"[R,,SELECT,\"select a, b from t\",b]", 4, "select a, b from t"},
        {"[R,,SELECT,\"select a, b from t\",b]", 5, "b"},
        // Unquoted, the statement is cut at the first comma and the rest is
        // taken as the column.
        {"[R,,SELECT,select a, b from t]", 4, "select a"},
        {"[R,,SELECT,select a, b from t]", 5, " b from t"},
        // Missing tokens are empty; tokens are not trimmed.
        {"[R,,USEL,X.Y]", 8, ""},
        {"[R, 7.2 ,USEL]", 2, " 7.2 "},
        {"[R,,SELECT,\"say \"\"hi\"\"\",1]", 4, "say \"hi\""},
    };
    for (const Case& c : cases) {
        const CellDirective d = CellDirective::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.token(c.n), QString::fromUtf8(c.token)) << c.text << " token " << c.n;
    }
}

// A call string without quotes is not run through the tokenizer: its tokens,
// empty and missing ones included, are still the tokenizer's.
TEST(CellDirective, TokensWithoutQuotesAreTheTokenizers)
{
    const char* const calls[] = {
        "R,,USGL,1040,,,,,01,2003,BB", "", ",", ",,", "a", "a,", ",a", "a,,b", "R, 7.5 ,USEL",
        "R,,SELECT,\"a, b\",c", // quoted: the tokenizer itself
    };
    for (const char* call : calls) {
        const QString text = QString::fromUtf8(call);
        const CellDirective d(text);
        const QStringList tokens = wexo::WexoUtilities::GetAllTokens(text, QStringLiteral(","));
        for (int n = 0; n <= tokens.size() + 2; ++n) {
            const QString expected = n >= 1 && n <= tokens.size() ? tokens[n - 1] : QString();
            EXPECT_EQ(d.token(n), expected) << call << " token " << n;
            EXPECT_EQ(d.token(n).isNull(), expected.isNull()) << call << " token " << n;
        }
    }
}

TEST(CellDirective, Modes)
{
    struct Case
    {
        const char* mode;
        bool read, instruction, write;
    };
    const Case cases[] = {
        {"R", true, false, false}, {"RW", true, false, true},  {"W", false, false, true},
        {"I", false, true, false}, {"r", false, false, false}, {"rw", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const CellDirective d(QString::fromUtf8(c.mode) + QStringLiteral(",,USEL"));
        EXPECT_EQ(d.isRead(), c.read) << c.mode;
        EXPECT_EQ(d.isInstruction(), c.instruction) << c.mode;
        EXPECT_EQ(d.isWrite(), c.write) << c.mode;
    }
}

TEST(CellDirective, PositionFromOwnCell)
{
    struct Case
    {
        const char* position;
        int row, col;
    };
    // The directive stands in (5, 3).
    const Case cases[] = {
        {"", 5, 3},
        {"  ", 5, 3},
        {"7.", 7, 3},
        {".5", 5, 5},
        {"7.5", 7, 5},
        {"x.y", 5, 3},
        {"7", 7, 3},
        {".9", 5, 9},
        // Only the first two parts count: "5.7" is no column.
        {"2.5.7", 2, 5},
        {"2..7", 2, 3},
        {".4.x", 5, 4},
    };
    for (const Case& c : cases) {
        const CellDirective d(QStringLiteral("R,") + QString::fromUtf8(c.position) +
                              QStringLiteral(",USEL"));
        EXPECT_EQ(d.target(5, 3), std::make_pair(c.row, c.col)) << '"' << c.position << '"';
    }
}

TEST(TemplateNumber, LeadingNumberRule)
{
    struct Case
    {
        const char* text;
        double value;
    };
    const Case cases[] = {{"", 0},       {"x7", 0},  {"7", 7},   {" 12abc", 12},
                          {"7.5x", 7.5}, {"-3", -3}, {"2;3", 2}, {".", 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace
