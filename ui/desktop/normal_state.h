#pragma once

#include <QObject>
#include <QTimer>

class QWidget;
class QWindow;

// Keeps a fixed-size window in its normal state. The window offers neither maximising nor
// full screen, but a window manager or compositor may still put it there, from its own menu
// or key bindings, and on Wayland the toolkit's own title bar has a maximise button. Each
// such state is turned back to normal as soon as the desktop reports it.
//
// A Wayland compositor checks every frame committed in those states against the size it
// configured, which the window never takes, and ends the connection when they differ. So
// from the moment such a state is asked for until the compositor reports the normal state
// again, the window paints nothing.
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWindow& window);
    void stateReported(QWindow& window);
    void holdFrames();
    void releaseFrames();

    QWidget& window_;
    QWindow* watched_ = nullptr;
    bool holdingFrames_ = false;
    QTimer noAnswer_;
};
