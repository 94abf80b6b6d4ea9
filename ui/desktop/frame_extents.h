#pragma once

#include <QSize>
#include <optional>

// What the X window manager's frame adds round a window, in device pixels. Asked first for a
// window not yet shown (_NET_REQUEST_FRAME_EXTENTS); a window manager that cannot answer that
// is shown a probe window for a moment, off the screen, and its frame is measured once shown.
// None where nothing answers within a short wait. The probe lives on a connection of its own,
// so the toolkit's never sees it.
std::optional<QSize> frameExtents();
