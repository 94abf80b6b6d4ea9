/*
 * Models a paint window driven by pointer events and menu commands, with no real window behind it.
 * A move, press or release is routed by which control holds the pointer, and what reaches the
 * canvas goes through canvasEvent, which writes the status text and runs the current tool on the
 * picture. The tools change cells_, but the pixel functions read a separate shown copy that redraw
 * takes, so a change stays invisible until then. Events work from the pointer position the last
 * move left, so a press or release has to follow the move that placed it.
 */
#include "window_model.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace model {

// The position in this table is the palette index that cells, swatches and both chosen colours
// carry. Reordering entries recolours an existing picture without touching its cells.
const std::array<std::uint8_t, kSwatchCount> kAttributes = {
    0,  64, 7,  14,  21, 28,  71, 78, 85,  92,  63,  127, 2,  66,  18,  82,  23, 30, 87,  94, 86, 22, 6,  20,
    70, 84, 54, 55,  118, 119, 38, 102, 4,  68,  36,  100, 39, 46,  103, 110, 101, 37, 5,  12, 69, 76, 45, 47,
    109, 111, 13, 77, 1,  65,  9,  73, 15, 29, 79, 93, 75, 11, 3,  10, 67, 74, 27, 31, 91, 95, 19, 83,
};

namespace {

constexpr int kCanvasClientX = 30;
constexpr int kSwatchBarClientY = 385;
constexpr int kSwatchPitch = 17;
constexpr int kSwatchesPerRow = 36;
const Colour kGridColour{127, 127, 127};
const Colour kOutlineColour{255, 255, 255};

// A Spectrum colour number: bit 0 blue, bit 1 red, bit 2 green.
Colour spectrumColour(int number, bool bright)
{
    // The level applies to each primary whose bit is set: number 3 when bright gives red 255,
    // green 0, blue 255, and 192 in place of 255 when not.
    const std::uint8_t level = bright ? 255 : 192;
    return {std::uint8_t(number & 2 ? level : 0), std::uint8_t(number & 4 ? level : 0),
            std::uint8_t(number & 1 ? level : 0)};
}

// Takes cells off the grid too, so negative numbers can appear, as in "-1:4".
std::string positionText(int x, int y)
{
    std::string text = std::to_string(x);
    text.append(":").append(std::to_string(y));
    return text;
}

bool inGrid(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }

// Each palette entry's ink, paper and blend colour, worked out once: the model renders the
// whole canvas after every step.
struct EntryColours {
    Colour ink, paper, blend;
};

// Built on the first call and kept for the rest of the run.
const std::array<EntryColours, kSwatchCount>& entryColours()
{
    static const std::array<EntryColours, kSwatchCount> colours = [] {
        std::array<EntryColours, kSwatchCount> all{};
        for (int i = 0; i < kSwatchCount; ++i)
            all[i] = {inkOf(kAttributes[i]), paperOf(kAttributes[i]), blendOf(i)};
        return all;
    }();
    return colours;
}

// Paper at the top-left, ink where the pixel's column and row add up to an odd number.
Colour chequer(int index, int spectrumX, int spectrumY)
{
    const EntryColours& entry = entryColours()[index];
    return (spectrumX + spectrumY) % 2 ? entry.ink : entry.paper;
}

}  // namespace

Colour inkOf(std::uint8_t attribute) { return spectrumColour(attribute & 7, attribute & 0x40); }
Colour paperOf(std::uint8_t attribute) { return spectrumColour((attribute >> 3) & 7, attribute & 0x40); }

Colour blendOf(int index)
{
    // The channels are added as int, so 255 + 255 does not wrap before the halving. An odd sum
    // rounds down: 255 and 0 give 127.
    const Colour ink = inkOf(kAttributes[index]);
    const Colour paper = paperOf(kAttributes[index]);
    return {std::uint8_t((ink.r + paper.r) / 2), std::uint8_t((ink.g + paper.g) / 2),
            std::uint8_t((ink.b + paper.b) / 2)};
}

// Swatch boxes are laid out row by row in palette order, so a box's position in the array is its
// colour index. Index 37 is column 1 of row 1: x is 17 and y is menuBarHeight + 385 + 17.
Layout layoutWith(int windowWidth, int windowHeight, int menuBarHeight, int menuTitlesEnd,
                  const std::array<Box, kToolButtonCount>& toolButtons, Box statusBar)
{
    Layout layout;
    layout.windowWidth = windowWidth;
    layout.windowHeight = windowHeight;
    layout.menuBarHeight = menuBarHeight;
    layout.menuTitlesEnd = menuTitlesEnd;
    layout.canvas = {kCanvasClientX, menuBarHeight, kCanvasWidth, kCanvasHeight};
    layout.toolButtons = toolButtons;
    for (int i = 0; i < kSwatchCount; ++i)
        layout.swatches[i] = {(i % kSwatchesPerRow) * kSwatchPitch,
                              menuBarHeight + kSwatchBarClientY + (i / kSwatchesPerRow) * kSwatchPitch, kSwatchSide,
                              kSwatchSide};
    layout.statusBar = statusBar;
    return layout;
}

Window::Window(const Layout& layout) : layout_(layout) {}

// Returns the first box under the pointer, or -1 when there is none; press relies on that -1 to
// try the next kind of control.
int Window::controlIndex(const Box* boxes, int count) const
{
    for (int i = 0; i < count; ++i) {
        if (boxes[i].contains(pointerX_, pointerY_))
            return i;
    }
    return -1;
}

// The tip's text comes from the pointer's x in the client area (below the menu bar).
void Window::updateStatusTip()
{
    const bool inClient = pointerX_ >= 0 && pointerX_ < layout_.windowWidth && pointerY_ >= layout_.menuBarHeight &&
                          pointerY_ < layout_.windowHeight;
    // Outside the client area x becomes -1, which matches no branch below, so the tip keeps its
    // last text. Columns 0, 16 and 32 keep it too.
    const int x = inClient ? pointerX_ : -1;
    if (x >= 1 && x <= 15)
        statusTip_ = "Left:" + std::to_string(leftColour_);
    else if (x >= 17 && x <= 31)
        statusTip_ = "Right:" + std::to_string(rightColour_);
    else if (x > 32)
        statusTip_.clear();
}

// Sends no event itself. It arms entering_, so that the next movement is reported as Other and
// runs no tool.
void Window::enterCanvas()
{
    canvasHasPointer_ = true;
    entering_ = true;
    seenSinceEnter_ = false;
    dragInside_ = false;
}

// Leaving is reported where the canvas last saw the pointer; an enter with nothing seen
// after it never touched the canvas.
void Window::leaveCanvas()
{
    canvasHasPointer_ = false;
    entering_ = false;
    if (!seenSinceEnter_)
        return;
    seenSinceEnter_ = false;
    canvasEvent(lastCanvasX_, lastCanvasY_, Kind::Other);
}

// With no button held, the canvas hears of movement over itself and of leaving. With the canvas
// holding the drag it hears every movement, even outside its edges, so tools can receive cells off
// the grid. Any other holder leads to the crossing rules at the end.
void Window::move(int x, int y)
{
    pointerX_ = x;
    pointerY_ = y;
    // Straying too far from a press, even for a moment, lets the next press begin anew.
    if (std::abs(x - lastPress_.x) > layout_.doubleClickDistance || std::abs(y - lastPress_.y) > layout_.doubleClickDistance)
        lastPress_.beginsDoubleClick = false;
    updateStatusTip();
    if (grab_ == Grab::None || grab_ == Grab::Canvas) {
        if (grab_ == Grab::None && !pointerOnCanvas()) {
            if (canvasHasPointer_)
                leaveCanvas();
            return;
        }
        if (!canvasHasPointer_)
            enterCanvas();
        const Kind kind = entering_ ? Kind::Other : Kind::Move;
        entering_ = false;
        seenSinceEnter_ = true;
        lastCanvasX_ = canvasX();
        lastCanvasY_ = canvasY();
        canvasEvent(canvasX(), canvasY(), kind);
        return;
    }
    // Another control holds the drag: the canvas sees it only while crossing it, the first
    // movement inside entering and the first outside leaving.
    const bool inside = pointerOnCanvas();
    if (!inside && !dragInside_)
        return;
    // Movements between the two crossings are ordinary moves with the button still held, so a pen
    // dragged in from a swatch plots cells.
    const bool crossing = inside != dragInside_;
    dragInside_ = inside;
    canvasEvent(canvasX(), canvasY(), crossing ? Kind::Other : Kind::Move);
}

// A second button only while the canvas holds the first: other controls are left alone.
bool Window::canPress(Button button) const
{
    // press does not consult this itself.
    if (held(button))
        return false;
    return !holdsAButton() || grab_ == Grab::Canvas;
}

void Window::press(Button button, bool quick)
{
    // The window pairs presses: a quick second press of the same button near the first, on
    // whichever control, is a double click. A swatch takes it for one only when the first
    // press was on that swatch too.
    const int swatch = holdsAButton() ? -1 : controlIndex(layout_.swatches.data(), kSwatchCount);
    // Must be read before lastPress_ is overwritten below. Storing !second there stops a third
    // quick press from pairing with the second: of three, the first two make a double click and
    // the third begins anew.
    const bool second = quick && lastPress_.beginsDoubleClick && lastPress_.button == button;
    releaseEndsDoubleClick_ = second && swatch >= 0 && swatch == lastPress_.swatch;
    lastPress_ = {button, pointerX_, pointerY_, swatch, !second};

    // Taken before setHeld, after which a button would count as held in any case. A further button
    // goes to the canvas wherever the pointer is, since the grab stays with the first.
    const bool first = !holdsAButton();
    setHeld(button, true);
    if (!first || pointerOnCanvas()) {
        if (first)
            grab_ = Grab::Canvas;
        pressOnCanvas();
        return;
    }
    // grabIndex_ remembers which box went down, for clickControl to test on release. A press on
    // none of them still takes the grab, as Other, so the canvas treats the drag as foreign.
    if ((grabIndex_ = controlIndex(layout_.swatches.data(), kSwatchCount)) >= 0)
        grab_ = Grab::Swatch;
    else if ((grabIndex_ = controlIndex(layout_.toolButtons.data(), kToolButtonCount)) >= 0)
        grab_ = Grab::ToolButton;
    else
        grab_ = Grab::Other;
}

// A press only refreshes the status text; the tools act on moves and on the release.
void Window::pressOnCanvas()
{
    seenSinceEnter_ = true;
    lastCanvasX_ = canvasX();
    lastCanvasY_ = canvasY();
    canvasEvent(canvasX(), canvasY(), Kind::Other);
}

void Window::release(Button button)
{
    setHeld(button, false);
    if (grab_ == Grab::Canvas) {
        // Coming up outside the canvas stays Other, so a press can be abandoned by dragging off
        // before letting go.
        Kind kind = Kind::Other;
        if (pointerOnCanvas())
            kind = button == Button::Left ? Kind::LeftClick : Kind::RightClick;
        seenSinceEnter_ = true;
        lastCanvasX_ = canvasX();
        lastCanvasY_ = canvasY();
        canvasEvent(canvasX(), canvasY(), kind);
        // Asked after canvasEvent, because a fill that opens a message box clears both held
        // buttons and so ends the grab as well. Otherwise the canvas keeps the grab until the last
        // button is up.
        if (!holdsAButton()) {
            grab_ = Grab::None;
            if (!pointerOnCanvas())
                leaveCanvas();
        }
        return;
    }
    // The canvas hears that the foreign drag ended over it, but as Other, never as a click.
    if (dragInside_ && pointerOnCanvas())
        canvasEvent(canvasX(), canvasY(), Kind::Other);
    // Has to come before releaseGrab, which resets the grab and index this reads.
    clickControl(button);
    if (!holdsAButton())
        releaseGrab(button);
}

// The drag is over; the control under the pointer gets it now.
void Window::releaseGrab(Button)
{
    dragInside_ = false;
    grab_ = Grab::None;
    grabIndex_ = -1;
    if (pointerOnCanvas())
        enterCanvas();
}

// A swatch reports a click of either button, a toolbar button a left click, when the button
// comes up over the control it went down on.
void Window::clickControl(Button button)
{
    // Read and cleared together, so the mark affects one release and cannot leak into a later
    // click.
    const bool doubleClick = std::exchange(releaseEndsDoubleClick_, false);
    if (grab_ == Grab::Swatch && layout_.swatches[grabIndex_].contains(pointerX_, pointerY_)) {
        if (!doubleClick)
            (button == Button::Left ? leftColour_ : rightColour_) = grabIndex_;
    } else if (grab_ == Grab::ToolButton && button == Button::Left &&
               layout_.toolButtons[grabIndex_].contains(pointerX_, pointerY_)) {
        // The order must match the layout's toolButtons: box 0 gives LineTool, box 5 gives Undo.
        static constexpr std::array<Command, kToolButtonCount> kRows = {LineTool, CircleTool, PickTool,
                                                                        PenTool, FillTool, Undo};
        command(kRows[grabIndex_]);
    }
}

// Over the canvas both releases count as clicks: with the line tool and no anchor set, the first
// left one anchors and the second draws a single cell.
void Window::doubleClick(Button button)
{
    press(button);
    release(button);
    press(button, true);
    release(button);
}

// A button still held when the box opens comes up over the box, and the window never hears
// of it: when the box has closed, no button is held.
void Window::messageBoxTakesThePointer()
{
    leftHeld_ = false;
    rightHeld_ = false;
}

void Window::command(Command command)
{
    switch (command) {
    case New:
        // Takes no undo copy: undoCells_ still holds the picture from before the last line, circle
        // or fill.
        cells_.fill(std::uint8_t(leftColour_));
        redrawCommand();
        break;
    case ZxView:
    case BlendView:
        view_ = command == ZxView ? View::Zx : View::Blend;
        redrawCommand();
        swatchView_ = view_;
        break;
    case Grid:
        grid_ = !grid_;
        redrawCommand();
        break;
    // Choosing a tool, even the current one, drops a pending anchor, so the next line or circle
    // starts from a fresh click.
    case PenTool: tool_ = Tool::Pen; anchored_ = false; break;
    case PickTool: tool_ = Tool::PickColor; anchored_ = false; break;
    case LineTool: tool_ = Tool::Line; anchored_ = false; break;
    case FillTool: tool_ = Tool::Fill; anchored_ = false; break;
    case CircleTool: tool_ = Tool::Circle; anchored_ = false; break;
    case Undo:
        // There is one level of undo: a second Undo does nothing until another line, circle or
        // fill has saved a picture.
        if (undoAvailable_) {
            undoAvailable_ = false;
            cells_ = undoCells_;
            redrawCommand();
        }
        break;
    }
}

void Window::canvasEvent(int px, int py, Kind kind)
{
    // Truncation toward zero: the 15 pixels left of and above the canvas are column and row 0.
    const Cell cell{px / kCellSide, py / kCellSide};
    // Written before the tool runs, so the bracketed index is the one the cell held before this
    // event. Off the grid there is no cell to read and the brackets are left out.
    statusText_ = positionText(cell.x, cell.y);
    if (inGrid(cell.x, cell.y))
        statusText_.append("(").append(std::to_string(cells_[cell.y * kColumns + cell.x])).append(")");
    switch (kind) {
    case Kind::Move: moveTool(cell); break;
    case Kind::LeftClick: leftClick(cell); break;
    case Kind::RightClick: rightClick(cell); break;
    case Kind::Other: break;
    }
}

void Window::moveTool(Cell cell)
{
    switch (tool_) {
    case Tool::Pen:
        // Left wins when both buttons are held. Only the cell of this event is plotted, so a jump
        // between two movements leaves the cells between untouched.
        if (leftHeld_)
            plot(cell.x, cell.y, leftColour_, cells_);
        else if (rightHeld_)
            plot(cell.x, cell.y, rightColour_, cells_);
        redraw(cell);
        break;
    case Tool::PickColor:
    case Tool::Fill:
        redraw(cell);
        break;
    case Tool::Line:
    case Tool::Circle: {
        if (!anchored_) {
            redraw(cell);
            break;
        }
        // The preview is shown, the picture keeps what it had.
        const auto kept = cells_;
        // The shape is drawn into cells_ itself, so redraw must copy it before the kept picture is
        // put back; swapping those two steps would show no preview.
        if (tool_ == Tool::Line)
            line(anchor_, cell, leftColour_, cells_);
        else
            circle(anchor_, radiusTo(cell), leftColour_, cells_);
        redraw(cell);
        cells_ = kept;
        break;
    }
    }
}

void Window::leftClick(Cell cell)
{
    // Relies on release sending a click only with the pointer on the canvas.
    const int n = cell.y * kColumns + cell.x;
    switch (tool_) {
    case Tool::Pen:
        plot(cell.x, cell.y, leftColour_, cells_);
        redraw(cell);
        // Replaces canvasEvent's text, whose index was read before the plot.
        statusText_ = positionText(cell.x, cell.y);
        break;
    case Tool::PickColor:
        leftColour_ = cells_[n];
        break;
    case Tool::Line:
    case Tool::Circle:
        if (!anchored_) {
            anchored_ = true;
            anchor_ = cell;
            break;
        }
        // Previews were undone after each movement, so cells_ is still the picture without the
        // shape here.
        undoCells_ = cells_;
        undoAvailable_ = true;
        if (tool_ == Tool::Line)
            line(anchor_, cell, leftColour_, cells_);
        else
            circle(anchor_, radiusTo(cell), leftColour_, cells_);
        anchored_ = false;
        redraw(cell);
        break;
    case Tool::Fill:
        // Also keeps fill from running forever: with equal indices a filled cell would go on
        // matching the target.
        if (cells_[n] == leftColour_) {
            messages_.push_back({"Fill", "try another color"});
            messageBoxTakesThePointer();
            break;
        }
        undoCells_ = cells_;
        undoAvailable_ = true;
        fill(cell, leftColour_);
        redraw(cell);
        break;
    }
}

void Window::rightClick(Cell cell)
{
    switch (tool_) {
    case Tool::Pen:
        plot(cell.x, cell.y, rightColour_, cells_);
        redraw(cell);
        statusText_ = positionText(cell.x, cell.y);
        break;
    case Tool::PickColor:
        rightColour_ = cells_[cell.y * kColumns + cell.x];
        break;
    // A pending anchor survives a right click.
    case Tool::Line:
    case Tool::Fill:
    case Tool::Circle:
        break;
    }
}

// Everything canvasPixels draws from is copied here, so picture, view, grid and cursor change on
// show together.
void Window::redraw(Cell cursor)
{
    shownCells_ = cells_;
    shownView_ = view_;
    shownGrid_ = grid_;
    shownCursor_ = cursor;
}

// Drops cells off the grid, which lets lines and circles run past the edges without clipping of
// their own.
void Window::plot(int x, int y, int index, std::array<std::uint8_t, kCellCount>& cells) const
{
    if (inGrid(x, y))
        cells[y * kColumns + x] = std::uint8_t(index);
}

// Bresenham's line, both ends included; equal ends give one cell. From (0,0) to (3,1) err starts
// at 2 and the cells are (0,0), (1,0), (2,1) and (3,1).
void Window::line(Cell from, Cell to, int index, std::array<std::uint8_t, kCellCount>& cells) const
{
    const int dx = std::abs(to.x - from.x);
    const int dy = std::abs(to.y - from.y);
    const int sx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
    const int sy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
    int err = dx - dy;
    int x = from.x;
    int y = from.y;
    for (;;) {
        plot(x, y, index, cells);
        if (x == to.x && y == to.y)
            return;
        // Both tests use this one value, so a step in x does not influence whether y steps too.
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

// Walks one quarter of the outline and plots each point in its four quarter turns. Radius 2 gives
// the four cells two away along the axes, then the four diagonal neighbours of the centre. Radius
// 0 draws nothing, as x starts at 0.
void Window::circle(Cell centre, int radius, int index, std::array<std::uint8_t, kCellCount>& cells) const
{
    int x = -radius;
    int y = 0;
    int err = 0;
    while (x < 0) {
        plot(centre.x - x, centre.y + y, index, cells);
        plot(centre.x - y, centre.y - x, index, cells);
        plot(centre.x + x, centre.y - y, index, cells);
        plot(centre.x + y, centre.y + x, index, cells);
        // Kept from before the y step, because the x test needs both the old error and the updated
        // one.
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

// Every cell reachable through edge neighbours holding the start cell's index.
void Window::fill(Cell start, int index)
{
    const std::uint8_t target = cells_[start.y * kColumns + start.x];
    std::vector<Cell> pending = {start};
    while (!pending.empty()) {
        const Cell c = pending.back();
        pending.pop_back();
        // The grid test must come first, as it guards the read. A cell can be pending several
        // times; after its first visit it no longer holds the target and is skipped.
        if (!inGrid(c.x, c.y) || cells_[c.y * kColumns + c.x] != target)
            continue;
        cells_[c.y * kColumns + c.x] = std::uint8_t(index);
        pending.insert(pending.end(), {{c.x, c.y - 1}, {c.x, c.y + 1}, {c.x - 1, c.y}, {c.x + 1, c.y}});
    }
}

int Window::radiusTo(Cell cell) const
{
    const double dx = anchor_.x - cell.x;
    const double dy = anchor_.y - cell.y;
    // Rounds down: an offset of 3 and 4 gives 5, one of 1 and 1 gives 1.
    return int(std::sqrt(dx * dx + dy * dy));
}

Colour Window::viewPixel(const std::array<std::uint8_t, kCellCount>& cells, View view, int x, int y) const
{
    const int index = cells[(y / kCellSide) * kColumns + x / kCellSide];
    if (view == View::Blend)
        return entryColours()[index].blend;
    // A Spectrum pixel is a 2 x 2 square of the view.
    return chequer(index, x / 2, y / 2);
}

std::vector<std::uint32_t> Window::canvasPixels() const
{
    std::vector<std::uint32_t> pixels(kCanvasWidth * kCanvasHeight);
    const int left = shownCursor_.x * kCellSide;
    const int top = shownCursor_.y * kCellSide;
    for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
            Colour c = viewPixel(shownCells_, shownView_, x, y);
            // Lines lie on the first column and row of each cell, so the canvas has none along its
            // right and bottom edges.
            if (shownGrid_ && (x % kCellSide == 0 || y % kCellSide == 0))
                c = kGridColour;
            // The outline comes last and covers the grid. For a cursor off the grid the square
            // misses the canvas and nothing is outlined.
            const bool inSquare = x >= left && x < left + kCellSide && y >= top && y < top + kCellSide;
            if (inSquare && (x == left || x == left + kCellSide - 1 || y == top || y == top + kCellSide - 1))
                c = kOutlineColour;
            pixels[y * kCanvasWidth + x] = 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
        }
    }
    return pixels;
}

// Rows run from the bottom up, with blue, green and red bytes per pixel. Grid and cursor are left
// out, but a line or circle preview on show is included, since this reads shownCells_ and not
// cells_.
std::vector<std::uint8_t> Window::rasterBytes() const
{
    std::vector<std::uint8_t> bytes(kCanvasWidth * kCanvasHeight * 3);
    for (int row = 0; row < kCanvasHeight; ++row) {
        const int y = kCanvasHeight - 1 - row;
        for (int x = 0; x < kCanvasWidth; ++x) {
            const Colour c = viewPixel(shownCells_, shownView_, x, y);
            std::uint8_t* p = &bytes[(row * kCanvasWidth + x) * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    return bytes;
}

Colour Window::swatchPixel(int index, int x, int y) const
{
    // Follows swatchView_, which the view commands set, and not the view redraw copied for the
    // canvas.
    if (swatchView_ == View::Blend)
        return entryColours()[index].blend;
    return chequer(index, x / 2, y / 2);
}

}  // namespace model
