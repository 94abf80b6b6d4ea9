#include "picture/picture.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint8_t kEvenRunByte = 0x55;
constexpr std::uint8_t kOddRunByte = 0xAA;
constexpr int kRunBytes = 256;

// 24 runs of 256 bytes alternate 0x55 / 0xAA, so pixel (px, py) is ink exactly when
// px + py is odd: a chequer with paper at every cell's top-left pixel.
void fillChequer(ScreenImage& screen)
{
    for (int k = 0; k < kBitmapBytes / kRunBytes; ++k)
        std::fill_n(screen.begin() + k * kRunBytes, kRunBytes, k % 2 == 0 ? kEvenRunByte : kOddRunByte);
}

Attribute* attributes(Picture& picture) { return picture.screen.data() + kAttributeOffset; }

void syncAttributes(Picture& picture)
{
    Attribute* area = attributes(picture);
    for (int n = 0; n < kCells; ++n)
        area[n] = attributeOf(picture.cells[n]);
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

Picture::Picture() { fillChequer(screen); }

void create(Picture& picture) { picture = Picture(); }

void setCell(Picture& picture, int x, int y, PaletteIndex index)
{
    if (!isInGrid(x, y))
        return;
    const int n = cellNumber(x, y);
    picture.cells[n] = index;
    attributes(picture)[n] = attributeOf(index);
}

void clearTo(Picture& picture, PaletteIndex index)
{
    picture.cells.fill(index);
    std::fill_n(attributes(picture), kCells, attributeOf(index));
}

void takeUndoSnapshot(Picture& picture)
{
    picture.undoCells = picture.cells;
    picture.undoAvailable = true;
}

bool undo(Picture& picture)
{
    if (!picture.undoAvailable)
        return false;
    picture.undoAvailable = false;
    picture.cells = picture.undoCells;
    syncAttributes(picture);
    return true;
}

void beginPreview(Picture& picture)
{
    picture.previewCells = picture.cells;
    std::copy_n(attributes(picture), kCells, picture.previewAttributes.begin());
}

void endPreview(Picture& picture)
{
    picture.cells = picture.previewCells;
    std::copy_n(picture.previewAttributes.begin(), kCells, attributes(picture));
}

void drawLine(Picture& picture, int x0, int y0, int x1, int y1, PaletteIndex index)
{
    const int dx = std::abs(x1 - x0);
    const int sx = sign(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sy = sign(y1 - y0);
    int err = dx - dy;
    int x = x0;
    int y = y0;
    for (;;) {
        setCell(picture, x, y, index);
        if (x == x1 && y == y1)
            return;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

void drawCircle(Picture& picture, int cx, int cy, int radius, PaletteIndex index)
{
    int x = -radius;
    int y = 0;
    // Starting at 0 rather than 2 - 2r keeps the four extreme points single cells with a
    // diagonal step beside them: the slightly diamond-like circle users know.
    int err = 0;
    while (x < 0) {
        setCell(picture, cx - x, cy + y, index);
        setCell(picture, cx - y, cy - x, index);
        setCell(picture, cx + x, cy - y, index);
        setCell(picture, cx + y, cy + x, index);
        const int r = err;
        if (r <= y) {
            ++y;
            err += 2 * y + 1;
        }
        if (r > x || err > y) {
            ++x;
            err += 2 * x + 1;
        }
    }
}

void floodFill(Picture& picture, int x, int y, PaletteIndex index)
{
    if (!isInGrid(x, y))
        return;
    const PaletteIndex target = cellAt(picture, x, y);
    // Filling with the target index would never run out of target cells.
    if (index == target)
        return;

    // An explicit stack replaces the recursion: pushing the neighbours in reverse order pops
    // them above, below, left, right, the order of the recursive fill.
    std::array<CellPos, kCells * 4 + 1> stack;  // each filled cell pushes at most four
    int top = 0;
    stack[top++] = {x, y};
    while (top > 0) {
        const CellPos p = stack[--top];
        if (cellAt(picture, p.x, p.y) != target)
            continue;
        setCell(picture, p.x, p.y, index);
        if (p.x < kCellsX - 1 && cellAt(picture, p.x + 1, p.y) == target)
            stack[top++] = {p.x + 1, p.y};
        if (p.x > 0 && cellAt(picture, p.x - 1, p.y) == target)
            stack[top++] = {p.x - 1, p.y};
        if (p.y < kCellsY - 1 && cellAt(picture, p.x, p.y + 1) == target)
            stack[top++] = {p.x, p.y + 1};
        if (p.y > 0 && cellAt(picture, p.x, p.y - 1) == target)
            stack[top++] = {p.x, p.y - 1};
    }
}
