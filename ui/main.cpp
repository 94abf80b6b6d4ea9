#include <memory>

#include "ui/desktop/application.h"
#include "ui/desktop/launch_feedback.h"
#include "ui/desktop/program_end.h"
#include "ui/window/main_window.h"

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    // On the heap: the window holds the picture and two full-size images.
    auto window = std::make_unique<MainWindow>();
    window->show();
    useActivationTokenOnFirstShow(*window);
    const int status = QApplication::exec();
    window.reset();
    endWithoutWaylandTeardown(status);
    return status;
}
