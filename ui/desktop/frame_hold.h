#pragma once

#include <QTimer>

class QWidget;

// Holds a window's frames: nothing of it is painted from hold() until release(). A desktop
// that never gives the window what it waits for gets its frames back after the timeout,
// counted from the last hold().
class FrameHold {
public:
    FrameHold(QWidget& window, int timeoutMs);
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;

    void hold();
    void release();
    bool holding() const { return holding_; }

private:
    QWidget& window_;
    QTimer timeout_;
    bool holding_ = false;
};
