#include "ui/window/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <malloc.h>
#include <optional>

#include "render/renderer.h"
#include "ui/window/accessible_controls.h"
#include "ui/desktop/application_icon.h"
#include "ui/window/canvas_widget.h"
#include "ui/window/colour_indicator.h"
#include "ui/window/frame_pacer.h"
#include "ui/desktop/frame_centring.h"
#include "ui/window/icons.h"
#include "ui/desktop/menu_keys.h"
#include "ui/desktop/normal_state.h"
#include "ui/desktop/screen_follower.h"
#include "ui/window/status_text.h"
#include "ui/window/swatch_bar.h"
#include "ui/desktop/title_bar_owner.h"
#include "ui/window/title_strip.h"
#include "ui/desktop/vantrel_style.h"
#include "ui/desktop/window_size.h"

namespace {

constexpr int kCanvasX = 30;
constexpr int kSwatchBarY = 385;
constexpr int kToolButtonSize = 24;  // the column stays narrower than the 30 pixels left of the canvas
constexpr int kStatusBarMinHeight = 30 + 2;  // plus a one-pixel border above and below
constexpr int kIndicatorWidth = 16;
constexpr int kStatusTextX = 2 * kIndicatorWidth;
constexpr int kStatusTextWidth = 170;

struct ToolButton {
    CommandId command;
    XpmData icon;
    const char* tooltip;
};

const std::array<ToolButton, 6> kToolButtons = {{
    {CommandId::LineTool, kLineIcon, "Draw Line"},
    {CommandId::CircleTool, kCircleIcon, "Draw Circle"},
    {CommandId::PickColorTool, kPickIcon, "Pick Color"},
    {CommandId::PenTool, kPenIcon, "Pen Tool"},
    {CommandId::FillTool, kFillIcon, "Flood Fill"},
    {CommandId::Undo, kUndoIcon, "Undo"},
}};

CommandId commandOf(Tool tool)
{
    switch (tool) {
    case Tool::Pen: return CommandId::PenTool;
    case Tool::PickColor: return CommandId::PickColorTool;
    case Tool::Line: return CommandId::LineTool;
    case Tool::Fill: return CommandId::FillTool;
    case Tool::Circle: return CommandId::CircleTool;
    }
    return CommandId::PenTool;
}

// The status-bar tip for a client x; none where the text is left as it was (the borders
// between the parts, and -1 for a pointer outside the client area).
std::optional<QString> statusTipText(int x, PaletteIndex left, PaletteIndex right)
{
    if (x >= 1 && x <= 15)
        return colourReading(Side::Left, left);
    if (x >= 17 && x <= 31)
        return colourReading(Side::Right, right);
    if (x > 32)
        return QString();
    return std::nullopt;
}

}  // namespace

MainWindow::MainWindow()
    : editor_(picture_, *this),
      fileHost_(*this, editor_),
      fileCommands_(picture_, [this](ViewRaster& raster) { renderShown(raster); }, fileHost_, QDir::currentPath())
{
    QApplication::setStyle(new VantrelStyle);
    installAccessibleControls();
    setWindowTitle(QStringLiteral("Vantrel " VANTREL_VERSION));
    // Every size of the icon follows once the first frame is shown.
    setWindowIcon(firstFrameApplicationIcon());
    // Title bar, system menu, minimise and close boxes only, and a fixed size without resizing.
    // A desktop may still offer full screen or maximising of its own; the state keeper below
    // turns those states back.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new NormalStateKeeper(*this);
    framePacer_ = new FramePacer(*this);

    createCanvas();
    createSwatches();
    createMenus();
    createToolbar();
    createStatusBar();
    if (titleBarOwner() == TitleBarOwner::Program)
        titleStrip_ = new TitleStrip(*this);
    // The toolkit looks for the control under the pointer from the top of the stack down;
    // with the canvas on top, a move over it tests no swatch or button first.
    canvas_->raise();
    editor_.start();
    createStatusTip();
    new ScreenFollower(*this, [this] { return fixedSize(); });
    new FrameCentring(*this);
}

MainWindow::~MainWindow() = default;

// The swatch bar and the status bar below it keep their room whatever the menu bar's height:
// a menu bar taller than the room the 640 x 480 window leaves it makes the window taller.
QSize MainWindow::fixedSize() const
{
    const int height = menuBar()->sizeHint().height() + kSwatchBarY + kSwatchBarHeight + statusBar()->sizeHint().height();
    const int titleHeight = titleStrip_ ? titleStrip_->sizeHint().height() : 0;
    return {kClientWidth, titleHeight + std::max(kClientHeight, height)};
}

void MainWindow::createCanvas()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    // The toolkit would merge the pointer moves that queue up while the program is busy, and
    // a fast Pen stroke would lose the cells of the merged moves. Each move costs little, and
    // the screen is updated once per frame however many come.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    canvas_ = new CanvasWidget(picture_, shown_, *framePacer_, client_);
    canvas_->move(kCanvasX, 0);
    connect(canvas_, &CanvasWidget::canvasEvent, this, [this](const CanvasEvent& event) { editor_.onCanvasEvent(event); });
}

void MainWindow::createSwatches()
{
    swatchBar_ = new SwatchBar(swatches_, client_);
    swatchBar_->move(0, kSwatchBarY);
    connect(swatchBar_, &SwatchBar::clicked, this,
            [this](int index, Side side) { editor_.onSwatchClick(static_cast<PaletteIndex>(index), side); });
    buildSwatches(ViewMode::Blend, swatches_);
}

QAction* MainWindow::addCommand(QMenu* menu, CommandId id, const char* label)
{
    // A tab in the label puts the shortcut text at the right of the item.
    QAction* item = menu->addAction(QString::fromLatin1(label));
    connect(item, &QAction::triggered, this, [this, id] { runCommand(id); });
    actions_[static_cast<int>(id)] = item;
    return item;
}

// A command may open a dialog: a movement still held for its frame is reported before it.
void MainWindow::runCommand(CommandId id)
{
    canvas_->reportHeldMove();
    editor_.onCommand(id);
}

void MainWindow::createMenus()
{
    // The layout counts on the menu bar inside the window, not in a desktop-wide one.
    menuBar()->setNativeMenuBar(false);

    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    addCommand(file, CommandId::New, "New\tCtrl+N")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addCommand(file, CommandId::Open, "Open\tCtrl+O")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(file, CommandId::Save, "Save\tCtrl+S")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    addCommand(file, CommandId::Quit, "Quit\tCtrl+Q")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    auto* views = new QActionGroup(this);
    for (QAction* item : {addCommand(view, CommandId::ZxView, "ZX"), addCommand(view, CommandId::BlendView, "vtl")}) {
        item->setCheckable(true);
        views->addAction(item);
    }
    view->addSeparator();
    addCommand(view, CommandId::Grid, "Grid")->setCheckable(true);

    QMenu* draw = menuBar()->addMenu(QStringLiteral("Draw"));
    addCommand(draw, CommandId::Undo, "Undo\tCtrl+Z")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    draw->addSeparator();
    addCommand(draw, CommandId::PenTool, "Pen")->setCheckable(true);
    addCommand(draw, CommandId::PickColorTool, "Pick Color")->setCheckable(true);
    addCommand(draw, CommandId::LineTool, "Line")->setCheckable(true);
    addCommand(draw, CommandId::FillTool, "Fill")->setCheckable(true);
    addCommand(draw, CommandId::CircleTool, "Circle")->setCheckable(true);

    addMenuKeys(menuBar());
}

void MainWindow::createToolbar()
{
    auto* toolbar = new QWidget(client_);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    std::array<QToolButton*, kToolButtons.size()> buttons{};
    for (int row = 0; row < int(kToolButtons.size()); ++row) {
        auto* button = new QToolButton(toolbar);
        button->setIcon(sharpIcon(kToolButtons[row].icon));
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        const CommandId command = kToolButtons[row].command;
        connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
        buttons[row] = button;
    }
    // One button per row; the toolbar is sized to the column only, so it never covers the canvas.
    for (int row = 0; row < int(buttons.size()); ++row)
        buttons[row]->setGeometry(0, row * kToolButtonSize, kToolButtonSize, kToolButtonSize);
    toolbar->setGeometry(0, 0, kToolButtonSize, int(buttons.size()) * kToolButtonSize);
    for (int row = 0; row < int(buttons.size()); ++row) {
        buttons[row]->setToolTip(QString::fromLatin1(kToolButtons[row].tooltip));
        // An icon button has no text of its own: a screen reader names it by its tip.
        buttons[row]->setAccessibleName(buttons[row]->toolTip());
    }
}

void MainWindow::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setMinimumHeight(kStatusBarMinHeight);
    // Plain children placed by hand: the status bar's own layout would move them and
    // showMessage would hide them.
    leftIndicator_ = new ColourIndicator(swatches_, Side::Left, bar);
    leftIndicator_->setObjectName(QStringLiteral("leftIndicator"));
    leftIndicator_->setGeometry(0, 0, kIndicatorWidth, kStatusBarMinHeight);
    rightIndicator_ = new ColourIndicator(swatches_, Side::Right, bar);
    rightIndicator_->setObjectName(QStringLiteral("rightIndicator"));
    rightIndicator_->setGeometry(kIndicatorWidth, 0, kIndicatorWidth, kStatusBarMinHeight);
    statusText_ = new StatusText(bar);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setGeometry(kStatusTextX, 0, kStatusTextWidth, kStatusBarMinHeight);
}

void MainWindow::createStatusTip()
{
    statusBar()->setToolTipDuration(kStatusTipDurationMs);
    // The window's own pointer events set the tip's text and carry drags to the canvas; its
    // window exists only once shown, so they are watched from the application.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose && !firstFrameSeen_ && watched == static_cast<QObject*>(windowHandle())) {
        // Queued, so it comes after the expose has painted and shown the first frame: the
        // icon's other sizes, and the status text's glyphs before the pointer needs them.
        // The heap the start used and freed then goes back to the system rather than staying
        // resident (about 190 KiB).
        firstFrameSeen_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                setWindowIcon(applicationIcon());
                statusText_->prepareForGrid();
                malloc_trim(0);
            },
            Qt::QueuedConnection);
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress)
        return false;
    // The window gets each pointer event once, before any control does, wherever the pointer
    // is and whichever control holds it. An open menu has the pointer to itself.
    if (watched != static_cast<QObject*>(windowHandle()) || QApplication::activePopupWidget())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        canvas_->windowPressed(mouse->button(), mouse->buttons());
        return false;
    }
    if (type == QEvent::MouseMove)
        updateStatusTip(mouse->position().toPoint());
    forwardDragToCanvas(*mouse);
    return false;
}

// Whichever control a drag began on holds the pointer, so the canvas would not see the drag
// cross it.
void MainWindow::forwardDragToCanvas(const QMouseEvent& event)
{
    const QPointF pos = canvas_->mapFrom(this, event.position());
    if (event.type() == QEvent::MouseButtonRelease)
        canvas_->uncapturedRelease(pos, event.buttons());
    else if (event.buttons() != Qt::NoButton)
        canvas_->uncapturedMove(pos, event.buttons());
}

// The window's own pointer events come in the window's coordinates, which are this widget's.
void MainWindow::updateStatusTip(QPoint pos)
{
    const QWidget* menu = menuBar();
    const int clientTop = menu->y() + menu->height();
    const QRect clientArea(0, clientTop, width(), height() - clientTop);
    const int x = clientArea.contains(pos) ? pos.x() : -1;
    const std::optional<QString> text = statusTipText(x, editor_.leftColour(), editor_.rightColour());
    if (text && *text != statusBar()->toolTip())
        statusBar()->setToolTip(*text);
}

bool MainWindow::event(QEvent* event)
{
    // The toolkit asks the window to repaint what its controls marked; the pacer holds that
    // to one showing per display frame.
    if (event->type() == QEvent::UpdateRequest && framePacer_->holdsBack())
        return true;
    return QMainWindow::event(event);
}

bool MainWindow::framePending() const { return framePacer_->pending() || canvas_->holdsAMove(); }

void MainWindow::redraw(ViewMode viewMode, bool gridVisible, CellPos cursorCell)
{
    canvas_->showChanged(::redraw(picture_, viewMode, gridVisible, cursorCell, shown_));
}

void MainWindow::renderShown(ViewRaster& raster) const { renderShownView(picture_, shown_, raster); }

void MainWindow::setStatusText(const std::string& text) { statusText_->setText(QString::fromStdString(text)); }

void MainWindow::setColourIndicator(Side side, PaletteIndex index)
{
    (side == Side::Left ? leftIndicator_ : rightIndicator_)->setIndex(index);
}

void MainWindow::setToolMark(Tool tool)
{
    for (CommandId id : {CommandId::PenTool, CommandId::PickColorTool, CommandId::LineTool, CommandId::FillTool,
                         CommandId::CircleTool})
        action(id)->setChecked(id == commandOf(tool));
}

void MainWindow::setViewMark(ViewMode viewMode)
{
    action(viewMode == ViewMode::Zx ? CommandId::ZxView : CommandId::BlendView)->setChecked(true);
}

void MainWindow::setGridMark(bool on) { action(CommandId::Grid)->setChecked(on); }

void MainWindow::rebuildSwatches(ViewMode viewMode)
{
    buildSwatches(viewMode, swatches_);
    swatchBar_->update();
    leftIndicator_->update();
    rightIndicator_->update();
}

void MainWindow::showMessage(const std::string& title, const std::string& text)
{
    showMessageBox(QString::fromStdString(title), QString::fromStdString(text));
}

void MainWindow::showMessageBox(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    // Texts may hold file names: never let one be taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void MainWindow::openRequested() { fileCommands_.openCommand(); }

void MainWindow::saveRequested() { fileCommands_.saveCommand(); }

void MainWindow::quitRequested() { close(); }
