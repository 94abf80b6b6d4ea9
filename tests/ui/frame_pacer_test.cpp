// The frame pacer gives what waited for a display frame its showing in the same pass: a
// repaint marked and one the pacer held go out when their frame is shown, with no timer of
// the pacer's own after it.
#include <QtTest>
#include <memory>

#include "ui/window/frame_pacer.h"

namespace {

// Counts its paints; its update requests pass through the pacer, as the main window's do.
class Window : public QWidget {
public:
    Window() : pacer(*this) {}
    FramePacer pacer;
    int paints = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && pacer.holdsBack())
            return true;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class FramePacerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { window_.reset(); }
    void aMarkedRepaintGoesOutWhenItsFrameIsShown();
    void aHeldRepaintGoesOutWhenItsFrameIsShown();

private:
    std::unique_ptr<Window> window_;
};

// Shown and drawn once.
void FramePacerTest::init()
{
    window_ = std::make_unique<Window>();
    window_->resize(100, 100);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY(window_->paints > 0);
    QTRY_VERIFY(!window_->pacer.pending());
}

// The toolkit has posted its request for the repaint, and the event loop has not run.
void FramePacerTest::aMarkedRepaintGoesOutWhenItsFrameIsShown()
{
    Window& window = *window_;
    const int paintsBefore = window.paints;
    window.update();
    window.pacer.showNow();
    QCOMPARE(window.paints, paintsBefore + 1);
    QVERIFY(!window.pacer.pending());
}

// A repaint within a display frame of the last one is held for the next frame.
void FramePacerTest::aHeldRepaintGoesOutWhenItsFrameIsShown()
{
    Window& window = *window_;
    // Each repaint that is not held takes the frame, so the next one is, unless the machine
    // stalls for a whole frame between the two.
    for (int tries = 0; tries < 100 && !window.pacer.pending(); ++tries) {
        window.update();
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    }
    QVERIFY(window.pacer.pending());
    const int paintsBefore = window.paints;
    window.pacer.showNow();
    QCOMPARE(window.paints, paintsBefore + 1);
    QVERIFY(!window.pacer.pending());
}

QTEST_MAIN(FramePacerTest)
#include "frame_pacer_test.moc"
