#pragma once

class QWidget;

// A Wayland compositor that puts a window in a maximised or full-screen state configures the
// size of its surface, and every frame committed in that state must have it. The window's
// client area never changes size: while its surface is larger, the client area is drawn 1:1
// in the middle of it, on the window's plain background.

// Keeps the top HEIGHT pixels of the surface above the window's layout, for a title strip the
// window draws itself; the client area is centred below it.
void reserveSurfaceTop(QWidget& window, int height);
// Lets the window's surface take whatever size the compositor configures next.
void letSurfaceTakeAnySize(QWidget& window);
// Gives the window its fixed size back, once the compositor has given back the normal state.
void keepSurfaceFixed(QWidget& window);
// Centres the client area in the window's present size.
void centreClientInSurface(QWidget& window);
// Whether the window still has its fixed size.
bool surfaceHasFixedSize(const QWidget& window);
