#include <cstring>

#include "render/internal.h"
#include "render/renderer.h"

namespace {

// Grey has three equal channels, so a horizontal grid line is a plain byte fill.
constexpr std::uint8_t kGridLevel = 127;
constexpr Rgb kCursorRgb{255, 255, 255};

std::uint8_t* canvasRow(CanvasImage& canvas, int y) { return canvas.pixels.data() + y * kRasterRowBytes; }

// One 4-byte store instead of three byte stores; the fourth byte, the next pixel's blue, is
// taken from the raster row just copied (reading it back from the canvas would wait on the
// copy's pending stores). No grid pixel is the last of its row, so the word stays inside it.
void putGridPixel(std::uint8_t* to, const std::uint8_t* from)
{
    std::uint32_t word;
    std::memcpy(&word, from, sizeof word);
    word = (word & 0xFF000000u) | (kGridLevel * 0x010101u);
    std::memcpy(to, &word, sizeof word);
}

// The raster is stored bottom row first, the canvas top row first. Grid lines lie at x = 16i
// and y = 16i for i 0-31, end points included and clipped to the canvas: none reaches x = 512
// or y = 384, and the horizontal lines for i >= 24 fall below it. A row gets its grid pixels
// right after it is copied, while it is still in cache.
void composeRow(const ViewRaster& raster, bool gridVisible, int y, CanvasImage& canvas)
{
    std::uint8_t* to = canvasRow(canvas, y);
    if (gridVisible && y % kViewCellPixels == 0) {
        std::memset(to, kGridLevel, kRasterRowBytes);
        return;
    }
    const std::uint8_t* from = rasterRow(raster, y);
    std::memcpy(to, from, kRasterRowBytes);
    if (gridVisible)
        for (int x = 0; x < kViewWidth; x += kViewCellPixels)
            putGridPixel(to + x * kBytesPerPixel, from + x * kBytesPerPixel);
}

}  // namespace

void composeCellRows(const ViewRaster& raster, bool gridVisible, int firstCellRow, int endCellRow,
                     CanvasImage& canvas)
{
    for (int y = firstCellRow * kViewCellPixels; y < endCellRow * kViewCellPixels; ++y)
        composeRow(raster, gridVisible, y, canvas);
}

// The one-pixel border of the cell's 16 x 16 square. A cell off the grid (the pointer dragged
// outside the canvas) has its whole square off the canvas, so nothing is drawn.
void drawCursorOutline(CellPos cell, CanvasImage& canvas)
{
    if (!isInGrid(cell.x, cell.y))
        return;
    const int left = cell.x * kViewCellPixels;
    const int right = left + kViewCellPixels - 1;
    const int top = cell.y * kViewCellPixels;
    const int bottom = top + kViewCellPixels - 1;
    for (int x = left; x <= right; ++x) {
        putPixel(canvasRow(canvas, top) + x * kBytesPerPixel, kCursorRgb);
        putPixel(canvasRow(canvas, bottom) + x * kBytesPerPixel, kCursorRgb);
    }
    for (int y = top; y <= bottom; ++y) {
        putPixel(canvasRow(canvas, y) + left * kBytesPerPixel, kCursorRgb);
        putPixel(canvasRow(canvas, y) + right * kBytesPerPixel, kCursorRgb);
    }
}

void composeCanvas(const ViewRaster& raster, bool gridVisible, CellPos cursorCell, CanvasImage& canvas)
{
    composeCellRows(raster, gridVisible, 0, kCellsY, canvas);
    drawCursorOutline(cursorCell, canvas);
}
