/*
 * Builds the palette swatches for each view mode over prefilled images and checks every pixel of
 * every entry against the colours the palette functions give.
 */
#include <memory>

#include <gtest/gtest.h>

#include "render/renderer.h"
#include "tests/render/expect_pixel.h"

namespace {

// The fill makes a pixel that buildSwatches skips show up as (90, 90, 90) instead of a plausible
// black.
std::unique_ptr<Swatches> freshSwatches()
{
    auto swatches = std::make_unique<Swatches>();
    for (SwatchImage& swatch : *swatches)
        swatch.pixels.fill(0x5A);
    return swatches;
}

TEST(SwatchesTest, BlendSwatchesAreFlatBlendColours)
{
    const auto swatches = freshSwatches();
    buildSwatches(ViewMode::Blend, *swatches);
    for (int i = 0; i < kPaletteSize; ++i)
        for (int y = 0; y < kSwatchSize; ++y)
            for (int x = 0; x < kSwatchSize; ++x)
                expectPixel((*swatches)[i], x, y, blendRgbOf(PaletteIndex(i)));
}

TEST(SwatchesTest, ZxSwatchesAreChequersWithPaperTopLeft)
{
    const auto swatches = freshSwatches();
    buildSwatches(ViewMode::Zx, *swatches);

    // Fixed colours for one entry, independent of attributeOf. The squares are two pixels wide:
    // (1, 1) is still in the first paper square, (2, 0) is in the next, ink, and (15, 15) gives 7
    // + 7, even, so paper.
    const SwatchImage& orange = (*swatches)[20];
    expectPixel(orange, 0, 0, kBrightRed);
    expectPixel(orange, 1, 1, kBrightRed);
    expectPixel(orange, 2, 0, kBrightYellow);
    expectPixel(orange, 0, 2, kBrightYellow);
    expectPixel(orange, 15, 0, kBrightYellow);
    expectPixel(orange, 15, 15, kBrightRed);

    for (int i = 0; i < kPaletteSize; ++i) {
        const Attribute attribute = attributeOf(PaletteIndex(i));
        for (int y = 0; y < kSwatchSize; ++y)
            for (int x = 0; x < kSwatchSize; ++x)
                expectPixel((*swatches)[i], x, y, (x / 2 + y / 2) % 2 != 0 ? inkRgb(attribute) : paperRgb(attribute));
    }
}

}  // namespace
