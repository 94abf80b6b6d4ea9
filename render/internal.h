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

// The view and the canvas are made in bands of whole cell rows (16 view rows), so a redraw
// can compose each band while its raster rows are still in cache.
void renderCellRows(const Picture& picture, ViewMode viewMode, int firstCellRow, int endCellRow,
                    ViewRaster& raster);
// rowsAlike: the view rows come in runs of that many identical rows from the first of the
// band (16 in the blend view, 2 in the Spectrum view, 1 where nothing is known), so each run
// is converted once and copied.
void composeCellRows(const ViewRaster& raster, bool gridVisible, int rowsAlike, int firstCellRow, int endCellRow,
                     CanvasImage& canvas);
// How many view rows in a run are alike in the view mode's raster.
inline int rowsAlikeIn(ViewMode viewMode) { return viewMode == ViewMode::Blend ? kViewCellPixels : 2; }
void drawCursorOutline(CellPos cell, CanvasImage& canvas);

// One cell's 16 x 16 square, for a redraw of the cells that changed.
void renderCell(const Picture& picture, ViewMode viewMode, CellPos cell, ViewRaster& raster);
void composeCell(const ViewRaster& raster, bool gridVisible, CellPos cell, CanvasImage& canvas);
