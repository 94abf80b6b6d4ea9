// What the window spends per pointer move: the canvas painted onto a 32-bit surface as the
// window's backing store receives it, and whole moves through the real widgets (event in,
// editor, render, compose, repaint) under the offscreen platform.
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>

#include "render/renderer.h"
#include "ui/window/canvas_widget.h"
#include "ui/window/main_window.h"
#include "ui/window/swatch_button.h"

namespace {

// The canvas image drawn whole onto a surface of the given format.
void paintCanvas(benchmark::State& state, QImage::Format canvasFormat, QImage::Format surfaceFormat)
{
    auto canvas = std::make_unique<CanvasImage>();
    auto raster = std::make_unique<ViewRaster>();
    Picture picture;
    for (int n = 0; n < kCells; ++n)
        setCell(picture, n % kCellsX, n / kCellsX, PaletteIndex(n % kPaletteSize));
    redraw(picture, ViewMode::Zx, true, {3, 3}, *raster, *canvas);
    // The former canvas format, three bytes a pixel, as the peer.
    const QImage image = canvasFormat == QImage::Format_RGB32
                             ? QImage(reinterpret_cast<const uchar*>(canvas->pixels.data()), kViewWidth,
                                      kViewHeight, kViewWidth * 4, QImage::Format_RGB32)
                             : QImage(raster->pixels.data(), kViewWidth, kViewHeight, kRasterRowBytes,
                                      QImage::Format_BGR888);
    QImage surface(kViewWidth, kViewHeight, surfaceFormat);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(QPoint(0, 0), image);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// Counts the canvas's paints, so a benchmark can tell that each move really repainted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

struct LiveWindow {
    MainWindow window;
    CanvasWidget* canvas = nullptr;
    PaintCounter counter;

    LiveWindow()
    {
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        canvas = window.findChild<CanvasWidget*>();
        canvas->installEventFilter(&counter);
    }
    SwatchButton* swatch(int index) const
    {
        for (SwatchButton* button : window.findChildren<SwatchButton*>())
            if (button->toolTip() == QStringLiteral("color %1").arg(index))
                return button;
        return nullptr;
    }
    QAction* action(const QString& text) const
    {
        for (QAction* item : window.findChildren<QAction*>())
            if (item->text() == text)
                return item;
        return nullptr;
    }
};

// Delivers the move the way the window system does, then lets the window repaint.
void movePointer(QWidget* canvas, QPoint pos, Qt::MouseButtons buttons)
{
    QWindow* window = canvas->window()->windowHandle();
    const QPoint local = canvas->mapTo(canvas->window(), pos);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), buttons, Qt::NoButton, QEvent::MouseMove, {},
                        ++QTest::lastMouseTimestamp);
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

QPoint cellCentre(int x, int y) { return {x * kViewCellPixels + 8, y * kViewCellPixels + 8}; }

void reportPaints(benchmark::State& state, const PaintCounter& counter, int before)
{
    if (counter.paints - before < int(state.iterations()))
        state.SkipWithError("a move did not repaint the canvas");
}

// The Line tool with an anchor in the Spectrum view with the grid: every move draws a new
// preview, restores the cells of the last one and moves the cursor outline.
void windowLineMove(benchmark::State& state)
{
    LiveWindow live;
    live.action("ZX")->trigger();
    live.action("Grid")->trigger();
    live.action("Line")->trigger();
    QTest::mouseClick(live.canvas, Qt::LeftButton, {}, cellCentre(2, 3));
    const QPoint ends[2] = {cellCentre(29, 21), cellCentre(27, 22)};
    const int before = live.counter.paints;
    int i = 0;
    for (auto _ : state) {
        movePointer(live.canvas, ends[i], Qt::NoButton);
        i ^= 1;
    }
    reportPaints(state, live.counter, before);
}

// Presses the left button on the canvas and makes the entering move, which paints nothing.
void startPenDrag(QWidget* canvas)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, cellCentre(0, 0));
    movePointer(canvas, cellCentre(0, 0) + QPoint(1, 1), Qt::LeftButton);
}

// A Pen drag in the blend view, one cell further on every move, snaking over the picture.
void windowPenDrag(benchmark::State& state)
{
    LiveWindow live;
    SwatchButton* swatches[2] = {live.swatch(20), live.swatch(53)};
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    startPenDrag(live.canvas);
    const int before = live.counter.paints;
    int n = 1;
    for (auto _ : state) {
        // Each sweep paints in the other colour, so every move changes a cell.
        if (n % kCells == 0) {
            QTest::mouseRelease(live.canvas, Qt::LeftButton, {}, cellCentre(0, 0));
            QTest::mouseClick(swatches[n / kCells % 2], Qt::LeftButton);
            startPenDrag(live.canvas);
            ++n;
        }
        const int y = n / kCellsX % kCellsY;
        const int x = y % 2 == 0 ? n % kCellsX : kCellsX - 1 - n % kCellsX;
        movePointer(live.canvas, cellCentre(x, y), Qt::LeftButton);
        ++n;
    }
    reportPaints(state, live.counter, before);
    QTest::mouseRelease(live.canvas, Qt::LeftButton, {}, cellCentre(0, 0));
}

}  // namespace

BENCHMARK_CAPTURE(paintCanvas, rgb32, QImage::Format_RGB32, QImage::Format_RGB32)->Name("paintCanvas/RGB32")->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paintCanvas, argb32pm, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied)
    ->Name("paintCanvas/RGB32ontoARGB32PM")
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paintCanvas, bgr888, QImage::Format_BGR888, QImage::Format_RGB32)->Name("paintCanvas/formerBGR888")
    ->MeasureProcessCPUTime();
// Process CPU time: the toolkit hands some of its work to threads of its own.
BENCHMARK(windowLineMove)->Name("windowMove/LineZxGrid")->MeasureProcessCPUTime();
BENCHMARK(windowPenDrag)->Name("windowMove/PenDragBlend")->MeasureProcessCPUTime();
