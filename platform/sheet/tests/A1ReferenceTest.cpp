#include "platform/sheet/A1Reference.h"

#include <gtest/gtest.h>

using namespace wexo::sheet;

// Plain cell addresses in UTF-8 are read without the general reading; every
// text, plain or not, must come out as the general reading has it.
TEST(A1Reference, Utf8AddressesReadAsTheirText)
{
    const char* const addresses[] = {
        // plain cell addresses
        "A1", "B12", "Z9", "AA10", "XFD1048576", "A1048576",
        // past the sheet's edge
        "XFE1", "ZZZ1", "A1048577", "A9999999", "A12345678901234567890",
        // leading zeros, no row or no column, row 0
        "B012", "A0", "B", "12", "",
        // what the general reading handles: absolute parts, areas, whole
        // columns and rows, lower case, blanks
        "$B$3", "B$3", "B3:C4", "C4:B3", "A:C", "2:5", "b3", " B3 ", "B3 ",
        // no address at all
        "B3!", "Sheet1!B3", "B-3", "B3x",
        ("\xc3\x84"
         "1"),
        "B\xd9\xa3"};
    for (const char* address : addresses) {
        const std::optional<CellRange> general = A1Reference::parseArea(QString::fromUtf8(address));
        const std::optional<CellRange> utf8 = A1Reference::parseArea(std::string_view(address));
        EXPECT_EQ(utf8, general) << address;
    }
    EXPECT_EQ(A1Reference::parseArea(std::string_view("XFD1048576")),
              (CellRange{MaxRow, MaxCol, MaxRow, MaxCol}));
    EXPECT_EQ(A1Reference::parseArea(std::string_view("B012")), CellRange::cell(12, 2));
}
