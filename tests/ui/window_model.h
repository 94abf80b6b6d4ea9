// A model of what the window should show after each pointer, key or menu action, written
// from the program's rules and not from its code: the editor's state machine, the canvas's
// pointer reports, a whole-canvas render of both views with grid and cursor outline, the
// swatch images, the status texts and the menu marks. Plain C++; the test drives the real
// window and compares.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace model {

inline constexpr int kColumns = 32;
inline constexpr int kRows = 24;
inline constexpr int kCellCount = kColumns * kRows;
inline constexpr int kCellSide = 16;  // canvas pixels
inline constexpr int kCanvasWidth = 512;
inline constexpr int kCanvasHeight = 384;
inline constexpr int kSwatchCount = 72;
inline constexpr int kSwatchSide = 16;
inline constexpr int kToolButtonCount = 6;

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Colour, Colour) = default;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Where the controls lie, in the window's coordinates (the menu bar at the top).
struct Layout {
    int windowWidth = 0;
    int windowHeight = 0;
    int menuBarHeight = 0;
    int menuTitlesEnd = 0;  // the menu titles end here; the rest of the bar is empty
    Box canvas;
    std::array<Box, kToolButtonCount> toolButtons;  // in the toolbar's row order
    std::array<Box, kSwatchCount> swatches;
    Box statusBar;
    // How far, on either axis, the pointer may stray from a press for the next one to make a
    // double click.
    int doubleClickDistance = 0;
};

// Metrics the toolkit chooses (menu bar, toolbar buttons, status bar); the rest is fixed.
Layout layoutWith(int windowWidth, int windowHeight, int menuBarHeight, int menuTitlesEnd,
                  const std::array<Box, kToolButtonCount>& toolButtons, Box statusBar);

enum class Tool { Pen, PickColor, Line, Fill, Circle };
enum class View { Blend, Zx };
enum class Button { Left, Right };

// The numbered commands of the menus, the toolbar and the shortcuts.
enum Command { New = 0, ZxView = 4, BlendView = 5, Grid = 6, PenTool = 8, PickTool = 9, LineTool = 10,
               FillTool = 11, CircleTool = 12, Undo = 13 };

// The attribute byte of each palette entry, in swatch order.
extern const std::array<std::uint8_t, kSwatchCount> kAttributes;
Colour inkOf(std::uint8_t attribute);
Colour paperOf(std::uint8_t attribute);
Colour blendOf(int index);

struct Message {
    std::string title;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

class Window {
public:
    explicit Window(const Layout& layout);

    // Pointer actions at window positions; the press and release act where the pointer is.
    void move(int x, int y);
    bool canPress(Button button) const;
    // Quick: within the double-click time of the press before, which takes no button held.
    bool canPressQuickly(Button button) const { return !holdsAButton() && canPress(button); }
    void press(Button button, bool quick = false);
    bool canRelease(Button button) const { return held(button); }
    void release(Button button);
    bool canDoubleClick() const { return !held(Button::Left) && !held(Button::Right); }
    void doubleClick(Button button);
    void command(Command command);
    bool holdsAButton() const { return held(Button::Left) || held(Button::Right); }
    bool pointerOnCanvas() const { return layout_.canvas.contains(pointerX_, pointerY_); }
    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }
    // Where the last press was.
    int pressX() const { return lastPress_.x; }
    int pressY() const { return lastPress_.y; }

    // What the user sees and what the files would hold.
    const std::array<std::uint8_t, kCellCount>& cells() const { return cells_; }
    std::uint8_t attributeAt(int n) const { return kAttributes[cells_[n]]; }
    // 0xFFRRGGBB, top row first: the canvas as last redrawn.
    std::vector<std::uint32_t> canvasPixels() const;
    // The view last rendered, as the raster exports write it: bottom row first, blue-green-red.
    std::vector<std::uint8_t> rasterBytes() const;
    Colour swatchPixel(int index, int x, int y) const;
    const std::string& statusText() const { return statusText_; }
    const std::string& statusTip() const { return statusTip_; }
    int leftColour() const { return leftColour_; }
    int rightColour() const { return rightColour_; }
    Tool tool() const { return tool_; }
    View view() const { return view_; }
    bool gridVisible() const { return grid_; }
    const std::vector<Message>& messages() const { return messages_; }

private:
    enum class Grab { None, Canvas, Swatch, ToolButton, Other };
    enum class Kind { Move, LeftClick, RightClick, Other };
    struct Cell { int x = 0, y = 0; };
    struct Press {
        Button button = Button::Left;
        int x = 0, y = 0;
        int swatch = -1;
        bool beginsDoubleClick = false;  // the next quick press near it, same button, is the second
    };

    bool held(Button button) const { return button == Button::Left ? leftHeld_ : rightHeld_; }
    void setHeld(Button button, bool down) { (button == Button::Left ? leftHeld_ : rightHeld_) = down; }
    int canvasX() const { return pointerX_ - layout_.canvas.x; }
    int canvasY() const { return pointerY_ - layout_.canvas.y; }
    int controlIndex(const Box* boxes, int count) const;
    void updateStatusTip();
    void enterCanvas();
    void leaveCanvas();
    void pressOnCanvas();
    void releaseGrab(Button button);
    void clickControl(Button button);
    void messageBoxTakesThePointer();

    // The editor.
    void canvasEvent(int px, int py, Kind kind);
    void moveTool(Cell cell);
    void leftClick(Cell cell);
    void rightClick(Cell cell);
    void redraw(Cell cursor);
    void redrawCommand() { redraw({0, 0}); }
    void plot(int x, int y, int index, std::array<std::uint8_t, kCellCount>& cells) const;
    void line(Cell from, Cell to, int index, std::array<std::uint8_t, kCellCount>& cells) const;
    void circle(Cell centre, int radius, int index, std::array<std::uint8_t, kCellCount>& cells) const;
    void fill(Cell start, int index);
    int radiusTo(Cell cell) const;
    Colour viewPixel(const std::array<std::uint8_t, kCellCount>& cells, View view, int x, int y) const;

    Layout layout_;
    // Pointer and canvas.
    int pointerX_ = -1, pointerY_ = -1;
    bool leftHeld_ = false, rightHeld_ = false;
    Grab grab_ = Grab::None;
    int grabIndex_ = -1;
    bool canvasHasPointer_ = false;  // entered, not yet left
    bool entering_ = false;          // the next movement it sees is its entering
    bool seenSinceEnter_ = false;
    int lastCanvasX_ = 0, lastCanvasY_ = 0;
    bool dragInside_ = false;  // a drag held by another control is crossing the canvas
    Press lastPress_;
    bool releaseEndsDoubleClick_ = false;  // the second press of a double click on the same swatch

    // Editor state and picture.
    std::array<std::uint8_t, kCellCount> cells_{};
    std::array<std::uint8_t, kCellCount> undoCells_{};
    bool undoAvailable_ = false;
    Tool tool_ = Tool::Pen;
    int leftColour_ = 0, rightColour_ = 0;
    bool anchored_ = false;
    Cell anchor_;
    View view_ = View::Blend;
    bool grid_ = false;

    // What is shown.
    std::array<std::uint8_t, kCellCount> shownCells_{};
    View shownView_ = View::Blend;
    bool shownGrid_ = false;
    Cell shownCursor_;
    View swatchView_ = View::Blend;
    std::string statusText_;
    std::string statusTip_;
    std::vector<Message> messages_;
};

}  // namespace model
