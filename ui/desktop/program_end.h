#pragma once

// Ends the process with STATUS once the event loop has returned and the window is gone, on
// Wayland without the toolkit's own teardown of its connection, which can wait forever on its
// event thread. Nothing is left to save then: closing the window discards the picture. A
// sanitizer build checks for leaks first, as it would at a normal exit. Returns on other
// platforms, where the teardown is sound and the caller returns STATUS from main.
void endWithoutWaylandTeardown(int status);
