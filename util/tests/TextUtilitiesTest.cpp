/*
 * Tests the static text and view helpers of WexoUtilities, mostly through tables of inputs and
 * expected results, where each failing row prints its input. Replace is checked for rescanning
 * until no occurrence is left, for texts past 32767 characters, and for an error on an endless
 * rewrite. FindDelimN is checked for the start and length it packs into one integer. ErrorProc
 * runs against a scripted dialog that checks the message and picks the button. Only the RetLEA
 * test holds state: a WexoVars linked after an unlinked read.
 */
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"

#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

using wexo::Currency;
using wexo::RuntimeError;
using wexo::WexoUtilities;
using namespace wexo::ui;

TEST(Replace, ReplacesUntilNoOccurrenceIsLeft)
{
    // Worked row: in "aab", "ab"→"ba" gives "aba", which holds a new "ab", so a second pass gives
    // "baa". An empty search returns the source unchanged, and "a"→"aa" doubles each original "a"
    // once, so the result's own "a"s are not rewritten forever.
    const struct
    {
        QString source, search, replacement, expected;
    } cases[] = {
        {"aaa", "aa", "a", "a"},
        {"no match here", "x", "y", "no match here"},
        {"a'b'c", "'", "\\x27", "a\\x27b\\x27c"},
        {"a\\x27b", "\\x27", "'", "a'b"},
        // An occurrence formed by a replacement and its neighbours goes too.
        {"aabb", "ab", "", ""},
        {"aab", "ab", "ba", "baa"},
        {"caab", "ab", "b", "cb"},
        {"Case", "case", "x", "Case"},
        // The two arguments the rescanning could not end with.
        {"abc", "", "x", "abc"},
        {"aXa", "a", "aa", "aaXaa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WexoUtilities::Replace(c.source, c.search, c.replacement), c.expected)
            << c.source.toStdString() << " / " << c.search.toStdString();
    }
}

TEST(Replace, LongTextsHaveNoLengthLimit)
{
    const QString text = QString(40000, QLatin1Char('x')) + QStringLiteral("'end'");
    const QString replaced = WexoUtilities::Replace(text, "'", "\\x27");
    // The two quotes become four characters each: 40000 + 3 for "end" + 2 × 4 = 40011.
    EXPECT_EQ(replaced.size(), 40000 + 3 + 8);
    EXPECT_TRUE(replaced.endsWith(QStringLiteral("\\x27end\\x27")));
}

TEST(Replace, EndlessRewriteFailsWithOverflow)
{
    // Each "ab" -> "bbaa" forms a new "ab" with the next "a": it never ends.
    try {
        WexoUtilities::Replace(QStringLiteral("aab"), "ab", "bbaa");
        // Replace must throw; a normal return reaches this line and marks the test failed.
        ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 6);
    }
}

// Result = 1-based start × 100 + token length; "def" in "abc,def,g" starts at 5 with length 3,
// giving 503. An empty token still has a start ("a,,b" token 2 gives 300), while a token number
// below 1 or past the last token gives 0.
TEST(FindDelimN, EncodesStartTimesHundredPlusLength)
{
    const struct
    {
        QString text;
        int token;
        int expected;
    } cases[] = {
        {"abc,def,g", 2, 503}, {"abc,def,g", 1, 103}, {"abc,def,g", 3, 901},
        {"abc,def,g", 4, 0},   {"abc,def,g", 0, 0},   {"abc,def,g", -1, 0},
        {"a,,b", 2, 300},      {"", 1, 100},          {"", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WexoUtilities::FindDelimN(c.text, c.token, ","), c.expected)
            << c.text.toStdString() << " token " << c.token;
    }
}

TEST(FindDelimN, PositionsBeyondSixteenBits)
{
    const QString text = QString(40000, QLatin1Char('x')) + QStringLiteral(",abc");
    // Token 2 starts at 40002 with length 3, so 4000203 is expected, far past what 16 bits hold.
    EXPECT_EQ(WexoUtilities::FindDelimN(text, 2, ","), 40002 * 100 + 3);
}

TEST(RemoveBrackets, AtMostOneCharacterAtEachEnd)
{
    const struct
    {
        QString text, expected;
    } cases[] = {
        {"[R,1.2,SUM]", "R,1.2,SUM"},
        {"(a]", "a"},
        {"[a)", "a"},
        {"[", ""},
        {"]", ""},
        {"[]", ""},
        {"[[a]]", "[a]"},
        {"abc", "abc"},
        {"", ""},
        {"a]", "a"},
        {"[a", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WexoUtilities::RemoveBrackets(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(RetCurrency, FixedUsRulesAndZeroForUnusableText)
{
    const struct
    {
        QString text;
        Currency expected;
    } cases[] = {
        {"", Currency()},
        {"   ", Currency()},
        {"abc", Currency()},
        {"12abc", Currency()},
        {"1,234.56", Currency::fromRaw(12345600)},
        {" -0.0001 ", Currency::fromRaw(-1)},
        {"10", Currency::fromRaw(100000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WexoUtilities::RetCurrency(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(RetBoolean, FalseForBlankOrUnusableText)
{
    const struct
    {
        QString text;
        bool expected;
    } cases[] = {
        {"", false},      {"  ", false}, {"yes", false}, {"true", true}, {"TRUE", true},
        {"False", false}, {"0", false},  {"-1", true},   {"2.5", true},  {" 1 ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WexoUtilities::RetBoolean(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(RetLEA, ReadsTheLinkedSharedState)
{
    WexoUtilities utilities;
    // Unlinked, RetLEA gives an empty string.
    EXPECT_EQ(utilities.RetLEA(), QString());
    auto vars = std::make_shared<wexo::WexoVars>();
    vars->setCurrentLEA(QStringLiteral("12345"));
    utilities.LinkVars(vars);
    EXPECT_EQ(utilities.RetLEA(), QStringLiteral("12345"));
}

TEST(ErrorProc, ShowsTheErrorAndReturnsTheButtonChosen)
{
    ScopedDialogScript dialogs;
    const QString text = QStringLiteral("Error #13\r    Type mismatch\r    (Source: WexoUtil)\r");
    dialogs->expectMessage("Import: ControlImport", text)
        .buttons(Buttons::OkCancel)
        .icon(Icon::None)
        .answer(Answer::Cancel);
    // Empty description and source leave their slots blank; this expectation sets no answer, and
    // the call returns Ok.
    dialogs->expectMessage("Saving Preferences...", "Error #-5\r    \r    (Source: )\r")
        .buttons(Buttons::OkCancel)
        .icon(Icon::None);
    EXPECT_EQ(WexoUtilities::ErrorProc(RuntimeError(13, "Type mismatch", "WexoUtil"),
                                       "Import: ControlImport"),
              Answer::Cancel);
    EXPECT_EQ(WexoUtilities::ErrorProc(RuntimeError(-5, QString()), "Saving Preferences..."),
              Answer::Ok);
}

TEST(FullRowSelect, SwitchesRowSelectionOnlyAndIgnoresNoList)
{
    QTreeView tree;
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    WexoUtilities::FullRowSelect(&tree, true);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectRows);
    // Only the selection behaviour changes; the selection mode set before stays.
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    WexoUtilities::FullRowSelect(&tree, false);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectItems);

    QTableView table;
    WexoUtilities::FullRowSelect(&table, true);
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
    // A null view must be ignored without a crash.
    WexoUtilities::FullRowSelect(nullptr, true);
}
