#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "picture/picture.h"
#include "render/renderer.h"
#include "ui/editor/editor.h"

namespace {

// Every palette entry appears, so the Spectrum view meets many attribute bytes per row.
std::unique_ptr<Picture> busyPicture()
{
    auto picture = std::make_unique<Picture>();
    for (int n = 0; n < kCells; ++n)
        setCell(*picture, n % kCellsX, n / kCellsX, PaletteIndex(n % kPaletteSize));
    return picture;
}

// What the exports render is the raster; the baseline is moving
// the raster's bytes once.
void memcpyRaster(benchmark::State& state)
{
    auto from = std::make_unique<ViewRaster>();
    auto to = std::make_unique<ViewRaster>();
    from->pixels.fill(0x5A);
    for (auto _ : state) {
        std::memcpy(to->pixels.data(), from->pixels.data(), kRasterBytes);
        benchmark::DoNotOptimize(to->pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

void renderViewBench(benchmark::State& state, ViewMode viewMode)
{
    const auto picture = busyPicture();
    auto raster = std::make_unique<ViewRaster>();
    for (auto _ : state) {
        renderView(*picture, viewMode, *raster);
        benchmark::DoNotOptimize(raster->pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

void composeCanvasWithGrid(benchmark::State& state)
{
    const auto picture = busyPicture();
    auto raster = std::make_unique<ViewRaster>();
    auto canvas = std::make_unique<CanvasImage>();
    renderView(*picture, ViewMode::Zx, *raster);
    for (auto _ : state) {
        composeCanvas(*raster, true, {12, 7}, *canvas);
        benchmark::DoNotOptimize(canvas->pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

// Draws the region's cells a cell row at a time through one band, as the window paints them.
void drawRegion(const Picture& picture, const ShownCanvas& shown, const CanvasRegion& region, CanvasBand& band)
{
    for (int i = 0; i < region.count; ++i) {
        const PixelRect& r = region.rects[i];
        for (int row = r.y / kViewCellPixels; row < (r.y + r.height) / kViewCellPixels; ++row)
            drawCanvasCells(picture, shown, row, r.x / kViewCellPixels, (r.x + r.width) / kViewCellPixels, band);
        benchmark::DoNotOptimize(band.pixels.data());
        benchmark::ClobberMemory();
    }
}

// A redraw of everything, as after a change of view or grid, or the first one at start-up,
// and every cell row of the canvas drawn for the paint that follows.
void redrawWhole(benchmark::State& state, ViewMode viewMode)
{
    const auto picture = busyPicture();
    ShownCanvas shown;
    auto band = std::make_unique<CanvasBand>();
    for (auto _ : state) {
        shown.valid = false;
        drawRegion(*picture, shown, redraw(*picture, viewMode, true, {12, 7}, shown), *band);
    }
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

// Redraws on every redraw request and draws what changed, as the main window does.
class RenderingListener : public EditorListener {
public:
    explicit RenderingListener(const Picture& picture) : picture_(picture) {}
    void redraw(ViewMode viewMode, bool gridVisible, CellPos cursorCell) override
    {
        drawRegion(picture_, shown_, ::redraw(picture_, viewMode, gridVisible, cursorCell, shown_), *band_);
    }

private:
    const Picture& picture_;
    ShownCanvas shown_;
    std::unique_ptr<CanvasBand> band_ = std::make_unique<CanvasBand>();
};

CanvasEvent moveTo(int cx, int cy)
{
    return {cx * kViewCellPixels + 5, cy * kViewCellPixels + 9, CanvasEventKind::Move, false, false};
}

// One pointer move of the Line tool with an anchor: preview backup, line, redraw with the
// grid on, restore. Alternating end points keep every move a different line.
void lineToolPointerMove(benchmark::State& state, ViewMode viewMode)
{
    const auto picture = busyPicture();
    RenderingListener listener(*picture);
    Editor editor(*picture, listener);
    editor.start();
    editor.onCommand(viewMode == ViewMode::Zx ? CommandId::ZxView : CommandId::BlendView);
    editor.onCommand(CommandId::Grid);
    editor.onCommand(CommandId::LineTool);
    editor.onSwatchClick(20, Side::Left);
    editor.onCanvasEvent({2 * kViewCellPixels, 3 * kViewCellPixels, CanvasEventKind::LeftClick, false, false});
    const CanvasEvent moves[2] = {moveTo(29, 21), moveTo(27, 22)};
    int i = 0;
    for (auto _ : state) {
        editor.onCanvasEvent(moves[i]);
        i ^= 1;
    }
    state.SetBytesProcessed(state.iterations() * kRasterBytes);
}

}  // namespace

BENCHMARK(memcpyRaster)->Name("baseline/memcpyRaster");
BENCHMARK_CAPTURE(renderViewBench, zx, ViewMode::Zx)->Name("renderView/Zx");
BENCHMARK_CAPTURE(renderViewBench, blend, ViewMode::Blend)->Name("renderView/Blend");
BENCHMARK(composeCanvasWithGrid)->Name("composeCanvas/grid");
BENCHMARK_CAPTURE(redrawWhole, zx, ViewMode::Zx)->Name("redrawWhole/ZxGrid");
BENCHMARK_CAPTURE(redrawWhole, blend, ViewMode::Blend)->Name("redrawWhole/BlendGrid");
BENCHMARK_CAPTURE(lineToolPointerMove, zx, ViewMode::Zx)->Name("lineToolPointerMove/Zx");
BENCHMARK_CAPTURE(lineToolPointerMove, blend, ViewMode::Blend)->Name("lineToolPointerMove/Blend");
