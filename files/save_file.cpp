#include "files/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
constexpr std::size_t kProcFdPathBytes = 32;  // "/proc/self/fd/" and any descriptor number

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

// Changing the owner clears the set-id bits, so the mode is set after it. A mode that is
// already right is left: some file systems in user space cannot set one at all.
bool takeOwnerAndMode(int fd, const struct stat& old)
{
    struct stat fresh {};
    if (::fstat(fd, &fresh) != 0)
        return false;
    const bool ownerChanges = fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid;
    if (ownerChanges && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    return (!ownerChanges && (fresh.st_mode & kModeBits) == (old.st_mode & kModeBits)) ||
           ::fchmod(fd, old.st_mode & kModeBits) == 0;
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

// The new file becomes the old one's: owner, group, mode, ACL and user attributes.
bool takeOverFrom(int oldFd, const struct stat& old, int fd)
{
    return takeOwnerAndMode(fd, old) && copyAttributes(oldFd, fd);
}

// The flags of an open file or folder (append-only, no copy-on-write); nullopt where the file
// system keeps none.
std::optional<int> fileFlags(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return std::nullopt;
    return flags;
}

// The folder that holds the name, open, and the name's last part. Everything below works
// relative to the folder, so a path near the longest the system takes stays usable, whatever
// the length of a temporary's name.
struct Place {
    int folder;
    QByteArray entry;
    bool appendOnly;  // takes new names, but lets none go again
};

// Opened for reading where it may be, so its flags can be read; a folder the user may only
// pass through still serves as a place to work in.
int openFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool isAppendOnly(int folder)
{
    const std::optional<int> flags = fileFlags(folder);
    return flags && (*flags & FS_APPEND_FL) != 0;
}

// The start of every hidden name a save of the entry gives its new file: the entry's hash
// (FNV-1a, the same in every version of the program) ties what a killed save left to the
// next save of the same name.
QByteArray temporaryTag(const QByteArray& entry)
{
    constexpr std::uint32_t kOffsetBasis = 2166136261u;
    constexpr std::uint32_t kPrime = 16777619u;
    std::uint32_t hash = kOffsetBasis;
    for (const char c : entry)
        hash = (hash ^ std::uint8_t(c)) * kPrime;
    return kTemporaryPrefix + QByteArray::number(hash, 36) + '-';
}

QByteArray temporaryName(const Place& place)
{
    return temporaryTag(place.entry) + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// A save's own new file, as a killed save of the same name left it: a regular file of this
// user's with one name, under the name's tag, that no save still holds (a save holds a lock on
// its new file for as long as it writes; a killed one lets go of it).
bool isLeftBehind(int folder, const char* name)
{
    const FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || status.st_nlink != 1 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Still the file at the name, and no other put there meanwhile.
    struct stat now {};
    return ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, status);
}

// Where new files need a name of their own, removes those that killed saves of this name
// left, and nothing else.
void removeLeftBehind(const Place& place)
{
    const QByteArray tag = temporaryTag(place.entry);
    const int listed = ::openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    std::vector<QByteArray> left;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(tag) && isLeftBehind(::dirfd(entries), entry->d_name))
            left.push_back(name);
    }
    for (const QByteArray& name : left)
        ::unlinkat(::dirfd(entries), name.constData(), 0);
    ::closedir(entries);
}

// A new file in the folder for the bytes. Where the file system has them, a file without a
// name: a failed save or a killed program leaves nothing behind. Elsewhere a hidden name of
// its own beside the target, unless the folder would never let that name go again.
struct Temporary {
    int fd = -1;
    QByteArray name;  // empty for a file without a name
    int error = 0;    // why there is none
};

bool lacksUnnamedFiles(int error)
{
    // EISDIR from kernels that take O_TMPFILE for O_DIRECTORY alone.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

Temporary createTemporary(const Place& place)
{
    // 0666 as for any new file: the umask decides, and a replaced file's mode is set later.
    const int unnamed = ::openat(place.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0)
        return {unnamed, {}, 0};
    if (!lacksUnnamedFiles(errno) || place.appendOnly)
        return {-1, {}, errno};
    removeLeftBehind(place);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray name = temporaryName(place);
        const int fd =
            ::openat(place.folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        // Held until the file is closed, so no other save takes it for one left behind. Where
        // the file system has no locks, no save can prove a file its own, and none is removed.
        if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK))
            return {fd, name, 0};
        if (fd >= 0) {
            ::close(fd);  // another save's clean-up has it, and removes it
            errno = EEXIST;
        }
        if (errno != EEXIST)
            break;
    }
    return {-1, {}, errno};
}

// Gives a file without a name one in the folder. Kernels before 6.10 take AT_EMPTY_PATH only
// from a privileged caller and say ENOENT otherwise; /proc's link to the descriptor serves
// everyone.
bool linkUnnamed(int fd, const Place& place, const QByteArray& name)
{
    if (::linkat(fd, "", place.folder, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    char procPath[kProcFdPathBytes];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, procPath, place.folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// A hidden name for a file without one, to rename over the old file from; empty if none
// could be given.
QByteArray linkUnderTemporaryName(int fd, const Place& place)
{
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const QByteArray name = temporaryName(place);
        if (linkUnnamed(fd, place, name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// A full medium or quota: an in-place write needs room as well, so it would only fail later.
bool isOutOfRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// Where the temporary takes the name. A new file gets it directly, so it cannot replace a
// file made there meanwhile; an old file is renamed over, and a name the folder refuses to
// rename over (a file mounted there, a folder that lets no name go) leaves it as it was.
Replaced giveName(const Temporary& temporary, const Place& place, bool hasOld)
{
    if (!hasOld && temporary.name.isEmpty())
        return linkUnnamed(temporary.fd, place, place.entry) ? Replaced::Saved : Replaced::Failed;
    const QByteArray name = temporary.name.isEmpty() ? linkUnderTemporaryName(temporary.fd, place) : temporary.name;
    if (name.isEmpty())
        return hasOld && errno == EPERM ? Replaced::NotHere : Replaced::Failed;
    if (::renameat(place.folder, name.constData(), place.folder, place.entry.constData()) == 0)
        return Replaced::Saved;
    const int error = errno;
    ::unlinkat(place.folder, name.constData(), 0);
    return hasOld && (error == EBUSY || error == EPERM) ? Replaced::NotHere : Replaced::Failed;
}

// The bytes go to a new file, which takes the name once they reached the disk. With an old
// file, NotHere when nothing could be done beside it: the folder takes no new file or lets
// no name go, the new file cannot become the old one's, or the name cannot be renamed over.
Replaced replaceFile(const Place& place, const Existing* old, Parts parts)
{
    // A name given to the new file there could never be taken back.
    if (old && place.appendOnly)
        return Replaced::NotHere;
    const Temporary temporary = createTemporary(place);
    if (temporary.fd < 0)
        return old && !isOutOfRoom(temporary.error) ? Replaced::NotHere : Replaced::Failed;
    const FileDescriptor fd(temporary.fd);
    Replaced result = Replaced::Failed;
    if (old && !takeOverFrom(old->fd, old->status, fd.get()))
        result = Replaced::NotHere;
    else if (writePartsFrom(fd.get(), parts, 0) && ::fsync(fd.get()) == 0)
        return giveName(temporary, place, old != nullptr);
    if (!temporary.name.isEmpty())
        ::unlinkat(place.folder, temporary.name.constData(), 0);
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

// btrfs writes every overwritten block to new room, and room claimed beforehand does not
// count for that: an overwrite can run out half-way whatever was claimed. Only a file marked
// to be overwritten where it lies is spared.
bool overwritesElsewhere(int fd)
{
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0 || fileSystem.f_type != BTRFS_SUPER_MAGIC)
        return false;
    const std::optional<int> flags = fileFlags(fd);
    return !flags || (*flags & FS_NOCOW_FL) == 0;
}

// A cut to the length the file already has is skipped: some file systems in user space refuse
// it. The content is synced either way, so a failed cut leaves the new content whole.
SaveResult writeInPlace(int fd, const struct stat& old, Parts parts)
{
    if (overwritesElsewhere(fd))
        return SaveResult::UnsafeInPlace;
    const off_t size = totalSize(parts);
    struct stat written {};
    if (!claimRoom(fd, old, parts) || !writePartsFrom(fd, parts, 0) || ::fstat(fd, &written) != 0)
        return SaveResult::Failed;
    const bool cut = written.st_size == size || ::ftruncate(fd, size) == 0;
    if (::fsync(fd) != 0)
        return SaveResult::Failed;
    return cut ? SaveResult::Saved : SaveResult::LeftLonger;
}

SaveResult asSaveResult(Replaced replaced)
{
    return replaced == Replaced::Saved ? SaveResult::Saved : SaveResult::Failed;
}

// Writes over the regular file open at old.fd, in the way its kind calls for.
SaveResult saveOver(const Place& place, const Existing& old, Parts parts)
{
    switch (chooseWay(old.status)) {
    case SaveWay::Replace: {
        const Replaced replaced = replaceFile(place, &old, parts);
        return replaced == Replaced::NotHere ? writeInPlace(old.fd, old.status, parts) : asSaveResult(replaced);
    }
    case SaveWay::InPlace:
        return writeInPlace(old.fd, old.status, parts);
    case SaveWay::Refuse:
        return SaveResult::Failed;
    }
    return SaveResult::Failed;
}

// The file opened is the one looked at, or one the file system put at the name on the open:
// overlayfs copies a file up to an inode of its own when it is first opened for writing.
bool stillAtName(const QByteArray& name, const struct stat& found, const struct stat& opened)
{
    if (sameFile(found, opened))
        return true;
    struct stat now {};
    return ::stat(name.constData(), &now) == 0 && sameFile(now, opened);
}

}  // namespace

SaveResult saveFileAtomically(const QString& path, Parts parts)
{
    if (path.isEmpty())
        return SaveResult::Failed;
    const std::optional<QString> resolved = resolveLinks(path);
    if (!resolved)
        return SaveResult::Failed;
    const QFileInfo resolvedInfo(*resolved);
    const FileDescriptor folder(openFolder(QFile::encodeName(resolvedInfo.path())));
    if (folder.get() < 0)
        return SaveResult::Failed;
    const Place place{folder.get(), QFile::encodeName(resolvedInfo.fileName()), isAppendOnly(folder.get())};
    // The kernel follows the links for stat and open, with its own checks on them; only the
    // naming needs the resolved name.
    const QByteArray name = QFile::encodeName(path);
    struct stat found {};
    if (::stat(name.constData(), &found) != 0)
        return errno == ENOENT ? asSaveResult(replaceFile(place, nullptr, parts)) : SaveResult::Failed;
    // Looked at before opening: opening a FIFO for writing waits for a reader.
    if (chooseWay(found) == SaveWay::Refuse)
        return SaveResult::Failed;
    // Not truncated: the old content stays until a way is chosen. The flags keep a file
    // swapped in meanwhile from blocking or becoming the terminal; fstat then sees the file
    // actually opened. O_NONBLOCK does nothing to a regular file's writes.
    const FileDescriptor fd(::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !stillAtName(name, found, opened))
        return SaveResult::Failed;
    return saveOver(place, {fd.get(), opened}, parts);
}
