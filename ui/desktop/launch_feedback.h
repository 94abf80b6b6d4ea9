#pragma once

class QWidget;

// On Wayland a launcher hands the program an activation token (XDG_ACTIVATION_TOKEN), and its
// busy feedback runs until a window of the program is activated with that token. The toolkit
// uses the token only once the compositor has given the window focus, which a compositor that
// keeps new windows from taking focus never does without it: once the window first shows, it
// asks for activation with the token. Nothing is done on other platforms, when no token was
// given, or when the toolkit has used it already. Call after the window's show().
void useActivationTokenOnFirstShow(QWidget& window);
