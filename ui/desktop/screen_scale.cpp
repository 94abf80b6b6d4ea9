#include "ui/desktop/screen_scale.h"

#include <algorithm>
#include <cmath>

#include "ui/desktop/window_size.h"

namespace {

// The frame belongs to the window manager, which draws it at the desktop's own scale.
bool fits(int scale, double asked, QSize available)
{
    const double frameWidth = kFrameAllowance.width() * std::max(asked, 1.0);
    const double frameHeight = kFrameAllowance.height() * std::max(asked, 1.0);
    return scale * kClientWidth + frameWidth <= available.width() &&
           scale * kClientHeight + frameHeight <= available.height();
}

}  // namespace

int wholeScaleFor(double asked, QSize available)
{
    int scale = std::max(1, int(std::lround(asked)));
    while (scale > 1 && !fits(scale, asked, available))
        --scale;
    return scale;
}
