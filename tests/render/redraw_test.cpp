/*
 * Changes picture, cursor, view and grid between redraws and checks each redraw in two ways: the
 * images it leaves, and the exact rectangles it returns. The fixture keeps one ShownCanvas, canvas
 * and raster for a whole test, so a redraw builds on what the last one left. Tests set the
 * fixture's fields, call redrawNow, and then compare with a render from scratch or with rectangles
 * worked out by hand in canvas pixels.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "render/renderer.h"
#include "tests/render/expect_pixel.h"
#include "tests/render/painted_canvas.h"

// Found by argument-dependent lookup, so it sits in the rectangle's namespace.
static void PrintTo(const PixelRect& r, std::ostream* os)
{
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

std::vector<PixelRect> rectsOf(const CanvasRegion& region)
{
    // Only the first count entries belong to the region, so the comparison must stop there.
    return {region.rects.begin(), region.rects.begin() + region.count};
}

// The index of the first element that differs, -1 when none does.
template <typename Array>
int firstDifference(const Array& a, const Array& b)
{
    // The three-iterator form does not check where b ends. Sharing one Array type keeps the two
    // the same length, as the images' fixed-size pixel arrays are.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin());
    return mismatch.first == a.end() ? -1 : int(mismatch.first - a.begin());
}

// A redraw repaints only what changed; the canvas it leaves painted and the view an export
// writes must be what a redraw of everything into fresh images gives.
struct RedrawTest : testing::Test {
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::unique_ptr<ViewRaster> raster = std::make_unique<ViewRaster>();
    std::unique_ptr<CanvasImage> canvas = std::make_unique<CanvasImage>();
    ShownCanvas shown;
    ViewMode viewMode = ViewMode::Blend;
    bool grid = false;
    CellPos cursor{0, 0};

    // As a canvas word this is 0x0000005A, with alpha 0. Composed pixels are opaque, so one that
    // is never painted cannot match.
    RedrawTest() { canvas->pixels.fill(0x5A); }
    std::vector<PixelRect> redrawNow()
    {
        return rectsOf(redrawAndPaint(*picture, viewMode, grid, cursor, shown, *canvas, *raster));
    }

    // Call it after redrawNow with nothing changed in between: it renders the picture, view, grid
    // and cursor as they are now, while raster and canvas date from the last redraw.
    void expectSameAsWholeRedraw(const char* step) const
    {
        auto wholeRaster = std::make_unique<ViewRaster>();
        auto wholeCanvas = std::make_unique<CanvasImage>();
        wholeRaster->pixels.fill(0x5A);
        renderView(*picture, viewMode, *wholeRaster);
        composeCanvas(*wholeRaster, grid, cursor, *wholeCanvas);
        EXPECT_EQ(firstDifference(raster->pixels, wholeRaster->pixels), -1) << "raster byte, after " << step;
        EXPECT_EQ(firstDifference(canvas->pixels, wholeCanvas->pixels), -1) << "canvas pixel, after " << step;
    }
};

TEST_F(RedrawTest, EveryStepLeavesWhatAWholeRedrawGives)
{
    struct Step {
        const char* name;
        std::function<void(RedrawTest&)> change;
    };
    // The steps add up, each changing the state the one before left: the cell on a grid line needs
    // the grid already on, and the circle is drawn in the Spectrum view.
    const Step steps[] = {
        {"start", [](RedrawTest&) {}},
        {"pen cell under the cursor", [](RedrawTest& t) { setCell(*t.picture, 0, 0, 20); }},
        {"pen drag to another cell", [](RedrawTest& t) { setCell(*t.picture, 1, 0, 20), t.cursor = {1, 0}; }},
        {"cursor off the grid", [](RedrawTest& t) { t.cursor = {-1, 3}; }},
        {"cursor back on", [](RedrawTest& t) { t.cursor = {31, 23}; }},
        {"grid on", [](RedrawTest& t) { t.grid = true; }},
        {"cell on a grid line", [](RedrawTest& t) { setCell(*t.picture, 5, 5, 53); }},
        {"Spectrum view", [](RedrawTest& t) { t.viewMode = ViewMode::Zx; }},
        {"circle", [](RedrawTest& t) { drawCircle(*t.picture, 16, 12, 7, 31), t.cursor = {9, 12}; }},
        {"attribute byte outside the palette", [](RedrawTest& t) { setAttributeByte(*t.picture, 100, 0x08); }},
        {"blend view", [](RedrawTest& t) { t.viewMode = ViewMode::Blend; }},
        {"grid off", [](RedrawTest& t) { t.grid = false; }},
        {"cleared", [](RedrawTest& t) { clearTo(*t.picture, 11); }},
    };
    for (const Step& step : steps) {
        step.change(*this);
        redrawNow();
        expectSameAsWholeRedraw(step.name);
    }
}

// A line preview drawn, moved and shrunk: the cells the longer preview drew must come back.
TEST_F(RedrawTest, AShrinkingPreviewRestoresTheCellsItDrewBefore)
{
    // The second pass reuses the shown state of the first, so its opening redraw also covers a
    // switch of view.
    for (const ViewMode view : {ViewMode::Blend, ViewMode::Zx}) {
        viewMode = view;
        redrawNow();
        for (const CellPos end : {CellPos{20, 15}, CellPos{22, 9}, CellPos{4, 3}, CellPos{2, 2}}) {
            beginPreview(*picture);
            drawLine(*picture, 2, 2, end.x, end.y, 37);
            cursor = end;
            redrawNow();
            expectSameAsWholeRedraw("a preview move");
            // The preview ends only after the check, since the whole redraw must still find the
            // line in the picture.
            endPreview(*picture);
        }
        redrawNow();  // the tool changed: no preview any more
        expectSameAsWholeRedraw("the preview was cancelled");
    }
}

TEST_F(RedrawTest, TheRegionHoldsTheChangedCellsAsRunsPerRow)
{
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{0, 0, 512, 384}})) << "first redraw";
    EXPECT_EQ(redrawNow(), std::vector<PixelRect>{}) << "nothing changed";

    cursor = {3, 4};
    // Both the cell the cursor left and the one it entered are repainted: cell (3, 4) starts at 3
    // * 16 = 48, 4 * 16 = 64.
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{0, 0, 16, 16}, {48, 64, 16, 16}})) << "cursor moved";

    // Cells 5 to 7 touch and form one run, x 80 and width 48. Cell 8 is unchanged, so cell 9
    // starts a run of its own at 144.
    for (const int x : {5, 6, 7, 9})
        setCell(*picture, x, 2, 20);
    setCell(*picture, 31, 23, 20);
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{80, 32, 48, 16}, {144, 32, 16, 16}, {496, 368, 16, 16}}))
        << "cells painted";

    setCell(*picture, 5, 2, 20);
    EXPECT_EQ(redrawNow(), std::vector<PixelRect>{}) << "painted again in the same colour";

    setAttributeByte(*picture, cellNumber(8, 8), 0x08);
    EXPECT_EQ(redrawNow(), std::vector<PixelRect>{}) << "the blend view does not show attribute bytes";
    viewMode = ViewMode::Zx;
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{0, 0, 512, 384}})) << "view switched";
    // Cell (8, 8) was already painted with its new byte by the full repaint at the view switch, so
    // only (8, 9) is listed.
    setAttributeByte(*picture, cellNumber(8, 9), 0x08);
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{128, 144, 16, 16}})) << "the Spectrum view does";

    grid = true;
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{0, 0, 512, 384}})) << "grid on";
}

TEST_F(RedrawTest, APreviewThatShrinksRepaintsItsOldCells)
{
    // Uses up the full first repaint, so the regions below hold only what the previews change.
    redrawNow();
    beginPreview(*picture);
    drawLine(*picture, 2, 2, 9, 2, 20);
    cursor = {9, 2};
    // The old cursor cell, then the line's eight cells 2 to 9: x 32, width 8 * 16 = 128.
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{0, 0, 16, 16}, {32, 32, 128, 16}}));
    endPreview(*picture);

    beginPreview(*picture);
    drawLine(*picture, 2, 2, 4, 2, 20);
    cursor = {4, 2};
    // No redraw ran between the two previews, so the region is measured against the longer line.
    // Cells 2 and 3 look the same, cell 4 gains the cursor, and 5 to 9 lose the line: six cells
    // from x 64, width 96.
    EXPECT_EQ(redrawNow(), (std::vector<PixelRect>{{64, 32, 96, 16}}));
    endPreview(*picture);
}

}  // namespace
