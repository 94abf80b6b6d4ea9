#pragma once

#include <QIcon>

// The toolbar's icons, compiled in as XPM data: read from memory by the program itself, they
// need none of the toolkit's image readers at start-up.
using XpmData = const char* const*;

extern const XpmData kLineIcon;
extern const XpmData kCircleIcon;
extern const XpmData kPickIcon;
extern const XpmData kPenIcon;
extern const XpmData kFillIcon;
extern const XpmData kUndoIcon;

// An icon whose pixels are enlarged without smoothing at whatever device pixel ratio it is
// drawn for, so it stays sharp at every screen scale.
QIcon sharpIcon(XpmData xpm);
