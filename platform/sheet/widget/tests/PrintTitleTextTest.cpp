/*
 * Tests that PrintTitleText::expand turns a header or footer code string into left, centre and
 * right parts with the page facts filled in, and that splitIntoPages groups bands into pages. Each
 * parameterised case runs through expand with the same facts, and the plain text of each part is
 * compared. A separate test checks that font codes split a part into runs that carry their style.
 * The pagination tests check how bands fill pages in order, including one taller than a page.
 */
#include "platform/sheet/widget/PrintTitleText.h"

#include "platform/sheet/tests/QStringPrinter.h"
#include "platform/sheet/widget/PrintPagination.h"

#include <gtest/gtest.h>

namespace wexo::sheet {
namespace {

// Fixed facts shared by every case: page 3 of 7, so "&P of &N" reads "3 of 7", and 14:05 prints as
// "14:05:00" under &T.
PrintPageFacts facts()
{
    PrintPageFacts f;
    f.page = 3;
    f.pageCount = 7;
    f.bookTitle = QStringLiteral("Budget Forms");
    f.filePath = QStringLiteral("/forms/01REV.xlsx");
    f.sheetName = QStringLiteral("Form 01");
    f.printedAt = QDateTime(QDate(2026, 7, 4), QTime(14, 5));
    return f;
}

struct TitleCase
{
    const char* name;
    const char* text;
    const char* left;
    const char* centre;
    const char* right;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintTitleTextTest : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(PrintTitleTextTest, ExpandsCodesIntoThreeParts)
{
    const TitleCase& c = GetParam();
    const PrintTitleText t = PrintTitleText::expand(QString::fromUtf8(c.text), facts());
    EXPECT_EQ(PrintTitleText::plain(t.left), QString::fromUtf8(c.left));
    EXPECT_EQ(PrintTitleText::plain(t.centre), QString::fromUtf8(c.centre));
    EXPECT_EQ(PrintTitleText::plain(t.right), QString::fromUtf8(c.right));
}

// The name generator makes each case's name part of its test name, so names must stay unique and
// be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Codes, PrintTitleTextTest,
    ::testing::Values(
        TitleCase{"Plain", "Plain title", "", "Plain title", ""},
        TitleCase{"Sections", "&LLeft&CMiddle&RPage &P of &N", "Left", "Middle", "Page 3 of 7"},
        TitleCase{"LowerCaseCodes", "&l&f&r&a", "01REV.xlsx", "", "Form 01"},
        TitleCase{"Title", "&L&[Title]&R&[title]", "Budget Forms", "", "Budget Forms"},
        TitleCase{"FileUrl", "&L&Z&F&R&z", "file:///forms/01REV.xlsx", "",
                  "file:///forms/01REV.xlsx"},
        TitleCase{"DateTime", "&D &T", "", "07/04/2026 14:05:00", ""},
        TitleCase{"Ampersand", "Salaries && Benefits", "", "Salaries & Benefits", ""},
        TitleCase{"UnknownCodes", "50&% done &", "", "50&% done &", ""},
        TitleCase{"Empty", "", "", "", ""},
        TitleCase{"FontCodes", "&L&B&\"Arial,Italic\"&14Form&B &UA&U&R&\"-,Bold\"x", "Form A", "",
                  "x"},
        TitleCase{"LineBreaks", "&CState of Budget\nPage &P", "", "State of Budget\nPage 3", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintTitleText, FontCodesSplitThePartIntoRuns)
{
    const PrintTitleText t = PrintTitleText::expand(
        QStringLiteral("&\"Times,Bold\"&12Title&B plain&I slanted&U"), facts());
    // Three runs: "Title" in Times bold at 12, then " plain" after &B turns bold off, then "
    // slanted" after &I. Family and size carry from run to run, and the trailing &U has no text
    // after it, so it adds no run.
    ASSERT_EQ(t.centre.size(), 3);
    PrintTitleRun title{QStringLiteral("Title"), true, false, false, QStringLiteral("Times"), 12};
    EXPECT_EQ(t.centre[0], title);
    EXPECT_EQ(t.centre[1].text, QStringLiteral(" plain"));
    EXPECT_FALSE(t.centre[1].bold);
    EXPECT_EQ(t.centre[1].family, QStringLiteral("Times"));
    EXPECT_TRUE(t.centre[2].italic);
    EXPECT_EQ(t.centre[2].size, 12);
}

// As the reference spreadsheet prints the title field of a document without
// a title.
TEST(PrintTitleText, AnUntitledBookIsTitledByItsFileName)
{
    PrintPageFacts untitled = facts();
    untitled.bookTitle.clear();
    const PrintTitleText t = PrintTitleText::expand(QStringLiteral("&[Title] (&F)"), untitled);
    // With the book title cleared, &[Title] gives the file name without its extension, while &F
    // keeps the extension.
    EXPECT_EQ(PrintTitleText::plain(t.centre), QStringLiteral("01REV (01REV.xlsx)"));
}

TEST(PrintPagination, FillsPagesInOrderAndKeepsOversizedBands)
{
    const QList<PrintBand> bands{{2, 40}, {3, 40}, {5, 30}, {6, 150}, {7, 10}};
    // With a page height of 100, bands 2 and 3 fill 80 of it. Band 5 would bring that to 110, so
    // it starts page two. Band 6 (150) is taller than a page and gets one alone, and band 7 starts
    // page four.
    const auto pages = splitIntoPages(bands, 100);
    ASSERT_EQ(pages.size(), 4);
    ASSERT_EQ(pages[0].size(), 2);
    EXPECT_EQ(pages[0][1].index, 3);
    ASSERT_EQ(pages[1].size(), 1);
    EXPECT_EQ(pages[1][0].index, 5);
    // The band taller than a page stands alone; what follows starts anew.
    ASSERT_EQ(pages[2].size(), 1);
    EXPECT_EQ(pages[2][0].index, 6);
    EXPECT_EQ(pages[3][0].index, 7);
}

TEST(PrintPagination, NothingShownGivesNoPage)
{
    EXPECT_TRUE(splitIntoPages({}, 100).isEmpty());
}

} // namespace
} // namespace wexo::sheet
