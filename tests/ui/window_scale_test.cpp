// The window at a screen scale: the program's own application, built as main() builds it,
// under the scale settings the test is started with. EXPECTED_SCALE names the whole device
// pixel ratio the window must then have. What the window shows is read from its own surface,
// in device pixels.
#include <QAction>
#include <QBackingStore>
#include <QScreen>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "render/renderer.h"
#include "ui/desktop/application.h"
#include "ui/window/canvas_widget.h"
#include "ui/window/icons.h"
#include "ui/window/main_window.h"
#include "ui/window/swatch_button.h"
#include "ui/window/swatch_image.h"

namespace {

constexpr PaletteIndex kWhiteOnBlack = 2;
const QColor kBlack(0, 0, 0);
const QColor kWhite(192, 192, 192);  // the Spectrum's white without bright

QImage enlarged(const QImage& image, int scale)
{
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

class WindowScaleTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window_.reset(); }

    void drawsAtTheWholeScaleChosenForTheScreen();
    void wholeWindowWithItsFrameLiesOnTheScreen();
    void textIsNeverSmallerThanAtScaleOne();
    void spectrumPixelsAreEvenSquaresOfTheScreen();
    void gridCursorAndSwatchesAreEnlargedWithoutSmoothing();
    void iconsAreSharp_data();
    void iconsAreSharp();
    void partialRedrawsEqualAWholeRepaint();

private:
    CanvasWidget* canvas() const { return window_->findChild<CanvasWidget*>(); }
    QAction* action(const QString& text) const;
    SwatchButton* swatch(int index) const;
    QImage surface() const;
    QImage onSurface(const QWidget* widget) const;
    void fillWithWhiteOnBlackInTheSpectrumView() const;

    int scale_ = qEnvironmentVariableIntValue("EXPECTED_SCALE");
    std::unique_ptr<MainWindow> window_;
};

void WindowScaleTest::init()
{
    QVERIFY2(scale_ >= 1, "EXPECTED_SCALE names the window's whole device pixel ratio");
    window_ = std::make_unique<MainWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QAction* WindowScaleTest::action(const QString& text) const
{
    for (QAction* item : window_->findChildren<QAction*>()) {
        if (item->text() == text)
            return item;
    }
    return nullptr;
}

SwatchButton* WindowScaleTest::swatch(int index) const
{
    for (SwatchButton* button : window_->findChildren<SwatchButton*>()) {
        if (button->toolTip() == QStringLiteral("color %1").arg(index))
            return button;
    }
    return nullptr;
}

// The window's own surface, its backing store, in device pixels.
QImage WindowScaleTest::surface() const
{
    // Repaints wait for the display frame.
    QCoreApplication::processEvents();
    (void)QTest::qWaitFor([this] { return !window_->framePending(); });
    QPaintDevice* device = window_->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return QImage();
    QImage image = static_cast<const QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

QImage WindowScaleTest::onSurface(const QWidget* widget) const
{
    const QRect rect(widget->mapTo(window_.get(), QPoint(0, 0)) * scale_, widget->size() * scale_);
    return surface().copy(rect);
}

void WindowScaleTest::fillWithWhiteOnBlackInTheSpectrumView() const
{
    QTest::mouseClick(swatch(kWhiteOnBlack), Qt::LeftButton);
    action(QStringLiteral("Fill"))->trigger();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    action(QStringLiteral("ZX"))->trigger();
}

void WindowScaleTest::drawsAtTheWholeScaleChosenForTheScreen()
{
    QCOMPARE(window_->devicePixelRatio(), qreal(scale_));
    QCOMPARE(surface().size(), QSize(640, 480) * scale_);
}

void WindowScaleTest::wholeWindowWithItsFrameLiesOnTheScreen()
{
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
    QVERIFY2(window_->logicalDpiY() >= 96, qPrintable(QString::number(window_->logicalDpiY())));
}

// Every Spectrum pixel of the chequer is a square of 2 x scale device pixels, black or white:
// along each row and each column the colour changes exactly every 2 x scale pixels. The
// cursor outline stands on the top-left cell.
void WindowScaleTest::spectrumPixelsAreEvenSquaresOfTheScreen()
{
    fillWithWhiteOnBlackInTheSpectrumView();
    const QImage shown = onSurface(canvas());
    QCOMPARE(shown.size(), QSize(512, 384) * scale_);
    const int side = 2 * scale_;
    const QRect cursorCell(0, 0, 16 * scale_, 16 * scale_);
    const bool startsWhite = shown.pixelColor(0, cursorCell.height()) == kWhite;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (cursorCell.contains(x, y))
                continue;
            const QColor colour = shown.pixelColor(x, y);
            if (colour != kBlack && colour != kWhite)
                QFAIL(qPrintable(QStringLiteral("smoothed at (%1, %2)").arg(x).arg(y)));
            const bool white = (x / side + y / side) % 2 == 1;
            if ((colour == kWhite) != (white != startsWhite))
                QFAIL(qPrintable(QStringLiteral("uneven at (%1, %2)").arg(x).arg(y)));
        }
    }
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
    redraw(picture, ViewMode::Zx, true, {0, 0}, *raster, *image);
    const QImage expected(reinterpret_cast<const uchar*>(image->pixels.data()), kViewWidth, kViewHeight,
                          kViewWidth * 4, QImage::Format_RGB32);
    QVERIFY(onSurface(canvas()) == enlarged(expected, scale_).convertToFormat(QImage::Format_RGB32));

    Swatches swatches;
    buildSwatches(ViewMode::Zx, swatches);
    for (int index : {0, int(kWhiteOnBlack), 35, 36, 71}) {
        QVERIFY2(onSurface(swatch(index)) == enlarged(toQImage(swatches[index]), scale_).convertToFormat(QImage::Format_RGB32), qPrintable(QString::number(index)));
    }
    const QImage bar = surface();
    const QRect first(swatch(0)->mapTo(window_.get(), QPoint(0, 0)) * scale_, swatch(0)->size() * scale_);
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
// show exactly what a repaint of the whole canvas shows.
void WindowScaleTest::partialRedrawsEqualAWholeRepaint()
{
    fillWithWhiteOnBlackInTheSpectrumView();
    action(QStringLiteral("Grid"))->trigger();
    QTest::mouseClick(swatch(20), Qt::LeftButton);
    action(QStringLiteral("Line"))->trigger();
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(40, 300));
    for (const QPoint pos : {QPoint(480, 20), QPoint(470, 200), QPoint(120, 290), QPoint(300, 10)}) {
        QTest::mouseMove(canvas(), pos);
        const QImage whole = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(onSurface(canvas()) == whole);
    }
}

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    WindowScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_scale_test.moc"
