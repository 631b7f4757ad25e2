/*
 * Checks which paper FromDimensions picks: a known paper size wins, while no size (0 x 0) or an
 * unknown one falls back to the measurement system, Letter for US imperial and A4 otherwise.
 */
#include "platform/ui/PaperSize.h"

#include <gtest/gtest.h>

using wexo::ui::PaperSize;

namespace {

TEST(PaperSize, TheLocalesPaperElseItsMeasurementSystemDecides)
{
    const struct
    {
        int width;
        int height;
        QLocale::MeasurementSystem system;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {216, 279, QLocale::MetricSystem, QPageSize::Letter}, // the paper wins
        {210, 297, QLocale::ImperialUSSystem, QPageSize::A4},
        {216, 356, QLocale::ImperialUSSystem, QPageSize::Legal},
        {0, 0, QLocale::ImperialUSSystem, QPageSize::Letter}, // no paper given
        {0, 0, QLocale::MetricSystem, QPageSize::A4},
        {0, 0, QLocale::ImperialUKSystem, QPageSize::A4},
        {123, 45, QLocale::ImperialUSSystem, QPageSize::Letter}, // no paper of that size
    };
    for (const auto& c : cases) {
        // The streamed case identifies which row failed.
        EXPECT_EQ(PaperSize::FromDimensions(c.width, c.height, c.system), c.paper)
            << c.width << "x" << c.height << " system " << int(c.system);
    }
}

} // namespace
