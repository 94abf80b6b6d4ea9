#include "picture/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

constexpr PaletteIndex kInk = 20;

std::set<Cell> cellsHolding(const Picture& picture, PaletteIndex index)
{
    std::set<Cell> result;
    for (int y = 0; y < kCellsY; ++y)
        for (int x = 0; x < kCellsX; ++x)
            if (cellAt(picture, x, y) == index)
                result.insert({x, y});
    return result;
}

void expectInStep(const Picture& picture)
{
    for (int n = 0; n < kCells; ++n)
        ASSERT_EQ(attributeByte(picture, n), attributeOf(picture.cells[n])) << "cell " << n;
}

TEST(Picture, CreateGivesBlackCellsOverTheChequer)
{
    Picture picture;
    clearTo(picture, 5);
    takeUndoSnapshot(picture);
    create(picture);
    EXPECT_EQ(cellsHolding(picture, 0).size(), std::size_t(kCells));
    expectInStep(picture);
    EXPECT_FALSE(undo(picture));
    EXPECT_EQ(picture.screen[0], 0x55);
    EXPECT_EQ(picture.screen[256], 0xAA);
    EXPECT_EQ(picture.screen[512], 0x55);
    EXPECT_EQ(picture.screen[kBitmapBytes - 1], 0xAA);
    // Pixel (px, py) is ink exactly when px + py is odd, whatever the row interleave.
    for (int row = 0; row < kScreenPixelsY; ++row)
        for (int column = 0; column < kScreenPixelsX / 8; ++column)
            ASSERT_EQ(picture.screen[bitmapOffset(row, column)], row % 2 ? 0xAA : 0x55) << row;
}

TEST(Picture, BitmapAddressRule)
{
    EXPECT_EQ(bitmapOffset(0, 0), 0);
    EXPECT_EQ(bitmapOffset(1, 0), 256);
    EXPECT_EQ(bitmapOffset(8, 0), 32);
    EXPECT_EQ(bitmapOffset(64, 0), 2048);
    EXPECT_EQ(bitmapOffset(191, 31), kBitmapBytes - 1);
}

TEST(Picture, SetCellKeepsBothFormsAndIgnoresPositionsOffTheGrid)
{
    Picture picture;
    for (Cell off : {Cell{32, 0}, Cell{-1, 3}, Cell{0, 24}, Cell{-1, -1}})
        setCell(picture, off.first, off.second, 5);
    EXPECT_EQ(cellsHolding(picture, 0).size(), std::size_t(kCells));
    EXPECT_EQ(std::count(picture.screen.begin() + kAttributeOffset, picture.screen.end(), 0), kCells);

    setCell(picture, 31, 23, 18);
    EXPECT_EQ(cellAt(picture, 31, 23), 18);
    EXPECT_EQ(picture.screen[kScreenBytes - 1], 0x57);
    clearTo(picture, 11);
    EXPECT_EQ(cellsHolding(picture, 11).size(), std::size_t(kCells));
    expectInStep(picture);
}

TEST(Picture, Lines)
{
    const struct {
        int x0, y0, x1, y1;
        std::set<Cell> cells;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {3, 3, 3, 3, {{3, 3}}},
        {2, 5, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},  // steep: through (0, 2), not (1, 2)
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},  // even dx: through (2, 0), not (2, 1)
        {30, 22, 33, 25, {{30, 22}, {31, 23}}},  // clipped at the corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        Picture picture;
        drawLine(picture, c.x0, c.y0, c.x1, c.y1, kInk);
        EXPECT_EQ(cellsHolding(picture, kInk), c.cells);
        expectInStep(picture);
    }
}

TEST(Picture, Circles)
{
    const struct {
        int radius;
        std::set<Cell> cells;
    } cases[] = {
        {3, {{13, 10}, {12, 11}, {11, 12}, {10, 13}, {9, 12}, {8, 11}, {7, 10}, {8, 9}, {9, 8}, {10, 7}, {11, 8}, {12, 9}}},
        {1, {{11, 10}, {10, 11}, {9, 10}, {10, 9}}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        Picture picture;
        drawCircle(picture, 10, 10, c.radius, kInk);
        EXPECT_EQ(cellsHolding(picture, kInk), c.cells);
    }
    Picture picture;
    drawCircle(picture, 0, 0, 30, kInk);  // runs off the edges without harm
    EXPECT_EQ(cellAt(picture, 30, 0), kInk);
    expectInStep(picture);
}

// One quadrant of each circle as offsets from the centre, in the order the walk plots them:
// from (r, 0) down to the cell beside (0, r). The other three quadrants are this one turned
// by 90, 180 and 270 degrees.
TEST(Picture, CirclesOfRadius7To12CellForCell)
{
    const struct {
        int radius;
        std::vector<Cell> quadrant;
    } cases[] = {
        {7, {{7, 0}, {6, 1}, {6, 2}, {5, 3}, {5, 4}, {4, 5}, {3, 5}, {2, 6}, {1, 6}}},
        {8, {{8, 0}, {7, 1}, {7, 2}, {6, 3}, {6, 4}, {5, 5}, {4, 6}, {3, 6}, {2, 7}, {1, 7}}},
        {9, {{9, 0}, {8, 1}, {8, 2}, {7, 3}, {7, 4}, {6, 5}, {5, 6}, {4, 7}, {3, 7}, {2, 8}, {1, 8}}},
        {10, {{10, 0}, {9, 1}, {9, 2}, {9, 3}, {8, 4}, {8, 5}, {7, 6}, {6, 7}, {5, 8}, {4, 8}, {3, 9}, {2, 9},
              {1, 9}}},
        {11, {{11, 0}, {10, 1}, {10, 2}, {10, 3}, {9, 4}, {9, 5}, {8, 6}, {7, 7}, {6, 8}, {5, 9}, {4, 9},
              {3, 10}, {2, 10}, {1, 10}}},
        {12, {{12, 0}, {11, 1}, {11, 2}, {11, 3}, {10, 4}, {10, 5}, {9, 6}, {9, 7}, {8, 8}, {7, 9}, {6, 9},
              {5, 10}, {4, 10}, {3, 11}, {2, 11}, {1, 11}}},
    };
    constexpr int kCentreX = 15;
    constexpr int kCentreY = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        std::set<Cell> expected;
        for (const auto& [a, b] : c.quadrant)
            for (const Cell& offset : {Cell{a, b}, Cell{-b, a}, Cell{-a, -b}, Cell{b, -a}}) {
                const Cell cell{kCentreX + offset.first, kCentreY + offset.second};
                if (cell.second < kCellsY)  // radius 12 reaches row 24 below the grid
                    expected.insert(cell);
            }
        Picture picture;
        drawCircle(picture, kCentreX, kCentreY, c.radius, kInk);
        EXPECT_EQ(cellsHolding(picture, kInk), expected);
    }
}

TEST(Picture, FloodFillStaysInsideItsRegion)
{
    Picture picture;
    // A diamond ring: its sides touch only diagonally, which must not leak.
    drawLine(picture, 10, 5, 13, 8, 3);
    drawLine(picture, 13, 8, 10, 11, 3);
    drawLine(picture, 10, 11, 7, 8, 3);
    drawLine(picture, 7, 8, 10, 5, 3);
    floodFill(picture, 10, 8, kInk);
    const std::set<Cell> filled = cellsHolding(picture, kInk);
    EXPECT_EQ(filled.size(), 13u);  // 1 + 3 + 5 + 3 + 1 inside the ring
    EXPECT_TRUE(filled.count({10, 8}) && filled.count({8, 8}) && filled.count({10, 6}));
    EXPECT_EQ(cellAt(picture, 0, 0), 0);
    expectInStep(picture);

    floodFill(picture, 0, 0, 4);  // the outside, around the 12-cell ring
    EXPECT_EQ(cellsHolding(picture, 4).size(), std::size_t(kCells - 13 - 12));

    // Same index: nothing to fill and no endless fill.
    const Cells before = picture.cells;
    floodFill(picture, 0, 0, 4);
    EXPECT_EQ(picture.cells, before);
}

// The cells of a straight run from one cell to another, both included, left to right or down.
std::set<Cell> run(Cell from, Cell to)
{
    std::set<Cell> cells;
    for (int y = from.second; y <= to.second; ++y)
        for (int x = from.first; x <= to.first; ++x)
            cells.insert({x, y});
    return cells;
}

// A strip along the right or the bottom edge, walled off from the rest: the fill must neither
// step from column 31 onto column 0 of the next row nor leave the grid below row 23.
TEST(Picture, FloodFillAlongTheRightAndBottomEdges)
{
    const struct {
        std::set<Cell> wall;
        Cell start;
        std::set<Cell> strip;
    } cases[] = {
        {run({30, 0}, {30, 23}), {31, 12}, run({31, 0}, {31, 23})},
        {run({0, 22}, {31, 22}), {31, 23}, run({0, 23}, {31, 23})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start.first << "," << c.start.second);
        Picture picture;
        for (const Cell& cell : c.wall)
            setCell(picture, cell.first, cell.second, 3);
        floodFill(picture, c.start.first, c.start.second, kInk);
        EXPECT_EQ(cellsHolding(picture, kInk), c.strip);
        EXPECT_EQ(cellsHolding(picture, 3), c.wall);
    }
}

TEST(Picture, FloodFillComparesIndicesNotLooks)
{
    Picture picture;
    clearTo(picture, 2);
    setCell(picture, 5, 5, 3);  // entries 2 and 3 both show (96, 96, 96)
    floodFill(picture, 0, 0, kInk);
    EXPECT_EQ(cellsHolding(picture, kInk).size(), std::size_t(kCells - 1));
    EXPECT_EQ(cellAt(picture, 5, 5), 3);
}

TEST(Picture, SingleUndoRestoresCellsAndAttributes)
{
    Picture picture;
    EXPECT_FALSE(undo(picture));
    setCell(picture, 1, 1, 7);
    takeUndoSnapshot(picture);
    drawLine(picture, 0, 0, 31, 23, kInk);
    clearTo(picture, 9);  // clearing leaves the snapshot alone
    EXPECT_TRUE(undo(picture));
    EXPECT_EQ(cellsHolding(picture, 7), (std::set<Cell>{{1, 1}}));
    expectInStep(picture);
    EXPECT_FALSE(undo(picture));
}

TEST(Picture, PreviewIsGoneAfterItEnds)
{
    Picture picture;
    setCell(picture, 2, 2, 9);
    const ScreenImage before = picture.screen;
    const Cells cellsBefore = picture.cells;
    beginPreview(picture);
    drawCircle(picture, 10, 10, 5, kInk);
    setCell(picture, 2, 2, kInk);
    endPreview(picture);
    EXPECT_EQ(picture.cells, cellsBefore);
    EXPECT_EQ(picture.screen, before);
}

}  // namespace
