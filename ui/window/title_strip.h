#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

// The title bar the window draws itself where nothing else draws one (title_bar_owner.h): the
// window's icon, whose press opens the system menu (Minimise, Close), the title, and a
// minimise and a close box. Nothing on it maximises the fixed-size window: a double click does
// nothing, and a press and drag anywhere but on its boxes moves the window, as the desktop
// moves it. It sits at the top of the window, above the room the window's layout keeps, in
// the desktop's font.
class TitleStrip : public QWidget {
public:
    explicit TitleStrip(QWidget& window);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int iconSide() const;
    QRect iconRect() const;
    void fitToFont();
    void place();
    void openSystemMenu();

    QWidget& window_;
    QToolButton* minimiseBox_;
    QToolButton* closeBox_;
    QMenu* systemMenu_;
};
