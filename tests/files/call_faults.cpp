// Defined in the test binary, these take the place of the C library's functions for the code
// linked into it; each passes the call on to the library's own unless a fault is set.
#include "tests/files/call_faults.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/types.h>

namespace {

// The faults in force, or null when calls simply pass through. The constructor and destructor of
// CallFaults set and clear it, so one object at a time is in force.
CallFaults* active = nullptr;
constexpr char kOthersFile[] = "another's";
// Descriptor given by the latest open of watchedPath, or -1 if that open failed or none was made.
// The replaced read compares against it.
int watchedFd = -1;

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT looks past this binary to the libraries after it. A plain lookup by name could
    // find the replacement itself, which would then call itself without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Ends a call as a failing C library function does, without reaching the real one, so the file
// stays untouched.
int failWith(int error)
{
    errno = error;
    return -1;
}

using Open = int (*)(const char*, int, ...);

int openFile(Open open, const char* path, int flags, mode_t mode)
{
    if (active && active->beforeWatchedOpen && path && active->watchedPath == path) {
        // Moved out and cleared before it runs, so an open of the same path made by the callback
        // does not start it again. The explicit null is needed because a moved-from std::function
        // holds an unspecified value.
        const std::function<void()> before = std::move(active->beforeWatchedOpen);
        active->beforeWatchedOpen = nullptr;
        before();
    }
    const int fd = open(path, flags, mode);
    if (active && path && active->watchedPath == path)
        watchedFd = fd;
    return fd;
}

}  // namespace

CallFaults::CallFaults() { active = this; }

CallFaults::~CallFaults()
{
    // The descriptor is forgotten too, since the system reuses numbers and a later test could get
    // the same one.
    active = nullptr;
    watchedFd = -1;
}

extern "C" {

int fsync(int fd)
{
    using Sync = int (*)(int);
    static const Sync sync = next<Sync>("fsync");
    // Comes before the error check, so the callback runs even when the sync is then made to fail.
    if (active && active->duringSync)
        active->duringSync();
    return active && active->syncError ? failWith(active->syncError) : sync(fd);
}

int fdatasync(int fd)
{
    using Sync = int (*)(int);
    static const Sync sync = next<Sync>("fdatasync");
    return active && active->syncError ? failWith(active->syncError) : sync(fd);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    using Rename = int (*)(int, const char*, int, const char*);
    static const Rename rename = next<Rename>("renameat");
    return active && active->renameError ? failWith(active->renameError) : rename(fromFolder, from, toFolder, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    using Link = int (*)(int, const char*, int, const char*, int);
    static const Link link = next<Link>("linkat");
    // The new name is created just before the real link call, which then fails with EEXIST as if
    // another program had won the race. Clearing the flag first lets a retry under another name
    // succeed.
    if (active && active->takeFirstLinkName) {
        active->takeFirstLinkName = false;
        using OpenAt = int (*)(int, const char*, int, ...);
        static const OpenAt openAt = next<OpenAt>("openat");
        // O_EXCL keeps a file that already has this name as it is.
        const int fd = openAt(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, kOthersFile, sizeof kOthersFile - 1);
            ::close(fd);
        }
    }
    // Only links made straight from a descriptor are refused; a fallback that links by path still
    // goes through.
    if (active && active->linkByDescriptorRefused && (flags & AT_EMPTY_PATH) != 0)
        return failWith(ENOENT);
    return active && active->linkError ? failWith(active->linkError) : link(fromFolder, from, toFolder, to, flags);
}

int ftruncate(int fd, off_t length)
{
    using Truncate = int (*)(int, off_t);
    static const Truncate truncate = next<Truncate>("ftruncate");
    return active && active->truncateError ? failWith(active->truncateError) : truncate(fd, length);
}

// Code built for 64-bit file offsets can call this name instead of ftruncate, so both carry the
// same fault.
int ftruncate64(int fd, off64_t length)
{
    using Truncate = int (*)(int, off64_t);
    static const Truncate truncate = next<Truncate>("ftruncate64");
    return active && active->truncateError ? failWith(active->truncateError) : truncate(fd, length);
}

int open(const char* path, int flags, ...)
{
    static const Open library = next<Open>("open");
    // Only O_CREAT and O_TMPFILE pass a mode; taking one otherwise reads an unused register.
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_t(va_arg(arguments, unsigned int));
    va_end(arguments);
    return openFile(library, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static const Open library = next<Open>("open64");
    // Only O_CREAT and O_TMPFILE pass a mode; taking one otherwise reads an unused register.
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_t(va_arg(arguments, unsigned int));
    va_end(arguments);
    return openFile(library, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read read = next<Read>("read");
    // The check for fd >= 0 keeps a read of descriptor -1 from matching a watchedFd of -1, which
    // means that nothing is watched.
    if (active && active->watchedReadError && fd >= 0 && fd == watchedFd)
        return failWith(active->watchedReadError);
    const ssize_t got = read(fd, buffer, size);
    // The bytes are already in the buffer, so whatever the callback does to the file can show only
    // in later reads or checks.
    if (active && active->afterWatchedRead && fd >= 0 && fd == watchedFd) {
        const std::function<void()> after = std::move(active->afterWatchedRead);
        active->afterWatchedRead = nullptr;
        after();
    }
    return got;
}
}
