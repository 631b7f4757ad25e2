/*
 * Checks how LedgerListing lays a ledger out as printed pages: at most 54 rows a page, each page
 * under the same header block, with optional filtering to selected rows. A second test pins the
 * fixed columns of header lines and rows, including the case where a long element code pushes its
 * value onto a line of its own.
 */
#include "main/entry/LedgerListing.h"

#include <gtest/gtest.h>

using wexo::entry::LedgerListing;

namespace {

// LEA line, period, fiscal year and data type, and the print date, in the order they appear at the
// top right and left of each page.
const LedgerListing::Header Header{
    QStringLiteral("12345  Brightwater"), QStringLiteral("Unaudited Actuals"),
    QStringLiteral(" 2002/03 Unaudited Actuals"), QStringLiteral("12/12/26")};

// Builds count identical general ledger rows. Rows from selectedFrom on are marked selected, so
// the default of 0 selects every row.
QList<LedgerListing::Row> glRows(int count, int selectedFrom = 0)
{
    QList<LedgerListing::Row> rows;
    for (int i = 0; i < count; ++i) {
        rows << LedgerListing::Row{{QStringLiteral("01"), QStringLiteral("0000"),
                                    QStringLiteral("0"), QStringLiteral("0000"),
                                    QStringLiteral("1000"), QStringLiteral("1100"),
                                    QStringLiteral("1,234.50 "), QStringLiteral("E")},
                                   i >= selectedFrom};
    }
    return rows;
}

TEST(LedgerListingTest, PagesHoldAtMost54RowsBelowTheirHeader)
{
    struct Case
    {
        int rows;
        int selectedFrom;
        bool selectionOnly;
        QList<int> rowsPerPage;
    };
    // With selectionOnly, unselected rows are dropped before paging. So 60 rows selected from 50
    // give one page of 10, and with none selected there is still one page holding just its header.
    const Case cases[] = {
        {0, 0, false, {}},       // an empty list prints nothing
        {55, 0, false, {54, 1}}, // 55 rows: 54 and one
        {54, 0, false, {54}},
        {3, 3, true, {0}},    // no selected row: one page with its header only
        {60, 50, true, {10}}, // a page fills with printed rows only
        {120, 0, true, {54, 54, 12}},
    };
    for (const Case& c : cases) {
        const auto pages = LedgerListing::pages(LedgerListing::Kind::GeneralLedger, Header,
                                                glRows(c.rows, c.selectedFrom), c.selectionOnly);
        QList<int> counts;
        for (const LedgerListing::Page& page : pages)
            counts << page.rows;
        EXPECT_EQ(counts, c.rowsPerPage) << c.rows << " rows";
    }
}

TEST(LedgerListingTest, HeaderAndRowsStandAtTheirColumns)
{
    const auto pages =
        LedgerListing::pages(LedgerListing::Kind::GeneralLedger, Header, glRows(1), false);
    ASSERT_EQ(pages.size(), 1);
    const QStringList& lines = pages[0].lines;
    // Four blank lines, the three header lines at 4 to 6, column headings on 8 and 9, and the one
    // row on 11.
    ASSERT_EQ(lines.size(), 12);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i], QString());
    // Header text is padded to 62 characters so the date and then "Page:" start at the same
    // column.
    EXPECT_EQ(lines[4], QStringLiteral("       LEA: 12345  Brightwater").leftJustified(62) +
                            QStringLiteral("12/12/26"));
    EXPECT_EQ(lines[5], QStringLiteral("       Period: Unaudited Actuals").leftJustified(62) +
                            QStringLiteral("Page:  1"));
    EXPECT_EQ(lines[6],
              QStringLiteral("       Fiscal Year / Type of Data:  2002/03 Unaudited Actuals"));
    EXPECT_EQ(lines[8].indexOf(QStringLiteral("Value")), 74);
    EXPECT_EQ(lines[8].indexOf(QStringLiteral("Flag")), 85);
    EXPECT_EQ(lines[9], QStringLiteral("Year").rightJustified(28));
    const QString row = lines[11];
    EXPECT_EQ(row.indexOf(QStringLiteral("01")), 7);
    // The value is right-justified in 19 columns from column 64, and the flag starts at column 87.
    EXPECT_EQ(row.mid(64, 19), QStringLiteral("1,234.50 ").rightJustified(19));
    EXPECT_EQ(row.mid(87), QStringLiteral("E"));

    // A long element code pushes its value to the value's column on a new line.
    const auto elements = LedgerListing::pages(
        LedgerListing::Kind::Supplemental, Header,
        {LedgerListing::Row{{QString(50, u'X'), QStringLiteral("7")}, false}}, false);
    EXPECT_EQ(elements[0].lines.last(),
              QStringLiteral("       ") + QString(50, u'X') + u'\n' + QString(52, u' ') + u'7');
}

} // namespace
