#include <memory>

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "render/renderer.h"
#include "tests/render/expect_pixel.h"
#include "tests/render/painted_canvas.h"

namespace {

struct CanvasTest : testing::Test {
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::unique_ptr<ViewRaster> raster = std::make_unique<ViewRaster>();
    std::unique_ptr<CanvasImage> canvas = std::make_unique<CanvasImage>();
    ShownCanvas shown;

    CanvasTest() { canvas->pixels.fill(0x5A); }
    void compose(bool gridVisible, CellPos cursorCell)
    {
        redrawAndPaint(*picture, ViewMode::Blend, gridVisible, cursorCell, shown, *canvas, *raster);
    }
};

bool onCursorBorder(int x, int y, CellPos cell)
{
    const int left = cell.x * kViewCellPixels;
    const int top = cell.y * kViewCellPixels;
    const bool inside = x >= left && x < left + 16 && y >= top && y < top + 16;
    return inside && (x == left || x == left + 15 || y == top || y == top + 15);
}

// Without the grid the canvas is the raster turned top row first, plus the outline.
TEST_F(CanvasTest, CanvasShowsTheRasterTopRowFirst)
{
    for (int n = 0; n < kCells; ++n)
        setCell(*picture, n % kCellsX, n / kCellsX, PaletteIndex(n % kPaletteSize));
    const CellPos cursor{7, 20};
    compose(false, cursor);
    expectPixel(*canvas, 0, 0, blendRgbOf(0));
    expectPixel(*canvas, 511, 383, blendRgbOf(767 % kPaletteSize));
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            if (!onCursorBorder(x, y, cursor)) {
                ASSERT_EQ(pixelAt(*canvas, x, y), pixelAt(*raster, x, y)) << x << ", " << y;
            }
        }
}

// The window paints band by band from what the canvas shows; the result must be the view
// rendered whole and composed.
TEST_F(CanvasTest, RedrawEqualsRenderViewThenComposeCanvas)
{
    for (int n = 0; n < kCells; ++n)
        setCell(*picture, n % kCellsX, n / kCellsX, PaletteIndex(n % kPaletteSize));
    auto expectedRaster = std::make_unique<ViewRaster>();
    auto expectedCanvas = std::make_unique<CanvasImage>();
    for (const ViewMode viewMode : {ViewMode::Blend, ViewMode::Zx}) {
        for (const bool grid : {false, true}) {
            renderView(*picture, viewMode, *expectedRaster);
            composeCanvas(*expectedRaster, grid, {9, 2}, *expectedCanvas);
            redrawAndPaint(*picture, viewMode, grid, {9, 2}, shown, *canvas, *raster);
            EXPECT_EQ(raster->pixels, expectedRaster->pixels) << "view " << int(viewMode) << ", grid " << grid;
            EXPECT_EQ(canvas->pixels, expectedCanvas->pixels) << "view " << int(viewMode) << ", grid " << grid;
        }
    }
}

TEST_F(CanvasTest, GridLinesStopAtTheCanvasEdges)
{
    compose(true, {5, 5});
    expectPixel(*canvas, 16, 200, kGrey);
    expectPixel(*canvas, 17, 200, kBlack);
    for (int x = 0; x < kViewWidth; ++x)
        expectPixel(*canvas, x, 383, x % 16 == 0 ? kGrey : kBlack);
    for (int y = 0; y < kViewHeight; ++y)
        expectPixel(*canvas, 511, y, y % 16 == 0 ? kGrey : kBlack);
}

// Over cells whose colours light every channel, a grid line replaces its own pixels and
// nothing of the pixels beside it.
TEST_F(CanvasTest, GridOverColourLeavesEveryChannelBesideIt)
{
    constexpr Rgb kPink{255, 127, 127};    // entry 18
    constexpr Rgb kPaleBlue{96, 96, 192};  // entry 56
    for (int n = 0; n < kCells; ++n)
        setCell(*picture, n % kCellsX, n / kCellsX, (n % kCellsX + n / kCellsX) % 2 != 0 ? 18 : 56);
    compose(true, {-1, -1});  // no cursor outline on the canvas
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            const Rgb cell = (x / 16 + y / 16) % 2 != 0 ? kPink : kPaleBlue;
            ASSERT_EQ(pixelAt(*canvas, x, y), x % 16 == 0 || y % 16 == 0 ? kGrey : cell) << x << ", " << y;
        }
}

// The outline lies on the square's border pixels, over the grid, and fills nothing.
TEST_F(CanvasTest, CursorOutlineOnTheBottomRightCell)
{
    compose(true, {31, 23});
    for (int i = 496; i <= 511; ++i) {
        expectPixel(*canvas, i, 368, kWhite);
        expectPixel(*canvas, i, 383, kWhite);
    }
    for (int i = 368; i <= 383; ++i) {
        expectPixel(*canvas, 496, i, kWhite);
        expectPixel(*canvas, 511, i, kWhite);
    }
    for (int y = 369; y <= 382; ++y)
        for (int x = 497; x <= 510; ++x)
            expectPixel(*canvas, x, y, kBlack);
    expectPixel(*canvas, 495, 368, kGrey);
    expectPixel(*canvas, 496, 367, kGrey);
}

// A drag that leaves the canvas passes cells off the grid; their squares are off the canvas.
TEST_F(CanvasTest, CursorOffTheGridDrawsNothing)
{
    for (const CellPos cell : {CellPos{-1, 0}, CellPos{0, -1}, CellPos{32, 5}, CellPos{5, 24},
                               CellPos{-100000, 100000}}) {
        compose(false, cell);
        int white = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                white += pixelAt(*canvas, x, y) == kWhite;
        EXPECT_EQ(white, 0) << "cell " << cell.x << ", " << cell.y;
    }
}

}  // namespace
