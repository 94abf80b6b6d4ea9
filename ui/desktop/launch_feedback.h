#pragma once

class QWidget;

// On Wayland a launcher hands the program an activation token (XDG_ACTIVATION_TOKEN), and its
// busy feedback runs until a window of the program is activated with that token. A compositor
// that keeps new windows from taking focus ignores activation of a window it has not shown
// yet, and toolkits differ in when they send the token: Qt 6.4 only once the compositor has
// focused the window, which such a compositor never does; Qt 6.8 as soon as the window is
// shown, before its first frame. So the token is taken from the toolkit before the window
// shows, and given back with an activation request once the window has its first frame.
// Nothing is done on other platforms or when no token was given. Call before the window's
// show().
void useActivationTokenOnFirstShow(QWidget& window);
