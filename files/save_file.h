#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include <QString>

// Writes the parts, one write each, to the file at path, keeping what the name is:
// - nothing there, or a regular file of one link whose owner, group and mode the new file can
//   take: the bytes go to a new file beside it, which takes its place only once everything
//   reached the disk;
// - a regular file with other hard links, whose owner cannot be kept, or in a folder that
//   takes no new file: the file is rewritten in place, its room reserved before a byte changes;
// - anything else (a FIFO, a device, a socket, a folder): refused, without opening it.
// A symbolic link stays a link; the file it leads to is written. False for an empty path, a
// missing folder, a read-only or refused file or any failed write, flush or rename; then the
// file that stood at path, if any, holds its old content (unless an in-place write failed
// after it had begun changing bytes) and nothing else is left behind.
bool saveFileAtomically(const QString& path, std::initializer_list<std::span<const std::uint8_t>> parts);
