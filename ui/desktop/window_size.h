#pragma once

// The window's fixed size: the client area is laid out for 640 x 480; the menu bar then takes
// its height from it.
inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 480;
