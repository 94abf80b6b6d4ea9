#include "ui/desktop/application_icon.h"

#include <QString>
#include <array>
#include <span>

namespace {

// Up to 128: larger sizes come from the icon theme through the desktop entry, and every
// size here is sent to the X server with the window.
constexpr std::array kWindowIconSizes = {16, 24, 32, 48, 64, 128};
// What task bars show most; decoding and sending every size before the window first shows
// would hold it back.
constexpr std::array kFirstFrameIconSizes = {32};

}  // namespace

// Outside the unnamed namespace: the resource macro declares its function where it is used.
static QIcon iconOfSizes(std::span<const int> sizes)
{
    // The resources live in a static library: naming them here links them into the program.
    static const bool registered = [] {
        Q_INIT_RESOURCE(application_icon);
        return true;
    }();
    Q_UNUSED(registered);
    QIcon icon;
    for (const int size : sizes)
        icon.addFile(QStringLiteral(":/icons/vantrel-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon applicationIcon() { return iconOfSizes(kWindowIconSizes); }

QIcon firstFrameApplicationIcon() { return iconOfSizes(kFirstFrameIconSizes); }
