/*
 * Checks the quote-aware tokenizer of WexoUtilities against a table of hand-worked cases, then
 * checks GetToken, which picks one token by a 1-based position. Each table row pairs a text and a
 * separator with the exact token list expected. A mismatch is reported under the row's name.
 * GetToken is also held to give an empty string past the last token and to fail with error number
 * 9 below position one.
 */
#include "util/WexoUtilities.h"

#include <gtest/gtest.h>

using wexo::WexoUtilities;

namespace {

// One table row: the name printed when the row fails, the input text and separator, and the tokens
// GetAllTokens must return, in order.
struct Case
{
    const char* name;
    QString text;
    QString separator;
    QStringList tokens;
};

// Each case was worked out by hand from the tokenizer's rules.
const Case cases[] = {
    // Plain splitting: n separators give n+1 tokens, never trimmed.
    {"empty text gives no token", "", ",", {}},
    {"single separator", ",", ",", {"", ""}},
    {"trailing separator", "a,", ",", {"a", ""}},
    {"leading separator", ",a", ",", {"", "a"}},
    {"empty middle field", "a,,b", ",", {"a", "", "b"}},
    {"blanks are kept", " a , b ", ",", {" a ", " b "}},
    {"no separator", "abc", ",", {"abc"}},

    // Fields of quotes only.
    {"two quotes are an empty field", "\"\"", ",", {""}},
    {"three quotes are an empty field", "\"\"\"", ",", {""}},
    {"four quotes are two quotes", "\"\"\"\"", ",", {"\"\""}},
    {"empty quoted fields between separators", ",\"\",", ",", {"", "", ""}},
    {"empty quoted field first", "\"\",x", ",", {"", "x"}},
    {"empty quoted field last", "x,\"\"", ",", {"x", ""}},

    // Quoted fields.
    {"quoted separator", "\"a,b\",c", ",", {"a,b", "c"}},
    {"doubled quote inside quotes", "\"a\"\"b\",c", ",", {"a\"b", "c"}},
    {"doubled quote ends the quoted field", "\"a\"\"\",b", ",", {"a\"", "b"}},
    {"field wholly in doubled quotes", "\"\"\"a\"\"\",b", ",", {"\"a\"", "b"}},
    {"doubled quote then separator inside quotes", "\"a\"\",b\"", ",", {"a\",b"}},
    {"quote closed mid-field stays a character", "\"ab\"cd\",e", ",", {"ab\"cd", "e"}},
    {"quote closed mid-field, closed at the end", "\"a\"b\"", ",", {"a\"b"}},
    {"blank after closing quote keeps the field open", "\"a\" ,b", ",", {"a\" ,b"}},
    {"unclosed quote takes the rest", "\"a,b", ",", {"a,b"}},
    {"unclosed quote takes a trailing separator", "\"a,b,", ",", {"a,b,"}},
    {"lone opening quote at the end", "a,\"", ",", {"a", ""}},

    // Quotes in unquoted fields.
    {"blank before the opening quote", " \"a\",b", ",", {" \"a\"", "b"}},
    {"single quote mid-field", "a\"b", ",", {"a\"b"}},
    {"doubled quote mid-field", "a\"\"b", ",", {"a\"b"}},
    {"quote at the end of a field", "a,b\"", ",", {"a", "b\""}},

    // Separators.
    {"connection string",
     "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXO;U;P;WEXO.",
     ";",
     {"Provider=MSDASQL.1", "Persist Security Info=False", "Data Source=WEXO", "U", "P", "WEXO."}},
    {"quoted connection field", "a;\"x;y\";b", ";", {"a", "x;y", "b"}},
    {"version number", "1.14.0", ".", {"1", "14", "0"}},
    {"data-set list", "12345,2003,I1,IA;", ";", {"12345,2003,I1,IA", ""}},
    {"empty separator never splits", "a,b", "", {"a,b"}},
    {"long separator never splits", "a;;b", ";;", {"a;;b"}},
    // A quote used as the separator never splits (quotes are runs), but a
    // text ending in it still gets the trailing empty token.
    {"quote as separator", "a\"", "\"", {"a\"", ""}},
};

} // namespace

TEST(GetAllTokens, EveryQuoteCase)
{
    // EXPECT_EQ rather than an assertion keeps the loop going, so every failing row is reported,
    // each tagged with its name.
    for (const Case& c : cases) {
        EXPECT_EQ(WexoUtilities::GetAllTokens(c.text, c.separator), c.tokens) << c.name;
    }
}

TEST(GetToken, PicksOneTokenFromOne)
{
    const QString six = QStringLiteral("a;b;c;d;e;f");
    EXPECT_EQ(WexoUtilities::GetToken(six, 1, ";"), QStringLiteral("a"));
    EXPECT_EQ(WexoUtilities::GetToken(six, 6, ";"), QStringLiteral("f"));
    // Position 7 of six tokens is past the end and gives an empty string rather than an error;
    // only positions below one fail.
    EXPECT_EQ(WexoUtilities::GetToken(six, 7, ";"), QString());
    // Quoting holds for GetToken too: the quoted first field keeps its separator and loses its
    // quotes.
    EXPECT_EQ(WexoUtilities::GetToken(QStringLiteral("\"x;y\";z"), 1, ";"), QStringLiteral("x;y"));
    EXPECT_EQ(WexoUtilities::GetToken(QString(), 1, ";"), QString());
}

TEST(GetToken, TokenBelowOneFails)
{
    // Zero and a negative position must both raise RuntimeError number 9; reaching ADD_FAILURE
    // means the call returned instead of throwing.
    for (int token : {0, -1}) {
        try {
            WexoUtilities::GetToken(QStringLiteral("a;b"), token, ";");
            ADD_FAILURE() << "no failure for token " << token;
        } catch (const wexo::RuntimeError& error) {
            EXPECT_EQ(error.number(), 9);
        }
    }
}
