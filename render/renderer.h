#pragma once

#include "picture/picture.h"
#include "render/images.h"
#include "render/view_mode.h"

// Redraws every pixel of the raster from the cells (Blend) or the screen image (Zx).
void renderView(const Picture& picture, ViewMode viewMode, ViewRaster& raster);

// The view the canvas last showed, without grid or cursor, as the raster exports write it:
// a preview on screen is in it, as the user sees it. The picture gives the bitmap, and the
// whole view before anything was shown.
void renderShownView(const Picture& picture, const ShownCanvas& shown, ViewRaster& raster);

// Copies the raster onto the canvas, then the grid when asked, then the cursor outline.
void composeCanvas(const ViewRaster& raster, bool gridVisible, CellPos cursorCell, CanvasImage& canvas);

// Makes the picture, view, grid and cursor what the canvas shows, and returns the canvas
// pixels whose look changed: the cells that differ from what was shown, a preview's old and
// new cells, the old and new cursor cell; everything after a change of view or grid, or the
// first time. Nothing is drawn: the canvas is painted from what it shows when it is asked.
CanvasRegion redraw(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell,
                    ShownCanvas& shown);

// Cells [firstCell, endCell) of one cell row as the canvas shows them, grid and cursor
// outline included, at their own x in the band; the rest of the band is left as it was.
// The picture gives the bitmap, which never changes.
void drawCanvasCells(const Picture& picture, const ShownCanvas& shown, int cellRow, int firstCell, int endCell,
                     CanvasBand& band);

// The whole canvas as it is shown.
void drawCanvas(const Picture& picture, const ShownCanvas& shown, CanvasImage& canvas);

void buildSwatches(ViewMode viewMode, Swatches& swatches);
