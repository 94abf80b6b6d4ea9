#pragma once

#include <QIcon>

// The program's icon with a drawn pixmap for each size the window offers the window system,
// so a task bar or switcher never shows one scaled up.
QIcon applicationIcon();

// The icon a window carries until its first frame is shown: one size only.
QIcon firstFrameApplicationIcon();
