#include "ui/desktop/desktop_text.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <utility>
#include <vector>

namespace {

// A screen's text size is its logical DPI in device pixels.
double deviceDpi(const QScreen& screen) { return screen.logicalDotsPerInchY() * screen.devicePixelRatio(); }

// By screen name: the toolkit's screens are made anew when it is built again.
std::vector<std::pair<QString, double>>& desktopDpis()
{
    static std::vector<std::pair<QString, double>> dpis;
    return dpis;
}

}  // namespace

void rememberDesktopTextSizes()
{
    desktopDpis().clear();
    for (const QScreen* screen : QGuiApplication::screens())
        desktopDpis().emplace_back(screen->name(), deviceDpi(*screen));
}

double desktopTextScale(const QScreen& screen)
{
    for (const auto& [name, dpi] : desktopDpis()) {
        if (name == screen.name())
            return dpi / deviceDpi(screen);
    }
    return 1;
}
