#include <malloc.h>

#include <cstdio>
#include <memory>

#include "ui/desktop/application.h"
#include "ui/desktop/ignored_arguments.h"
#include "ui/desktop/launch_feedback.h"
#include "ui/desktop/program_end.h"
#include "ui/window/main_window.h"

int main(int argc, char* argv[])
{
    // Without shared memory on X11 the toolkit sends each repaint's pixels with the request,
    // where with it, a repaint over pixels still being sent waits a round trip to the server
    // first: the status text and the cursor outline repaint the same few pixels all the time.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Besides the window's own, the only threads are the toolkit's helpers and the one that
    // reads the font configuration at start-up: a heap of their own each would cost more
    // resident memory than they use. Sharing one costs the pointer's path no processor time
    // that can be measured, though the X event reader allocates what the window frees.
    mallopt(M_ARENA_MAX, 1);
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    // Once the window can open: a start without a display still says only that.
    std::fputs(ignoredArgumentsLine(argc, argv).c_str(), stderr);
    // On the heap: the window holds the picture and what the canvas shows.
    auto window = std::make_unique<MainWindow>();
    useActivationTokenOnFirstShow(*window);
    window->show();
    const int status = QApplication::exec();
    window.reset();
    endWithoutWaylandTeardown(status);
    return status;
}
