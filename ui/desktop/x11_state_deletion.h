#pragma once

class QWindow;

// Some X11 window managers (Fluxbox) delete a window's _NET_WM_STATE property when its last
// state goes, where others leave it empty. The toolkit reads the states only from a changed
// property and ignores a deleted one, so it would go on believing the last state, and take
// the next request for that state for no change at all. For WINDOW, from now on, such a
// deletion reaches the toolkit as the change to an empty list that it means. Does nothing
// outside X11.
void readDeletedStatesAsNone(QWindow& window);
