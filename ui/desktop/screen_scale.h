#pragma once

#include <QSize>

// The window is drawn at a whole number of device pixels per pixel, so every cell, Spectrum
// pixel, grid line and swatch covers the same whole block of the screen. The scale is the
// desktop's, rounded to the nearest whole number, and lowered while the window with its frame
// would not fit the screen's free area; it is never below 1.
//
// asked: the device pixel ratio the desktop asks for (its screen scale, QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS or the DPI); available: the screen's free area in device pixels.
int wholeScaleFor(double asked, QSize available);

// What the window manager's frame may add around the window, at the desktop's scale 1: a
// title bar and borders.
inline constexpr QSize kFrameAllowance(16, 48);
