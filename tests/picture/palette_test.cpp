/*
 * Checks the palette against a hand-written table and probes the colour and lookup functions at
 * chosen bytes. The table is read by position, so a row's place in it is the palette index it
 * describes. The first test walks from index to attribute byte and back, and the last sweeps the
 * whole byte range, so together they pin down exactly which bytes the lookup accepts.
 */
#include "picture/palette.h"

#include <gtest/gtest.h>

namespace {

// Ink and paper are colour numbers 0 to 7, and bright is 0 or 1. In these rows blend is the mean
// of the ink and paper colours, channel by channel, rounded down: 0x56 mixes (255, 255, 0) with
// (255, 0, 0) into (255, 127, 0).
struct Row {
    int attribute, ink, paper, bright;
    Rgb blend;
};

// The published palette, row for row.
const Row kRows[kPaletteSize] = {
    {0x00, 0, 0, 0, {0, 0, 0}},       {0x40, 0, 0, 1, {0, 0, 0}},       {0x07, 7, 0, 0, {96, 96, 96}},
    {0x0E, 6, 1, 0, {96, 96, 96}},    {0x15, 5, 2, 0, {96, 96, 96}},    {0x1C, 4, 3, 0, {96, 96, 96}},
    {0x47, 7, 0, 1, {127, 127, 127}}, {0x4E, 6, 1, 1, {127, 127, 127}}, {0x55, 5, 2, 1, {127, 127, 127}},
    {0x5C, 4, 3, 1, {127, 127, 127}}, {0x3F, 7, 7, 0, {192, 192, 192}}, {0x7F, 7, 7, 1, {255, 255, 255}},
    {0x02, 2, 0, 0, {96, 0, 0}},      {0x42, 2, 0, 1, {127, 0, 0}},     {0x12, 2, 2, 0, {192, 0, 0}},
    {0x52, 2, 2, 1, {255, 0, 0}},     {0x17, 7, 2, 0, {192, 96, 96}},   {0x1E, 6, 3, 0, {192, 96, 96}},
    {0x57, 7, 2, 1, {255, 127, 127}}, {0x5E, 6, 3, 1, {255, 127, 127}}, {0x56, 6, 2, 1, {255, 127, 0}},
    {0x16, 6, 2, 0, {192, 96, 0}},    {0x06, 6, 0, 0, {96, 96, 0}},     {0x14, 4, 2, 0, {96, 96, 0}},
    {0x46, 6, 0, 1, {127, 127, 0}},   {0x54, 4, 2, 1, {127, 127, 0}},   {0x36, 6, 6, 0, {192, 192, 0}},
    {0x37, 7, 6, 0, {192, 192, 96}},  {0x76, 6, 6, 1, {255, 255, 0}},   {0x77, 7, 6, 1, {255, 255, 127}},
    {0x26, 6, 4, 0, {96, 192, 0}},    {0x66, 6, 4, 1, {127, 255, 0}},   {0x04, 4, 0, 0, {0, 96, 0}},
    {0x44, 4, 0, 1, {0, 127, 0}},     {0x24, 4, 4, 0, {0, 192, 0}},     {0x64, 4, 4, 1, {0, 255, 0}},
    {0x27, 7, 4, 0, {96, 192, 96}},   {0x2E, 6, 5, 0, {96, 192, 96}},   {0x67, 7, 4, 1, {127, 255, 127}},
    {0x6E, 6, 5, 1, {127, 255, 127}}, {0x65, 5, 4, 1, {0, 255, 127}},   {0x25, 5, 4, 0, {0, 192, 96}},
    {0x05, 5, 0, 0, {0, 96, 96}},     {0x0C, 4, 1, 0, {0, 96, 96}},     {0x45, 5, 0, 1, {0, 127, 127}},
    {0x4C, 4, 1, 1, {0, 127, 127}},   {0x2D, 5, 5, 0, {0, 192, 192}},   {0x2F, 7, 5, 0, {96, 192, 192}},
    {0x6D, 5, 5, 1, {0, 255, 255}},   {0x6F, 7, 5, 1, {127, 255, 255}}, {0x0D, 5, 1, 0, {0, 96, 192}},
    {0x4D, 5, 1, 1, {0, 127, 255}},   {0x01, 1, 0, 0, {0, 0, 96}},      {0x41, 1, 0, 1, {0, 0, 127}},
    {0x09, 1, 1, 0, {0, 0, 192}},     {0x49, 1, 1, 1, {0, 0, 255}},     {0x0F, 7, 1, 0, {96, 96, 192}},
    {0x1D, 5, 3, 0, {96, 96, 192}},   {0x4F, 7, 1, 1, {127, 127, 255}}, {0x5D, 5, 3, 1, {127, 127, 255}},
    {0x4B, 3, 1, 1, {127, 0, 255}},   {0x0B, 3, 1, 0, {96, 0, 192}},    {0x03, 3, 0, 0, {96, 0, 96}},
    {0x0A, 2, 1, 0, {96, 0, 96}},     {0x43, 3, 0, 1, {127, 0, 127}},   {0x4A, 2, 1, 1, {127, 0, 127}},
    {0x1B, 3, 3, 0, {192, 0, 192}},   {0x1F, 7, 3, 0, {192, 96, 192}},  {0x5B, 3, 3, 1, {255, 0, 255}},
    {0x5F, 7, 3, 1, {255, 127, 255}}, {0x13, 3, 2, 0, {192, 0, 96}},    {0x53, 3, 2, 1, {255, 0, 127}},
};

TEST(Palette, EveryEntryMatchesTheTable)
{
    for (int i = 0; i < kPaletteSize; ++i) {
        SCOPED_TRACE(i);
        const Row& row = kRows[i];
        const Attribute a = attributeOf(PaletteIndex(i));
        EXPECT_EQ(a, row.attribute);
        EXPECT_EQ(inkNumber(a), row.ink);
        EXPECT_EQ(paperNumber(a), row.paper);
        EXPECT_EQ(isBright(a), row.bright == 1);
        EXPECT_EQ(blendRgbOf(PaletteIndex(i)), row.blend);
        // Were a byte listed twice, the lookup could return only one of its two indices, and the
        // other row would fail here.
        EXPECT_EQ(findIndexByAttribute(a), PaletteIndex(i)) << "attribute bytes must be distinct";
    }
}

TEST(Palette, SpectrumColours)
{
    EXPECT_EQ(zxColourRgb(0, false), (Rgb{0, 0, 0}));
    // Brightness leaves black unchanged, yet 0x00 and 0x40 remain separate entries.
    EXPECT_EQ(zxColourRgb(0, true), (Rgb{0, 0, 0}));
    EXPECT_EQ(zxColourRgb(7, false), (Rgb{192, 192, 192}));
    EXPECT_EQ(zxColourRgb(2, true), (Rgb{255, 0, 0}));
    EXPECT_EQ(zxColourRgb(1, false), (Rgb{0, 0, 192}));
    EXPECT_EQ(zxColourRgb(4, true), (Rgb{0, 255, 0}));
    // Entry 20: bright yellow ink over bright red paper; flash never changes a colour.
    EXPECT_EQ(inkRgb(0x56), (Rgb{255, 255, 0}));
    EXPECT_EQ(paperRgb(0x56), (Rgb{255, 0, 0}));
    // 0xD6 is 0x56 with the flash bit, 0x80, added.
    EXPECT_EQ(inkRgb(0xD6), inkRgb(0x56));
    // Red goes in the lowest byte, then green, then blue.
    EXPECT_EQ((Rgb{1, 2, 3}).packed(), 0x030201u);
}

TEST(Palette, FindIndexByAttributeRejectsBytesOutsideThePalette)
{
    EXPECT_EQ(findIndexByAttribute(0x57), PaletteIndex(18));
    // The table has the reverse pairing, 0x01, whose blend is the same; the lookup must not swap
    // ink and paper to find it.
    EXPECT_EQ(findIndexByAttribute(0x08), std::nullopt);  // blue paper, black ink
    // This is 0x40, a listed byte, plus the flash bit, so the lookup must not mask that bit off.
    EXPECT_EQ(findIndexByAttribute(0xC0), std::nullopt);
    int found = 0;
    // The counter is an int because an 8-bit one would wrap to 0 after 255 and never end the loop.
    for (int b = 0; b < 256; ++b)
        found += findIndexByAttribute(std::uint8_t(b)).has_value();
    EXPECT_EQ(found, kPaletteSize);
    for (int b = 0x80; b < 256; ++b)
        EXPECT_FALSE(findIndexByAttribute(std::uint8_t(b))) << b;
}

}  // namespace
