// The window at a screen scale: the program's own application, built as main() builds it,
// under the scale settings the test is started with. EXPECTED_SCALE names the whole device
// pixel ratio the window must then have. What the window shows is read from its own surface,
// in device pixels.
//
// On an X server, MOVES moves the window there first, as a user does, through the window
// manager: moves of its frame's top-left to X,Y, each with the scale it must take there, as
// "X,Y=SCALE;X,Y=SCALE"; the checks then hold where the last move left it. EXPECTED_TEXT_DPI,
// when set, is the DPI the desktop's text must keep, in device pixels.
#include <QAction>
#include <QBackingStore>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "render/renderer.h"
#include "ui/desktop/application.h"
#include "ui/window/canvas_widget.h"
#include "ui/window/colour_indicator.h"
#include "ui/window/icons.h"
#include "ui/desktop/program_end.h"
#include "ui/window/main_window.h"
#include "ui/window/swatch_bar.h"
#include "ui/window/swatch_image.h"

namespace {

constexpr PaletteIndex kWhiteOnBlack = 2;
const QColor kBlack(0, 0, 0);
const QColor kWhite(192, 192, 192);  // the Spectrum's white without bright

QImage enlarged(const QImage& image, int scale)
{
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// What an X client prints about a window; none when it cannot be run or fails.
std::optional<QString> xRun(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString xOutput(const QString& program, const QStringList& arguments)
{
    return xRun(program, arguments).value_or(QString());
}

// The first two numbers after the label in an X client's output: a width and height.
QSize sizeAfter(const QString& output, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral("\\D*(\\d+)\\D+(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// The text's DPI in the window's own pixels: the toolkit's DPI, times how much larger than
// the desktop's own font the program made its text.
double textDpi(const QWidget& widget)
{
    return widget.logicalDpiY() * QApplication::font().pointSizeF() /
           QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
}

// The sway tree's node of this process's window, once sway has placed it; none before.
std::optional<QJsonObject> swayNodeOfThisProcess()
{
    const QJsonDocument tree = QJsonDocument::fromJson(
        xOutput(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}).toUtf8());
    QList<QJsonObject> nodes{tree.object()};
    while (!nodes.isEmpty()) {
        const QJsonObject node = nodes.takeLast();
        if (node.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid() &&
            !node.value(QStringLiteral("window_rect")).toObject().isEmpty())
            return node;
        for (const char* key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node.value(QLatin1String(key)).toArray())
                nodes << child.toObject();
        }
    }
    return std::nullopt;
}

QRect rectOf(const QJsonObject& node, const char* key)
{
    const QJsonObject rect = node.value(QLatin1String(key)).toObject();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                 rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

// Where a white-on-black chequer of Spectrum pixels is not made of even squares of SIDE
// pixels, black or white, along each row and column, the cursor outline on the top-left cell
// (CURSOR pixels square) left out; none where it is.
std::optional<QString> unevenChequer(const QImage& shown, int side, int cursor)
{
    const QRect cursorCell(0, 0, cursor, cursor);
    const bool startsWhite = shown.pixelColor(0, cursorCell.height()) == kWhite;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (cursorCell.contains(x, y))
                continue;
            const QColor colour = shown.pixelColor(x, y);
            if (colour != kBlack && colour != kWhite)
                return QStringLiteral("smoothed at (%1, %2)").arg(x).arg(y);
            const bool white = (x / side + y / side) % 2 == 1;
            if ((colour == kWhite) != (white != startsWhite))
                return QStringLiteral("uneven at (%1, %2)").arg(x).arg(y);
        }
    }
    return std::nullopt;
}

}  // namespace

class WindowScaleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drawsAtTheWholeScaleChosenForTheScreen();
    void wholeWindowWithItsFrameLiesOnTheScreen();
    void textIsNeverSmallerThanAtScaleOne();
    void windowIsNeverSmallerOnTheCompositorsOutputThanAtScaleOne();
    void textKeepsTheDesktopsSize();
    void nativeWindowAndItsSizeHintsAreInDevicePixels();
    void wholeLayoutIsVisibleAndEverySwatchTakesItsClicks();
    void spectrumPixelsAreEvenSquaresOfTheScreen();
    void spectrumPixelsAreEvenSquaresOfTheCompositorsOutput();
    void gridCursorAndSwatchesAreEnlargedWithoutSmoothing();
    void iconsAreSharp_data();
    void iconsAreSharp();
    void partialRedrawsEqualAWholeRepaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasWidget* canvas() const { return window_->findChild<CanvasWidget*>(); }
    QAction* action(const QString& text) const;
    SwatchBar* swatchBar() const { return window_->findChild<SwatchBar*>(); }
    QRect swatchInWindow(int index) const
    {
        return {swatchBar()->mapTo(window_.get(), swatchRect(index).topLeft()), swatchRect(index).size()};
    }
    void clickSwatch(int index) const { QTest::mouseClick(swatchBar(), Qt::LeftButton, {}, swatchRect(index).center()); }
    QImage surface() const;
    QImage onSurface(QRect inWindow) const;
    QImage onSurface(const QWidget* widget) const;
    void fillWithWhiteOnBlackInTheSpectrumView() const;
    void moveAsTheUserDoes();
    void waitForTheWindowManagersSize() const;

    int scale_ = 0;
    std::unique_ptr<MainWindow> window_;
    // The windows of earlier tests, still shown.
    std::vector<std::unique_ptr<MainWindow>> shownUntilTheEnd_;
    // Window sizes smaller than its fixed one that the canvas was painted at, by any window.
    QStringList squeezedPaints_;
    bool grabbing_ = false;
};

void WindowScaleTest::init()
{
    QVERIFY2(qEnvironmentVariableIntValue("EXPECTED_SCALE") >= 1, "EXPECTED_SCALE names the window's whole device pixel ratio");
    window_ = std::make_unique<MainWindow>();
    canvas()->installEventFilter(this);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // A compositor tells a window its exact scale only once the window is on an output, after
    // its first frame: the toolkit draws that one at the output's scale rounded up, which the
    // program's factor for the exact scale makes a fraction.
    if (onWayland()) {
        QTRY_VERIFY_WITH_TIMEOUT(window_->devicePixelRatio() == std::round(window_->devicePixelRatio()), 30000);
    }
    moveAsTheUserDoes();
}

// On Wayland the program never destroys its shown window: it ends with it, without the
// toolkit's teardown. Destroying a window's surface there can race the toolkit's event
// thread, so each test's window stays until the process ends as the program's does.
void WindowScaleTest::cleanup()
{
    const QStringList squeezed = std::exchange(squeezedPaints_, {});
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u' ')));
    if (onWayland())
        shownUntilTheEnd_.push_back(std::move(window_));
    window_.reset();
}

// A compositor may suggest a size smaller than the fixed one, as sway does for a window taller
// than its output, and a window moved onto another screen may have its old device pixels for
// a moment: the window keeps its own size, and never shows a frame squeezed into less. (On X
// a move makes the window one pixel taller for a moment, which hides nothing.)
bool WindowScaleTest::eventFilter(QObject* watched, QEvent* event)
{
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    const QSize fixed = window->minimumSize();
    const bool squeezed = window->width() < fixed.width() || window->height() < fixed.height();
    // A grab paints into an image of its own, not the window's surface.
    if (event->type() == QEvent::Paint && !grabbing_ && squeezed)
        squeezedPaints_.append(QStringLiteral("%1x%2 at ratio %3").arg(window->width()).arg(window->height()).arg(window->devicePixelRatio()));
    return false;
}

// The window has its fixed size, and the X window that size in device pixels.
void WindowScaleTest::waitForTheWindowManagersSize() const
{
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window_->minimumSize(), 30000);
    if (!onX())
        return;
    const QString id = QString::number(window_->winId());
    const auto nativeSize = [&id] {
        const QString info = xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        return QSize(sizeAfter(info, QStringLiteral("Width:")).width(), sizeAfter(info, QStringLiteral("Height:")).width());
    };
    QTRY_COMPARE_WITH_TIMEOUT(nativeSize(), window_->size() * scale_, 30000);
}

void WindowScaleTest::moveAsTheUserDoes()
{
    scale_ = qEnvironmentVariableIntValue("EXPECTED_SCALE");
    const QString moves = qEnvironmentVariable("MOVES");
    if (moves.isEmpty())
        return;
    QVERIFY2(onX(), "the window is moved through an X window manager");
    for (const QString& move : moves.split(u';')) {
        const QStringList parts = move.split(QRegularExpression(QStringLiteral("[,=]")));
        QCOMPARE(parts.size(), 3);
        const QString id = QString::number(window_->winId());
        QVERIFY(xRun(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), id, parts[0], parts[1]}));
        scale_ = parts[2].toInt();
        // Moved, the window is on the screen there, with that screen's ratio, and keeps its
        // own fixed size, in the new screen's device pixels once the window manager has
        // given it that size.
        const QScreen* there = QGuiApplication::screenAt(QPoint(parts[0].toInt(), parts[1].toInt()));
        QVERIFY(there);
        QTRY_COMPARE_WITH_TIMEOUT(window_->screen(), there, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(window_->devicePixelRatio(), qreal(scale_), 30000);
        waitForTheWindowManagersSize();
        // The surface takes the new size with the next paint, which a busy machine may delay.
        window_->update();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->backingStore() || surface().size() == window_->size() * scale_, 30000);
    }
}

QAction* WindowScaleTest::action(const QString& text) const
{
    for (QAction* item : window_->findChildren<QAction*>()) {
        if (item->text() == text)
            return item;
    }
    return nullptr;
}

// The window's own surface, its backing store, in device pixels.
QImage WindowScaleTest::surface() const
{
    // Repaints wait for the display frame. On Wayland a compositor whose frame callback comes
    // late, as on a busy machine, makes the toolkit take the window for hidden: it then holds
    // every repaint until the callback comes and the window is exposed again.
    QCoreApplication::processEvents();
    (void)QTest::qWaitFor([this] { return window_->windowHandle()->isExposed() && !window_->framePending(); }, 30000);
    QPaintDevice* device = window_->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return QImage();
    QImage image = static_cast<const QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QImage WindowScaleTest::onSurface(QRect inWindow) const
{
    return surface().copy(QRect(inWindow.topLeft() * scale_, inWindow.size() * scale_));
}

QImage WindowScaleTest::onSurface(const QWidget* widget) const
{
    return onSurface(QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()));
}

void WindowScaleTest::fillWithWhiteOnBlackInTheSpectrumView() const
{
    clickSwatch(kWhiteOnBlack);
    action(QStringLiteral("Fill"))->trigger();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    action(QStringLiteral("ZX"))->trigger();
}

void WindowScaleTest::drawsAtTheWholeScaleChosenForTheScreen()
{
    QCOMPARE(window_->devicePixelRatio(), qreal(scale_));
    QCOMPARE(surface().size(), window_->minimumSize() * scale_);
    // 640 x 480, and taller only by what a menu bar larger than its room takes. Where the
    // compositor suggests another size, the window takes its own back.
    QTRY_COMPARE_WITH_TIMEOUT(window_->size(), window_->minimumSize(), 30000);
    QCOMPARE(window_->width(), 640);
    QVERIFY(window_->height() >= 480);
}

void WindowScaleTest::wholeWindowWithItsFrameLiesOnTheScreen()
{
    if (qEnvironmentVariableIsSet("LARGER_THAN_SCREEN"))
        QSKIP("no whole scale gives a window this screen has room for");
    const QRect available = window_->screen()->availableGeometry();
    const QRect frame = window_->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame (%1, %2) %3 x %4 on the free area %5 x %6")
                                                       .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                       .arg(frame.height()).arg(available.width())
                                                       .arg(available.height())));
}

// A scale lowered to fit the screen (2 to 1 at 144 DPI) must not shrink the text below the
// size the layout is made for, which is its size at 96 DPI.
void WindowScaleTest::textIsNeverSmallerThanAtScaleOne()
{
    QVERIFY2(textDpi(*window_) >= 96, qPrintable(QString::number(textDpi(*window_))));
}

// Under sway, whose scale the toolkit may know only rounded up, the window takes at least as
// many of the output's pixels as at scale 1: its size in the compositor's units, as the
// compositor reports it, times the output's scale (SWAY_SCALE).
void WindowScaleTest::windowIsNeverSmallerOnTheCompositorsOutputThanAtScaleOne()
{
    bool given = false;
    const double outputScale = qEnvironmentVariable("SWAY_SCALE").toDouble(&given);
    if (!given)
        QSKIP("not under sway");
    QSize shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const std::optional<QJsonObject> node = swayNodeOfThisProcess();
            shown = node ? rectOf(*node, "window_rect").size() : QSize();
            return !shown.isEmpty();
        }(),
        30000);
    QVERIFY2(shown.width() * outputScale >= 640 && shown.height() * outputScale >= 480,
             qPrintable(QStringLiteral("%1 x %2 at %3").arg(shown.width()).arg(shown.height()).arg(outputScale)));
}

// A scale lowered to fit the screen lowers the pixels, not the text: at 144 DPI on a screen
// too small for 2, the window is at 1 and its text at 144 DPI.
void WindowScaleTest::textKeepsTheDesktopsSize()
{
    bool given = false;
    const double expected = qEnvironmentVariable("EXPECTED_TEXT_DPI").toDouble(&given);
    if (!given)
        QSKIP("EXPECTED_TEXT_DPI is not set");
    const double shown = textDpi(*window_) * window_->devicePixelRatio();
    QVERIFY2(qAbs(shown - expected) < 1, qPrintable(QString::number(shown)));
    // Menus and tooltips are windows of their own: they show the same text.
    QCOMPARE(QApplication::font(), window_->font());
}

// The X window and the size hints the window manager keeps it to are the window's size in
// the screen's device pixels.
void WindowScaleTest::nativeWindowAndItsSizeHintsAreInDevicePixels()
{
    if (!onX())
        QSKIP("the window is read through X");
    const QString id = QString::number(window_->winId());
    const QSize device = window_->size() * scale_;
    QCOMPARE(sizeAfter(xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}), QStringLiteral("Width:")).width(),
             device.width());
    QCOMPARE(sizeAfter(xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}), QStringLiteral("Height:")).width(),
             device.height());
    const QString hints = xOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NORMAL_HINTS")});
    QCOMPARE(sizeAfter(hints, QStringLiteral("minimum size:")), device);
    QCOMPARE(sizeAfter(hints, QStringLiteral("maximum size:")), device);
}

// The canvas, all 72 swatches and the status bar lie whole inside the window, none over
// another, whatever the text's size; a click on the last swatch picks its colour.
void WindowScaleTest::wholeLayoutIsVisibleAndEverySwatchTakesItsClicks()
{
    const QRect inside = window_->rect();
    const auto placed = [this](const QWidget* widget) { return QRect(widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()); };
    const QRect canvasRect = placed(canvas());
    const QRect statusRect = placed(window_->statusBar());
    QVERIFY(inside.contains(canvasRect) && inside.contains(statusRect));
    QVERIFY(placed(window_->menuBar()).bottom() < canvasRect.top());
    for (int index = 0; index < 72; ++index) {
        const QRect swatchRect = swatchInWindow(index);
        QVERIFY2(inside.contains(swatchRect) && !swatchRect.intersects(statusRect) && !swatchRect.intersects(canvasRect),
                 qPrintable(QString::number(index)));
    }
    waitForTheWindowManagersSize();
    const QPoint target = swatchInWindow(71).center();
    if (onX()) {
        const QPoint device = target * scale_;
        xRun(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                            QString::number(window_->winId()), QString::number(device.x()),
                                            QString::number(device.y()), QStringLiteral("click"), QStringLiteral("1")});
    } else {
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, target);
    }
    const auto* left = window_->findChild<ColourIndicator*>(QStringLiteral("leftIndicator"));
    QVERIFY(left);
    QTRY_COMPARE_WITH_TIMEOUT(left->reading(), colourReading(Side::Left, 71), 30000);
}

// Every Spectrum pixel of the chequer is a square of 2 x scale device pixels, black or white:
// along each row and each column the colour changes exactly every 2 x scale pixels. The
// cursor outline stands on the top-left cell.
void WindowScaleTest::spectrumPixelsAreEvenSquaresOfTheScreen()
{
    fillWithWhiteOnBlackInTheSpectrumView();
    const QImage shown = onSurface(canvas());
    QCOMPARE(shown.size(), QSize(512, 384) * scale_);
    const std::optional<QString> uneven = unevenChequer(shown, 2 * scale_, 16 * scale_);
    QVERIFY2(!uneven, qPrintable(uneven.value_or(QString())));
}

// Where the compositor draws the window at its output's exact scale (OUTPUT_SHOWS_DEVICE_PIXELS
// set), every device pixel is one pixel of the output, unresampled: what the output shows of
// the canvas, read back from the screen it is shown on (SCREEN_PIXELS), is the same chequer
// of squares of 2 x scale pixels, once the compositor has drawn it.
void WindowScaleTest::spectrumPixelsAreEvenSquaresOfTheCompositorsOutput()
{
    if (!qEnvironmentVariableIsSet("OUTPUT_SHOWS_DEVICE_PIXELS"))
        QSKIP("the compositor resamples the window's pixels here");
    const double outputScale = qEnvironmentVariable("SWAY_SCALE").toDouble();
    fillWithWhiteOnBlackInTheSpectrumView();
    const QPoint canvasInWindow = canvas()->mapTo(window_.get(), QPoint(0, 0)) * scale_;
    std::optional<QString> uneven = QStringLiteral("the window is not in the compositor's tree");
    const auto readBack = [&] {
        const std::optional<QJsonObject> node = swayNodeOfThisProcess();
        if (!node)
            return false;
        // The window's content in the compositor's units; the output's pixels are whole.
        const QPoint content = rectOf(*node, "rect").topLeft() + rectOf(*node, "window_rect").topLeft();
        const QPoint onOutput(int(std::lround(content.x() * outputScale)), int(std::lround(content.y() * outputScale)));
        const QPoint origin = onOutput + canvasInWindow;
        const QSize size = QSize(512, 384) * scale_;
        QProcess reader;
        reader.start(qEnvironmentVariable("SCREEN_PIXELS"),
                     {QString::number(origin.x()), QString::number(origin.y()), QString::number(size.width()),
                      QString::number(size.height())});
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
            uneven = QStringLiteral("the screen could not be read");
            return false;
        }
        const QImage shown = QImage::fromData(reader.readAllStandardOutput(), "PPM");
        uneven = shown.size() == size ? unevenChequer(shown.convertToFormat(QImage::Format_RGB32), 2 * scale_, 16 * scale_)
                                      : QStringLiteral("no image of the canvas");
        return !uneven;
    };
    QVERIFY2(QTest::qWaitFor(readBack, 30000), qPrintable(uneven.value_or(QString())));
}

// The canvas with grid and cursor outline, and the swatches, are their images with each pixel
// a whole square of the screen; between two swatches lies a gap of one such square.
void WindowScaleTest::gridCursorAndSwatchesAreEnlargedWithoutSmoothing()
{
    fillWithWhiteOnBlackInTheSpectrumView();
    action(QStringLiteral("Grid"))->trigger();

    Picture picture;
    for (int y = 0; y < kCellsY; ++y) {
        for (int x = 0; x < kCellsX; ++x)
            setCell(picture, x, y, kWhiteOnBlack);
    }
    auto raster = std::make_unique<ViewRaster>();
    auto image = std::make_unique<CanvasImage>();
    renderView(picture, ViewMode::Zx, *raster);
    composeCanvas(*raster, true, {0, 0}, *image);
    const QImage expected(reinterpret_cast<const uchar*>(image->pixels.data()), kViewWidth, kViewHeight,
                          kViewWidth * 4, QImage::Format_RGB32);
    QVERIFY(onSurface(canvas()) == enlarged(expected, scale_).convertToFormat(QImage::Format_RGB32));

    Swatches swatches;
    buildSwatches(ViewMode::Zx, swatches);
    for (int index : {0, int(kWhiteOnBlack), 35, 36, 71}) {
        QVERIFY2(onSurface(swatchInWindow(index)) == enlarged(toQImage(swatches[index]), scale_).convertToFormat(QImage::Format_RGB32), qPrintable(QString::number(index)));
    }
    const QImage bar = surface();
    const QRect first(swatchInWindow(0).topLeft() * scale_, swatchInWindow(0).size() * scale_);
    const QRect gap(first.right() + 1, first.top(), scale_, first.height());
    const QColor background = bar.pixelColor(gap.topLeft());
    QVERIFY(background != kWhite && background != kBlack);
    for (int y = gap.top(); y <= gap.bottom(); ++y) {
        for (int x = gap.left(); x <= gap.right(); ++x)
            QCOMPARE(bar.pixelColor(x, y), background);
    }
}

void WindowScaleTest::iconsAreSharp_data()
{
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<XpmData>("icon");
    QTest::newRow("line") << QStringLiteral("Draw Line") << kLineIcon;
    QTest::newRow("circle") << QStringLiteral("Draw Circle") << kCircleIcon;
    QTest::newRow("pick") << QStringLiteral("Pick Color") << kPickIcon;
    QTest::newRow("pen") << QStringLiteral("Pen Tool") << kPenIcon;
    QTest::newRow("fill") << QStringLiteral("Flood Fill") << kFillIcon;
    QTest::newRow("undo") << QStringLiteral("Undo") << kUndoIcon;
}

// Each icon pixel is a whole square of the screen in the icon's own colour: the icon appears
// on the button exactly as its picture enlarged without smoothing.
void WindowScaleTest::iconsAreSharp()
{
    QFETCH(QString, tooltip);
    QFETCH(XpmData, icon);
    QToolButton* button = nullptr;
    for (QToolButton* candidate : window_->findChildren<QToolButton*>()) {
        if (candidate->toolTip() == tooltip)
            button = candidate;
    }
    QVERIFY(button);
    const QImage shown = onSurface(button);
    // The icon's transparent pixels show the button: compare where the icon is opaque.
    const QImage picture = enlarged(QImage(icon).convertToFormat(QImage::Format_ARGB32), scale_);
    bool found = false;
    for (int y = 0; !found && y + picture.height() <= shown.height(); ++y) {
        for (int x = 0; !found && x + picture.width() <= shown.width(); ++x) {
            bool same = true;
            for (int py = 0; same && py < picture.height(); ++py) {
                for (int px = 0; same && px < picture.width(); ++px) {
                    const QRgb wanted = picture.pixel(px, py);
                    same = qAlpha(wanted) < 255 || (shown.pixel(x + px, y + py) | 0xFF000000) == wanted;
                }
            }
            found = same;
        }
    }
    QVERIFY(found);
}

// Line previews repaint only the cells that changed; at every scale the surface must then
// show exactly what a repaint of the whole canvas shows, and of the whole status text.
void WindowScaleTest::partialRedrawsEqualAWholeRepaint()
{
    fillWithWhiteOnBlackInTheSpectrumView();
    action(QStringLiteral("Grid"))->trigger();
    clickSwatch(20);
    action(QStringLiteral("Line"))->trigger();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(40, 300));
    for (const QPoint pos : {QPoint(480, 20), QPoint(470, 200), QPoint(120, 290), QPoint(300, 10)}) {
        QTest::mouseMove(canvas(), pos);
        // The surface first: the movement reaches the canvas at its display frame.
        const QImage shown = onSurface(canvas());
        grabbing_ = true;
        const QImage whole = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        grabbing_ = false;
        QVERIFY(shown == whole);
        // The status text, which names the cell under the pointer, repaints only its text's box,
        // which may come a frame after the canvas; an older frame's edges would stay.
        QWidget* status = window_->findChild<QWidget*>(QStringLiteral("statusText"));
        QTRY_VERIFY_WITH_TIMEOUT(onSurface(status) == status->grab().toImage().convertToFormat(QImage::Format_RGB32), 30000);
    }
}

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    WindowScaleTest test;
    const int status = QTest::qExec(&test, argc, argv);
    // As the program does: the toolkit's Wayland teardown can wait forever on a busy machine.
    endWithoutWaylandTeardown(status);
    return status;
}

#include "window_scale_test.moc"
