#include <memory>

#include "ui/desktop/application.h"
#include "ui/desktop/launch_feedback.h"
#include "ui/window/main_window.h"

int main(int argc, char* argv[])
{
    // Without shared memory on X11 the toolkit sends each repaint's pixels with the request,
    // where with it, a repaint over pixels still being sent waits a round trip to the server
    // first: the status text and the cursor outline repaint the same few pixels all the time.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    // On the heap: the window holds the picture and two full-size images.
    const auto window = std::make_unique<MainWindow>();
    window->show();
    useActivationTokenOnFirstShow(*window);
    return QApplication::exec();
}
