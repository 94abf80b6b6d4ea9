/*
 * Copies a swatch's pixels into a QImage that owns them, last stored row first, one scan line at a
 * time.
 */
#include "ui/window/swatch_image.h"

#include <cstring>

QImage toQImage(const SwatchImage& swatch)
{
    QImage image(kSwatchSize, kSwatchSize, QImage::Format_BGR888);
    for (int y = 0; y < kSwatchSize; ++y) {
        const int storedRow = kSwatchSize - 1 - y;
        std::memcpy(image.scanLine(y), swatch.pixels.data() + storedRow * kSwatchRowBytes, kSwatchRowBytes);
    }
    return image;
}
