#pragma once

#include <cstdint>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "files/byte_fields.h"
#include "files/file_commands.h"
#include "render/images.h"

inline Bytes readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

inline void writeBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

inline Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Everything in a folder, hidden names included, so a left-over temporary shows; sorted
// by code unit.
inline QStringList entriesOf(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    entries.sort();
    return entries;
}

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Noise: swapped samples or reordered rows show, and a PNG of it needs many IDAT chunks.
inline ViewRaster noiseRaster()
{
    ViewRaster raster{};
    std::uint32_t state = 12345;
    for (auto& byte : raster.pixels) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 23);
    }
    return raster;
}

// The file commands' view, as the window renders it at save time, taken from a raster that
// outlives them.
inline ViewSource viewOf(const ViewRaster& raster)
{
    return [&raster](ViewRaster& view) { view = raster; };
}
