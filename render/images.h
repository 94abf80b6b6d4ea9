#pragma once

#include <array>
#include <cstdint>

#include "picture/palette.h"

inline constexpr int kViewWidth = 512;
inline constexpr int kViewHeight = 384;
inline constexpr int kBytesPerPixel = 3;
inline constexpr int kRasterRowBytes = kViewWidth * kBytesPerPixel;  // 1536
inline constexpr int kRasterBytes = kRasterRowBytes * kViewHeight;   // 589824
inline constexpr int kViewCellPixels = 16;                           // view pixels per cell side

// The last rendered view: 384 stored rows of 1536 bytes, bottom view row first, each pixel
// blue, green, red; exactly the pixel array of a bottom-up 24-bit BMP.
struct ViewRaster {
    std::array<std::uint8_t, kRasterBytes> pixels{};
};

// What the canvas shows: the raster plus grid and cursor outline, stored top row first
// (blue, green, red) so the window can display it without conversion.
struct CanvasImage {
    std::array<std::uint8_t, kRasterBytes> pixels{};
};

inline constexpr int kSwatchSize = 16;
inline constexpr int kSwatchRowBytes = kSwatchSize * kBytesPerPixel;

// 16 x 16, laid out like the raster: bottom row first, blue, green, red.
struct SwatchImage {
    std::array<std::uint8_t, kSwatchRowBytes * kSwatchSize> pixels{};
};

using Swatches = std::array<SwatchImage, kPaletteSize>;
