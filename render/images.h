#pragma once

#include <array>
#include <cstdint>

#include "picture/palette.h"
#include "picture/picture.h"
#include "render/view_mode.h"

inline constexpr int kViewWidth = 512;
inline constexpr int kViewHeight = 384;
inline constexpr int kBytesPerPixel = 3;
inline constexpr int kRasterRowBytes = kViewWidth * kBytesPerPixel;  // 1536
inline constexpr int kRasterBytes = kRasterRowBytes * kViewHeight;   // 589824
inline constexpr int kViewCellPixels = 16;                           // view pixels per cell side

// A rendered view: 384 stored rows of 1536 bytes, bottom view row first, each pixel blue,
// green, red; exactly the pixel array of a bottom-up 24-bit BMP. It is not cleared where it
// is made: a render draws every pixel.
struct ViewRaster {
    std::array<std::uint8_t, kRasterBytes> pixels;
};

// One canvas pixel as the word 0xFFRRGGBB, top row first: the toolkit's native opaque 32-bit
// format, which the window draws onto its surface without converting.
using CanvasPixel = std::uint32_t;
inline constexpr int kCanvasPixels = kViewWidth * kViewHeight;

// What the canvas last showed: the window paints from it, the raster exports render from it,
// and a redraw repaints only the cells whose pixels differ from it. The bitmap of the screen
// image never changes, so the attribute bytes are all the Spectrum view depends on.
struct ShownCanvas {
    bool valid = false;  // nothing shown yet: the next redraw repaints everything
    ViewMode viewMode = ViewMode::Blend;
    bool gridVisible = false;
    CellPos cursorCell{};
    Cells cells{};
    AttributeArea attributes{};
};

// The whole canvas at once: a view's raster plus grid and cursor outline.
struct CanvasImage {
    std::array<CanvasPixel, kCanvasPixels> pixels;
};

// One cell row of the canvas, 16 rows of 512 pixels: the window paints the cells it is asked
// for through it, so no image of the whole canvas is kept.
inline constexpr int kBandPixels = kViewWidth * kViewCellPixels;
struct CanvasBand {
    std::array<CanvasPixel, kBandPixels> pixels;
};

// A rectangle of canvas pixels. Its fields are left unset where it is declared without
// values, so a region's unused rectangles cost nothing to make.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The canvas pixels a redraw changed: for each cell row, one rectangle per run of changed
// cells, top row first and left to right. That is the banded form a window system takes as
// is; a row holds at most 16 runs, so the list never overflows.
struct CanvasRegion {
    std::array<PixelRect, kCellsY * kCellsX / 2> rects;  // the first count are set
    int count = 0;
};

inline constexpr int kSwatchSize = 16;
inline constexpr int kSwatchRowBytes = kSwatchSize * kBytesPerPixel;

// 16 x 16, laid out like the raster: bottom row first, blue, green, red.
struct SwatchImage {
    std::array<std::uint8_t, kSwatchRowBytes * kSwatchSize> pixels{};
};

using Swatches = std::array<SwatchImage, kPaletteSize>;
