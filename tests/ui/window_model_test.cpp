// Long random sequences of user actions through the real window (the offscreen platform, the
// pointer routed through the window system layer), compared after every step with the model
// in window_model.h: the window's surface (canvas, status text, colour indicators, swatches),
// the raster the exports write, the cells and attribute bytes, the marks, the status texts
// and the messages. A failing sequence is shrunk to the shortest one that still fails and
// printed as steps that --replay runs again.
//
//   window_model_test [--seeds FIRST-LAST] [--steps N] [--replay "move 40 60; press left; ..."]
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ui/window/main_window.h"
#include "ui/window/status_text.h"
#include "window_model.h"

namespace {

using model::Button;

// A small generator of our own, so a seed gives the same sequence with every library.
class Random {
public:
    // Neighbouring seeds start far apart, not one draw apart.
    explicit Random(std::uint64_t seed) : state_(seed ^ 0x6A09E667F3BCC909ull) { state_ = next(); }
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

struct Step {
    enum Kind { Move, Press, Release, DoubleClick, Menu, Key } kind = Move;
    int a = 0;  // x; button (0 left, 1 right); command
    int b = 0;  // y; for a press, 1 when quick: within the double-click time of the press before
};

std::string textOf(const Step& step)
{
    const char* button = step.a == 0 ? "left" : "right";
    switch (step.kind) {
    case Step::Move: return "move " + std::to_string(step.a) + " " + std::to_string(step.b);
    case Step::Press: return std::string("press ") + button + (step.b ? " quickly" : "");
    case Step::Release: return std::string("release ") + button;
    case Step::DoubleClick: return std::string("dclick ") + button;
    case Step::Menu: return "menu " + std::to_string(step.a);
    case Step::Key: return "key " + std::to_string(step.a);
    }
    return {};
}

std::optional<std::vector<Step>> parseSteps(const std::string& text)
{
    std::vector<Step> steps;
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';')) {
        std::stringstream words(item);
        std::string verb, arg;
        if (!(words >> verb))
            continue;
        Step step;
        if (verb == "move") {
            step.kind = Step::Move;
            if (!(words >> step.a >> step.b))
                return std::nullopt;
        } else if (verb == "press" || verb == "release" || verb == "dclick") {
            step.kind = verb == "press" ? Step::Press : verb == "release" ? Step::Release : Step::DoubleClick;
            if (!(words >> arg) || (arg != "left" && arg != "right"))
                return std::nullopt;
            step.a = arg == "left" ? 0 : 1;
            if (step.kind == Step::Press && words >> arg) {
                if (arg != "quickly")
                    return std::nullopt;
                step.b = 1;
            }
        } else if (verb == "menu" || verb == "key") {
            step.kind = verb == "menu" ? Step::Menu : Step::Key;
            if (!(words >> step.a))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        steps.push_back(step);
    }
    return steps;
}

Qt::MouseButton qtButton(int button) { return button == 0 ? Qt::LeftButton : Qt::RightButton; }
Button modelButton(int button) { return button == 0 ? Button::Left : Button::Right; }

const char* menuLabel(int command)
{
    switch (command) {
    case model::New: return "New\tCtrl+N";
    case model::ZxView: return "ZX";
    case model::BlendView: return "vtl";
    case model::Grid: return "Grid";
    case model::PenTool: return "Pen";
    case model::PickTool: return "Pick Color";
    case model::LineTool: return "Line";
    case model::FillTool: return "Fill";
    case model::CircleTool: return "Circle";
    case model::Undo: return "Undo\tCtrl+Z";
    }
    return "";
}

model::Box boxIn(const QWidget* widget, const QWidget* window)
{
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    return {origin.x(), origin.y(), widget->width(), widget->height()};
}

// The toolkit's test functions leave the double-click time after every release, so that no
// two presses pair by chance. Here time runs on: presses are kept apart by hand, unless quick.
constexpr int kPressesApartMs = 1000;
constexpr int kQuickWithinMs = 300;  // well inside the double-click time

void releaseAt(QWindow* window, Qt::MouseButton button, QPoint at)
{
    QTest::mouseRelease(window, button, {}, at);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
}

// Answers every message box as it opens and keeps what it said. A button still held then is
// let go over the box first, where the pointer is, as a user lets go before answering it.
class MessageCatcher : public QObject {
public:
    std::vector<model::Message> messages;
    QPoint pointer;  // global
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            messages.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
            QMetaObject::invokeMethod(
                box,
                [this, box] {
                    // The box lies under the pointer, its corner a little above and left of it.
                    const QPoint corner(4, 4);
                    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
                        if (!QGuiApplication::mouseButtons().testFlag(button))
                            continue;
                        box->windowHandle()->setPosition(pointer - corner);
                        releaseAt(box->windowHandle(), button, corner);
                    }
                    box->button(QMessageBox::Ok)->click();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

std::string describe(const char* what, int x, int y, std::uint32_t shown, std::uint32_t expected)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s pixel (%d, %d) is #%06x, the model says #%06x", what, x, y,
                  unsigned(shown & 0xFFFFFF), unsigned(expected & 0xFFFFFF));
    return text;
}

std::uint32_t packed(model::Colour c) { return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b; }

// One real window and its model, stepped together.
class Harness {
public:
    Harness();
    ~Harness();
    const model::Window& model() const { return *model_; }
    const model::Layout& layout() const { return layout_; }
    // False when the step does not apply in this state (a shrunk sequence may hold such steps).
    bool allowed(const Step& step) const;
    void apply(const Step& step);
    // The first difference between the window and the model; empty when there is none.
    std::string compare() const;

private:
    void applyTo(const Step& step);
    bool overMenuTitles(int x, int y) const { return y < layout_.menuBarHeight && x < layout_.menuTitlesEnd; }
    QAction* action(const char* text) const;
    std::string compareCanvas(const QImage& surface) const;
    std::string compareStatusText(const QImage& surface) const;
    std::string compareSwatchImages(const QImage& surface) const;
    std::string comparePicture() const;
    std::string compareMarks() const;

    std::unique_ptr<MainWindow> window_;
    QWindow* handle_ = nullptr;
    model::Layout layout_;
    std::unique_ptr<model::Window> model_;
    MessageCatcher catcher_;
    int lastPressTime_ = 0;
};

Harness::Harness() : window_(std::make_unique<MainWindow>())
{
    window_->show();
    (void)QTest::qWaitForWindowExposed(window_.get());
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_.get());
    handle_ = window_->windowHandle();
    qApp->installEventFilter(&catcher_);

    // The metrics the toolkit chose, once its layouts have settled; the rest is fixed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QMenuBar* menus = window_->menuBar();
    int titlesEnd = 0;
    for (QAction* title : menus->actions())
        titlesEnd = std::max(titlesEnd, menus->actionGeometry(title).right() + 1);
    QList<QToolButton*> buttons = window_->findChild<QWidget*>(QStringLiteral("toolbar"))->findChildren<QToolButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    std::array<model::Box, model::kToolButtonCount> toolButtons{};
    for (int row = 0; row < model::kToolButtonCount; ++row)
        toolButtons[row] = boxIn(buttons.at(row), window_.get());
    const int clientTop = window_->centralWidget()->mapTo(window_.get(), QPoint(0, 0)).y();
    layout_ = model::layoutWith(window_->width(), window_->height(), clientTop, titlesEnd, toolButtons,
                                boxIn(window_->statusBar(), window_.get()));
    layout_.doubleClickDistance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    model_ = std::make_unique<model::Window>(layout_);
    // The pointer starts over the background right of the canvas. The toolkit drops a
    // movement to where the pointer already is, and the last window may have left it there,
    // so it moves twice.
    apply({Step::Move, 598, layout_.menuBarHeight + 200});
    apply({Step::Move, 600, layout_.menuBarHeight + 200});
}

Harness::~Harness()
{
    // Let go of the buttons, so the next window starts with none held.
    for (int button : {0, 1}) {
        if (model_->canRelease(modelButton(button)))
            apply({Step::Release, button});
    }
    qApp->removeEventFilter(&catcher_);
}

QAction* Harness::action(const char* text) const
{
    for (QAction* item : window_->findChildren<QAction*>()) {
        if (item->text() == QString::fromLatin1(text))
            return item;
    }
    return nullptr;
}

bool Harness::allowed(const Step& step) const
{
    const int x = model_->pointerX();
    const int y = model_->pointerY();
    switch (step.kind) {
    case Step::Move:
        // A held button over the menu titles would open a menu, which this model does not hold;
        // a movement to where the pointer is is no movement.
        return (step.a != x || step.b != y) && step.a >= 0 && step.b >= 0 && step.a < layout_.windowWidth && step.b < layout_.windowHeight &&
               (step.a > 0 || step.b > 0) && !(model_->holdsAButton() && overMenuTitles(step.a, step.b));
    case Step::Press:
        if (step.b && (!model_->canPressQuickly(modelButton(step.a)) ||
                       QTest::lastMouseTimestamp - lastPressTime_ > kQuickWithinMs))
            return false;
        return model_->canPress(modelButton(step.a)) && !overMenuTitles(x, y);
    case Step::Release: return model_->canRelease(modelButton(step.a));
    case Step::DoubleClick: return model_->canDoubleClick() && !overMenuTitles(x, y);
    case Step::Menu: return action(menuLabel(step.a)) != nullptr;
    case Step::Key: return step.a == model::New || step.a == model::Undo;
    }
    return false;
}

void Harness::apply(const Step& step)
{
    applyTo(step);
    // The offscreen platform has no window manager to give the window back its activation
    // when a message box closes; shortcuts need it.
    if (!window_->isActiveWindow()) {
        window_->activateWindow();
        (void)QTest::qWaitForWindowActive(window_.get());
    }
}

void Harness::applyTo(const Step& step)
{
    const QPoint at(model_->pointerX(), model_->pointerY());
    switch (step.kind) {
    case Step::Move:
        QTest::mouseMove(handle_, QPoint(step.a, step.b));
        model_->move(step.a, step.b);
        break;
    case Step::Press:
        if (!step.b)
            QTest::lastMouseTimestamp += kPressesApartMs;
        QTest::mousePress(handle_, qtButton(step.a), {}, at);
        lastPressTime_ = QTest::lastMouseTimestamp;
        model_->press(modelButton(step.a), step.b != 0);
        break;
    case Step::Release:
        catcher_.pointer = handle_->mapToGlobal(at);
        releaseAt(handle_, qtButton(step.a), at);
        model_->release(modelButton(step.a));
        break;
    case Step::DoubleClick:
        QTest::lastMouseTimestamp += kPressesApartMs;
        QTest::mouseDClick(handle_, qtButton(step.a), {}, at);
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        lastPressTime_ = QTest::lastMouseTimestamp;
        model_->doubleClick(modelButton(step.a));
        break;
    case Step::Menu:
        action(menuLabel(step.a))->trigger();
        model_->command(model::Command(step.a));
        break;
    case Step::Key:
        QTest::keyClick(window_.get(), step.a == model::New ? Qt::Key_N : Qt::Key_Z, Qt::ControlModifier);
        model_->command(model::Command(step.a));
        break;
    }
}

std::string Harness::compare() const
{
    // Repaints wait for the display frame.
    QCoreApplication::processEvents();
    if (!QTest::qWaitFor([this] { return !window_->framePending(); }))
        return "a repaint never reached the screen";
    // What the window system was given: the window's surface, which holds only what was
    // repainted, not a fresh rendering of the widgets.
    const QImage surface =
        window_->screen()->grabWindow(window_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (surface.size() != window_->size())
        return "the surface is " + std::to_string(surface.width()) + " x " + std::to_string(surface.height());
    for (const std::string& difference : {compareCanvas(surface), comparePicture(), compareStatusText(surface),
                                          compareSwatchImages(surface), compareMarks()}) {
        if (!difference.empty())
            return difference;
    }
    if (catcher_.messages != model_->messages())
        return "the window showed " + std::to_string(catcher_.messages.size()) + " messages, the model " +
               std::to_string(model_->messages().size());
    const std::string tip = window_->statusBar()->toolTip().toStdString();
    if (tip != model_->statusTip())
        return "the status-bar tip is \"" + tip + "\", the model says \"" + model_->statusTip() + "\"";
    return {};
}

std::string Harness::compareCanvas(const QImage& surface) const
{
    const std::vector<std::uint32_t> expected = model_->canvasPixels();
    const model::Box& canvas = layout_.canvas;
    for (int y = 0; y < model::kCanvasHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(surface.constScanLine(canvas.y + y)) + canvas.x;
        for (int x = 0; x < model::kCanvasWidth; ++x) {
            if ((row[x] | 0xFF000000u) != expected[y * model::kCanvasWidth + x]) {
                return describe("canvas", x, y, row[x], expected[y * model::kCanvasWidth + x]); }
        }
    }
    const std::vector<std::uint8_t> raster = model_->rasterBytes();
    auto shown = std::make_unique<ViewRaster>();
    window_->renderShown(*shown);
    if (std::memcmp(shown->pixels.data(), raster.data(), raster.size()) != 0) {
        const auto at = std::mismatch(raster.begin(), raster.end(), shown->pixels.begin()).first - raster.begin();
        return "raster byte " + std::to_string(at) + " differs from the model's view";
    }
    return {};
}

std::string Harness::comparePicture() const
{
    const Picture& picture = window_->picture();
    for (int n = 0; n < model::kCellCount; ++n) {
        const std::string cell = "cell (" + std::to_string(n % 32) + ", " + std::to_string(n / 32) + ")";
        if (picture.cells[n] != model_->cells()[n])
            return cell + " holds " + std::to_string(picture.cells[n]) + ", the model says " +
                   std::to_string(model_->cells()[n]);
        if (attributeByte(picture, n) != model_->attributeAt(n))
            return cell + " has attribute " + std::to_string(attributeByte(picture, n)) + ", the model says " +
                   std::to_string(model_->attributeAt(n));
    }
    // The bitmap is the fixed chequer: rows 0x55 and 0xAA in runs of 256 bytes.
    for (int offset = 0; offset < kBitmapBytes; ++offset) {
        if (picture.screen[offset] != (offset / 256 % 2 ? 0xAA : 0x55))
            return "bitmap byte " + std::to_string(offset) + " changed";
    }
    return {};
}

std::string Harness::compareStatusText(const QImage& surface) const
{
    auto* part = window_->findChild<StatusText*>(QStringLiteral("statusText"));
    const std::string text = part->text().toStdString();
    if (text != model_->statusText())
        return "the status text is \"" + text + "\", the model says \"" + model_->statusText() + "\"";
    // On the surface: exactly what a whole repaint of the part shows, so nothing of an
    // older text is left, and the text starts at the left.
    const model::Box box = boxIn(part, window_.get());
    const QImage shown = surface.copy(box.x, box.y, box.width, box.height);
    const QImage whole = part->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown != whole)
        return "the status text \"" + text + "\" on the surface is not what a repaint shows";
    const QRect inside = part->contentsRect();
    const QRgb background = part->palette().window().color().rgb();
    int firstInk = -1;
    for (int x = inside.left(); x <= inside.right() && firstInk < 0; ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (shown.pixel(x, y) != background) {
                firstInk = x - inside.left();
                break;
            }
        }
    }
    constexpr int kLeftAlignedWithin = 10;  // the indent and a glyph's bearing
    if (text.empty() ? firstInk >= 0 : (firstInk < 0 || firstInk > kLeftAlignedWithin))
        return "the status text \"" + text + "\" starts at x " + std::to_string(firstInk) + " of its part";
    return {};
}

std::string Harness::compareSwatchImages(const QImage& surface) const
{
    for (int i = 0; i < model::kSwatchCount; ++i) {
        const model::Box& box = layout_.swatches[i];
        for (int y = 0; y < model::kSwatchSide; ++y) {
            for (int x = 0; x < model::kSwatchSide; ++x) {
                const std::uint32_t expected = packed(model_->swatchPixel(i, x, y));
                const QRgb shown = surface.pixel(box.x + x, box.y + y);
                if ((shown | 0xFF000000u) != expected)
                    return describe(("swatch " + std::to_string(i)).c_str(), x, y, shown, expected);
            }
        }
    }
    // The indicators: the swatch image inside a one-pixel frame, centred in the height.
    for (const auto& [name, index] : {std::pair{"leftIndicator", model_->leftColour()},
                                      std::pair{"rightIndicator", model_->rightColour()}}) {
        const QWidget* indicator = window_->findChild<QWidget*>(QString::fromLatin1(name));
        const model::Box box = boxIn(indicator, window_.get());
        const int top = box.y + (box.height - model::kSwatchSide) / 2;
        for (int y = 0; y < model::kSwatchSide; ++y) {
            for (int x = 1; x < model::kSwatchSide - 1; ++x) {
                const std::uint32_t expected = packed(model_->swatchPixel(index, x, y));
                const QRgb shown = surface.pixel(box.x + x, top + y);
                if ((shown | 0xFF000000u) != expected)
                    return describe((std::string(name) + " (colour " + std::to_string(index) + ")").c_str(), x, y,
                                    shown, expected);
            }
        }
    }
    return {};
}

std::string Harness::compareMarks() const
{
    const struct {
        const char* item;
        bool expected;
    } marks[] = {
        {"Pen", model_->tool() == model::Tool::Pen},
        {"Pick Color", model_->tool() == model::Tool::PickColor},
        {"Line", model_->tool() == model::Tool::Line},
        {"Fill", model_->tool() == model::Tool::Fill},
        {"Circle", model_->tool() == model::Tool::Circle},
        {"ZX", model_->view() == model::View::Zx},
        {"vtl", model_->view() == model::View::Blend},
        {"Grid", model_->gridVisible()},
    };
    for (const auto& mark : marks) {
        if (action(mark.item)->isChecked() != mark.expected)
            return std::string("the mark of ") + mark.item + (mark.expected ? " is missing" : " is set");
    }
    return {};
}

// Where the pointer goes next, in window coordinates: mostly the canvas and its edges, and
// every other control.
Step nextMove(Random& random, const Harness& harness)
{
    const model::Layout& layout = harness.layout();
    const model::Box& canvas = layout.canvas;
    const int lastX = harness.model().pointerX();
    const int lastY = harness.model().pointerY();
    const auto onCanvas = [&](int x, int y) { return Step{Step::Move, canvas.x + x, canvas.y + y}; };
    const auto inside = [&](const model::Box& box) {
        return Step{Step::Move, random.between(box.x, box.x + box.width - 1), random.between(box.y, box.y + box.height - 1)};
    };
    const int pick = random.below(100);
    if (pick < 38)
        return onCanvas(random.below(model::kCanvasWidth), random.below(model::kCanvasHeight));
    if (pick < 46)  // straight up or down, often within one column
        return Step{Step::Move, lastX, std::clamp(lastY + random.between(-40, 40), canvas.y, canvas.y + canvas.height - 1)};
    if (pick < 52)
        return Step{Step::Move, std::clamp(lastX + random.between(-20, 20), 1, layout.windowWidth - 1),
                    std::clamp(lastY + random.between(-20, 20), 1, layout.windowHeight - 1)};
    if (pick < 62) {  // the canvas's edges, just inside and just past them
        static constexpr int kXs[] = {-17, -16, -15, -1, 0, 1, 15, 16, 510, 511, 512, 513, 527, 528};
        static constexpr int kYs[] = {-16, -15, -1, 0, 1, 15, 16, 382, 383, 384, 385};
        if (random.chance(50))
            return onCanvas(kXs[random.below(std::size(kXs))], random.below(model::kCanvasHeight));
        return onCanvas(random.below(model::kCanvasWidth), kYs[random.below(std::size(kYs))]);
    }
    if (pick < 67)
        return inside(layout.toolButtons[random.below(model::kToolButtonCount)]);
    if (pick < 69)  // the toolbar column below its buttons
        return Step{Step::Move, random.between(1, canvas.x - 1),
                    random.between(layout.toolButtons.back().y + layout.toolButtons.back().height, canvas.y + 380)};
    if (pick < 77)
        return inside(layout.swatches[random.below(model::kSwatchCount)]);
    if (pick < 86) {  // the status bar: indicators, text, the borders between, the empty part
        static constexpr int kXs[] = {0, 1, 8, 15, 16, 17, 24, 31, 32, 33, 100, 201, 202, 300, 500, 639};
        const int x = random.chance(60) ? kXs[random.below(std::size(kXs))] : random.below(layout.windowWidth);
        return Step{Step::Move, std::max(x, 0), random.between(layout.statusBar.y, layout.statusBar.y + layout.statusBar.height - 1)};
    }
    if (pick < 91)  // the menu bar: its empty part, sometimes the titles
        return Step{Step::Move, random.chance(80) ? random.between(layout.menuTitlesEnd + 1, layout.windowWidth - 1)
                                                   : random.between(1, layout.menuTitlesEnd),
                    random.between(0, layout.menuBarHeight - 1)};
    // The background right of the canvas and below the swatches.
    if (random.chance(70))
        return Step{Step::Move, random.between(canvas.x + canvas.width, layout.windowWidth - 1),
                    random.between(canvas.y, canvas.y + canvas.height + 30)};
    return Step{Step::Move, random.between(1, layout.windowWidth - 1), canvas.y + canvas.height};
}

Step nextCommand(Random& random)
{
    static constexpr int kCommands[] = {model::PenTool,  model::PenTool,  model::PickTool,   model::LineTool,
                                        model::LineTool, model::FillTool, model::CircleTool, model::CircleTool,
                                        model::Undo,     model::Undo,     model::New,        model::ZxView,
                                        model::BlendView, model::Grid};
    if (random.chance(20))
        return {Step::Key, random.chance(70) ? model::Undo : model::New};
    return {Step::Menu, kCommands[random.below(std::size(kCommands))]};
}

// A click, then soon another a few pixels away: often on the next control, sometimes on the
// same one, sometimes too far for a double click.
std::vector<Step> quickClicks(Random& random, const Harness& harness, int button)
{
    const model::Layout& layout = harness.layout();
    const model::Box& canvas = layout.canvas;
    const model::Box& swatch = layout.swatches[random.below(model::kSwatchCount)];
    Step first{Step::Move};
    switch (random.below(4)) {
    case 0:  // a swatch's left or right edge
        first = {Step::Move, random.chance(50) ? swatch.x : swatch.x + swatch.width - 1, swatch.y + random.below(swatch.height)};
        break;
    case 1:  // the canvas's bottom rows, above the swatch bar
        first = {Step::Move, canvas.x + random.below(canvas.width), canvas.y + canvas.height - 1 - random.below(3)};
        break;
    case 2: first = {Step::Move, swatch.x + random.below(swatch.width), swatch.y + random.below(swatch.height)}; break;
    default: {
        const model::Box& tool = layout.toolButtons[random.below(model::kToolButtonCount)];
        first = {Step::Move, tool.x + random.below(tool.width), tool.y + random.below(tool.height)};
    }
    }
    const int reach = layout.doubleClickDistance + 2;
    const Step near{Step::Move, std::clamp(first.a + random.between(-reach, reach), 1, layout.windowWidth - 1),
                    std::clamp(first.b + random.between(-reach, reach), layout.menuBarHeight, layout.windowHeight - 1)};
    return {first, {Step::Press, button}, {Step::Release, button}, near, {Step::Press, button, 1}, {Step::Release, button}};
}

// Fill refuses a cell of the left colour; here the right button is still held when the box
// opens. Then a Pen drag begun right of the canvas crosses it.
std::vector<Step> refusedFillWithAButtonHeld(Random& random, const Harness& harness)
{
    const model::Box& canvas = harness.layout().canvas;
    const Step cell{Step::Move, canvas.x + random.below(canvas.width), canvas.y + random.below(canvas.height)};
    const int y = canvas.y + random.below(canvas.height);
    return {{Step::Menu, model::PickTool}, cell, {Step::Press, 0}, {Step::Release, 0}, {Step::Menu, model::FillTool},
            {Step::Press, 1}, {Step::Press, 0}, {Step::Release, 0}, {Step::Menu, model::PenTool},
            {Step::Move, canvas.x + canvas.width + 10, y}, {Step::Press, 0},
            {Step::Move, canvas.x + canvas.width - 20, y}, {Step::Move, canvas.x + canvas.width - 60, y},
            {Step::Release, 0}};
}

// The next few steps: a move, a press, a release, a click, a command.
std::vector<Step> nextSteps(Random& random, const Harness& harness)
{
    const model::Window& model = harness.model();
    const int button = random.chance(70) ? 0 : 1;
    const int pick = random.below(100);
    if (model.holdsAButton()) {
        if (pick < 66)
            return {nextMove(random, harness)};
        if (pick < 92)
            return {{Step::Release, model.canRelease(Button::Left) ? 0 : 1}};
        if (pick < 96)
            return {{Step::Press, 1 - button}};
        return {nextCommand(random)};
    }
    const model::Box& canvas = harness.layout().canvas;
    const auto anywhereOnCanvas = [&] {
        return Step{Step::Move, canvas.x + random.below(canvas.width), canvas.y + random.below(canvas.height)};
    };
    if (pick < 34)
        return {nextMove(random, harness)};
    if (pick < 44)
        return {{Step::Press, button}};
    if (pick < 56)
        return {nextMove(random, harness), {Step::Press, button}, {Step::Release, button}};
    if (pick < 63) {  // a colour from the swatch bar, so that strokes change what they cross
        const model::Box& swatch = harness.layout().swatches[random.below(model::kSwatchCount)];
        return {{Step::Move, swatch.x + random.below(swatch.width), swatch.y + random.below(swatch.height)},
                {Step::Press, button},
                {Step::Release, button}};
    }
    if (pick < 66)
        return {{Step::DoubleClick, button}};
    if (pick < 72) {  // a whole line, circle or fill, its preview on the way, sometimes undone
        std::vector<Step> steps;
        const int shape = random.below(3);
        if (shape == 2) {
            const model::Box& swatch = harness.layout().swatches[random.below(model::kSwatchCount)];
            steps = {{Step::Move, swatch.x + 8, swatch.y + 8}, {Step::Press, 0}, {Step::Release, 0},
                     {Step::Menu, model::FillTool}};
        } else {
            steps = {{Step::Menu, shape == 0 ? model::CircleTool : model::LineTool},
                     anywhereOnCanvas(), {Step::Press, 0}, {Step::Release, 0}, anywhereOnCanvas()};
        }
        steps.insert(steps.end(), {anywhereOnCanvas(), {Step::Press, 0}, {Step::Release, 0}});
        if (random.chance(30))
            steps.push_back({Step::Key, model::Undo});
        return steps;
    }
    if (pick < 76) {  // a drag out past the right or bottom edge
        const bool right = random.chance(50);
        return {anywhereOnCanvas(), {Step::Press, button},
                {Step::Move, right ? canvas.x + canvas.width + random.below(24) : canvas.x + random.below(canvas.width),
                 right ? canvas.y + random.below(canvas.height) : canvas.y + canvas.height + random.below(24)},
                {Step::Release, button}};
    }
    if (pick < 84)
        return quickClicks(random, harness, button);
    if (pick < 86)
        return refusedFillWithAButtonHeld(random, harness);
    return {nextCommand(random)};
}

struct Failure {
    std::size_t step = 0;  // the index of the step after which the window differed
    std::string difference;
};

// Runs the steps on a fresh window; the steps that did not apply are dropped from `steps`.
std::optional<Failure> run(std::vector<Step>& steps)
{
    Harness harness;
    std::vector<Step> applied;
    for (const Step& step : steps) {
        if (!harness.allowed(step))
            continue;
        harness.apply(step);
        applied.push_back(step);
        std::string difference = harness.compare();
        if (!difference.empty()) {
            steps = applied;
            return Failure{applied.size() - 1, std::move(difference)};
        }
    }
    steps = applied;
    return std::nullopt;
}

// Drops runs of steps, then single steps, as long as the sequence still fails.
std::vector<Step> shrink(std::vector<Step> steps, Failure& failure)
{
    constexpr int kMaxReplays = 400;
    int replays = 0;
    for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (std::size_t start = 0; start < steps.size() && replays < kMaxReplays;) {
            std::vector<Step> candidate(steps.begin(), steps.begin() + std::ptrdiff_t(start));
            candidate.insert(candidate.end(), steps.begin() + std::ptrdiff_t(std::min(start + chunk, steps.size())),
                             steps.end());
            ++replays;
            std::optional<Failure> again = run(candidate);
            if (again) {
                steps = candidate;
                failure = *again;
            } else {
                start += chunk;
            }
        }
        if (chunk == 1)
            break;
    }
    return steps;
}

void report(const std::string& heading, const std::vector<Step>& steps, const Failure& failure)
{
    std::string line;
    for (const Step& step : steps)
        line += (line.empty() ? "" : "; ") + textOf(step);
    std::printf("%s\n  after step %zu: %s\n  shortest failing sequence, %zu steps:\n", heading.c_str(),
                failure.step + 1, failure.difference.c_str(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        std::printf("    %zu. %s\n", i + 1, textOf(steps[i]).c_str());
    std::printf("  replay: window_model_test --replay \"%s\"\n", line.c_str());
}

// One seed: generated step by step against the live window, shrunk when it fails.
bool runSeed(int seed, int stepCount)
{
    Random random{std::uint64_t(seed)};
    std::vector<Step> steps;
    std::optional<Failure> failure;
    {
        Harness harness;
        while (int(steps.size()) < stepCount && !failure) {
            for (const Step& step : nextSteps(random, harness)) {
                if (!harness.allowed(step))
                    continue;
                harness.apply(step);
                steps.push_back(step);
                std::string difference = harness.compare();
                if (!difference.empty()) {
                    failure = Failure{steps.size() - 1, std::move(difference)};
                    break;
                }
            }
        }
    }
    if (!failure)
        return true;
    std::printf("seed %d: after step %zu: %s\n", seed, failure->step + 1, failure->difference.c_str());
    std::vector<Step> shortest = steps;
    if (!run(shortest)) {
        report("seed " + std::to_string(seed) + " failed, but not when replayed", steps, *failure);
        return false;
    }
    shortest = shrink(shortest, *failure);
    report("seed " + std::to_string(seed) + " failed", shortest, *failure);
    return false;
}

// The offscreen platform warns of every window feature it lacks; nothing else is dropped.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    // The same platform wherever it runs, also when replayed by hand on a desktop: the
    // window's surface is read back from its backing store.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int firstSeed = 1, lastSeed = 5, stepCount = 200;
    std::optional<std::vector<Step>> replay;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seeds" && std::sscanf(argv[i + 1], "%d-%d", &firstSeed, &lastSeed) == 2)
            continue;
        if (option == "--steps" && (stepCount = std::atoi(argv[i + 1])) > 0)
            continue;
        if (option == "--replay" && (replay = parseSteps(argv[i + 1])))
            continue;
        std::fprintf(stderr, "usage: %s [--seeds FIRST-LAST] [--steps N] [--replay \"STEP; STEP; ...\"]\n", argv[0]);
        return 2;
    }
    if (replay) {
        std::vector<Step> steps = *replay;
        const std::optional<Failure> failure = run(steps);
        if (failure)
            report("the replay failed", steps, *failure);
        else
            std::printf("the replay of %zu steps matched the model\n", steps.size());
        return failure ? 1 : 0;
    }
    int failed = 0;
    for (int seed = firstSeed; seed <= lastSeed; ++seed)
        failed += runSeed(seed, stepCount) ? 0 : 1;
    std::printf("%d of %d seeds matched the model over %d steps each\n", lastSeed - firstSeed + 1 - failed,
                lastSeed - firstSeed + 1, stepCount);
    return failed == 0 ? 0 : 1;
}
