#pragma once

#include <QObject>

#include "ui/desktop/frame_hold.h"

class QWidget;
class QWindow;

// Keeps a fixed-size window in its normal state. The window offers neither maximising nor
// full screen, but a window manager or compositor may still put it there, from its own menu
// or key bindings, and on Wayland the toolkit's own title bar has a maximise button. Each
// such state is turned back to normal as soon as the desktop reports it.
//
// A Wayland compositor checks every frame committed in a maximised state against the size it
// configured, and ends the connection when they differ; it answers a request for the normal
// state only once a frame of the state it configured has been committed. So there the window
// first takes the configured size, with its client area drawn 1:1 in the middle
// (surface_fit.h), commits one frame, and then asks for the normal state, once: a compositor
// that insists, as a kiosk's does, keeps the window in its state.
class NormalStateKeeper : public QObject {
public:
    explicit NormalStateKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWindow& window);
    void programAskedForState();
    void stateReported(QWindow& window);
    void resized();
    void keepFixedAgainstSuggestion();
    void keepFixedWhileNormal();
    void fitWaylandState(QWindow& window);
    void sizeConfigured();
    void askForNormalOnce(QWindow& window);  // once for each state
    void holdFrames();
    void releaseFrames();

    QWidget& window_;
    QWindow* watched_ = nullptr;
    FrameHold frames_;
    Qt::WindowStates reported_;
    bool programAsked_ = false;
    bool keeperAsking_ = false;
    bool askedForFullScreen_ = false;
    Qt::WindowStates askedToLeave_;
};
