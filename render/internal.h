#pragma once

#include <bit>
#include <cstdint>

#include "picture/palette.h"
#include "picture/picture.h"
#include "render/images.h"
#include "render/view_mode.h"

// Shared by the renderer's own files; not part of the render interface.

// Several pixels at a time are written as one word, its low byte first in memory.
static_assert(std::endian::native == std::endian::little);

// Writes one pixel in the images' blue, green, red byte order.
inline void putPixel(std::uint8_t* p, Rgb rgb)
{
    p[0] = rgb.b;
    p[1] = rgb.g;
    p[2] = rgb.r;
}

// Stored row k of the bottom-up raster holds view row 383 - k.
inline std::uint8_t* rasterRow(ViewRaster& raster, int viewRow)
{
    return raster.pixels.data() + (kViewHeight - 1 - viewRow) * kRasterRowBytes;
}
inline const std::uint8_t* rasterRow(const ViewRaster& raster, int viewRow)
{
    return raster.pixels.data() + (kViewHeight - 1 - viewRow) * kRasterRowBytes;
}
