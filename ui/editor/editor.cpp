/*
 * Turns canvas events, swatch clicks and commands into changes to a picture and calls on the
 * listener. A canvas event first sets the status text, then goes by its kind to a move or click
 * handler, which acts by the current tool; cells outside the grid are passed on too. Lines and
 * circles take two clicks: the first stores an anchor, moves then show an outline, and the second
 * draws the shape. Picture and listener are held by reference, so both must outlive the editor.
 */
#include "ui/editor/editor.h"

#include <cmath>

#include "render/images.h"

namespace {

// Integer division truncates toward zero, so positions -15 to -1 still give cell 0.
CellPos cellOf(int px, int py) { return {px / kViewCellPixels, py / kViewCellPixels}; }

std::string cellText(CellPos cell) { return std::to_string(cell.x) + ":" + std::to_string(cell.y); }

}  // namespace

Editor::Editor(Picture& picture, EditorListener& listener) : picture_(picture), listener_(listener) {}

// The constructor calls nothing on the listener, so its marks and indicators first match the
// editor's fields after this call.
void Editor::start()
{
    listener_.setToolMark(tool_);
    listener_.setViewMark(viewMode_);
    listener_.setGridMark(gridVisible_);
    listener_.setColourIndicator(Side::Left, leftColour_);
    listener_.setColourIndicator(Side::Right, rightColour_);
    redrawPicture();
}

// The cursor is put on cell (0, 0) wherever the pointer is, until a later canvas event redraws
// with its own cell.
void Editor::redrawPicture() { redrawAt({0, 0}); }

void Editor::redrawAt(CellPos cursorCell) { listener_.redraw(viewMode_, gridVisible_, cursorCell); }

void Editor::onCanvasEvent(const CanvasEvent& event)
{
    // The text is built before the event acts, so while the pen paints on a move, the index shown
    // is the one the cell had before.
    const CellPos cell = cellOf(event.px, event.py);
    // Outside the grid there is no cell to name, so the index is left out.
    if (isInGrid(cell.x, cell.y))
        listener_.setStatusText(cellText(cell) + "(" + std::to_string(cellAt(picture_, cell.x, cell.y)) + ")");
    else
        listener_.setStatusText(cellText(cell));

    switch (event.kind) {
    case CanvasEventKind::Move: onMove(event, cell); break;
    case CanvasEventKind::LeftClick: onLeftClick(cell); break;
    case CanvasEventKind::RightClick: onRightClick(cell); break;
    case CanvasEventKind::Other: break;
    }
}

void Editor::onMove(const CanvasEvent& event, CellPos cell)
{
    switch (tool_) {
    case Tool::Pen:
        // With both buttons held, the left colour wins. The redraw below comes even with neither
        // held, so the cursor follows the pointer.
        if (event.leftHeld)
            setCell(picture_, cell.x, cell.y, leftColour_);
        else if (event.rightHeld)
            setCell(picture_, cell.x, cell.y, rightColour_);
        redrawAt(cell);
        break;
    case Tool::PickColor:
    case Tool::Fill:
        redrawAt(cell);
        break;
    case Tool::Line:
    case Tool::Circle:
        if (!hasAnchor()) {
            // The outline follows the pointer for both shape tools.
            redrawAt(cell);
            break;
        }
        // The outline is drawn into the picture itself, so the redraw has to come before
        // endPreview. The undo snapshot is left to the click that finishes the shape.
        beginPreview(picture_);
        if (tool_ == Tool::Line)
            drawLine(picture_, anchor_.x, anchor_.y, cell.x, cell.y, leftColour_);
        else
            drawCircle(picture_, anchor_.x, anchor_.y, radiusTo(cell), leftColour_);
        redrawAt(cell);
        endPreview(picture_);
        break;
    }
}

void Editor::onLeftClick(CellPos cell)
{
    switch (tool_) {
    case Tool::Pen: clickPen(cell, leftColour_); break;
    case Tool::PickColor: pickColour(cell, Side::Left); break;
    case Tool::Line: clickLine(cell); break;
    case Tool::Fill: clickFill(cell); break;
    case Tool::Circle: clickCircle(cell); break;
    }
}

void Editor::onRightClick(CellPos cell)
{
    switch (tool_) {
    case Tool::Pen: clickPen(cell, rightColour_); break;
    case Tool::PickColor: pickColour(cell, Side::Right); break;
    // A right click does nothing for these tools, and an anchor already set stays set.
    case Tool::Line:
    case Tool::Fill:
    case Tool::Circle:
        break;
    }
}

// Replaces the text onCanvasEvent has just set, whose index is the cell's colour from before this
// click.
void Editor::clickPen(CellPos cell, PaletteIndex colour)
{
    setCell(picture_, cell.x, cell.y, colour);
    redrawAt(cell);
    // After a click the status shows the position alone.
    listener_.setStatusText(cellText(cell));
}

void Editor::pickColour(CellPos cell, Side side)
{
    if (!isInGrid(cell.x, cell.y))
        return;
    setColour(side, cellAt(picture_, cell.x, cell.y));
}

void Editor::setColour(Side side, PaletteIndex index)
{
    (side == Side::Left ? leftColour_ : rightColour_) = index;
    listener_.setColourIndicator(side, index);
}

void Editor::clickLine(CellPos cell)
{
    if (!hasAnchor()) {
        // The first click changes only the anchor; the outline appears with the next move.
        anchor_ = cell;
        return;
    }
    // Taken before drawing, so that undo goes back to the picture without the line.
    takeUndoSnapshot(picture_);
    drawLine(picture_, anchor_.x, anchor_.y, cell.x, cell.y, leftColour_);
    anchor_ = kNoAnchor;
    redrawAt(cell);
}

void Editor::clickFill(CellPos cell)
{
    if (!isInGrid(cell.x, cell.y))
        return;
    // Refused before the snapshot, so a fill that would change nothing does not replace an earlier
    // undo state.
    if (cellAt(picture_, cell.x, cell.y) == leftColour_) {
        listener_.showMessage("Fill", "try another color");
        return;
    }
    takeUndoSnapshot(picture_);
    floodFill(picture_, cell.x, cell.y, leftColour_);
    redrawAt(cell);
}

void Editor::clickCircle(CellPos cell)
{
    if (!hasAnchor()) {
        anchor_ = cell;
        return;
    }
    const int radius = radiusTo(cell);
    takeUndoSnapshot(picture_);
    drawCircle(picture_, anchor_.x, anchor_.y, radius, leftColour_);
    anchor_ = kNoAnchor;
    redrawAt(cell);
}

// The distance from the anchor in cells, with the fraction dropped: from (10, 10) to (13, 15) it
// is the root of 34, about 5.83, which gives 5.
int Editor::radiusTo(CellPos cell) const
{
    const double dx = anchor_.x - cell.x;
    const double dy = anchor_.y - cell.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

void Editor::onSwatchClick(PaletteIndex index, Side button)
{
    // An index past the palette stops here, before it reaches a drawing colour or its indicator.
    if (index >= kPaletteSize)
        return;
    setColour(button, index);
}

void Editor::onCommand(CommandId command)
{
    switch (command) {
    case CommandId::New:
        // The new picture is filled with the current left colour; tool, view, grid and anchor stay
        // as they were.
        clearTo(picture_, leftColour_);
        redrawPicture();
        break;
    case CommandId::Open: listener_.openRequested(); break;
    case CommandId::Save: listener_.saveRequested(); break;
    case CommandId::Quit: listener_.quitRequested(); break;
    case CommandId::ZxView: selectView(ViewMode::Zx); break;
    case CommandId::BlendView: selectView(ViewMode::Blend); break;
    case CommandId::Grid:
        gridVisible_ = !gridVisible_;
        listener_.setGridMark(gridVisible_);
        redrawPicture();
        break;
    case CommandId::PenTool: selectTool(Tool::Pen); break;
    case CommandId::PickColorTool: selectTool(Tool::PickColor); break;
    case CommandId::LineTool: selectTool(Tool::Line); break;
    case CommandId::FillTool: selectTool(Tool::Fill); break;
    case CommandId::CircleTool: selectTool(Tool::Circle); break;
    case CommandId::Undo:
        if (undo(picture_))
            redrawPicture();
        break;
    }
}

void Editor::selectTool(Tool tool)
{
    tool_ = tool;
    listener_.setToolMark(tool);
    // Dropped even when the same tool is chosen again, so a line's first point never becomes a
    // circle's centre.
    anchor_ = kNoAnchor;
}

void Editor::selectView(ViewMode viewMode)
{
    listener_.setViewMark(viewMode);
    // Set before the redraw, which passes this field on to the listener.
    viewMode_ = viewMode;
    // The picture is redrawn before the swatches follow the new view.
    redrawPicture();
    listener_.rebuildSwatches(viewMode);
}
