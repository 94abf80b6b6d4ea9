#pragma once

#include <cstdint>
#include <ostream>

#include <gtest/gtest.h>

#include "render/images.h"

inline void PrintTo(const Rgb& rgb, std::ostream* os)
{
    *os << "(" << int(rgb.r) << ", " << int(rgb.g) << ", " << int(rgb.b) << ")";
}

// Reads the blue, green, red bytes at p.
inline Rgb rgbAt(const std::uint8_t* p) { return {p[2], p[1], p[0]}; }

// Pixels in view coordinates, (0, 0) top-left, whatever the image's row order in memory.
inline Rgb pixelAt(const ViewRaster& raster, int x, int y)
{
    return rgbAt(raster.pixels.data() + (kViewHeight - 1 - y) * kRasterRowBytes + x * kBytesPerPixel);
}
// A canvas word is 0xFFRRGGBB; anything but an opaque alpha shows as a wrong colour.
inline Rgb pixelAt(const CanvasImage& canvas, int x, int y)
{
    const CanvasPixel word = canvas.pixels[y * kViewWidth + x];
    if (word >> 24 != 0xFF)
        return {1, 2, 3};
    return {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)};
}
inline Rgb pixelAt(const SwatchImage& swatch, int x, int y)
{
    return rgbAt(swatch.pixels.data() + (kSwatchSize - 1 - y) * kSwatchRowBytes + x * kBytesPerPixel);
}

template <typename Image>
void expectPixel(const Image& image, int x, int y, Rgb rgb)
{
    EXPECT_EQ(pixelAt(image, x, y), rgb) << "at pixel (" << x << ", " << y << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kGrey{127, 127, 127};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBrightRed{255, 0, 0};
inline constexpr Rgb kBrightYellow{255, 255, 0};
