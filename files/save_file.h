#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include <QString>

// How a save ended.
enum class SaveResult {
    Saved,
    Failed,          // the file at the name, if any, holds its old content
    UnsafeInPlace,   // it had to be written in place where an overwrite needs new room: untouched
    LeftLonger,      // the new content is whole and on the disk, but the old file's end stayed
};

// Writes the parts, one write each, to the file at path, keeping what the name is:
// - nothing there, or a regular file of one link whose owner, group, mode, ACL and user
//   attributes the new file can take: the bytes go to a new file that has no name until
//   everything reached the disk (or, where the file system has no such files, one under a
//   hidden name beside it, which the next save of the same name removes if a killed save
//   left it), and then takes the name;
// - a regular file with other hard links, whose owner or attributes cannot be kept, in a
//   folder that takes no new file, that only ever grows (append-only), or that cannot be
//   renamed over (a file mounted at the name): the file is rewritten in place. No byte of it
//   changes before the room for the whole new content is claimed and, where it could not be
//   reserved, written and synced. Where every overwrite needs new room (a copy-on-write file
//   system), no claim holds, and the file is left alone: UnsafeInPlace;
// - anything else (a FIFO, a device, a socket, a folder): refused, without opening it.
// A symbolic link stays a link; the file it leads to is written. Failed for an empty path, a
// missing folder, a read-only or refused file, a full medium or quota, or any failed write,
// sync or rename; then the file that stood at path, if any, holds its old content (unless an
// in-place write failed after it had begun changing bytes: a failed write or sync of the
// disk itself), and nothing else is left behind.
SaveResult saveFileAtomically(const QString& path, std::initializer_list<std::span<const std::uint8_t>> parts);
