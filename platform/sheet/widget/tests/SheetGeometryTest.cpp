/*
 * Tests SheetGeometry, which turns numbered bands with sizes and hidden flags into positions in
 * device units. Hidden bands take no room, and the tests check starts, extents and totals, the
 * band found at a position, and snapping a position to band edges. They also check stepping past
 * hidden bands and that fractional sizes are summed before rounding.
 */
#include "platform/sheet/widget/SheetGeometry.h"

#include <gtest/gtest.h>

namespace wexo::sheet {
namespace {

// Five bands of 10 points; band 2 and 4 hidden; two device units per point.
SheetGeometry fiveBands()
{
    // 10 points times 2 units per point gives 20 units for each shown band, so bands 1, 3 and 5
    // start at 0, 20 and 40, and the total is 60.
    return SheetGeometry(
        5, [](int) { return 10.0; }, [](int band) { return band == 2 || band == 4; }, 2.0);
}

TEST(SheetGeometry, HiddenBandsTakeNoRoom)
{
    const SheetGeometry g = fiveBands();
    EXPECT_EQ(g.start(1), 0);
    EXPECT_EQ(g.extent(2), 0);
    EXPECT_EQ(g.start(3), 20);
    EXPECT_EQ(g.start(5), 40);
    EXPECT_EQ(g.total(), 60);
}

TEST(SheetGeometry, PositionsFindOnlyShownBands)
{
    const SheetGeometry g = fiveBands();
    // Before position 0 the answer is 0, and at or past the total of 60 it is 6, one past the last
    // band.
    EXPECT_EQ(g.bandAt(-1), 0);
    EXPECT_EQ(g.bandAt(0), 1);
    EXPECT_EQ(g.bandAt(19), 1);
    EXPECT_EQ(g.bandAt(20), 3);
    EXPECT_EQ(g.bandAt(59), 5);
    EXPECT_EQ(g.bandAt(60), 6);
}

TEST(SheetGeometry, EdgesAroundAPositionSkipHiddenBandsAndStopAtTheEnds)
{
    const SheetGeometry g = fiveBands(); // edges at 0, 20, 40 and 60
    const struct
    {
        int position;
        int before;
        int after;
    } cases[] = {{-5, 0, 0},   {0, 0, 0},    {7, 0, 20},   {20, 20, 20},
                 {21, 20, 40}, {59, 40, 60}, {60, 60, 60}, {75, 60, 60}};
    for (const auto& c : cases) {
        // A position exactly on an edge gives that edge both ways. Positions before 0 or past 60
        // clamp to the nearest end.
        EXPECT_EQ(g.edgeAtOrBefore(c.position), c.before) << c.position;
        EXPECT_EQ(g.edgeAtOrAfter(c.position), c.after) << c.position;
    }
}

TEST(SheetGeometry, SteppingSkipsHiddenBandsAndStopsAtTheEnds)
{
    const SheetGeometry g = fiveBands();
    EXPECT_EQ(g.nextShown(1), 3);
    EXPECT_EQ(g.nextShown(3), 5);
    // At the last shown band, stepping on returns the same band rather than running past the end.
    EXPECT_EQ(g.nextShown(5), 5);
    EXPECT_EQ(g.previousShown(3), 1);
    EXPECT_EQ(g.previousShown(1), 1);
}

TEST(SheetGeometry, FractionalSizesDoNotDrift)
{
    // 1000 bands of 12.75 units: each alone would round to 13, but the run
    // must end where the exact sum does.
    const SheetGeometry g(
        1000, [](int) { return 12.75; }, [](int) { return false; }, 1.0);
    EXPECT_EQ(g.total(), 12750);
    // Band 501 starts after 500 bands: 500 × 12.75 = 6375. Rounding each band to 13 first would
    // give 6500.
    EXPECT_EQ(g.start(501), 6375);
}

} // namespace
} // namespace wexo::sheet
