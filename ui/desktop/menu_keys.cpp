/*
 * Gives the window shortcuts that open its menu bar's menus, from the titles present at the call.
 */
#include "ui/desktop/menu_keys.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Pops the menu up with its first item active, so the arrows and Return go on from there.
void openMenu(QMenuBar* menuBar, QAction* title)
{
    menuBar->setActiveAction(title);
    QMenu* menu = title->menu();
    // Separators and disabled items are skipped; with nothing usable, the menu opens with no item
    // chosen.
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && item->isEnabled()) {
            menu->setActiveAction(item);
            return;
        }
    }
}

void addMenuKey(QMenuBar* menuBar, const QKeySequence& keys, QAction* title)
{
    // Owned by the window, so the bar must already be in it.
    auto* shortcut = new QShortcut(keys, menuBar->window());
    QObject::connect(shortcut, &QShortcut::activated, menuBar, [menuBar, title] { openMenu(menuBar, title); });
}

}  // namespace

void addMenuKeys(QMenuBar* menuBar)
{
    const QList<QAction*> titles = menuBar->actions();
    if (titles.isEmpty())
        return;
    addMenuKey(menuBar, QKeySequence(Qt::Key_F10), titles.first());
    // "File" gives Alt+F, so first letters must differ.
    for (QAction* title : titles)
        addMenuKey(menuBar, QKeySequence(QStringLiteral("Alt+") + title->text().left(1)), title);
}
