#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "picture/picture.h"
#include "render/renderer.h"
#include "tests/render/expect_pixel.h"
#include "tests/render/painted_canvas.h"

namespace {

constexpr Rgb kBluePaper{0, 0, 192};

// Large images live on the heap; the raster starts filled with a non-black byte so a render
// that skips pixels shows up.
struct ViewTest : testing::Test {
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::unique_ptr<ViewRaster> raster = std::make_unique<ViewRaster>();

    ViewTest() { raster->pixels.fill(0x5A); }
    void render(ViewMode viewMode) { renderView(*picture, viewMode, *raster); }
};

// Every pixel of the 16 x 16 square of cell (cx, cy) in the Spectrum view: paper where the
// Spectrum pixel's x + y is even (so at the cell's top-left), ink where it is odd.
void expectZxChequer(const ViewRaster& raster, int cx, int cy, Rgb ink, Rgb paper)
{
    for (int y = 0; y < kViewCellPixels; ++y)
        for (int x = 0; x < kViewCellPixels; ++x)
            expectPixel(raster, cx * kViewCellPixels + x, cy * kViewCellPixels + y,
                        (x / 2 + y / 2) % 2 != 0 ? ink : paper);
}

void expectCellFlat(const ViewRaster& raster, int cx, int cy, Rgb rgb)
{
    for (int y = 0; y < kViewCellPixels; ++y)
        for (int x = 0; x < kViewCellPixels; ++x)
            expectPixel(raster, cx * kViewCellPixels + x, cy * kViewCellPixels + y, rgb);
}

TEST_F(ViewTest, NewPictureIsBlackInBothViews)
{
    for (const ViewMode viewMode : {ViewMode::Blend, ViewMode::Zx}) {
        raster->pixels.fill(0x5A);
        render(viewMode);
        EXPECT_TRUE(std::all_of(raster->pixels.begin(), raster->pixels.end(), [](auto byte) { return byte == 0; }))
            << "view " << int(viewMode);
    }
}

TEST_F(ViewTest, Entry20IsOrangeInBlendAndYellowOnRedChequerInZx)
{
    setCell(*picture, 3, 2, 20);
    setCell(*picture, 31, 23, 20);

    render(ViewMode::Blend);
    expectCellFlat(*raster, 3, 2, {255, 127, 0});
    expectCellFlat(*raster, 31, 23, {255, 127, 0});
    expectCellFlat(*raster, 4, 2, kBlack);

    render(ViewMode::Zx);
    expectPixel(*raster, 48, 32, kBrightRed);
    expectZxChequer(*raster, 3, 2, kBrightYellow, kBrightRed);
    expectZxChequer(*raster, 31, 23, kBrightYellow, kBrightRed);
    expectCellFlat(*raster, 4, 2, kBlack);
    expectCellFlat(*raster, 3, 3, kBlack);
}

// A file read may store attribute bytes outside the palette while the cells keep their old
// indices: the Spectrum view shows the bytes, the blend view the cells.
TEST_F(ViewTest, ZxViewShowsAttributeBytesBlendViewShowsCells)
{
    setAttributeByte(*picture, cellNumber(5, 1), 0x08);  // blue paper, black ink
    setAttributeByte(*picture, cellNumber(6, 1), 0xD1);  // flash (ignored), bright, red paper, blue ink

    render(ViewMode::Zx);
    expectZxChequer(*raster, 5, 1, kBlack, kBluePaper);
    expectZxChequer(*raster, 6, 1, {0, 0, 255}, kBrightRed);

    render(ViewMode::Blend);
    expectCellFlat(*raster, 5, 1, kBlack);
    expectCellFlat(*raster, 6, 1, kBlack);
}

// Flash (bit 7) is never shown: an attribute file of 768 bytes 0x87 shows white ink on black
// paper, exactly as 0x07 does, in the view and on the canvas, whole or cell by cell.
TEST_F(ViewTest, FlashBitDrawsAsIfClear)
{
    constexpr Rgb kWhite{192, 192, 192};
    for (int n = 0; n < kCells; ++n)
        setAttributeByte(*picture, n, 0x87);
    render(ViewMode::Zx);
    expectZxChequer(*raster, 0, 0, kWhite, kBlack);
    expectZxChequer(*raster, 13, 7, kWhite, kBlack);
    expectZxChequer(*raster, 31, 23, kWhite, kBlack);
    auto canvas = std::make_unique<CanvasImage>();
    ShownCanvas shown;
    redrawAndPaint(*picture, ViewMode::Zx, false, {0, 0}, shown, *canvas, *raster);
    expectPixel(*canvas, 16 * 13 + 2, 16 * 7, kWhite);  // Spectrum pixel (105, 56): ink
    const std::vector<std::uint8_t> flashing(raster->pixels.begin(), raster->pixels.end());

    for (int n = 0; n < kCells; ++n)
        setAttributeByte(*picture, n, 0x07);
    auto plain = std::make_unique<ViewRaster>();
    renderView(*picture, ViewMode::Zx, *plain);
    EXPECT_TRUE(std::equal(flashing.begin(), flashing.end(), plain->pixels.begin()));

    // One cell turned back to 0x87 after a redraw of 0x07: it still shows white on black.
    redrawAndPaint(*picture, ViewMode::Zx, false, {0, 0}, shown, *canvas, *raster);
    setAttributeByte(*picture, cellNumber(20, 11), 0x87);
    redrawAndPaint(*picture, ViewMode::Zx, false, {0, 0}, shown, *canvas, *raster);
    expectZxChequer(*raster, 20, 11, kWhite, kBlack);
    expectPixel(*canvas, 16 * 20 + 2, 16 * 11, kWhite);
}

TEST_F(ViewTest, BlendViewFillsEveryCellWithItsBlendColour)
{
    for (int n = 0; n < kCells; ++n)
        setCell(*picture, n % kCellsX, n / kCellsX, PaletteIndex((n * 7) % kPaletteSize));
    render(ViewMode::Blend);
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            ASSERT_EQ(pixelAt(*raster, x, y), blendRgbOf(cellAt(*picture, x / 16, y / 16))) << x << ", " << y;
}

// Attribute bytes that disagree with their cells: another entry's byte, or no entry's. The
// blend view, rendered whole or one changed cell at a time, shows the cells.
TEST_F(ViewTest, BlendViewShowsTheCellsNotTheirAttributeBytes)
{
    constexpr Rgb kOrange{255, 127, 0};    // entry 20
    constexpr Rgb kPaleBlue{96, 96, 192};  // entry 57
    clearTo(*picture, 20);
    setCell(*picture, 5, 1, 57);
    setAttributeByte(*picture, cellNumber(5, 1), 0x57);  // entry 18's byte, (255, 127, 127)
    setAttributeByte(*picture, cellNumber(6, 1), 0x1D);  // entry 57's byte
    setAttributeByte(*picture, cellNumber(7, 1), 0x08);  // no entry's byte
    render(ViewMode::Blend);
    expectCellFlat(*raster, 5, 1, kPaleBlue);
    expectCellFlat(*raster, 6, 1, kOrange);
    expectCellFlat(*raster, 7, 1, kOrange);

    auto canvas = std::make_unique<CanvasImage>();
    ShownCanvas shown;
    redrawAndPaint(*picture, ViewMode::Blend, false, {0, 0}, shown, *canvas, *raster);
    setCell(*picture, 9, 9, 57);
    setAttributeByte(*picture, cellNumber(9, 9), 0x57);
    redrawAndPaint(*picture, ViewMode::Blend, false, {0, 0}, shown, *canvas, *raster);  // repaints cell (9, 9) alone
    expectCellFlat(*raster, 9, 9, kPaleBlue);
}

// The byte of pixel row r, byte column c sits at ((r & 0xC0) << 5) | ((r & 7) << 8) |
// ((r & 0x38) << 2) | c: the third of the screen, the row within the character cell, then the
// character row. Each case lights one byte over an empty bitmap: its eight Spectrum pixels, a
// 16 x 2 strip of the view, and nothing else show ink.
TEST_F(ViewTest, ZxViewReadsEachRowFromItsInterleavedAddress)
{
    const struct {
        int row, column, offset;
    } cases[] = {
        {0, 3, 3},      {0, 31, 31},     {1, 3, 259},    {1, 31, 287},    {7, 3, 1795},  {7, 31, 1823},
        {8, 3, 35},     {8, 31, 63},     {63, 3, 2019},  {63, 31, 2047},  {64, 3, 2051}, {64, 31, 2079},
        {100, 3, 3203}, {100, 31, 3231}, {191, 3, 6115}, {191, 31, 6143},
    };
    clearTo(*picture, 20);  // bright yellow ink, bright red paper
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        std::fill_n(picture->screen.begin(), kBitmapBytes, std::uint8_t(0));
        picture->screen[c.offset] = 0xFF;
        render(ViewMode::Zx);
        for (int y = 2 * c.row; y < 2 * c.row + 2; ++y)
            for (int x = 16 * c.column; x < 16 * c.column + 16; ++x)
                expectPixel(*raster, x, y, kBrightYellow);
        int inkPixels = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                inkPixels += pixelAt(*raster, x, y) == kBrightYellow;
        EXPECT_EQ(inkPixels, 32);
    }
}

// Any bitmap and every attribute byte, against the rule itself: the bitmap byte of Spectrum
// row r and column c sits at its interleaved address, bit 7 leftmost, set bits ink.
TEST_F(ViewTest, ZxViewFollowsTheBitmapAddressRuleForAnyBytes)
{
    std::uint32_t seed = 12345;
    for (int i = 0; i < kBitmapBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        picture->screen[i] = std::uint8_t(seed >> 16);
    }
    for (int n = 0; n < kCells; ++n)
        setAttributeByte(*picture, n, Attribute(n % 256));
    render(ViewMode::Zx);
    for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
            const int r = y / 2;
            const int c = x / 16;
            const bool ink = (picture->screen[bitmapOffset(r, c)] >> (7 - (x / 2) % 8)) & 1;
            const Attribute a = attributeByte(*picture, cellNumber(c, r / 8));
            ASSERT_EQ(pixelAt(*raster, x, y), ink ? inkRgb(a) : paperRgb(a)) << x << ", " << y;
        }
    }
}

}  // namespace
