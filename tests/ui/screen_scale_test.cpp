#include <gtest/gtest.h>

#include <optional>

#include "ui/desktop/compositor_offer.h"
#include "ui/desktop/screen_scale.h"

namespace {

struct ScaleCase {
    double asked;
    QSize available;
    std::optional<QSize> frame;
    int expected;
};

// The window is 640 x 480. A frame not yet known may add 16 x 48 at each whole scale.
const ScaleCase kCases[] = {
    {1.0, {1280, 720}, std::nullopt, 1},
    {1.25, {1920, 1080}, std::nullopt, 1},  // rounded down to the nearest whole scale
    {1.5, {1366, 768}, std::nullopt, 1},    // 2 would need 960 + 96 rows
    {1.5, {1920, 1056}, std::nullopt, 2},   // exactly room for 960 + 96
    {1.5, {1920, 1055}, std::nullopt, 1},
    {1.75, {2560, 1440}, std::nullopt, 2},
    {2.0, {1920, 1080}, std::nullopt, 2},
    {2.0, {1280, 720}, std::nullopt, 1},
    {2.5, {3840, 2160}, std::nullopt, 3},   // half-way rounds up
    {3.0, {2560, 1600}, std::nullopt, 3},
    {3.0, {2560, 1440}, std::nullopt, 2},   // 3 would need 1440 + 144 rows
    {3.0, {1967, 2160}, std::nullopt, 2},   // 3 would need 1920 + 48 columns
    {2.5, {1920, 1080}, std::nullopt, 2},   // no room for 3: the largest that fits, not 1
    {3.0, {1920, 1080}, std::nullopt, 2},
    // A task bar's work area with a window manager's real frame of 10 x 34.
    {1.5, {1920, 1054}, QSize(10, 34), 2},
    {1.75, {1920, 1054}, QSize(10, 34), 2},
    {2.0, {1920, 1054}, QSize(10, 34), 2},
    {2.0, {1920, 1054}, std::nullopt, 1},   // the allowance is larger than that frame
    {3.0, {1920, 1080}, QSize(8, 130), 1},  // two steps down: 2 would need 960 + 130 rows
    {2.0, {1290, 994}, QSize(10, 34), 2},
    {2.0, {1289, 994}, QSize(10, 34), 1},
    {0.5, {800, 600}, std::nullopt, 1},
    {1.0, {640, 480}, std::nullopt, 1},     // never below 1, even where nothing fits
};

TEST(ScreenScale, LargestWholeScaleUpToTheDesktopsThatFitsTheScreen)
{
    for (const ScaleCase& c : kCases) {
        EXPECT_EQ(wholeScaleFor(c.asked, c.available, c.frame), c.expected)
            << c.asked << " on " << c.available.width() << " x " << c.available.height();
    }
}

// On any screen and frame, a higher desktop scale never gives a smaller window.
TEST(ScreenScale, HigherDesktopScaleNeverGivesASmallerWindow)
{
    const QSize screens[] = {{1280, 720}, {1366, 768}, {1920, 1054}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    const std::optional<QSize> frames[] = {std::nullopt, QSize(10, 34), QSize(4, 60)};
    for (const QSize& available : screens) {
        for (const std::optional<QSize>& frame : frames) {
            int previous = 1;
            for (double asked = 1.0; asked <= 4.0; asked += 0.25) {
                const int scale = wholeScaleFor(asked, available, frame);
                EXPECT_GE(scale, previous) << asked << " on " << available.width() << " x " << available.height();
                previous = scale;
            }
        }
    }
}

struct ExactCase {
    double outputScale;
    QSize available;
    std::optional<int> expected;
};

// The window, 640 x 480, is a whole number of the compositor's units only at some scales.
const ExactCase kExactCases[] = {
    {1.25, {1280, 800}, 1},     // 512 x 384 units, one output pixel per device pixel
    {1.25, {2560, 1600}, 1},    // the output's scale rounded is 1
    {1.75, {1280, 800}, std::nullopt},   // 365.7 units at 1, 731.4 at 2
    {1.5, {1920, 1200}, std::nullopt},   // 426.7 units at 1, 853.3 at 2
    {1.6, {1920, 1200}, 2},     // 800 x 600 units
    {2.5, {3840, 2160}, 3},     // 768 x 576 units
    {2.5, {2560, 1440}, 2},     // no room for 3: 512 x 384 units at 2
    {0.0, {1280, 800}, std::nullopt},
};

TEST(ScreenScale, LargestWholeScaleThatIsWholeInTheCompositorsUnits)
{
    for (const ExactCase& c : kExactCases) {
        EXPECT_EQ(exactWholeScaleFor(c.outputScale, c.available, std::nullopt), c.expected)
            << c.outputScale << " on " << c.available.width() << " x " << c.available.height();
    }
}

struct OutputCase {
    const char* description;
    CompositorOffer told;
    QString screen;
    QSize units;
    std::optional<double> expected;
};

TEST(ScreenScale, OutputScaleFromItsPixelsAndUnits)
{
    const CompositorOutput laptop{QStringLiteral("eDP-1"), QSize(1280, 800)};
    const CompositorOutput monitor{QStringLiteral("DP-1"), QSize(2560, 1440)};
    const OutputCase cases[] = {
        {"1.25", {true, {laptop}}, QStringLiteral("eDP-1"), QSize(1024, 640), 1.25},
        {"1.75, its units rounded", {true, {laptop}}, QStringLiteral("eDP-1"), QSize(731, 457), 1.75},
        {"the named one of two", {true, {monitor, laptop}}, QStringLiteral("DP-1"), QSize(1707, 960), 1.5},
        {"a lone output by another name", {true, {laptop}}, QStringLiteral("Screen0"), QSize(1024, 640), 1.25},
        {"no output of that name among two", {true, {monitor, laptop}}, QStringLiteral("HDMI-1"), QSize(1024, 640), std::nullopt},
        {"no fractional scales", {false, {laptop}}, QStringLiteral("eDP-1"), QSize(1024, 640), std::nullopt},
        {"turned on its side", {true, {laptop}}, QStringLiteral("eDP-1"), QSize(640, 1024), std::nullopt},
        {"no units", {true, {laptop}}, QStringLiteral("eDP-1"), QSize(), std::nullopt},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(outputScaleOf(c.told, c.screen, c.units), c.expected) << c.description;
}

}  // namespace
