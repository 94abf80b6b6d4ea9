#pragma once

#include <optional>

#include <QString>

#include "files/byte_fields.h"
#include "files/save_file.h"
#include "render/images.h"

// A 512 x 384 truecolour PNG of the view made by libpng: None filter on every row, zlib
// level 9, libpng's default 8192-byte IDAT chunks and no chunk but IHDR, IDAT and IEND, so
// the same raster always gives the same bytes. None when libpng fails.
std::optional<Bytes> pngBytes(const ViewRaster& raster);

SaveResult exportPng(const QString& path, const ViewRaster& raster);
