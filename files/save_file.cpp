#include "files/save_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using Parts = std::initializer_list<std::span<const std::uint8_t>>;

// How a save treats what stands at its name.
enum class SaveWay { Replace, InPlace, Refuse };

// How replacing ended. NotHere: the old file stands as it was, and may still be written in
// place.
enum class Replaced { Saved, Failed, NotHere };

// The regular file that stands at the name, open for writing.
struct Existing {
    int fd;
    struct stat status;
};

constexpr int kMaxLinkDepth = 40;  // the kernel gives up after as many
constexpr mode_t kModeBits = 07777;
constexpr const char* kAccessAclAttribute = "system.posix_acl_access";
constexpr const char* kUserAttributes = "user.";
constexpr std::size_t kMaxAttributeBytes = 65536;  // the kernel's limit for a list and a value
constexpr const char* kTemporaryPrefix = ".vantrel-";
constexpr int kTemporaryNameAttempts = 16;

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

// Writes what of the parts lies at from or beyond, each byte at its place in the file.
bool writePartsFrom(int fd, Parts parts, off_t from)
{
    off_t offset = 0;
    for (const std::span<const std::uint8_t> part : parts) {
        const off_t end = offset + off_t(part.size());
        if (end > from) {
            const off_t skip = from > offset ? from - offset : 0;
            if (!writeAllAt(fd, part.subspan(std::size_t(skip)), offset + skip))
                return false;
        }
        offset = end;
    }
    return true;
}

// The name's access ACL and user attributes; others belong to the system, which sets them
// itself, or need a privilege.
bool isKeptAttribute(const char* name)
{
    return std::strcmp(name, kAccessAclAttribute) == 0 ||
           std::strncmp(name, kUserAttributes, std::strlen(kUserAttributes)) == 0;
}

// Copies the attributes worth keeping from one open file to another, which has none but the
// ACL a folder's default ACL may have given it: that one goes. After the mode: setting the
// ACL sets the group bits from its mask, where setting the mode would have made the mask
// from the group bits.
bool copyAttributes(int from, int to)
{
    std::vector<char> names(kMaxAttributeBytes);
    const ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed < 0)
        return errno == ENOTSUP;
    if (::fremovexattr(to, kAccessAclAttribute) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    std::vector<char> value(kMaxAttributeBytes);
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1) {
        if (!isKeptAttribute(name))
            continue;
        const ssize_t size = ::fgetxattr(from, name, value.data(), value.size());
        if (size < 0 || ::fsetxattr(to, name, value.data(), std::size_t(size), 0) != 0)
            return false;
    }
    return true;
}

// A new file beside the name, under a short name of its own, so a name near the longest a
// folder allows still gets one.
struct TemporaryFile {
    QByteArray name;
    int fd = -1;
};

TemporaryFile createTemporaryBeside(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path()) + '/';
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray name =
            folder + kTemporaryPrefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // 0666 as for any new file: the umask decides, and a replaced file's mode is set later.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {name, fd};
        if (errno != EEXIST)
            break;
    }
    return {};
}

// The new file becomes the old one's: owner, group, mode, ACL and user attributes.
bool takeOverFrom(int oldFd, const struct stat& old, int fd)
{
    return takeOwnerAndMode(fd, old) && copyAttributes(oldFd, fd);
}

// The bytes go to a new file beside the name, which takes its place once they reached the
// disk. With an old file, NotHere when nothing could be done beside it: the
// folder takes no new file, the new file cannot become the old one's, or the name cannot be
// renamed over (a file mounted there).
Replaced replaceFile(const QString& path, const Existing* old, Parts parts)
{
    TemporaryFile temporary = createTemporaryBeside(path);
    if (temporary.fd < 0)
        return old ? Replaced::NotHere : Replaced::Failed;
    const FileDescriptor fd(temporary.fd);
    Replaced result = Replaced::Failed;
    if (old && !takeOverFrom(old->fd, old->status, fd.get()))
        result = Replaced::NotHere;
    else if (writePartsFrom(fd.get(), parts, 0) && ::fsync(fd.get()) == 0) {
        if (::rename(temporary.name.constData(), QFile::encodeName(path).constData()) == 0)
            return Replaced::Saved;
        if (old && (errno == EBUSY || errno == ENAMETOOLONG))
            result = Replaced::NotHere;
    }
    ::unlink(temporary.name.constData());
    return result;
}

// Cuts a failed claim back to the old length. The old bytes were never touched and the save
// has failed already, so a give-back that fails too changes nothing the user relies on.
void giveBackClaim(int fd, off_t oldLength)
{
    if (::ftruncate(fd, oldLength) == 0)
        ::fsync(fd);
}

// Claims the room for the new content, so a full medium fails the save before a byte of the old
// content changes. Where the file system reserves room, the length is kept: a claim that runs
// out part-way would otherwise leave the file grown by zeros on some file systems, and
// cutting to the same length frees blocks reserved past the end. Where it cannot, the file
// grows by the new content's tail, and that reaches the disk before anything else is
// written: free-room figures cannot say what a file system needs besides the data (ext2's
// indirect blocks) or keeps back for root. A failed claim gives back what it got.
bool claimRoom(int fd, const struct stat& old, Parts parts)
{
    const off_t size = totalSize(parts);
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    if (errno != EOPNOTSUPP) {
        giveBackClaim(fd, old.st_size);
        return false;
    }
    if (size <= old.st_size || (writePartsFrom(fd, parts, old.st_size) && ::fsync(fd) == 0))
        return true;
    giveBackClaim(fd, old.st_size);
    return false;
}

bool writeInPlace(int fd, const struct stat& old, Parts parts)
{
    return claimRoom(fd, old, parts) && writePartsFrom(fd, parts, 0) && ::ftruncate(fd, totalSize(parts)) == 0 &&
           ::fsync(fd) == 0;
}

// Writes over the regular file open at old.fd, in the way its kind calls for.
bool saveOver(const QString& resolved, const Existing& old, Parts parts)
{
    switch (chooseWay(old.status)) {
    case SaveWay::Replace: {
        const Replaced replaced = replaceFile(resolved, &old, parts);
        return replaced == Replaced::NotHere ? writeInPlace(old.fd, old.status, parts) : replaced == Replaced::Saved;
    }
    case SaveWay::InPlace:
        return writeInPlace(old.fd, old.status, parts);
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
    return saveOver(*resolved, {fd.get(), opened}, parts);
}
