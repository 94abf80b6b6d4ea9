#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "picture/palette.h"

inline constexpr int kCellsX = 32;
inline constexpr int kCellsY = 24;
inline constexpr int kCells = kCellsX * kCellsY;              // 768
inline constexpr int kCellPixels = 8;                        // Spectrum pixels per cell side
inline constexpr int kScreenPixelsX = kCellsX * kCellPixels;  // 256
inline constexpr int kScreenPixelsY = kCellsY * kCellPixels;  // 192
inline constexpr int kBitmapBytes = kScreenPixelsX / 8 * kScreenPixelsY;  // 6144
inline constexpr int kAttributeOffset = kBitmapBytes;
inline constexpr int kScreenBytes = kBitmapBytes + kCells;   // 6912

struct CellPos {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(CellPos, CellPos) = default;
};

constexpr int cellNumber(int x, int y) { return y * kCellsX + x; }
constexpr bool isInGrid(int x, int y) { return x >= 0 && x < kCellsX && y >= 0 && y < kCellsY; }

// Spectrum display memory interleaves its pixel rows: thirds of 64 rows, then the row
// within a character cell, then the character row.
constexpr int bitmapOffset(int pixelRow, int byteColumn)
{
    return ((pixelRow & 0xC0) << 5) | ((pixelRow & 7) << 8) | ((pixelRow & 0x38) << 2) | byteColumn;
}

using Cells = std::array<PaletteIndex, kCells>;
using ScreenImage = std::array<std::uint8_t, kScreenBytes>;
using AttributeArea = std::array<Attribute, kCells>;

// The document: cells (palette indices) and the Spectrum screen, kept in step by every
// primitive below, plus the single-level undo buffer and the preview backup.
struct Picture {
    Cells cells{};
    ScreenImage screen{};
    Cells undoCells{};
    bool undoAvailable = false;
    Cells previewCells{};
    AttributeArea previewAttributes{};

    Picture();
};

void create(Picture& picture);

// The caller passes a position inside the grid.
inline PaletteIndex cellAt(const Picture& picture, int x, int y) { return picture.cells[cellNumber(x, y)]; }

inline std::span<const Attribute, kCells> attributeArea(const Picture& picture)
{
    return std::span<const Attribute, kCells>(picture.screen.data() + kAttributeOffset, kCells);
}
inline Attribute attributeByte(const Picture& picture, int n) { return picture.screen[kAttributeOffset + n]; }
// Raw writes for the file readers, which may set an attribute byte outside the palette.
inline void setAttributeByte(Picture& picture, int n, Attribute value) { picture.screen[kAttributeOffset + n] = value; }
inline void setCellIndex(Picture& picture, int n, PaletteIndex index) { picture.cells[n] = index; }

// Positions outside the grid are ignored; every drawing primitive plots through this.
void setCell(Picture& picture, int x, int y, PaletteIndex index);
void clearTo(Picture& picture, PaletteIndex index);

void takeUndoSnapshot(Picture& picture);
bool undo(Picture& picture);

void beginPreview(Picture& picture);
void endPreview(Picture& picture);

void drawLine(Picture& picture, int x0, int y0, int x1, int y1, PaletteIndex index);
void drawCircle(Picture& picture, int cx, int cy, int radius, PaletteIndex index);
void floodFill(Picture& picture, int x, int y, PaletteIndex index);
