#include "ui/desktop/application_icon.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <png.h>

namespace {

// Up to 128: larger sizes come from the icon theme through the desktop entry, and every
// size here is sent to the X server with the window.
constexpr std::array kWindowIconSizes = {16, 24, 32, 48, 64, 128};
// What task bars show most; decoding and sending every size before the window first shows
// would hold it back.
constexpr int kFirstFrameIconSize = 32;

QString iconPath(int size) { return QStringLiteral(":/icons/vantrel-%1.png").arg(size); }

// The bytes of QImage::Format_ARGB32, one 32-bit word 0xAARRGGBB a pixel, in memory order.
constexpr auto kArgb32Bytes = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// A PNG decoded by libpng directly, as the toolkit's own PNG reader decodes it; a null image
// when it cannot be. The toolkit's image reader first looks through every image-format
// plugin on the system, which before the first frame costs more than the rest of the icon.
QImage decodedPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.constData(), std::size_t(bytes.size())) == 0)
        return {};
    png.format = kArgb32Bytes;
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull() ||
        png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    return image;
}

}  // namespace

// Outside the unnamed namespace: the resource macro declares its function where it is used.
static void registerIconResources()
{
    // The resources live in a static library: naming them here links them into the program.
    static const bool registered = [] {
        Q_INIT_RESOURCE(application_icon);
        return true;
    }();
    Q_UNUSED(registered);
}

QIcon applicationIcon()
{
    registerIconResources();
    QIcon icon;
    for (const int size : kWindowIconSizes)
        icon.addFile(iconPath(size), QSize(size, size));
    return icon;
}

QIcon firstFrameApplicationIcon()
{
    registerIconResources();
    const QImage image = decodedPng(iconPath(kFirstFrameIconSize));
    QIcon icon;
    if (image.isNull())
        icon.addFile(iconPath(kFirstFrameIconSize), QSize(kFirstFrameIconSize, kFirstFrameIconSize));
    else
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
