#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Spectrum attribute byte: ink bits 0-2, paper bits 3-5, bright bit 6, flash bit 7.
using Attribute = std::uint8_t;
// Index 0-71 into the palette; what a cell stores.
using PaletteIndex = std::uint8_t;

inline constexpr int kPaletteSize = 72;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(Rgb, Rgb) = default;
    // Red in bits 0-7, green in 8-15, blue in 16-23.
    constexpr std::uint32_t packed() const { return r | (g << 8) | (b << 16); }
};

struct PaletteEntry {
    Attribute attribute = 0;
    Rgb blendRgb;
};

using Palette = std::array<PaletteEntry, kPaletteSize>;

// Spectrum colour numbers: bit 0 blue, bit 1 red, bit 2 green.
constexpr Rgb zxColourRgb(int number, bool bright)
{
    const std::uint8_t on = bright ? 255 : 192;
    return {std::uint8_t(number & 2 ? on : 0), std::uint8_t(number & 4 ? on : 0),
            std::uint8_t(number & 1 ? on : 0)};
}

constexpr bool isBright(Attribute attribute) { return (attribute & 0x40) != 0; }
constexpr int inkNumber(Attribute attribute) { return attribute & 7; }
constexpr int paperNumber(Attribute attribute) { return (attribute >> 3) & 7; }

// The flash bit is ignored: no view shows it.
constexpr Rgb inkRgb(Attribute attribute) { return zxColourRgb(inkNumber(attribute), isBright(attribute)); }
constexpr Rgb paperRgb(Attribute attribute) { return zxColourRgb(paperNumber(attribute), isBright(attribute)); }

namespace detail {

// The palette order is also the swatch bar order and the meaning of every ".vtl" byte.
inline constexpr std::array<Attribute, kPaletteSize> kPaletteAttributes = {
    0x00, 0x40, 0x07, 0x0E, 0x15, 0x1C, 0x47, 0x4E, 0x55, 0x5C, 0x3F, 0x7F,  // greys and black
    0x02, 0x42, 0x12, 0x52, 0x17, 0x1E, 0x57, 0x5E, 0x56, 0x16,              // reds and oranges
    0x06, 0x14, 0x46, 0x54, 0x36, 0x37, 0x76, 0x77,                          // yellows
    0x26, 0x66, 0x04, 0x44, 0x24, 0x64, 0x27, 0x2E, 0x67, 0x6E, 0x65, 0x25,  // greens
    0x05, 0x0C, 0x45, 0x4C, 0x2D, 0x2F, 0x6D, 0x6F, 0x0D, 0x4D,              // cyans
    0x01, 0x41, 0x09, 0x49, 0x0F, 0x1D, 0x4F, 0x5D, 0x4B, 0x0B,              // blues
    0x03, 0x0A, 0x43, 0x4A, 0x1B, 0x1F, 0x5B, 0x5F, 0x13, 0x53,              // magentas
};

constexpr Rgb blendOf(Attribute attribute)
{
    const Rgb ink = inkRgb(attribute);
    const Rgb paper = paperRgb(attribute);
    return {std::uint8_t((ink.r + paper.r) / 2), std::uint8_t((ink.g + paper.g) / 2),
            std::uint8_t((ink.b + paper.b) / 2)};
}

constexpr Palette buildPalette()
{
    Palette palette{};
    for (int i = 0; i < kPaletteSize; ++i)
        palette[i] = {kPaletteAttributes[i], blendOf(kPaletteAttributes[i])};
    return palette;
}

}  // namespace detail

inline constexpr Palette kPalette = detail::buildPalette();

// Callers pass an index 0-71.
constexpr Attribute attributeOf(PaletteIndex index) { return kPalette[index].attribute; }
constexpr Rgb blendRgbOf(PaletteIndex index) { return kPalette[index].blendRgb; }

// First entry whose attribute equals the byte; none for bytes outside the table (flash set, 0x08, ...).
std::optional<PaletteIndex> findIndexByAttribute(std::uint8_t byte);
