#include "ui/desktop/surface_fit.h"

#include <QWidget>

#include "ui/desktop/window_size.h"

void letSurfaceTakeAnySize(QWidget& window) { window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }

void keepSurfaceFixed(QWidget& window)
{
    window.setFixedSize(kClientWidth, kClientHeight);
    window.setContentsMargins(0, 0, 0, 0);
}

void centreClientInSurface(QWidget& window)
{
    const int spareWidth = qMax(0, window.width() - kClientWidth);
    const int spareHeight = qMax(0, window.height() - kClientHeight);
    // The window's layout, the menu bar and status bar among it, keeps within these margins.
    window.setContentsMargins(spareWidth / 2, spareHeight / 2, spareWidth - spareWidth / 2,
                              spareHeight - spareHeight / 2);
}

bool surfaceHasFixedSize(const QWidget& window) { return window.size() == QSize(kClientWidth, kClientHeight); }
