#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include <QString>

// Writes the parts, one write each, to a new file beside path and puts it in path's place
// only once everything reached the disk. False for an empty path, a missing folder, a
// read-only existing file or any failed write, flush or rename; then the file that stood
// at path, if any, is unchanged and nothing else is left behind.
bool saveFileAtomically(const QString& path, std::initializer_list<std::span<const std::uint8_t>> parts);
