/*
 * Drives an Editor without a window: tests feed it canvas events, swatch clicks and commands, and
 * a recording listener turns the calls it makes back into short lines of text. Expectations
 * compare those lines, in order, with the calls since the last take(), and look into the shared
 * Picture for what was painted. A preview is gone from that picture once the event returns, so the
 * listener copies the picture during the redraw to catch it. Line and Circle take two left clicks,
 * the first setting an anchor and the second drawing.
 */
#include "ui/editor/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

std::string name(ViewMode mode) { return mode == ViewMode::Zx ? "Zx" : "Blend"; }
std::string name(Tool tool)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a Tool is added. The "?" below is reached only by a value outside the ones listed.
    switch (tool) {
    case Tool::Pen: return "Pen";
    case Tool::PickColor: return "PickColor";
    case Tool::Line: return "Line";
    case Tool::Fill: return "Fill";
    case Tool::Circle: return "Circle";
    }
    return "?";
}

// Keeps every listener call in order as one short line, and the cells and attribute bytes
// each redraw saw when given the picture.
struct RecordingListener : EditorListener {
    Calls calls;
    // While this is null, redraws are logged but no copies are taken.
    const Picture* picture = nullptr;
    // One copy per redraw, oldest first. take() empties calls but not this, so the copies pile up
    // for the whole test.
    std::vector<Picture> seen;
    void redraw(ViewMode mode, bool grid, CellPos c) override
    {
        // With the grid on, a Zx redraw at cell 3,4 reads "redraw Zx grid 3,4"; with it off,
        // "redraw Zx 3,4".
        calls.push_back("redraw " + name(mode) + (grid ? " grid " : " ") + std::to_string(c.x) + "," + std::to_string(c.y));
        if (picture != nullptr)
            seen.push_back(*picture);
    }
    void setStatusText(const std::string& text) override { calls.push_back("status " + text); }
    void setColourIndicator(Side side, PaletteIndex i) override
    {
        calls.push_back(std::string(side == Side::Left ? "left " : "right ") + std::to_string(i));
    }
    void setToolMark(Tool tool) override { calls.push_back("tool " + name(tool)); }
    void setViewMark(ViewMode mode) override { calls.push_back("view " + name(mode)); }
    void setGridMark(bool on) override { calls.push_back(on ? "grid on" : "grid off"); }
    void rebuildSwatches(ViewMode mode) override { calls.push_back("swatches " + name(mode)); }
    void showMessage(const std::string& title, const std::string& text) override
    {
        calls.push_back("message " + title + " / " + text);
    }
    void openRequested() override { calls.push_back("open"); }
    void saveRequested() override { calls.push_back("save"); }
    void quitRequested() override { calls.push_back("quit"); }

    // Hands over the log and leaves it empty, so each expectation covers just the calls made since
    // the previous one.
    Calls take() { return std::exchange(calls, {}); }
};

// Canvas pixel of the centre of a cell.
constexpr int at(int cell) { return cell * 16 + 8; }

// The editor is built from the picture and the listener, so both must stay declared above it.
// GoogleTest makes a new fixture for each test, so no tool, colour or anchor carries over from one
// test to the next.
struct EditorTest : testing::Test {
    Picture picture;
    RecordingListener listener;
    Editor editor{picture, listener};

    EditorTest() { listener.picture = &picture; }

    // Takes canvas pixels, unlike the click helpers below, which take cells. That lets a test move
    // the pointer off the grid; for the centre of a cell, wrap the cell in at().
    void move(int px, int py, bool left = false, bool right = false)
    {
        editor.onCanvasEvent({px, py, CanvasEventKind::Move, left, right});
    }
    void leftClick(int cx, int cy) { editor.onCanvasEvent({at(cx), at(cy), CanvasEventKind::LeftClick}); }
    void rightClick(int cx, int cy) { editor.onCanvasEvent({at(cx), at(cy), CanvasEventKind::RightClick}); }
    int painted(PaletteIndex index) const { return int(std::count(picture.cells.begin(), picture.cells.end(), index)); }
};

using CellSet = std::set<std::pair<int, int>>;

CellSet cellsHolding(const Picture& picture, PaletteIndex index)
{
    // Cells are stored row by row, so the column is the remainder and the row the quotient: with
    // 32 columns, n = 100 is cell (4, 3).
    CellSet result;
    for (int n = 0; n < kCells; ++n)
        if (picture.cells[n] == index)
            result.insert({n % kCellsX, n / kCellsX});
    return result;
}

// The cells of a picture with the given cells painted over in one index.
Cells paintedOver(const Cells& cells, const CellSet& over, PaletteIndex index)
{
    // Works on a copy, so a test can build several expectations from the same starting cells.
    Cells result = cells;
    for (const auto& [x, y] : over)
        result[y * kCellsX + x] = index;
    return result;
}

TEST_F(EditorTest, StartShowsTheInitialState)
{
    // The editor reports its state when start() is called, and the fixture does not call it. The
    // other tests therefore begin with an empty log.
    editor.start();
    EXPECT_EQ(listener.take(),
              (Calls{"tool Pen", "view Blend", "grid off", "left 0", "right 0", "redraw Blend 0,0"}));
}

TEST_F(EditorTest, StatusTextNamesTheCellAndTruncatesTowardZero)
{
    setCell(picture, 3, 5, 12);
    // A cell is 16 pixels wide and high: 48 and 63 are the first and last pixel of column 3.
    // Division truncates, so -15 still gives column 0, where flooring would give -1, and -16 is
    // the first pixel to give -1. Outside the grid the text has no index in brackets: 512 / 16 =
    // 32 is one past the last column, and 700 / 16 = 43 is below the last row.
    const struct {
        int px, py;
        std::string text;
    } cases[] = {
        {48, 80, "status 3:5(12)"}, {63, 95, "status 3:5(12)"}, {-15, -1, "status 0:0(0)"},
        {-16, 10, "status -1:0"},   {512, 0, "status 32:0"},    {100, 700, "status 6:43"},
    };
    for (const auto& c : cases) {
        // An event of kind Other updates the status text and nothing else; a redraw here would add
        // a second call and fail the comparison.
        editor.onCanvasEvent({c.px, c.py, CanvasEventKind::Other});
        EXPECT_EQ(listener.take(), Calls{c.text}) << c.px << "," << c.py;
    }
}

TEST_F(EditorTest, PenPaintsWithTheHeldButtonWithoutUndo)
{
    editor.onSwatchClick(18, Side::Left);
    editor.onSwatchClick(11, Side::Right);
    EXPECT_EQ(listener.take(), (Calls{"left 18", "right 11"}));

    move(at(2), at(3), true);
    // The status is set before the cell is painted, so it still shows the old index 0 and not 18.
    EXPECT_EQ(listener.take(), (Calls{"status 2:3(0)", "redraw Blend 2,3"}));
    move(at(4), at(3), false, true);
    move(at(5), at(3));
    move(at(6), at(3), true, true);  // both held: the left colour wins
    move(-20, at(3), true);  // beyond the grid: nothing painted, still redrawn
    EXPECT_EQ(cellAt(picture, 2, 3), 18);
    EXPECT_EQ(cellAt(picture, 4, 3), 11);
    EXPECT_EQ(cellAt(picture, 5, 3), 0);
    EXPECT_EQ(cellAt(picture, 6, 3), 18);
    // Three cells changed: (2, 3), (4, 3) and (6, 3). The move with no button and the one off the
    // grid painted none.
    EXPECT_EQ(painted(0), kCells - 3);
    listener.take();

    leftClick(7, 7);
    // A Pen click sends a second status after the redraw, naming the cell without its index.
    EXPECT_EQ(listener.take(), (Calls{"status 7:7(0)", "redraw Blend 7,7", "status 7:7"}));
    rightClick(7, 8);
    EXPECT_EQ(cellAt(picture, 7, 8), 11);
    // Painting has to keep the attribute byte in step with the cell's palette index; entry 11
    // gives 0x7F.
    EXPECT_EQ(attributeByte(picture, cellNumber(7, 8)), 0x7F);
    // Pen painting saves no undo state, so after all these strokes there is nothing to go back to.
    EXPECT_FALSE(undo(picture));
}

// With no button held every move redraws, so the cursor outline follows the pointer.
TEST_F(EditorTest, HoverRedrawsOnEveryMoveWithPenFillAndPicker)
{
    for (const CommandId tool : {CommandId::PenTool, CommandId::FillTool, CommandId::PickColorTool}) {
        editor.onCommand(tool);
        listener.take();
        move(at(3), at(4));
        move(at(5), at(4));
        EXPECT_EQ(listener.take(), (Calls{"status 3:4(0)", "redraw Blend 3,4", "status 5:4(0)", "redraw Blend 5,4"}))
            << int(tool);
    }
    EXPECT_EQ(painted(0), kCells);
}

// The line runs from the anchor to the pointer, in the preview and in the picture: drawn the
// other way, (2, 2) to (4, 3) passes (3, 3) instead of (3, 2).
TEST_F(EditorTest, LineRunsFromTheAnchorToThePointer)
{
    const struct {
        int anchorX, anchorY, pointerX, pointerY;
        CellSet cells;
    } cases[] = {
        {2, 2, 4, 3, {{2, 2}, {3, 2}, {4, 3}}},
        {4, 3, 2, 2, {{4, 3}, {3, 3}, {2, 2}}},
    };
    editor.onSwatchClick(20, Side::Left);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchorX << "," << c.anchorY);
        // The picture is reset by hand because the previous case left its line in it. Choosing the
        // tool next also drops any anchor.
        create(picture);
        editor.onCommand(CommandId::LineTool);
        leftClick(c.anchorX, c.anchorY);
        move(at(c.pointerX), at(c.pointerY));
        // back() on an empty vector is undefined, so the test has to stop here if the move caused
        // no redraw.
        ASSERT_FALSE(listener.seen.empty());
        EXPECT_EQ(cellsHolding(listener.seen.back(), 20), c.cells) << "preview";
        leftClick(c.pointerX, c.pointerY);
        EXPECT_EQ(cellsHolding(picture, 20), c.cells);
    }
}

TEST_F(EditorTest, LinePreviewsThenDrawsAndUndoes)
{
    editor.onSwatchClick(20, Side::Left);
    editor.onCommand(CommandId::LineTool);
    EXPECT_EQ(listener.take(), (Calls{"left 20", "tool Line"}));
    move(at(1), at(1));
    EXPECT_EQ(listener.take(), (Calls{"status 1:1(0)", "redraw Blend 1,1"}));

    leftClick(2, 2);
    // The first click sets the anchor and changes no cell, so a status is all that is reported.
    EXPECT_EQ(listener.take(), Calls{"status 2:2(0)"});
    EXPECT_EQ(editor.anchor(), (CellPos{2, 2}));

    // The redraw during the move sees the line; afterwards the picture is as before.
    struct PeekingListener : RecordingListener {
        // This member and seen hide the base class's members of the same names. The base pointer
        // stays null, and the override below replaces the logging, so this listener just counts
        // cells.
        const Picture* picture = nullptr;
        int seen = 0;
        void redraw(ViewMode, bool, CellPos) override
        {
            seen = int(std::count(picture->cells.begin(), picture->cells.end(), PaletteIndex(20)));
        }
    } peeking;
    peeking.picture = &picture;
    // A second editor on the same picture has its own colour, tool and anchor, so all three are
    // set again below. The fixture's editor keeps its anchor at (2, 2) for the click further down.
    Editor peekingEditor(picture, peeking);
    peekingEditor.onSwatchClick(20, Side::Left);
    peekingEditor.onCommand(CommandId::LineTool);
    peekingEditor.onCanvasEvent({at(2), at(2), CanvasEventKind::LeftClick});
    peekingEditor.onCanvasEvent({at(9), at(4), CanvasEventKind::Move});
    // The line from (2, 2) to (9, 4) is longer across than down and takes one cell per column: 9 -
    // 2 + 1 = 8.
    EXPECT_EQ(peeking.seen, 8);
    EXPECT_EQ(painted(20), 0);

    leftClick(9, 4);
    EXPECT_EQ(listener.take(), (Calls{"status 9:4(0)", "redraw Blend 9,4"}));
    EXPECT_EQ(painted(20), 8);
    // Drawing uses up the anchor, so the next left click would start a new line.
    EXPECT_EQ(editor.anchor(), kNoAnchor);

    editor.onCommand(CommandId::Undo);
    EXPECT_EQ(listener.take(), Calls{"redraw Blend 0,0"});
    EXPECT_EQ(painted(20), 0);
    editor.onCommand(CommandId::Undo);  // nothing left to undo: no redraw
    EXPECT_EQ(listener.take(), Calls{});
}

TEST_F(EditorTest, ShapesOnOneCell)
{
    editor.onSwatchClick(5, Side::Left);
    editor.onCommand(CommandId::LineTool);
    leftClick(4, 4);
    leftClick(4, 4);
    // A line that ends where it began still paints that one cell.
    EXPECT_EQ(painted(5), 1);
    EXPECT_TRUE(picture.undoAvailable);

    clearTo(picture, 0);
    // The line above left this set; without the reset, the last check would pass even if the
    // circle saved nothing.
    picture.undoAvailable = false;
    editor.onCommand(CommandId::CircleTool);
    leftClick(4, 4);
    leftClick(4, 4);
    // A radius of 0 paints no cell, yet the click still saves undo state.
    EXPECT_EQ(painted(5), 0);
    EXPECT_TRUE(picture.undoAvailable);
}

TEST_F(EditorTest, CircleRadiusTruncates)
{
    editor.onSwatchClick(5, Side::Left);
    editor.onCommand(CommandId::CircleTool);
    // (12, 12) is 2.83 away: truncated to 2, where rounding would give 3.
    for (auto [x, y, radius] : {std::tuple{13, 14, 5}, {12, 11, 2}, {12, 12, 2}}) {
        create(picture);
        leftClick(10, 10);
        leftClick(x, y);
        // A default Picture must hold the same cells as one reset by create(), or the comparison
        // would fail outside the circle too.
        Picture expected;
        drawCircle(expected, 10, 10, radius, 5);
        EXPECT_EQ(picture.cells, expected.cells) << radius;
    }
}

// A centre off the diagonal: the pointer one column right and two rows down is sqrt(5) away,
// radius 2, in the preview and in the shape.
TEST_F(EditorTest, CircleOffTheDiagonalHasItsRadiusInPreviewAndShape)
{
    // Offsets from the centre (6, 9) are two cells straight out and one cell along each diagonal.
    // The pointer's own cell, (7, 11), is not on the outline.
    const CellSet radius2 = {{4, 9}, {5, 8}, {5, 10}, {6, 7}, {6, 11}, {7, 8}, {7, 10}, {8, 9}};
    const Cells black{};
    editor.onSwatchClick(20, Side::Left);
    editor.onCommand(CommandId::CircleTool);
    leftClick(6, 9);
    move(at(7), at(11));
    // Just the move redraws: choosing a colour or tool and setting the anchor do not.
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].cells, paintedOver(black, radius2, 20));
    leftClick(7, 11);
    EXPECT_EQ(picture.cells, paintedOver(black, radius2, 20));
}

// Undo after a fill or a circle brings back the cells and attribute bytes from before it.
TEST_F(EditorTest, UndoAfterFillOrCircleRestoresEveryByte)
{
    // A background other than 0 and two odd cells make sure undo restores the old contents and
    // does not merely blank the picture.
    clearTo(picture, 9);
    setCell(picture, 3, 3, 44);
    setCell(picture, 20, 15, 71);
    const Picture before = picture;
    editor.onSwatchClick(20, Side::Left);
    for (CommandId tool : {CommandId::FillTool, CommandId::CircleTool}) {
        editor.onCommand(tool);
        // Fill acts on this one click. For Circle it sets the centre, and the second click, 3
        // across and 4 down, draws radius 5.
        leftClick(10, 10);
        if (tool == CommandId::CircleTool)
            leftClick(13, 14);
        // If the tool had changed nothing, the undo checks below would pass without proving
        // anything.
        ASSERT_NE(picture.cells, before.cells);
        editor.onCommand(CommandId::Undo);
        EXPECT_EQ(picture.cells, before.cells) << name(editor.tool());
        EXPECT_EQ(picture.screen, before.screen) << name(editor.tool());
    }
}

// Each move draws the circle for the redraw only: the redraw sees it over the picture, and
// afterwards the picture is exactly as before, so a smaller circle leaves no trace of a larger.
TEST_F(EditorTest, CirclePreviewIsSeenByTheRedrawThenUndone)
{
    clearTo(picture, 9);
    setCell(picture, 13, 10, 44);  // under the first preview only
    setCell(picture, 11, 10, 44);  // under both
    const Picture before = picture;
    const CellSet radius3 = {{13, 10}, {12, 11}, {11, 12}, {10, 13}, {9, 12}, {8, 11},
                             {7, 10},  {8, 9},   {9, 8},   {10, 7},  {11, 8}, {12, 9}};
    const CellSet radius1 = {{11, 10}, {10, 11}, {9, 10}, {10, 9}};

    editor.onSwatchClick(20, Side::Left);
    editor.onCommand(CommandId::CircleTool);
    leftClick(10, 10);
    move(at(13), at(10));
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].cells, paintedOver(before.cells, radius3, 20));
    // The preview changes attribute bytes as well as indices: (13, 10) held entry 44 and shows
    // entry 20 here.
    EXPECT_EQ(attributeByte(listener.seen[0], cellNumber(13, 10)), 0x56);
    EXPECT_EQ(picture.cells, before.cells);
    EXPECT_EQ(picture.screen, before.screen);

    move(at(11), at(10));
    ASSERT_EQ(listener.seen.size(), 2u);
    // The expectation starts from the cells before both moves, so a leftover of the radius 3
    // circle would show as a difference.
    EXPECT_EQ(listener.seen[1].cells, paintedOver(before.cells, radius1, 20));
    EXPECT_EQ(attributeByte(listener.seen[1], cellNumber(13, 10)), 0x45);  // entry 44 again
    EXPECT_EQ(picture.cells, before.cells);
    EXPECT_EQ(picture.screen, before.screen);
}

TEST_F(EditorTest, CircleMoveWithoutAnchorMovesTheOutline)
{
    editor.onCommand(CommandId::CircleTool);
    listener.take();
    move(at(6), at(7));
    EXPECT_EQ(listener.take(), (Calls{"status 6:7(0)", "redraw Blend 6,7"}));
    leftClick(6, 7);
    listener.take();
    // With the centre at (6, 7) this move previews radius 2, and the listener still gets one
    // status and one redraw at the pointer.
    move(at(8), at(7));
    EXPECT_EQ(listener.take(), (Calls{"status 8:7(0)", "redraw Blend 8,7"}));
    EXPECT_EQ(painted(0), kCells);
}

TEST_F(EditorTest, ChoosingTheToolAgainDropsTheAnchor)
{
    editor.onSwatchClick(5, Side::Left);
    editor.onCommand(CommandId::LineTool);
    leftClick(1, 1);
    editor.onCommand(CommandId::LineTool);
    EXPECT_EQ(editor.anchor(), kNoAnchor);
    // Since the anchor at (1, 1) was dropped, this counts as a first click: it sets a new anchor
    // and draws no line.
    leftClick(6, 1);
    EXPECT_EQ(painted(5), 0);
    EXPECT_EQ(editor.anchor(), (CellPos{6, 1}));
    // View, grid, colour and New leave the anchor alone.
    editor.onCommand(CommandId::ZxView);
    editor.onCommand(CommandId::Grid);
    editor.onCommand(CommandId::New);
    editor.onSwatchClick(7, Side::Left);
    EXPECT_EQ(editor.anchor(), (CellPos{6, 1}));
}

TEST_F(EditorTest, FillRefusesTheSameColourAndOtherwiseTakesUndo)
{
    editor.onCommand(CommandId::FillTool);
    listener.take();
    leftClick(3, 3);
    // Left colour and cell are both 0, so the fill is refused with a message, with no redraw and
    // no undo state saved.
    EXPECT_EQ(listener.take(), (Calls{"status 3:3(0)", "message Fill / try another color"}));
    EXPECT_FALSE(picture.undoAvailable);

    editor.onSwatchClick(30, Side::Left);
    listener.take();
    leftClick(3, 3);
    EXPECT_EQ(listener.take(), (Calls{"status 3:3(0)", "redraw Blend 3,3"}));
    EXPECT_EQ(painted(30), kCells);
    EXPECT_TRUE(undo(picture));
}

TEST_F(EditorTest, RightClicksOnlyMatterForPenAndPicker)
{
    editor.onSwatchClick(9, Side::Right);
    for (CommandId tool : {CommandId::LineTool, CommandId::FillTool, CommandId::CircleTool}) {
        editor.onCommand(tool);
        listener.take();
        rightClick(2, 2);
        // With these three tools a right click updates the status and does nothing else; in
        // particular it sets no anchor.
        EXPECT_EQ(listener.take(), Calls{"status 2:2(0)"});
        EXPECT_EQ(editor.anchor(), kNoAnchor);
    }
    EXPECT_EQ(painted(0), kCells);

    setCell(picture, 2, 2, 44);
    editor.onCommand(CommandId::PickColorTool);
    listener.take();
    rightClick(2, 2);
    // The picker gives the cell's colour to the side of the button clicked, leaves the other side
    // alone and does not redraw.
    EXPECT_EQ(listener.take(), (Calls{"status 2:2(44)", "right 44"}));
    EXPECT_EQ(editor.leftColour(), 0);
    leftClick(2, 2);
    EXPECT_EQ(listener.take(), (Calls{"status 2:2(44)", "left 44"}));
    move(at(3), at(2));
    EXPECT_EQ(listener.take(), (Calls{"status 3:2(0)", "redraw Blend 3,2"}));
}

TEST_F(EditorTest, CommandsReportInOrder)
{
    // Each row starts from the state the rows before it left, so their order matters: the first
    // Grid turns the grid on, the second turns it off. A view change redraws before it rebuilds
    // the swatches.
    const struct {
        CommandId command;
        Calls calls;
    } cases[] = {
        {CommandId::ZxView, {"view Zx", "redraw Zx 0,0", "swatches Zx"}},
        {CommandId::Grid, {"grid on", "redraw Zx grid 0,0"}},
        {CommandId::BlendView, {"view Blend", "redraw Blend grid 0,0", "swatches Blend"}},
        {CommandId::Grid, {"grid off", "redraw Blend 0,0"}},
        {CommandId::PickColorTool, {"tool PickColor"}},
        {CommandId::FillTool, {"tool Fill"}},
        {CommandId::CircleTool, {"tool Circle"}},
        {CommandId::PenTool, {"tool Pen"}},
        {CommandId::Open, {"open"}},
        {CommandId::Save, {"save"}},
        {CommandId::Quit, {"quit"}},
        {CommandId::New, {"redraw Blend 0,0"}},
    };
    for (const auto& c : cases) {
        editor.onCommand(c.command);
        EXPECT_EQ(listener.take(), c.calls) << int(c.command);
    }
    // The last tool command in the table was PenTool, and the commands after it, New included,
    // leave the tool alone.
    EXPECT_EQ(editor.tool(), Tool::Pen);
}

TEST_F(EditorTest, NewAfterALineLeavesThatLineUndoable)
{
    editor.onSwatchClick(13, Side::Left);
    editor.onCommand(CommandId::LineTool);
    leftClick(0, 0);
    leftClick(5, 0);
    // New clears to the left colour, here 13, and neither saves undo state of its own nor discards
    // the line's.
    editor.onCommand(CommandId::New);
    EXPECT_EQ(painted(13), kCells);
    EXPECT_EQ(attributeByte(picture, 100), 0x42);
    editor.onCommand(CommandId::Undo);
    EXPECT_EQ(painted(0), kCells);  // the picture from before the line, not the cleared one
}

}  // namespace
