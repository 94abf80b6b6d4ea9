#pragma once

#include <QObject>

class QWidget;

// Opens a window with its frame centred in the screen's available area. A window manager
// puts its frame round the window only once the window is shown, so until then the window
// is centred as it is; the first time a frame is seen round it, the frame is centred
// instead, once. Every later move is the user's.
class FrameCentring : public QObject {
public:
    explicit FrameCentring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreFrame();

    QWidget& window_;
};
