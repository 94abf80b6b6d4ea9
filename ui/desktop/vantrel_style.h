#pragma once

#include <QProxyStyle>

// The application's style: the platform style, with the status-bar tooltip coming up almost
// at once, message-box buttons without stock icons, no icon for the menu bar's overflow
// button, and the menu title that has the keyboard focus highlighted. Its light palette is
// part of the window's fixed design: a dark desktop theme would hide the black icons and
// colour indicators.
class VantrelStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPalette standardPalette() const override;
    void polish(QApplication* application) override;
    using QProxyStyle::polish;
};

inline constexpr int kStatusTipDelayMs = 10;
inline constexpr int kStatusTipDurationMs = 1000;
