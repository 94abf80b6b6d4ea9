#include "ui/desktop/application_icon.h"

#include <QString>
#include <array>

namespace {

// Up to 128: larger sizes come from the icon theme through the desktop entry, and every
// size here is sent to the X server with the window.
constexpr std::array kWindowIconSizes = {16, 24, 32, 48, 64, 128};

}  // namespace

QIcon applicationIcon()
{
    // The resources live in a static library: naming them here links them into the program.
    static const bool registered = [] {
        Q_INIT_RESOURCE(application_icon);
        return true;
    }();
    Q_UNUSED(registered);
    QIcon icon;
    for (const int size : kWindowIconSizes)
        icon.addFile(QStringLiteral(":/icons/vantrel-%1.png").arg(size), QSize(size, size));
    return icon;
}
