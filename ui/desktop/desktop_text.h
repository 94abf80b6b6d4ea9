#pragma once

class QScreen;

// Text keeps the desktop's size on every screen, whatever whole scale the window takes there:
// a scale lowered to fit a screen lowers the pixels, never the text. The size is the text's in
// device pixels as the toolkit first gives it, before the program changes any scale.

// Called once the toolkit is first up, before any scale of its screens is changed.
void rememberDesktopTextSizes();

// How much larger than the toolkit now draws it the text must be on the screen to keep the
// desktop's size there; 1 on a screen whose scale was left as the desktop set it.
double desktopTextScale(const QScreen& screen);
