#include "render/renderer.h"

#include <array>
#include <cstring>
#include <memory>

#include "render/internal.h"

namespace {

// Two Spectrum pixels (four view pixels, 12 bytes) for every attribute byte and every value
// of two bitmap bits, left pixel in the high bit, padded to 16 bytes so one store writes
// them. The table is fixed at compile time, so a render builds nothing. Bright is honoured
// and flash ignored through inkRgb and paperRgb.
using PairPattern = std::array<std::uint8_t, 16>;
using PairPatterns = std::array<std::array<PairPattern, 4>, 256>;

constexpr PairPatterns buildPairPatterns()
{
    PairPatterns table{};
    for (int a = 0; a < 256; ++a) {
        const Rgb ink = inkRgb(Attribute(a));
        const Rgb paper = paperRgb(Attribute(a));
        for (int bits = 0; bits < 4; ++bits) {
            for (int i = 0; i < 4; ++i) {
                const Rgb rgb = (bits & (i < 2 ? 2 : 1)) != 0 ? ink : paper;
                table[a][bits][3 * i] = rgb.b;
                table[a][bits][3 * i + 1] = rgb.g;
                table[a][bits][3 * i + 2] = rgb.r;
            }
        }
    }
    return table;
}

constexpr PairPatterns kPairPatterns = buildPairPatterns();
constexpr int kPairBytes = 2 * 2 * kBytesPerPixel;  // 12

// Spectrum pixel row r covers view rows 2r and 2r + 1. Each 16-byte store spills four bytes
// past its pixels, which the next store overwrites. The row is built in view row 2r + 1,
// which is stored first in memory, so the spill past its end falls on the start of view row
// 2r; that row is then copied from it in full.
void renderZxRow(const Picture& picture, int r, ViewRaster& raster)
{
    const Attribute* attributes = attributeArea(picture).data() + (r / kCellPixels) * kCellsX;
    std::uint8_t* built = rasterRow(raster, 2 * r + 1);
    std::uint8_t* p = built;
    for (int c = 0; c < kCellsX; ++c) {
        const std::uint8_t bits = picture.screen[bitmapOffset(r, c)];
        const auto& patterns = kPairPatterns[attributes[c]];
        for (int shift = 6; shift >= 0; shift -= 2, p += kPairBytes)
            std::memcpy(p, patterns[(bits >> shift) & 3].data(), sizeof(PairPattern));
    }
    std::memcpy(rasterRow(raster, 2 * r), built, kRasterRowBytes);
}

// Two blend pixels as six bytes in the low bytes of a word, so one 8-byte store writes both.
constexpr std::uint64_t pixelPair(Rgb rgb)
{
    const std::uint64_t bgr = rgb.b | (rgb.g << 8) | (std::uint32_t(rgb.r) << 16);
    return bgr | (bgr << 24);
}

// The cell row's sixteen stored rows are contiguous. The bottom one is built, then copied
// upward by doubling blocks: four large copies instead of fifteen small ones. The last 8-byte
// store spills past the built row onto the next, which the copies overwrite.
void renderBlendCellRow(const Picture& picture, int y, ViewRaster& raster)
{
    std::uint8_t* built = rasterRow(raster, (y + 1) * kViewCellPixels - 1);
    std::uint8_t* p = built;
    for (int x = 0; x < kCellsX; ++x) {
        const std::uint64_t pair = pixelPair(blendRgbOf(cellAt(picture, x, y)));
        for (int i = 0; i < kViewCellPixels / 2; ++i, p += 2 * kBytesPerPixel)
            std::memcpy(p, &pair, sizeof pair);
    }
    for (int rows = 1; rows < kViewCellPixels; rows *= 2)
        std::memcpy(built + rows * kRasterRowBytes, built, rows * kRasterRowBytes);
}

}  // namespace

void renderView(const Picture& picture, ViewMode viewMode, ViewRaster& raster)
{
    switch (viewMode) {
    case ViewMode::Blend:
        for (int y = 0; y < kCellsY; ++y)
            renderBlendCellRow(picture, y, raster);
        return;
    case ViewMode::Zx:
        for (int r = 0; r < kScreenPixelsY; ++r)
            renderZxRow(picture, r, raster);
        return;
    }
}

void renderShownView(const Picture& picture, const ShownCanvas& shown, ViewRaster& raster)
{
    if (!shown.valid) {
        renderView(picture, shown.viewMode, raster);
        return;
    }
    auto view = std::make_unique<Picture>(picture);
    view->cells = shown.cells;
    std::memcpy(view->screen.data() + kAttributeOffset, shown.attributes.data(), kCells);
    renderView(*view, shown.viewMode, raster);
}
