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
