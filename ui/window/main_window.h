#pragma once

#include <QMainWindow>
#include <array>

#include "files/file_commands.h"
#include "picture/picture.h"
#include "render/images.h"
#include "ui/editor/editor.h"
#include "ui/window/file_dialog_host.h"

class QAction;
class QMouseEvent;
class CanvasWidget;
class ColourIndicator;
class FramePacer;
class StatusText;
class SwatchBar;
class TitleStrip;

// The program's only window. It owns the document, the images and the editor, builds the
// controls in start-up order, translates their events into editor input and shows what the
// editor reports.
class MainWindow : public QMainWindow, public EditorListener {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    void redraw(ViewMode viewMode, bool gridVisible, CellPos cursorCell) override;
    void setStatusText(const std::string& text) override;
    void setColourIndicator(Side side, PaletteIndex index) override;
    void setToolMark(Tool tool) override;
    void setViewMark(ViewMode viewMode) override;
    void setGridMark(bool on) override;
    void rebuildSwatches(ViewMode viewMode) override;
    void showMessage(const std::string& title, const std::string& text) override;
    void openRequested() override;
    void saveRequested() override;
    void quitRequested() override;

    // A modal box with the title, the text and one OK button.
    void showMessageBox(const QString& title, const QString& text);

    // The document, and the view the canvas shows as the raster exports write it.
    const Picture& picture() const { return picture_; }
    void renderShown(ViewRaster& raster) const;

    // A repaint, or a movement of the pointer, waits for the next display frame.
    bool framePending() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCanvas();
    void createSwatches();
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void createStatusTip();
    QSize fixedSize() const;
    QAction* addCommand(QMenu* menu, CommandId id, const char* label);
    void runCommand(CommandId id);
    QAction* action(CommandId id) const { return actions_[static_cast<int>(id)]; }
    void updateStatusTip(QPoint pos);
    void forwardDragToCanvas(const QMouseEvent& event);

    Picture picture_;
    ShownCanvas shown_;
    Swatches swatches_;
    Editor editor_;
    FileDialogHost fileHost_;
    FileCommands fileCommands_;

    QWidget* client_ = nullptr;
    CanvasWidget* canvas_ = nullptr;
    SwatchBar* swatchBar_ = nullptr;
    std::array<QAction*, static_cast<int>(CommandId::Undo) + 1> actions_{};
    ColourIndicator* leftIndicator_ = nullptr;
    ColourIndicator* rightIndicator_ = nullptr;
    StatusText* statusText_ = nullptr;
    FramePacer* framePacer_ = nullptr;
    TitleStrip* titleStrip_ = nullptr;  // only where nothing else draws a title bar
    bool firstFrameSeen_ = false;  // what waits for the first frame has been queued
};
