#pragma once

// Who draws the window's title bar. An X window manager and a Wayland compositor that offers
// server-side decorations draw it themselves. Where a Wayland compositor leaves that to the
// client, the toolkit's own title bar would always offer maximising, which the fixed-size
// window never does: the toolkit's is turned off, and the window draws a title strip of its
// own (ui/window/title_strip.h).
enum class TitleBarOwner { Desktop, Program };

struct CompositorOffer;

// From what the Wayland compositor the toolkit will connect to offers, before the application
// is built; where the program must draw its title bar, the toolkit is told to draw none.
void chooseTitleBarOwner(const CompositorOffer& offer);
// What chooseTitleBarOwner decided, for the window about to be shown on the platform the
// toolkit did start: the program draws its title bar only on Wayland.
TitleBarOwner titleBarOwner();
