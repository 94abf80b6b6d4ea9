#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/window/frame_pacer.h"

#include "render/images.h"
#include "ui/editor/editor.h"

// The drawing surface: paints what the canvas shows 1:1, drawn from it for the parts asked for,
// and turns pointer events into canvas events. A press captures the pointer until all buttons are up (Qt's implicit grab),
// so movements keep coming with positions off the canvas while a button is held.
class CanvasWidget : public QWidget {
    Q_OBJECT
public:
    // Held movements wait for the frames the window's pacer gives out.
    CanvasWidget(const Picture& picture, const ShownCanvas& shown, FramePacer& pacer, QWidget* parent);

    // Repaints the parts of the canvas a redraw changed, and nothing else.
    void showChanged(const CanvasRegion& changed);

    // A movement with buttons held while another control of the window holds the pointer (a
    // drag that began off the canvas), at a position in canvas pixels: reported while it
    // crosses the canvas, the first one inside as entering, as if the canvas saw it without
    // capture. Ignored while the canvas holds the capture itself.
    void uncapturedMove(QPointF pos, Qt::MouseButtons buttons);
    void uncapturedRelease(QPointF pos, Qt::MouseButtons buttons);
    // Any press in the window, before the control under it sees it. A first button down means
    // none was held: a release the canvas never heard (a message box took it) ends its capture.
    void windowPressed(Qt::MouseButton button, Qt::MouseButtons buttons);
    // A movement with no button held waits for its display frame, and only the last of a
    // frame is reported.
    bool holdsAMove() const { return heldMove_.has_value(); }
    // Reports a held movement now, as anything the user does next must come after it.
    void reportHeldMove();

signals:
    void canvasEvent(const CanvasEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void press(QMouseEvent* event);
    void holdMove(QPointF pos);
    void report(QPointF pos, CanvasEventKind kind, Qt::MouseButtons buttons);
    bool isOnCanvas(QPointF pos) const;
    void remember(QPointF pos) { lastPos_ = pos; seenSinceEnter_ = true; }

    const Picture& picture_;
    const ShownCanvas& shown_;
    // Made once: a paint draws every cell row it is asked for through the band, which the
    // image shares.
    const std::unique_ptr<CanvasBand> band_;
    const QImage bandImage_;
    bool captured_ = false;
    bool entering_ = false;
    bool uncapturedInside_ = false;
    // Where the canvas last saw the pointer, for its leave report: a leave carries no position.
    QPointF lastPos_;
    bool seenSinceEnter_ = false;
    // Without a button, a movement changes only what is shown (the cursor outline, the status
    // text, a shape's preview), and only the last of a display frame reaches the screen, so
    // the others are not reported. Any other pointer event reports a held one first.
    std::optional<QPointF> heldMove_;
    QBasicTimer heldMoveTimer_;
    FramePacer& pacer_;
};
