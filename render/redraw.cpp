#include <cstring>

#include "render/internal.h"
#include "render/renderer.h"

namespace {

using CellMask = std::array<bool, kCells>;

bool mustRedrawEverything(const ShownCanvas& shown, ViewMode viewMode, bool gridVisible)
{
    return !shown.valid || shown.viewMode != viewMode || shown.gridVisible != gridVisible;
}

void markInGrid(CellPos cell, CellMask& mask)
{
    if (isInGrid(cell.x, cell.y))
        mask[cellNumber(cell.x, cell.y)] = true;
}

// The blend view draws the cells, the Spectrum view the attribute bytes; the cursor outline
// leaves one cell and enters another.
CellMask changedCells(const Picture& picture, ViewMode viewMode, CellPos cursorCell, const ShownCanvas& shown)
{
    CellMask changed{};
    const std::span<const Attribute, kCells> attributes = attributeArea(picture);
    for (int n = 0; n < kCells; ++n)
        changed[n] = viewMode == ViewMode::Blend ? picture.cells[n] != shown.cells[n]
                                                 : attributes[n] != shown.attributes[n];
    if (cursorCell != shown.cursorCell) {
        markInGrid(shown.cursorCell, changed);
        markInGrid(cursorCell, changed);
    }
    return changed;
}

CanvasRegion regionOf(const CellMask& changed)
{
    CanvasRegion region;
    for (int y = 0; y < kCellsY; ++y) {
        for (int x = 0; x < kCellsX;) {
            if (!changed[cellNumber(x, y)]) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < kCellsX && changed[cellNumber(x, y)])
                ++x;
            region.rects[region.count++] = {first * kViewCellPixels, y * kViewCellPixels,
                                            (x - first) * kViewCellPixels, kViewCellPixels};
        }
    }
    return region;
}

void remember(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell, ShownCanvas& shown)
{
    shown.valid = true;
    shown.viewMode = viewMode;
    shown.gridVisible = gridVisible;
    shown.cursorCell = cursorCell;
    shown.cells = picture.cells;
    const std::span<const Attribute, kCells> attributes = attributeArea(picture);
    std::memcpy(shown.attributes.data(), attributes.data(), kCells);
}

}  // namespace

CanvasRegion redraw(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell,
                    ViewRaster& raster, CanvasImage& canvas)
{
    CanvasRegion region;
    if (mustRedrawEverything(canvas.shown, viewMode, gridVisible)) {
        // Band by band, so each cell row is composed while its raster rows are still in cache.
        for (int y = 0; y < kCellsY; ++y) {
            renderCellRows(picture, viewMode, y, y + 1, raster);
            composeCellRows(raster, gridVisible, y, y + 1, canvas);
        }
        drawCursorOutline(cursorCell, canvas);
        region.rects[region.count++] = {0, 0, kViewWidth, kViewHeight};
    } else {
        const CellMask changed = changedCells(picture, viewMode, cursorCell, canvas.shown);
        for (int n = 0; n < kCells; ++n) {
            if (!changed[n])
                continue;
            const CellPos cell{n % kCellsX, n / kCellsX};
            renderCell(picture, viewMode, cell, raster);
            composeCell(raster, gridVisible, cell, canvas);
        }
        if (isInGrid(cursorCell.x, cursorCell.y) && changed[cellNumber(cursorCell.x, cursorCell.y)])
            drawCursorOutline(cursorCell, canvas);
        region = regionOf(changed);
    }
    remember(picture, viewMode, gridVisible, cursorCell, canvas.shown);
    return region;
}
