/*
 * Turns a raw attribute byte back into its palette index through a 256-entry table computed at
 * compile time.
 */
#include "picture/palette.h"

namespace {

constexpr std::array<std::int8_t, 256> buildIndexByAttribute()
{
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    // Counting down lets the lowest index win should an attribute repeat.
    for (int i = kPaletteSize - 1; i >= 0; --i)
        table[kPalette[i].attribute] = std::int8_t(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kIndexByAttribute = buildIndexByAttribute();

}  // namespace

std::optional<PaletteIndex> findIndexByAttribute(std::uint8_t byte)
{
    const int index = kIndexByAttribute[byte];
    if (index < 0)
        return std::nullopt;
    return PaletteIndex(index);
}
