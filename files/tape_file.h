#pragma once

#include <QString>

#include "files/byte_fields.h"
#include "files/save_file.h"
#include "picture/picture.h"

// A self-loading tape image: a BASIC loader whose REM line hides the routine that draws the
// chequer bitmap, then the 768 attribute bytes loaded straight into the attribute area.
inline constexpr int kTapeFixedBytes = 172;  // loader blocks and the code header, never changing
inline constexpr int kTapeBytes = kTapeFixedBytes + 2 + 1 + kCells + 1;  // 944

// Only the attribute bytes of the picture travel, whatever its cells hold.
Bytes tapeFileBytes(const Picture& picture);

SaveResult writeTapeFile(const QString& path, const Picture& picture);
