#include <QApplication>
#include <memory>

#include "ui/main_window.h"

int main(int argc, char* argv[])
{
    // Whole-number device pixel ratios keep every cell and swatch sharp on high-DPI screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));
    // On the heap: the window holds the picture and two full-size images.
    const auto window = std::make_unique<MainWindow>();
    window->show();
    return QApplication::exec();
}
