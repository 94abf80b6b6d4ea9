#include "ui/window/status_text.h"

#include <QPainter>
#include <utility>

#include "ui/window/accessible_controls.h"

StatusText::StatusText(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusText::setText(const QString& text)
{
    if (text == text_)
        return;
    const QString previous = std::exchange(text_, text);
    update(contentsRect());
    // A screen reader reads the text as the part's name and as its text.
    announceNameChange(this);
    announceTextChange(this, previous, text_);
}

void StatusText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.fillRect(inside, palette().window());
    // Plain text, no markup or mnemonics, indented by half an x as a framed label would be.
    const int indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    painter.drawText(inside.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    drawFrame(&painter);
}
