#include "files/native_files.h"

#include <algorithm>
#include <array>

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/save_file.h"

namespace {

// One byte more than a file holds, so a file that grew since its size was checked is
// noticed as well as one that shrank.
using FileBuffer = std::array<std::uint8_t, kNativeFileBytes + 1>;

// Reads until the buffer is full or the file ends.
ReadResult readUpTo(int fd, FileBuffer& buffer)
{
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t read = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return ReadResult::CannotOpen;
        if (read == 0)
            break;
        got += std::size_t(read);
    }
    return got == kNativeFileBytes ? ReadResult::Ok : ReadResult::WrongSize;
}

// Opened without waiting: a FIFO put at the name after its size was checked would otherwise
// block the open and the read for good. What was opened must then be a regular file of the
// checked size; the read is bounded by the buffer either way.
ReadResult readWholeFile(const QString& path, FileBuffer& buffer)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::CannotOpen;
    struct stat opened {};
    ReadResult result = ReadResult::WrongSize;
    if (::fstat(fd, &opened) != 0)
        result = ReadResult::CannotOpen;
    else if (S_ISREG(opened.st_mode) && opened.st_size == kNativeFileBytes)
        result = readUpTo(fd, buffer);
    ::close(fd);
    return result;
}

NativeFileBytes fileBytes(const FileBuffer& buffer) { return std::span(buffer).first<kNativeFileBytes>(); }

}  // namespace

bool applyIndexFile(NativeFileBytes bytes, Picture& picture)
{
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= kPaletteSize; }))
        return false;
    for (int n = 0; n < kCells; ++n) {
        setCellIndex(picture, n, bytes[n]);
        setAttributeByte(picture, n, attributeOf(bytes[n]));
    }
    return true;
}

void applyAttributeFile(NativeFileBytes bytes, Picture& picture)
{
    for (int n = 0; n < kCells; ++n) {
        setAttributeByte(picture, n, bytes[n]);
        if (const auto index = findIndexByAttribute(bytes[n]))
            setCellIndex(picture, n, *index);
    }
}

SaveResult writeIndexFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {indexFileBytes(picture)});
}

SaveResult writeAttributeFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {attributeFileBytes(picture)});
}

SaveResult writeScreenFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {screenFileBytes(picture)});
}

ReadResult readIndexFile(const QString& path, Picture& picture)
{
    FileBuffer bytes;
    if (const ReadResult result = readWholeFile(path, bytes); result != ReadResult::Ok)
        return result;
    return applyIndexFile(fileBytes(bytes), picture) ? ReadResult::Ok : ReadResult::BadIndex;
}

ReadResult readAttributeFile(const QString& path, Picture& picture)
{
    FileBuffer bytes;
    if (const ReadResult result = readWholeFile(path, bytes); result != ReadResult::Ok)
        return result;
    applyAttributeFile(fileBytes(bytes), picture);
    return ReadResult::Ok;
}
