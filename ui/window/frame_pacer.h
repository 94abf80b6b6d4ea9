#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

// The display frames of the screen a widget is on, in milliseconds.
int displayFrameMs(const QWidget& widget);

// When the next showing may go out: at most one per display frame, the first after a quiet
// frame at once.
class FrameSlot {
public:
    // 0 when one may go out now, which takes the frame; otherwise the milliseconds to wait.
    int wait(const QWidget& widget);
    // The milliseconds to wait, without taking the frame.
    int left(const QWidget& widget) const;
    // A showing went out.
    void take() { since_.start(); }

private:
    QElapsedTimer since_;
};

// Holds a window's repaints to one per display frame. Pointer moves come every few
// milliseconds, and each would otherwise repaint and send its pixels on its own; the
// drawing still happens on every move, only its showing waits. A repaint after a quiet
// frame goes out at once, so a single move is shown without delay.
class FramePacer : public QObject {
public:
    explicit FramePacer(QWidget& window);

    // For the window's update requests: true when this one is held for the next frame.
    bool holdsBack();
    // A repaint is waiting for its frame.
    bool pending() const { return timer_.isActive(); }
    // The milliseconds until the next repaint may go out, for what waits for the same frame.
    int msToNextFrame() const { return slot_.left(window_); }
    // The frame such a wait waited for has come: what is marked for repaint goes out now,
    // in this pass of the event loop rather than after another timer.
    void showNow();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool surfaceTakesAnySize() const;
    void deliverHeld();

    QWidget& window_;
    QBasicTimer timer_;
    FrameSlot slot_;
    bool delivering_ = false;
    bool onWayland_;
};
