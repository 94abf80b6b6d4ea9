#include "ui/vantrel_style.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOption>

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

void VantrelStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // Some platform styles mark a menu title only while its menu is open. In keyboard mode
    // (Alt, or Escape out of an open menu) the menu bar holds the focus with a title chosen
    // but no menu open: draw that title as an open one, so the user sees where the arrows go.
    const bool keyboardChoice = element == CE_MenuBarItem && (option->state & State_Selected) &&
                                !(option->state & State_Sunken) && qobject_cast<const QMenuBar*>(widget) &&
                                widget->hasFocus();
    if (keyboardChoice) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem chosen = *item;
            chosen.state |= State_Sunken;
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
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
