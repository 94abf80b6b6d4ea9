/*
 * Works out which canvas rectangles must be repainted by comparing the picture with the
 * ShownCanvas record of the last redraw, then brings that record up to date. A first call, or a
 * change of view mode or grid, gives one rectangle for the whole canvas; otherwise rows are
 * compared first and cells only within rows that differ. No pixels are drawn here, so the caller
 * has to paint the returned region.
 */
#include <cstring>

#include "render/renderer.h"

namespace {

bool mustRedrawEverything(const ShownCanvas& shown, ViewMode viewMode, bool gridVisible)
{
    return !shown.valid || shown.viewMode != viewMode || shown.gridVisible != gridVisible;
}

// The blend view draws the cells, the Spectrum view the attribute bytes: a row whose bytes
// all match what was shown looks as it did, which one comparison of 32 bytes tells.
bool rowLooksTheSame(const Picture& picture, ViewMode viewMode, int y, const ShownCanvas& shown)
{
    const int first = y * kCellsX;
    return viewMode == ViewMode::Blend
               ? std::memcmp(&picture.cells[first], &shown.cells[first], kCellsX * sizeof(PaletteIndex)) == 0
               : std::memcmp(&attributeArea(picture)[first], &shown.attributes[first], kCellsX) == 0;
}

bool cellLooksTheSame(const Picture& picture, ViewMode viewMode, int n, const ShownCanvas& shown)
{
    return viewMode == ViewMode::Blend ? picture.cells[n] == shown.cells[n]
                                       : attributeByte(picture, n) == shown.attributes[n];
}

// Copies both arrays whichever view is active. A row that differs only in the array the current
// view ignores is not copied, but switching views goes through rememberAll.
void rememberRow(const Picture& picture, int y, ShownCanvas& shown)
{
    const int first = y * kCellsX;
    std::memcpy(&shown.cells[first], &picture.cells[first], kCellsX * sizeof(PaletteIndex));
    std::memcpy(&shown.attributes[first], &attributeArea(picture)[first], kCellsX);
}

void rememberAll(const Picture& picture, ShownCanvas& shown)
{
    shown.cells = picture.cells;
    const std::span<const Attribute, kCells> attributes = attributeArea(picture);
    std::memcpy(shown.attributes.data(), attributes.data(), kCells);
}

// The cells that look different and the old and new cursor cells, row by row; each run of
// them in a row becomes one rectangle of the region.
void findChanges(const Picture& picture, ViewMode viewMode, CellPos cursorCell, ShownCanvas& shown,
                 CanvasRegion& region)
{
    const bool cursorMoved = cursorCell != shown.cursorCell;
    const auto isCursorCell = [&](int x, int y) {
        return cursorMoved && ((x == cursorCell.x && y == cursorCell.y) ||
                               (x == shown.cursorCell.x && y == shown.cursorCell.y));
    };
    for (int y = 0; y < kCellsY; ++y) {
        // A row with unchanged cells still needs scanning when the cursor left or entered it. A
        // cursor outside the grid matches no cell.
        const bool cursorRow = cursorMoved && (y == cursorCell.y || y == shown.cursorCell.y);
        const bool sameRow = rowLooksTheSame(picture, viewMode, y, shown);
        if (sameRow && !cursorRow)
            continue;
        for (int x = 0; x < kCellsX;) {
            const auto changed = [&](int cx) {
                return (!sameRow && !cellLooksTheSame(picture, viewMode, cellNumber(cx, y), shown)) ||
                       isCursorCell(cx, y);
            };
            if (!changed(x)) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < kCellsX && changed(x))
                ++x;
            // Cells 3 to 5 of row 2 give {48, 32, 48, 16}.
            region.rects[region.count++] = {first * kViewCellPixels, y * kViewCellPixels,
                                            (x - first) * kViewCellPixels, kViewCellPixels};
        }
        // Must follow the scan, which compares against the old row.
        if (!sameRow)
            rememberRow(picture, y, shown);
    }
}

}  // namespace

CanvasRegion redraw(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell,
                    ShownCanvas& shown)
{
    CanvasRegion region;
    if (mustRedrawEverything(shown, viewMode, gridVisible)) {
        region.rects[region.count++] = {0, 0, kViewWidth, kViewHeight};
        rememberAll(picture, shown);
    } else {
        findChanges(picture, viewMode, cursorCell, shown, region);
    }
    shown.valid = true;
    shown.viewMode = viewMode;
    shown.gridVisible = gridVisible;
    // Stored only after findChanges, which needs the previous position to repaint the cell the
    // outline leaves.
    shown.cursorCell = cursorCell;
    return region;
}
