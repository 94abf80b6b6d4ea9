#pragma once

#include <cstring>
#include <memory>

#include "render/renderer.h"

// Paints the region's cells onto the canvas from what it shows, as the window does: a cell
// row at a time through one band, each rectangle copied from it, the rest left as it was.
inline void paintRegion(const Picture& picture, const ShownCanvas& shown, const CanvasRegion& region,
                        CanvasImage& canvas)
{
    auto band = std::make_unique<CanvasBand>();
    for (int i = 0; i < region.count; ++i) {
        const PixelRect& r = region.rects[i];
        for (int row = r.y / kViewCellPixels; row < (r.y + r.height) / kViewCellPixels; ++row) {
            drawCanvasCells(picture, shown, row, r.x / kViewCellPixels, (r.x + r.width) / kViewCellPixels, *band);
            for (int y = 0; y < kViewCellPixels; ++y)
                std::memcpy(&canvas.pixels[(row * kViewCellPixels + y) * kViewWidth + r.x],
                            &band->pixels[y * kViewWidth + r.x], r.width * sizeof(CanvasPixel));
        }
    }
}

// A redraw as the window makes it: the region it returns painted onto the canvas, and the
// raster as an export would write it then.
inline CanvasRegion redrawAndPaint(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell,
                                   ShownCanvas& shown, CanvasImage& canvas, ViewRaster& raster)
{
    const CanvasRegion region = redraw(picture, viewMode, gridVisible, cursorCell, shown);
    paintRegion(picture, shown, region, canvas);
    renderShownView(picture, shown, raster);
    return region;
}
