#include "render/internal.h"
#include "render/renderer.h"

namespace {

constexpr int kSquare = 2;  // a swatch shows an 8 x 8 board of 2 x 2 squares

// Image row y (top first) is stored row 15 - y, as in the raster.
std::uint8_t* swatchPixel(SwatchImage& swatch, int x, int y)
{
    return swatch.pixels.data() + (kSwatchSize - 1 - y) * kSwatchRowBytes + x * kBytesPerPixel;
}

void drawBlendSwatch(PaletteIndex index, SwatchImage& swatch)
{
    const Rgb rgb = blendRgbOf(index);
    for (int y = 0; y < kSwatchSize; ++y)
        for (int x = 0; x < kSwatchSize; ++x)
            putPixel(swatchPixel(swatch, x, y), rgb);
}

// Paper on the even squares, so the top-left square is paper as on the screen.
void drawZxSwatch(PaletteIndex index, SwatchImage& swatch)
{
    const Attribute attribute = attributeOf(index);
    const Rgb ink = inkRgb(attribute);
    const Rgb paper = paperRgb(attribute);
    for (int y = 0; y < kSwatchSize; ++y)
        for (int x = 0; x < kSwatchSize; ++x)
            putPixel(swatchPixel(swatch, x, y), (x / kSquare + y / kSquare) % 2 != 0 ? ink : paper);
}

}  // namespace

void buildSwatches(ViewMode viewMode, Swatches& swatches)
{
    for (int i = 0; i < kPaletteSize; ++i) {
        switch (viewMode) {
        case ViewMode::Blend:
            drawBlendSwatch(PaletteIndex(i), swatches[i]);
            break;
        case ViewMode::Zx:
            drawZxSwatch(PaletteIndex(i), swatches[i]);
            break;
        }
    }
}
