#pragma once

#include <string>

#include "picture/picture.h"
#include "render/view_mode.h"

enum class Tool { Pen, PickColor, Line, Fill, Circle };

// Shared by menu items, toolbar buttons and shortcuts; 7 is unused.
enum class CommandId {
    New = 0,
    Open = 1,
    Save = 2,
    Quit = 3,
    ZxView = 4,
    BlendView = 5,
    Grid = 6,
    PenTool = 8,
    PickColorTool = 9,
    LineTool = 10,
    FillTool = 11,
    CircleTool = 12,
    Undo = 13,
};

enum class Side { Left, Right };

enum class CanvasEventKind { Move, LeftClick, RightClick, Other };

// A pointer event in canvas pixels; positions may lie outside the canvas while it holds the capture.
struct CanvasEvent {
    int px = 0;
    int py = 0;
    CanvasEventKind kind = CanvasEventKind::Other;
    bool leftHeld = false;
    bool rightHeld = false;
};

// Everything the editor wants shown or done outside the picture. Empty defaults let a
// listener handle only what it cares about.
class EditorListener {
public:
    virtual ~EditorListener() = default;
    virtual void redraw(ViewMode, bool /*gridVisible*/, CellPos /*cursorCell*/) {}
    virtual void setStatusText(const std::string&) {}
    virtual void setColourIndicator(Side, PaletteIndex) {}
    virtual void setToolMark(Tool) {}
    virtual void setViewMark(ViewMode) {}
    virtual void setGridMark(bool) {}
    virtual void rebuildSwatches(ViewMode) {}
    virtual void showMessage(const std::string& /*title*/, const std::string& /*text*/) {}
    virtual void openRequested() {}
    virtual void saveRequested() {}
    virtual void quitRequested() {}
};

inline constexpr CellPos kNoAnchor{-1, -1};

class Editor {
public:
    Editor(Picture& picture, EditorListener& listener);

    // The start-up state shown once: Pen checked, blend view marked, grid off, swatch 0 in
    // both indicators, then a redraw with the cursor on cell (0, 0).
    void start();

    void onCanvasEvent(const CanvasEvent& event);
    void onSwatchClick(PaletteIndex index, Side button);
    void onCommand(CommandId command);

    // A redraw caused by anything but a canvas event, e.g. after a file was read.
    void redrawPicture();

    Tool tool() const { return tool_; }
    PaletteIndex leftColour() const { return leftColour_; }
    PaletteIndex rightColour() const { return rightColour_; }
    CellPos anchor() const { return anchor_; }
    ViewMode viewMode() const { return viewMode_; }
    bool gridVisible() const { return gridVisible_; }

private:
    void onMove(const CanvasEvent& event, CellPos cell);
    void onLeftClick(CellPos cell);
    void onRightClick(CellPos cell);
    void clickPen(CellPos cell, PaletteIndex colour);
    void pickColour(CellPos cell, Side side);
    void setColour(Side side, PaletteIndex index);
    void clickLine(CellPos cell);
    void clickFill(CellPos cell);
    void clickCircle(CellPos cell);
    void selectTool(Tool tool);
    void selectView(ViewMode viewMode);
    void redrawAt(CellPos cursorCell);
    int radiusTo(CellPos cell) const;
    bool hasAnchor() const { return anchor_ != kNoAnchor; }

    Picture& picture_;
    EditorListener& listener_;
    Tool tool_ = Tool::Pen;
    PaletteIndex leftColour_ = 0;
    PaletteIndex rightColour_ = 0;
    CellPos anchor_ = kNoAnchor;
    ViewMode viewMode_ = ViewMode::Blend;
    bool gridVisible_ = false;
};
