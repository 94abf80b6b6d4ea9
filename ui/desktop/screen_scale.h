#pragma once

#include <QSize>
#include <optional>

// The window is drawn at a whole number of device pixels per pixel, so every cell, Spectrum
// pixel, grid line and swatch covers the same whole block of the screen. On each screen the
// scale is the largest whole number, no larger than the desktop's scale rounded to the nearest
// whole number, at which the window with its frame fits the screen's free area; it is never
// below 1. The desktop's scale only caps the choice: a higher one never gives a smaller window.
//
// asked: the device pixel ratio the desktop asks for on the screen (its screen scale,
// QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS or the DPI); available: the screen's free area in
// device pixels; frame: what the window manager's frame adds round the window, in device
// pixels, or none when it is not known.
int wholeScaleFor(double asked, QSize available, std::optional<QSize> frame);

// What a frame not yet known may add round the window at each whole scale: a title bar and
// borders drawn at the window's scale. It depends on the scale tried only, never on the
// desktop's, so that a higher desktop scale cannot make the window smaller.
inline constexpr QSize kFrameAllowance(16, 48);

// On a compositor that draws each surface at its output's exact scale, fractions included, a
// buffer at a whole scale lands on whole pixels of the output only where the window's size in
// the compositor's units is whole: a window 640 units wide at 1.25 is 512 of them, each buffer
// pixel one output pixel. The largest whole scale, no larger than wholeScaleFor gives at that
// output scale, at which the window's size in those units is whole; none where no whole scale
// is (640 at 1.75 never is, below 7).
//
// outputScale: the output's pixels per compositor unit; available and frame as above.
std::optional<int> exactWholeScaleFor(double outputScale, QSize available, std::optional<QSize> frame);
