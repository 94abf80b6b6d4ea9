#include "ui/desktop/surface_fit.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kReservedTopProperty = "reservedSurfaceTop";

int reservedTop(const QWidget& window) { return window.property(kReservedTopProperty).toInt(); }

}  // namespace

void reserveSurfaceTop(QWidget& window, int height)
{
    window.setProperty(kReservedTopProperty, height);
    centreClientInSurface(window);
}

// Only the upper limit is ever lifted: the lower one stays the window's fixed size, which
// grows past the client area where the desktop's font makes the menu or status bar taller.
void letSurfaceTakeAnySize(QWidget& window) { window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }

void keepSurfaceFixed(QWidget& window)
{
    window.setFixedSize(window.minimumSize());
    window.setContentsMargins(0, reservedTop(window), 0, 0);
}

void centreClientInSurface(QWidget& window)
{
    const int spareWidth = qMax(0, window.width() - window.minimumWidth());
    const int spareHeight = qMax(0, window.height() - window.minimumHeight());
    // The window's layout, the menu bar and status bar among it, keeps within these margins.
    window.setContentsMargins(spareWidth / 2, spareHeight / 2 + reservedTop(window), spareWidth - spareWidth / 2,
                              spareHeight - spareHeight / 2);
}

bool surfaceHasFixedSize(const QWidget& window) { return window.size() == window.minimumSize(); }
