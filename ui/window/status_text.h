#pragma once

#include <QFrame>
#include <QString>

// The status bar's text part: a sunken panel of fixed size with one left-aligned line. It
// paints its own background, so a new text repaints this part alone, where a label would
// ask the status bar to lay out and repaint all its parts on every pointer move.
class StatusText : public QFrame {
    Q_OBJECT
public:
    explicit StatusText(QWidget* parent);

    const QString& text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
