#include "ui/vantrel_style.h"

#include <QStatusBar>

namespace {

bool isInStatusBar(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QStatusBar*>(widget))
            return true;
    }
    return false;
}

}  // namespace

int VantrelStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        // Only the status bar's tip is quick; swatch and toolbar tips keep the platform's delay.
        if (isInStatusBar(widget))
            return kStatusTipDelayMs;
        break;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon VantrelStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        // The menu bar builds its overflow button at once, and the stock icon is read from an
        // image file, which loads every image-format plugin at start-up. Three short menus
        // never overflow the window's width, so the button never shows.
        return QIcon();
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}
