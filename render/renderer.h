#pragma once

#include "picture/picture.h"
#include "render/images.h"
#include "render/view_mode.h"

// Redraws every pixel of the raster from the cells (Blend) or the screen image (Zx).
void renderView(const Picture& picture, ViewMode viewMode, ViewRaster& raster);

// Copies the raster onto the canvas, then the grid when asked, then the cursor outline.
void composeCanvas(const ViewRaster& raster, bool gridVisible, CellPos cursorCell, CanvasImage& canvas);

// renderView followed by composeCanvas, done only for the cells whose pixels differ from what
// the canvas last showed; a change of view or grid, or the first redraw, does everything.
// Returns the canvas pixels that changed. The raster must hold what the last redraw left.
CanvasRegion redraw(const Picture& picture, ViewMode viewMode, bool gridVisible, CellPos cursorCell,
                    ViewRaster& raster, CanvasImage& canvas);

void buildSwatches(ViewMode viewMode, Swatches& swatches);
