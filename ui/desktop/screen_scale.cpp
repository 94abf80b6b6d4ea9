#include "ui/desktop/screen_scale.h"

#include <algorithm>
#include <cmath>

#include "ui/desktop/window_size.h"

namespace {

bool fits(int scale, QSize available, QSize frame)
{
    return scale * kClientWidth + frame.width() <= available.width() &&
           scale * kClientHeight + frame.height() <= available.height();
}

}  // namespace

int wholeScaleFor(double asked, QSize available, std::optional<QSize> frame)
{
    int scale = std::max(1, int(std::lround(asked)));
    while (scale > 1 && !fits(scale, available, frame.value_or(kFrameAllowance * scale)))
        --scale;
    return scale;
}

namespace {

// How far from a whole number a size in compositor units may be: the fractional-scale
// protocol tells scales in 120ths, so a size that is whole is so within rounding alone.
constexpr double kWholeUnitsTolerance = 1e-6;

bool wholeIn(double units) { return std::abs(units - std::round(units)) < kWholeUnitsTolerance; }

}  // namespace

std::optional<int> exactWholeScaleFor(double outputScale, QSize available, std::optional<QSize> frame)
{
    if (outputScale <= 0)
        return std::nullopt;
    for (int scale = wholeScaleFor(outputScale, available, frame); scale >= 1; --scale) {
        if (wholeIn(scale * kClientWidth / outputScale) && wholeIn(scale * kClientHeight / outputScale))
            return scale;
    }
    return std::nullopt;
}
