#pragma once

#include <QSize>
#include <optional>

// What the X window manager's frame adds round a window, in device pixels, as it reports it
// for a window not yet shown (_NET_REQUEST_FRAME_EXTENTS): none where no such window manager
// runs, it cannot answer that request, or it gives no answer within a short wait. Asked on a
// connection of its own, so the toolkit's never sees the probe window.
std::optional<QSize> requestedFrameExtents();
