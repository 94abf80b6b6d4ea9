#pragma once

class QMenuBar;

// Opens the menus from the keyboard as desktop programs do: F10 the first menu, Alt and a
// title's first letter that menu. The titles keep their text as it is, with no mnemonic marks.
void addMenuKeys(QMenuBar* menuBar);
