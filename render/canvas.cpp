#include <algorithm>
#include <cstring>

#include "render/internal.h"
#include "render/renderer.h"

namespace {

constexpr CanvasPixel kOpaque = 0xFF000000u;
constexpr CanvasPixel kGridPixel = kOpaque | 0x7F7F7Fu;    // (127, 127, 127)
constexpr CanvasPixel kCursorPixel = kOpaque | 0xFFFFFFu;  // (255, 255, 255)

CanvasPixel* canvasRow(CanvasImage& canvas, int y) { return canvas.pixels.data() + y * kViewWidth; }

// Four raster pixels (12 bytes, blue, green, red each) are three little-endian words; they
// become four canvas words. Spans start and end on whole cells, so counts are multiples of 4.
void convertPixels(const std::uint8_t* from, CanvasPixel* to, int count)
{
    for (int i = 0; i < count; i += 4, from += 4 * kBytesPerPixel, to += 4) {
        std::uint32_t w[3];
        std::memcpy(w, from, sizeof w);
        to[0] = kOpaque | (w[0] & 0xFFFFFFu);
        to[1] = kOpaque | w[0] >> 24 | (w[1] & 0xFFFFu) << 8;
        to[2] = kOpaque | w[1] >> 16 | (w[2] & 0xFFu) << 16;
        to[3] = kOpaque | w[2] >> 8;
    }
}

// Copies the pixels [x, x + width) of view row y from the raster (bottom row first, three
// bytes a pixel) onto the canvas (top row first, one word a pixel), with the grid when asked.
// Grid lines lie at x = 16i and y = 16i for i 0-31, clipped to the canvas: none reaches
// x = 512 or y = 384, and the horizontal lines for i >= 24 fall below it.
void composeSpan(const ViewRaster& raster, bool gridVisible, int x, int width, int y, CanvasImage& canvas)
{
    CanvasPixel* to = canvasRow(canvas, y) + x;
    if (gridVisible && y % kViewCellPixels == 0) {
        std::fill_n(to, width, kGridPixel);
        return;
    }
    const std::uint8_t* from = rasterRow(raster, y) + x * kBytesPerPixel;
    convertPixels(from, to, width);
    if (gridVisible)
        for (int i = (kViewCellPixels - x % kViewCellPixels) % kViewCellPixels; i < width; i += kViewCellPixels)
            to[i] = kGridPixel;
}

}  // namespace

void composeCellRows(const ViewRaster& raster, bool gridVisible, int rowsAlike, int firstCellRow, int endCellRow,
                     CanvasImage& canvas)
{
    for (int top = firstCellRow * kViewCellPixels; top < endCellRow * kViewCellPixels; top += rowsAlike) {
        int composed = -1;
        for (int y = top; y < top + rowsAlike; ++y) {
            // A grid line is the one row of a run that differs from the others.
            if (composed < 0 || (gridVisible && y % kViewCellPixels == 0)) {
                composeSpan(raster, gridVisible, 0, kViewWidth, y, canvas);
                if (!gridVisible || y % kViewCellPixels != 0)
                    composed = y;
                continue;
            }
            std::memcpy(canvasRow(canvas, y), canvasRow(canvas, composed), kViewWidth * sizeof(CanvasPixel));
        }
    }
}

void composeCell(const ViewRaster& raster, bool gridVisible, CellPos cell, CanvasImage& canvas)
{
    const int top = cell.y * kViewCellPixels;
    for (int y = top; y < top + kViewCellPixels; ++y)
        composeSpan(raster, gridVisible, cell.x * kViewCellPixels, kViewCellPixels, y, canvas);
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
    std::fill_n(canvasRow(canvas, top) + left, kViewCellPixels, kCursorPixel);
    std::fill_n(canvasRow(canvas, bottom) + left, kViewCellPixels, kCursorPixel);
    for (int y = top; y <= bottom; ++y) {
        canvasRow(canvas, y)[left] = kCursorPixel;
        canvasRow(canvas, y)[right] = kCursorPixel;
    }
}

void composeCanvas(const ViewRaster& raster, bool gridVisible, CellPos cursorCell, CanvasImage& canvas)
{
    composeCellRows(raster, gridVisible, 1, 0, kCellsY, canvas);
    drawCursorOutline(cursorCell, canvas);
    // Composed from a raster the canvas knows nothing of: the next redraw starts afresh.
    canvas.shown.valid = false;
}
