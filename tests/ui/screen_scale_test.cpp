#include <gtest/gtest.h>

#include "ui/desktop/screen_scale.h"

namespace {

struct ScaleCase {
    double asked;
    QSize available;
    int expected;
};

// The window is 640 x 480; a frame may add 16 x 48 at the desktop's scale.
const ScaleCase kCases[] = {
    {1.0, {1280, 720}, 1},
    {1.25, {1920, 1080}, 1},   // rounded down to the nearest whole scale
    {1.5, {1366, 768}, 1},     // 2 would need 960 + 72 rows
    {1.5, {1920, 1032}, 2},    // exactly room for 960 + 72
    {1.5, {1920, 1031}, 1},
    {1.75, {2560, 1440}, 2},
    {2.0, {1920, 1080}, 2},
    {2.0, {1280, 720}, 1},
    {2.5, {3840, 2160}, 3},    // half-way rounds up
    {3.0, {2560, 1600}, 3},
    {3.0, {2560, 1440}, 2},    // 3 would need 1440 + 144 rows
    {3.0, {1967, 2160}, 2},    // 3 would need 1920 + 48 columns
    {0.5, {800, 600}, 1},
    {1.0, {640, 480}, 1},      // never below 1, even where nothing fits
};

TEST(ScreenScale, WholeScaleNearestTheDesktopsThatFitsTheScreen)
{
    for (const ScaleCase& c : kCases) {
        EXPECT_EQ(wholeScaleFor(c.asked, c.available), c.expected)
            << c.asked << " on " << c.available.width() << " x " << c.available.height();
    }
}

}  // namespace
