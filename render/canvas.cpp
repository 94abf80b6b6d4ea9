#include <algorithm>
#include <cstring>
#include <memory>

#include "render/internal.h"
#include "render/renderer.h"

namespace {

constexpr CanvasPixel kOpaque = 0xFF000000u;
constexpr CanvasPixel kGridPixel = kOpaque | 0x7F7F7Fu;    // (127, 127, 127)
constexpr CanvasPixel kCursorPixel = kOpaque | 0xFFFFFFu;  // (255, 255, 255)

CanvasPixel* canvasRow(CanvasImage& canvas, int y) { return canvas.pixels.data() + y * kViewWidth; }

constexpr CanvasPixel canvasPixelOf(Rgb rgb) { return kOpaque | std::uint32_t(rgb.r) << 16 | rgb.g << 8 | rgb.b; }

// The one-pixel border of a cell's 16 x 16 square, from its top-left pixel in rows of 512.
void outlineCell(CanvasPixel* topLeft)
{
    constexpr int kLast = kViewCellPixels - 1;
    std::fill_n(topLeft, kViewCellPixels, kCursorPixel);
    std::fill_n(topLeft + kLast * kViewWidth, kViewCellPixels, kCursorPixel);
    for (int y = 1; y < kLast; ++y) {
        topLeft[y * kViewWidth] = kCursorPixel;
        topLeft[y * kViewWidth + kLast] = kCursorPixel;
    }
}

// Cells are drawn in a band of 16 rows of 512 pixels, from its top-left pixel: each cell at
// its own x. A blend cell is one colour, so the band's first row is filled and copied down.
void drawBlendCells(const ShownCanvas& shown, int cellRow, int firstCell, int endCell, CanvasPixel* top)
{
    CanvasPixel* first = top + firstCell * kViewCellPixels;
    for (int x = firstCell; x < endCell; ++x)
        std::fill_n(top + x * kViewCellPixels, kViewCellPixels,
                    canvasPixelOf(blendRgbOf(shown.cells[cellNumber(x, cellRow)])));
    const std::size_t bytes = std::size_t(endCell - firstCell) * kViewCellPixels * sizeof(CanvasPixel);
    for (int y = 1; y < kViewCellPixels; ++y)
        std::memcpy(first + y * kViewWidth, first, bytes);
}

// Each Spectrum pixel is two by two canvas pixels, ink where its bitmap bit is set (the left
// pixel in the high bit). Bright is honoured and flash ignored through inkRgb and paperRgb.
void drawZxCells(const Picture& picture, const ShownCanvas& shown, int cellRow, int firstCell, int endCell,
                 CanvasPixel* top)
{
    for (int x = firstCell; x < endCell; ++x) {
        const Attribute attribute = shown.attributes[cellNumber(x, cellRow)];
        const CanvasPixel ink = canvasPixelOf(inkRgb(attribute));
        const CanvasPixel paper = canvasPixelOf(paperRgb(attribute));
        for (int r = 0; r < kCellPixels; ++r) {
            const unsigned bits = picture.screen[bitmapOffset(cellRow * kCellPixels + r, x)];
            CanvasPixel* row = top + 2 * r * kViewWidth + x * kViewCellPixels;
            for (int i = 0; i < kCellPixels; ++i)
                row[2 * i] = row[2 * i + 1] = (bits >> (kCellPixels - 1 - i) & 1) != 0 ? ink : paper;
            std::memcpy(row + kViewWidth, row, kViewCellPixels * sizeof(CanvasPixel));
        }
    }
}

// The grid line along each cell's top and left edge, as composeSpan draws it.
void drawGridOverCells(int firstCell, int endCell, CanvasPixel* top)
{
    const int left = firstCell * kViewCellPixels;
    std::fill_n(top + left, (endCell - firstCell) * kViewCellPixels, kGridPixel);
    for (int y = 1; y < kViewCellPixels; ++y)
        for (int x = left; x < endCell * kViewCellPixels; x += kViewCellPixels)
            top[y * kViewWidth + x] = kGridPixel;
}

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

// A cell off the grid (the pointer dragged outside the canvas) has its whole square off the
// canvas, so nothing is drawn.
void drawCursorOutline(CellPos cell, CanvasImage& canvas)
{
    if (isInGrid(cell.x, cell.y))
        outlineCell(canvasRow(canvas, cell.y * kViewCellPixels) + cell.x * kViewCellPixels);
}

}  // namespace

void composeCanvas(const ViewRaster& raster, bool gridVisible, CellPos cursorCell, CanvasImage& canvas)
{
    for (int y = 0; y < kViewHeight; ++y)
        composeSpan(raster, gridVisible, 0, kViewWidth, y, canvas);
    drawCursorOutline(cursorCell, canvas);
}

void drawCanvasCells(const Picture& picture, const ShownCanvas& shown, int cellRow, int firstCell, int endCell,
                     CanvasBand& band)
{
    CanvasPixel* top = band.pixels.data();
    switch (shown.viewMode) {
    case ViewMode::Blend:
        drawBlendCells(shown, cellRow, firstCell, endCell, top);
        break;
    case ViewMode::Zx:
        drawZxCells(picture, shown, cellRow, firstCell, endCell, top);
        break;
    }
    if (shown.gridVisible)
        drawGridOverCells(firstCell, endCell, top);
    const CellPos cursor = shown.cursorCell;
    if (cursor.y == cellRow && cursor.x >= firstCell && cursor.x < endCell)
        outlineCell(top + cursor.x * kViewCellPixels);
}

void drawCanvas(const Picture& picture, const ShownCanvas& shown, CanvasImage& canvas)
{
    auto band = std::make_unique<CanvasBand>();
    for (int y = 0; y < kCellsY; ++y) {
        drawCanvasCells(picture, shown, y, 0, kCellsX, *band);
        std::memcpy(canvasRow(canvas, y * kViewCellPixels), band->pixels.data(), sizeof band->pixels);
    }
}
