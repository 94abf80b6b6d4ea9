#include "ui/desktop/vantrel_style.h"

#include <QApplication>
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

// The toolkit's own light colours, as on a desktop without a theme. Every role is set, so
// nothing of a desktop theme shows through, even after the theme changes.
QPalette lightPalette()
{
    const QColor face(0xef, 0xef, 0xef);
    const QColor black(0x00, 0x00, 0x00);
    const QColor white(0xff, 0xff, 0xff);
    const QColor greyedText(0xbe, 0xbe, 0xbe);
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, QColor colour) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, colour);
    };
    set(QPalette::WindowText, black);
    set(QPalette::Button, face);
    set(QPalette::Light, white);
    set(QPalette::Midlight, QColor(0xca, 0xca, 0xca));
    set(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    set(QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    set(QPalette::Text, black);
    set(QPalette::BrightText, white);
    set(QPalette::ButtonText, black);
    set(QPalette::Base, white);
    set(QPalette::Window, face);
    set(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    set(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    set(QPalette::HighlightedText, white);
    set(QPalette::Link, QColor(0x00, 0x00, 0xff));
    set(QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
    set(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    set(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    set(QPalette::ToolTipText, black);
    set(QPalette::PlaceholderText, QColor(0x00, 0x00, 0x00, 0x80));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Dark})
        palette.setColor(QPalette::Disabled, role, greyedText);
    palette.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0xb1, 0xb1, 0xb1));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x91, 0x91, 0x91));
    return palette;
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

QPalette VantrelStyle::standardPalette() const { return lightPalette(); }

void VantrelStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    // Set on the application, the palette holds over the desktop theme's.
    application->setPalette(lightPalette());
}
