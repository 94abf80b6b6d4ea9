// What the window spends per pointer move: the canvas painted onto a 32-bit surface as the
// window's backing store receives it, and whole moves through the real widgets (event in,
// editor, redraw, repaint drawing the changed cells) under the offscreen platform.
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>

#include "render/renderer.h"
#include "ui/window/canvas_widget.h"
#include "ui/window/main_window.h"
#include "ui/window/swatch_bar.h"

namespace {

// The canvas image drawn whole onto a surface of the given format.
void paintCanvas(benchmark::State& state, QImage::Format canvasFormat, QImage::Format surfaceFormat)
{
    auto canvas = std::make_unique<CanvasImage>();
    auto raster = std::make_unique<ViewRaster>();
    Picture picture;
    for (int n = 0; n < kCells; ++n)
        setCell(picture, n % kCellsX, n / kCellsX, PaletteIndex(n % kPaletteSize));
    renderView(picture, ViewMode::Zx, *raster);
    composeCanvas(*raster, true, {3, 3}, *canvas);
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
    void clickSwatch(int index) const
    {
        QTest::mouseClick(window.findChild<SwatchBar*>(), Qt::LeftButton, {}, swatchRect(index).center());
    }
    QAction* action(const QString& text) const
    {
        for (QAction* item : window.findChildren<QAction*>())
            if (item->text() == text)
                return item;
        return nullptr;
    }
};

// How a case shows its moves: as they come, where the window shows what it drew once per
// display frame, or each move shown on its own, as a move after a quiet frame is.
enum class Showing { PerFrame, EveryMove };

// Longer than a display frame at 60 Hz.
constexpr int kQuietFrameMs = 20;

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

// Waits, unmeasured, for what the last moves drew to be shown, and for a quiet frame after
// it, so that the next move is shown at once.
void waitUntilShown(QWidget* canvas)
{
    const auto* main = static_cast<const MainWindow*>(canvas->window());
    (void)QTest::qWaitFor([main] { return !main->framePending(); });
}

void letQuietFramePass(benchmark::State& state, QWidget* canvas)
{
    state.PauseTiming();
    waitUntilShown(canvas);
    QTest::qWait(kQuietFrameMs);
    state.ResumeTiming();
}

QPoint cellCentre(int x, int y) { return {x * kViewCellPixels + 8, y * kViewCellPixels + 8}; }

void reportPaints(benchmark::State& state, const PaintCounter& counter, int before, Showing showing)
{
    const int painted = counter.paints - before;
    if (showing == Showing::EveryMove ? painted < int(state.iterations()) : painted == 0)
        state.SkipWithError("the moves did not repaint the canvas");
    state.counters["paintsPerMove"] = double(painted) / double(state.iterations());
}

// The Line tool with an anchor in the Spectrum view with the grid: every move draws a new
// preview, restores the cells of the last one and moves the cursor outline.
void windowLineMove(benchmark::State& state, Showing showing)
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
        if (showing == Showing::EveryMove)
            letQuietFramePass(state, live.canvas);
        movePointer(live.canvas, ends[i], Qt::NoButton);
        i ^= 1;
    }
    waitUntilShown(live.canvas);
    reportPaints(state, live.counter, before, showing);
}

// Presses the left button on the canvas and makes the entering move, which paints nothing.
void startPenDrag(QWidget* canvas)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, cellCentre(0, 0));
    movePointer(canvas, cellCentre(0, 0) + QPoint(1, 1), Qt::LeftButton);
}

// A Pen drag in the blend view, one cell further on every move, snaking over the picture.
void windowPenDrag(benchmark::State& state, Showing showing)
{
    LiveWindow live;
    const int swatches[2] = {20, 53};
    live.clickSwatch(swatches[0]);
    startPenDrag(live.canvas);
    const int before = live.counter.paints;
    int n = 1;
    for (auto _ : state) {
        // Each sweep paints in the other colour, so every move changes a cell.
        if (n % kCells == 0) {
            QTest::mouseRelease(live.canvas, Qt::LeftButton, {}, cellCentre(0, 0));
            live.clickSwatch(swatches[n / kCells % 2]);
            startPenDrag(live.canvas);
            ++n;
        }
        const int y = n / kCellsX % kCellsY;
        const int x = y % 2 == 0 ? n % kCellsX : kCellsX - 1 - n % kCellsX;
        if (showing == Showing::EveryMove)
            letQuietFramePass(state, live.canvas);
        movePointer(live.canvas, cellCentre(x, y), Qt::LeftButton);
        ++n;
    }
    waitUntilShown(live.canvas);
    reportPaints(state, live.counter, before, showing);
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
BENCHMARK_CAPTURE(windowLineMove, shown, Showing::EveryMove)
    ->Name("windowMove/LineZxGrid")
    ->Iterations(300)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(windowPenDrag, shown, Showing::EveryMove)
    ->Name("windowMove/PenDragBlend")
    ->Iterations(300)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(windowLineMove, perFrame, Showing::PerFrame)
    ->Name("windowMove/LineZxGridShownPerFrame")
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(windowPenDrag, perFrame, Showing::PerFrame)
    ->Name("windowMove/PenDragBlendShownPerFrame")
    ->MeasureProcessCPUTime();
