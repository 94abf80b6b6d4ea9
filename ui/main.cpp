#include <cstdio>
#include <memory>

#include "ui/desktop/application.h"
#include "ui/desktop/ignored_arguments.h"
#include "ui/desktop/launch_feedback.h"
#include "ui/desktop/program_end.h"
#include "ui/window/main_window.h"

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> application = createApplication(argc, argv);
    // Once the window can open: a start without a display still says only that.
    std::fputs(ignoredArgumentsLine(argc, argv).c_str(), stderr);
    // On the heap: the window holds the picture and two full-size images.
    auto window = std::make_unique<MainWindow>();
    useActivationTokenOnFirstShow(*window);
    window->show();
    const int status = QApplication::exec();
    window.reset();
    endWithoutWaylandTeardown(status);
    return status;
}
