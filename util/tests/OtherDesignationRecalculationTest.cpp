/*
 * Checks OthDesigCalculation on every database engine: for each data set in a semicolon-separated
 * list it sums the numeric element cells of each fund and resource into one object-9780 ledger
 * row. The fixture writes ledger and element rows, runs the calculation on a list and reads the
 * 9780 rows back. The second test also hands it a FakeProgress window and checks the caption,
 * labels and Cancel state left on it.
 */
#include "RecalculationFixture.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::test;

namespace {

using Rows = QList<QStringList>;

// Fund 01, resource 0000, object 9780: the row the fund 01 totals land in.
const QString Designation = account("01", "0000", "9780");

class OtherDesignationRecalculationTest : public RecalculationTest
{
protected:
    int run(const QString& list, QObject* window = nullptr)
    {
        // Returns the calculation's result code; both tests expect 0.
        return utils().OthDesigCalculation(list, window);
    }
    QList<QStringList> designations(int year, const char* colCode, const char* period = "A")
    {
        return ledger(year, colCode, period, QStringLiteral("'9780'"));
    }
};

// Runs every test once per engine listed by allEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, OtherDesignationRecalculationTest,
                         ::testing::ValuesIn(db::test::allEngines()), engineTestName);

// The cells of a fund and resource sum into one 9780 row of its own account
// that replaces every earlier 9780 row; values that are not numbers and
// headings (in any letter case) count for nothing.
TEST_P(OtherDesignationRecalculationTest, CellsSumIntoOneRowPerFundAndResource)
{
    // The first posting splits as fund 01, resource 0000, goal 0011, function 1000, object 9780,
    // so it and the Designation row both give way to the single total; the fund 02 row has no
    // numeric cell and keeps its 8 and flag I.
    post({{2002, "BA", QStringLiteral("0100000111000009780"), "3"},
          {2002, "BA", Designation, "4"},
          {2002, "BA", account("02", "0000", "9780"), "8"}});
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0000:R.001"), QStringLiteral("100"));
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0000:R.002"), QStringLiteral("n/a"));
    // Blanks around a number are accepted, so 100 plus 50.25 gives 150.25, while n/a adds nothing.
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0000:R.003"), QStringLiteral(" 50.25 "));
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0000:R.004.HEADING"), QStringLiteral("7"));
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0000:R.005.Heading"), QStringLiteral("7"));
    // The thousands separator is read, giving 1000 in a row of its own for resource 0001.
    element(2002, "BA", "A", QStringLiteral("CEFB:01:0001:R.001"), QStringLiteral("1,000"));
    element(2002, "BA", "A", QStringLiteral("CEFB:02:0000:R.001"), QStringLiteral("text"));
    // A code without the CEFB prefix is not counted toward fund 01.
    element(2002, "BA", "A", QStringLiteral("OTHER:01:0000"), QStringLiteral("9"));
    EXPECT_EQ(run(QStringLiteral("12345,2002,A,BA;")), 0);
    // Written rows carry flag C, the untouched row keeps I, and rows come back ordered by account.
    EXPECT_EQ(designations(2002, "BA"), Rows({{Designation, "150.25", "C"},
                                              {account("01", "0001", "9780"), "1000", "C"},
                                              {account("02", "0000", "9780"), "8", "I"}}));
}

// Each data set of the list gets its own totals; one without cells keeps its
// ledger; entries after a blank one are not read.
TEST_P(OtherDesignationRecalculationTest, EachDataSetItsOwnTotal)
{
    // IP has a 9780 row but no cells, so its amount of 6 must survive the run.
    post({{2003, "IP", Designation, "6", "I1"}});
    element(2003, "IA", "I1", QStringLiteral("CEFB:01:0000:R.001"), QStringLiteral("10"));
    element(2003, "IB", "I1", QStringLiteral("CEFB:01:0000:R.001"), QStringLiteral("20"));
    element(2003, "IO", "I1", QStringLiteral("CEFB:01:0000:R.001"), QStringLiteral("30"));
    FakeProgress window;
    // The empty entry after IP ends the reading, so IO is never processed and has no 9780 row.
    EXPECT_EQ(run(QStringLiteral("12345,2003,I1,IA;12345,2003,I1,IB;12345,2003,I1,IP;;"
                                 "12345,2003,I1,IO;"),
                  &window),
              0);
    EXPECT_EQ(designations(2003, "IA", "I1"), Rows({{Designation, "10", "C"}}));
    EXPECT_EQ(designations(2003, "IB", "I1"), Rows({{Designation, "20", "C"}}));
    EXPECT_EQ(designations(2003, "IP", "I1"), Rows({{Designation, "6", "I"}}));
    EXPECT_EQ(designations(2003, "IO", "I1"), Rows());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Recalculating Other Designations"));
    // Cancel stays hidden while labels are set, yet is visible again once the work ends.
    EXPECT_FALSE(window.cancelShownWhileWorking);
    EXPECT_TRUE(window.cancelVisible());
    // The label joins the LEA code and the name from SetUp's LEA row, the data set's description
    // and the step, with CR LF and CR between them.
    EXPECT_EQ(window.labels.last(),
              QStringLiteral("Now processing 1 of 1\r\n12345 Alder Unified \r\nFirst Interim "
                             "2003/04 Board Approved Operating Budget\r"
                             "Recalculating Other Designations"));
    EXPECT_TRUE(window.isHidden());
}

} // namespace
