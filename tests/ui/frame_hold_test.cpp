// Frames held and given back: the window is drawn again, whatever came while they were held.
#include <QtTest>
#include <memory>
#include <utility>

#include "ui/desktop/frame_hold.h"

namespace {

// Counts its paints, and keeps the first update request back for later, as the window's
// frame pacer keeps one for its display frame.
class Window : public QWidget {
public:
    int paints = 0;
    bool keepNextRequest = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && std::exchange(keepNextRequest, false))
            return true;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class FrameHoldTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window_.reset(); }
    void aRepaintDeliveredWhileHeldIsDrawnOnceReleased();
    void aWindowNoOneReleasesIsDrawnAfterTheTimeout();

private:
    std::unique_ptr<Window> window_;
};

// Shown and drawn once.
void FrameHoldTest::init()
{
    window_ = std::make_unique<Window>();
    window_->resize(100, 100);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(window_->paints > 0);
}

// A repaint kept back, then held, then delivered while held, as a frame that falls due
// while a compositor's configure is being answered: once released, the window is drawn.
void FrameHoldTest::aRepaintDeliveredWhileHeldIsDrawnOnceReleased()
{
    Window& window = *window_;
    FrameHold frames(window, 60000);
    window.keepNextRequest = true;
    window.update();
    QTRY_VERIFY(!window.keepNextRequest);
    frames.hold();
    QEvent due(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &due);
    const int paintsBefore = window.paints;
    frames.release();
    window.update();
    QTRY_VERIFY(window.paints > paintsBefore);
}

void FrameHoldTest::aWindowNoOneReleasesIsDrawnAfterTheTimeout()
{
    Window& window = *window_;
    FrameHold frames(window, 50);
    frames.hold();
    const int paintsBefore = window.paints;
    window.update();
    QTRY_VERIFY(window.paints > paintsBefore);
    QVERIFY(!frames.holding());
}

QTEST_MAIN(FrameHoldTest)
#include "frame_hold_test.moc"
