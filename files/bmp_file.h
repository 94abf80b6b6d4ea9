#pragma once

#include <QString>

#include "files/byte_fields.h"
#include "files/save_file.h"
#include "render/images.h"

// An uncompressed bottom-up 24-bit BMP of the view: file header, info header, then the
// raster's pixel memory unchanged (its rows need no padding at 512 pixels).
inline constexpr int kBmpFileHeaderBytes = 14;
inline constexpr int kBmpInfoHeaderBytes = 40;
inline constexpr int kBmpHeaderBytes = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;  // 54
inline constexpr int kBmpFileBytes = kBmpHeaderBytes + kRasterBytes;               // 589878

Bytes bmpHeader();

SaveResult exportBmp(const QString& path, const ViewRaster& raster);
