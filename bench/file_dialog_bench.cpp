// The Open dialog of a new window, as the File menu shows it, in a folder of 100 files and in
// one of 100,000: from the command until the dialog's list holds every file, and the longest
// time the event loop was held up meanwhile (what a user sees as a frozen window).
#include <algorithm>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "ui/window/main_window.h"

namespace {

// A folder of pictures with the names a camera-roll-like folder has.
class FolderOfFiles {
public:
    explicit FolderOfFiles(int count)
    {
        for (int n = 0; n < count; ++n) {
            QFile file(dir_.filePath(QStringLiteral("picture-%1.vtl").arg(n, 6, 10, QLatin1Char('0'))));
            (void)file.open(QIODevice::WriteOnly);
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Watches the open dialog on a timer of its own; once the list holds every file, closes it.
class DialogWatch {
public:
    DialogWatch(const QString& folder, int files) : folder_(folder), files_(files)
    {
        constexpr int kTickMs = 1;
        ticker_.setInterval(kTickMs);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        lastTick_ = 0;
        ticker_.start();
    }
    qint64 longestStallMs() const { return longestStall_; }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        longestStall_ = std::max(longestStall_, now - lastTick_);
        lastTick_ = now;
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const auto* model = dialog->findChild<QFileSystemModel*>();
        if (model && model->rowCount(model->index(folder_)) == files_) {
            ticker_.stop();
            dialog->reject();
        }
    }

    QString folder_;
    int files_;
    QTimer ticker_;
    QElapsedTimer clock_;
    qint64 lastTick_ = 0;
    qint64 longestStall_ = 0;
};

void openDialog(benchmark::State& state)
{
    const int files = int(state.range(0));
    const FolderOfFiles folder(files);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    qint64 longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        const DialogWatch watch(QDir(folder.path()).canonicalPath(), files);
        window->openRequested();
        longestStall = std::max(longestStall, watch.longestStallMs());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
    state.counters["longest_stall_ms"] = double(longestStall);
}

BENCHMARK(openDialog)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
