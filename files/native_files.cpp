#include "files/native_files.h"

#include <algorithm>
#include <array>

#include <QFile>

#include "files/save_file.h"

namespace {

// One byte more than a file holds, so a file that grew since its size was checked is
// noticed as well as one that shrank.
using FileBuffer = std::array<std::uint8_t, kNativeFileBytes + 1>;

ReadResult readWholeFile(const QString& path, FileBuffer& buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    const qint64 got = file.read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
    if (got < 0)
        return ReadResult::CannotOpen;
    return got == kNativeFileBytes ? ReadResult::Ok : ReadResult::WrongSize;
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

bool writeIndexFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {indexFileBytes(picture)});
}

bool writeAttributeFile(const QString& path, const Picture& picture)
{
    return saveFileAtomically(path, {attributeFileBytes(picture)});
}

bool writeScreenFile(const QString& path, const Picture& picture)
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
