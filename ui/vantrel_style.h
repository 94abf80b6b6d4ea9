#pragma once

#include <QProxyStyle>

// The application's style: the platform style, with the status-bar tooltip coming up almost
// at once and message-box buttons without stock icons.
class VantrelStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

inline constexpr int kStatusTipDelayMs = 10;
inline constexpr int kStatusTipDurationMs = 1000;
