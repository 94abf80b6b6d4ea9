#include "files/save_file.h"

#include <cerrno>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Parts = std::initializer_list<std::span<const std::uint8_t>>;

// How a save treats what stands at its name.
enum class SaveWay { Replace, InPlace, Refuse };

// How replacing ended. NotHere: nothing was written, because the folder takes no new file or
// the new file cannot take the old one's owner; the old file may still be written in place.
enum class Replaced { Saved, Failed, NotHere };

constexpr int kMaxLinkDepth = 40;  // the kernel gives up after as many
constexpr mode_t kModeBits = 07777;
constexpr off_t kStatBlockBytes = 512;  // the unit of st_blocks

// A renamed new file would split a hard link, so such a file is rewritten in place; a
// non-regular file is never written (a FIFO would block, a device would act on the bytes).
SaveWay chooseWay(const struct stat& existing)
{
    if (!S_ISREG(existing.st_mode))
        return SaveWay::Refuse;
    return existing.st_nlink == 1 ? SaveWay::Replace : SaveWay::InPlace;
}

// The name at the end of a chain of symbolic links, even when nothing stands there yet;
// nullopt for a loop.
std::optional<QString> resolveLinks(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        if (!info.isSymLink())
            return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return std::nullopt;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

off_t totalSize(Parts parts)
{
    off_t size = 0;
    for (const std::span<const std::uint8_t> part : parts)
        size += off_t(part.size());
    return size;
}

// Changing the owner clears the set-id bits, so the mode is set after it.
bool takeOwnerAndMode(int fd, const struct stat& old)
{
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return ::fchmod(fd, old.st_mode & kModeBits) == 0;
}

// QSaveFile writes a temporary file in the same folder and renames it over path on commit.
Replaced replaceFile(const QString& path, const struct stat* old, Parts parts)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return old ? Replaced::NotHere : Replaced::Failed;
    if (old && !takeOwnerAndMode(file.handle(), *old)) {
        file.cancelWriting();
        return Replaced::NotHere;
    }
    for (const std::span<const std::uint8_t> part : parts) {
        const auto size = qint64(part.size());
        if (file.write(reinterpret_cast<const char*>(part.data()), size) != size) {
            file.cancelWriting();
            return Replaced::Failed;
        }
    }
    // commit() flushes and syncs as well, but notices neither failing: a small file still
    // wholly in the write buffer, or one the disk did not take, would be renamed into place.
    if (!file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return Replaced::Failed;
    }
    return file.commit() ? Replaced::Saved : Replaced::Failed;
}

// Where the file system cannot reserve room: whether its free room covers what the file
// grows by. One that gives no sizes at all (f_blocks 0) is taken at its word.
bool hasRoomFor(int fd, const struct stat& old, off_t size)
{
    struct statvfs room {};
    if (::fstatvfs(fd, &room) != 0)
        return false;
    const off_t held = old.st_blocks * kStatBlockBytes;
    return room.f_blocks == 0 || size <= held || off_t(room.f_bavail * room.f_frsize) >= size - held;
}

// Claims the room for size bytes, so a full medium fails the save before a byte of the old
// content changes. The length is kept: a claim that runs out part-way would otherwise leave
// the file grown by zeros on some file systems. A failed claim gives back what it got;
// cutting to the same length frees blocks reserved past the end.
bool reserveRoom(int fd, const struct stat& old, off_t size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    if (errno == EOPNOTSUPP)
        return hasRoomFor(fd, old, size);
    ::ftruncate(fd, old.st_size);
    return false;
}

bool writeAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(written));
        offset += written;
    }
    return true;
}

bool writeInPlace(int fd, const struct stat& old, Parts parts)
{
    const off_t size = totalSize(parts);
    if (!reserveRoom(fd, old, size))
        return false;
    off_t offset = 0;
    for (const std::span<const std::uint8_t> part : parts) {
        if (!writeAllAt(fd, part, offset))
            return false;
        offset += off_t(part.size());
    }
    return ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
}

// Writes over the regular file open at fd, in the way its kind calls for.
bool saveOver(const QString& resolved, int fd, const struct stat& old, Parts parts)
{
    switch (chooseWay(old)) {
    case SaveWay::Replace: {
        const Replaced replaced = replaceFile(resolved, &old, parts);
        return replaced == Replaced::NotHere ? writeInPlace(fd, old, parts) : replaced == Replaced::Saved;
    }
    case SaveWay::InPlace:
        return writeInPlace(fd, old, parts);
    case SaveWay::Refuse:
        return false;
    }
    return false;
}

}  // namespace

bool saveFileAtomically(const QString& path, Parts parts)
{
    if (path.isEmpty())
        return false;
    const std::optional<QString> resolved = resolveLinks(path);
    if (!resolved)
        return false;
    // The kernel follows the links for stat and open, with its own checks on them; only the
    // rename needs the resolved name.
    const QByteArray name = QFile::encodeName(path);
    struct stat found {};
    if (::stat(name.constData(), &found) != 0)
        return errno == ENOENT && replaceFile(*resolved, nullptr, parts) == Replaced::Saved;
    // Looked at before opening: opening a FIFO for writing waits for a reader.
    if (chooseWay(found) == SaveWay::Refuse)
        return false;
    // Not truncated: the old content stays until a way is chosen. The flags keep a file
    // swapped in meanwhile from blocking or becoming the terminal; fstat then sees the file
    // actually opened. O_NONBLOCK does nothing to a regular file's writes.
    const FileDescriptor fd(::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !sameFile(found, opened))
        return false;
    return saveOver(*resolved, fd.get(), opened, parts);
}
