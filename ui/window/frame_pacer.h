#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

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

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int frameMs() const;
    bool surfaceTakesAnySize() const;

    QWidget& window_;
    QBasicTimer timer_;
    QElapsedTimer sinceShown_;
    bool delivering_ = false;
    bool onWayland_;
};
