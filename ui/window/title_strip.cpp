/*
 * Draws a title bar as a child of the window, with icon, title and two boxes. It filters the
 * window's events: a new size or contents rectangle places the strip again, and a new title, icon
 * or activation repaints it. A font change alters the strip's height, so the room at the window's
 * top is reserved anew before placing.
 */
#include "ui/window/title_strip.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

#include "ui/desktop/surface_fit.h"

namespace {

constexpr int kMargin = 3;          // round the text and the icon
constexpr int kSmallestIconSide = 16;

}  // namespace

TitleStrip::TitleStrip(QWidget& window)
    : QWidget(&window),
      window_(window),
      minimiseBox_(new QToolButton(this)),
      closeBox_(new QToolButton(this)),
      systemMenu_(new QMenu(this))
{
    setObjectName(QStringLiteral("titleStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto box = [this](QToolButton* button, QStyle::StandardPixmap pixmap, const QString& name) {
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(pixmap, nullptr, this));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(name);
        button->setAccessibleName(name);
    };
    box(minimiseBox_, QStyle::SP_TitleBarMinButton, QStringLiteral("Minimise"));
    box(closeBox_, QStyle::SP_TitleBarCloseButton, QStringLiteral("Close"));
    connect(minimiseBox_, &QToolButton::clicked, &window_, &QWidget::showMinimized);
    connect(closeBox_, &QToolButton::clicked, &window_, &QWidget::close);
    connect(systemMenu_->addAction(QStringLiteral("Minimise")), &QAction::triggered, &window_, &QWidget::showMinimized);
    connect(systemMenu_->addAction(QStringLiteral("Close")), &QAction::triggered, &window_, &QWidget::close);
    window_.installEventFilter(this);
    // Last, since it sizes and places both boxes.
    fitToFont();
}

int TitleStrip::iconSide() const { return std::max(kSmallestIconSide, fontMetrics().height()); }

// Tall enough for the title at the desktop's font, and the boxes square.
QSize TitleStrip::sizeHint() const
{
    // A font height of 12 gives an icon side of 16 and a strip height of 16 + 2 * 3 = 22.
    const int height = iconSide() + 2 * kMargin;
    return {height * 4, height};
}

// Painting and the press test share this rectangle, so the menu opens exactly where the icon is
// drawn.
QRect TitleStrip::iconRect() const { return {kMargin, kMargin, iconSide(), iconSide()}; }

void TitleStrip::fitToFont()
{
    const int height = sizeHint().height();
    const int boxIcon = iconSide() - kMargin;
    for (QToolButton* button : {minimiseBox_, closeBox_})
        button->setIconSize(QSize(boxIcon, boxIcon));
    // Comes before place(), which hangs the strip above the contents rectangle.
    reserveSurfaceTop(window_, height);
    place();
}

// Above the window's layout, however the surface's spare room is shared round it.
void TitleStrip::place()
{
    const QRect layoutRoom = window_.contentsRect();
    const int height = sizeHint().height();
    setGeometry(layoutRoom.left(), layoutRoom.top() - height, layoutRoom.width(), height);
    const int box = height;
    // Reads the width just set: in a strip of 400 by 22 the close box starts at 378 and the
    // minimise box at 356.
    closeBox_->setGeometry(width() - box, 0, box, box);
    minimiseBox_->setGeometry(width() - 2 * box, 0, box, box);
}

bool TitleStrip::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        fitToFont();
    return QWidget::event(event);
}

bool TitleStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::ContentsRectChange:
        case QEvent::Resize: place(); break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange: update(); break;
        default: break;
        }
    }
    // The strip only watches: the window still gets its events.
    return false;
}

void TitleStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = window_.isActiveWindow();
    // With WA_OpaquePaintEvent Qt erases nothing beforehand, so this fill must cover the whole
    // strip.
    painter.fillRect(rect(), palette().color(active ? QPalette::Highlight : QPalette::Window));
    window_.windowIcon().paint(&painter, iconRect());
    // QRect::right() is the last pixel inside, hence the 1: a 16-pixel icon spans 3 to 18 and the
    // text starts at 25.
    const int textLeft = iconRect().right() + 1 + 2 * kMargin;
    const QRect textRoom(textLeft, 0, std::max(0, minimiseBox_->x() - textLeft - kMargin), height());
    painter.setPen(palette().color(active ? QPalette::HighlightedText : QPalette::WindowText));
    painter.drawText(textRoom, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight, textRoom.width()));
}

// The window system carries the drag on from here, so the strip tracks no movement itself;
// windowHandle() is null until the window has a native one.
void TitleStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (iconRect().contains(event->position().toPoint()))
        openSystemMenu();
    else if (window_.windowHandle())
        window_.windowHandle()->startSystemMove();
}

// A double click on a title bar maximises on most desktops: the fixed-size window ignores it.
void TitleStrip::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// popup() returns at once, so the press handler doesn't wait for the menu to close.
void TitleStrip::openSystemMenu() { systemMenu_->popup(mapToGlobal(QPoint(0, height()))); }
