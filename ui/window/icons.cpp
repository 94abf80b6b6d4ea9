#include "ui/window/icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace xpm {
#include "ui/icons/circle.xpm"
#include "ui/icons/fill.xpm"
#include "ui/icons/line.xpm"
#include "ui/icons/pen.xpm"
#include "ui/icons/pick.xpm"
#include "ui/icons/undo.xpm"
}  // namespace xpm

const XpmData kLineIcon = xpm::line;
const XpmData kCircleIcon = xpm::circle;
const XpmData kPickIcon = xpm::pick;
const XpmData kPenIcon = xpm::pen;
const XpmData kFillIcon = xpm::fill;
const XpmData kUndoIcon = xpm::undo;

namespace {

// Draws the picture at the size asked, each pixel a block of device pixels: at a whole screen
// scale every block is the same size.
class SharpIconEngine : public QIconEngine {
public:
    explicit SharpIconEngine(QImage image) : image_(std::move(image)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pixmap = QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap scaled = pixmap(size * scale, mode, state);
        scaled.setDevicePixelRatio(scale);
        return scaled;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SharpIconEngine(image_); }

private:
    const QImage image_;
};

// The icons above as they are written: one character a pixel, each colour "#RRGGBB" or None.
// The toolkit's reader takes any XPM, and at start-up it cost several times as much.
QImage imageOf(XpmData xpm)
{
    int width = 0;
    int height = 0;
    int colours = 0;
    if (std::sscanf(xpm[0], "%d %d %d", &width, &height, &colours) != 3)
        return {};
    std::array<QRgb, 256> byCharacter{};
    for (int i = 1; i <= colours; ++i) {
        const char* value = std::strstr(xpm[i] + 1, "c ");
        if (value && std::strcmp(value + 2, "None") != 0)
            byCharacter[static_cast<unsigned char>(xpm[i][0])] = 0xff000000u | std::strtoul(value + 3, nullptr, 16);
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const char* pixels = xpm[1 + colours + y];
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = byCharacter[static_cast<unsigned char>(pixels[x])];
    }
    return image;
}

}  // namespace

QIcon sharpIcon(XpmData xpm) { return QIcon(new SharpIconEngine(imageOf(xpm))); }
