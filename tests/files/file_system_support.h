#pragma once

#include <chrono>
#include <cstdint>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program to its end, with a generous limit; true if it ended well.
inline bool runProgram(const QString& program, const QStringList& arguments)
{
    constexpr int kLimitMs = 120000;
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(kLimitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Writes out what the file system holding the folder has pending, and no other's; btrfs also
// gives back freed room only then.
inline void syncFileSystem(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

// What a name is, not what it leads to: a link shows as a link.
inline struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Sets or clears one of a file's or folder's attribute flags (FS_IMMUTABLE_FL,
// FS_APPEND_FL); false where the file system or the user's privilege does not allow it.
inline bool setFileFlag(const QString& path, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? flags | flag : flags & ~flag;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

inline bool setImmutable(const QString& path, bool on) { return setFileFlag(path, FS_IMMUTABLE_FL, on); }

// Mounts made from here on are this process's alone.
inline bool enterPrivateMountNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A free loop device set up on the image; it lets go of the image once its last user (the
// caller's descriptor, a mount) is gone. An empty name when none could be had.
inline QByteArray attachLoopDevice(const QString& image, int& deviceFd)
{
    constexpr int kTries = 8;  // others may take the free device first
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int imageFd = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
    QByteArray device;
    for (int attempt = 0; attempt < kTries && control >= 0 && imageFd >= 0 && device.isEmpty(); ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        const QByteArray name = "/dev/loop" + QByteArray::number(number);
        deviceFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        loop_config config{};
        config.fd = std::uint32_t(imageFd);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (deviceFd >= 0 && ::ioctl(deviceFd, LOOP_CONFIGURE, &config) == 0)
            device = name;
        else if (deviceFd >= 0)
            ::close(deviceFd);
    }
    if (control >= 0)
        ::close(control);
    if (imageFd >= 0)
        ::close(imageFd);
    return device;
}

// A file system mounted over a folder in a mount namespace of this process alone, for as
// long as the object lives; it does not hold without the privilege to mount. With an image,
// the file system on it, through a loop device.
class PrivateMount {
public:
    PrivateMount(const QString& folder, const char* type, const char* options) : folder_(QFile::encodeName(folder))
    {
        holds_ = enterPrivateMountNamespace() && ::mount(type, folder_.constData(), type, 0, options) == 0;
    }
    PrivateMount(const QString& folder, const char* type, const char* options, const QString& image)
        : folder_(QFile::encodeName(folder))
    {
        int deviceFd = -1;
        if (!enterPrivateMountNamespace())
            return;
        const QByteArray device = attachLoopDevice(image, deviceFd);
        holds_ = !device.isEmpty() && ::mount(device.constData(), folder_.constData(), type, 0, options) == 0;
        if (deviceFd >= 0)
            ::close(deviceFd);
    }
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;
    ~PrivateMount()
    {
        if (holds_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool holds() const { return holds_; }

private:
    QByteArray folder_;
    bool holds_ = false;
};

enum class ChildResult { True, False, Blocked, Crashed, NotStarted };

inline void PrintTo(ChildResult result, std::ostream* out)
{
    constexpr const char* kNames[] = {"True", "False", "Blocked", "Crashed", "NotStarted"};
    *out << kNames[int(result)];
}

// Runs call in a child process, as the given user and group when one is given (which needs
// root), also in the extra groups, so a call that blocks is killed after the deadline instead
// of hanging the tests.
inline ChildResult runInChild(const std::function<bool()>& call, std::optional<uid_t> user = std::nullopt,
                              const std::vector<gid_t>& extraGroups = {})
{
    constexpr auto kDeadline = std::chrono::seconds(10);
    constexpr auto kPollEvery = std::chrono::milliseconds(5);
    constexpr int kTrue = 0, kFalse = 1, kNotStarted = 2;

    const pid_t pid = ::fork();
    if (pid < 0)
        return ChildResult::NotStarted;
    if (pid == 0) {
        if (user && (::setgroups(extraGroups.size(), extraGroups.data()) != 0 || ::setgid(*user) != 0 ||
                     ::setuid(*user) != 0))
            ::_exit(kNotStarted);
        ::_exit(call() ? kTrue : kFalse);
    }
    int status = 0;
    for (auto waited = std::chrono::milliseconds(0); waited < kDeadline; waited += kPollEvery) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (!WIFEXITED(status))
                return ChildResult::Crashed;
            if (WEXITSTATUS(status) == kNotStarted)
                return ChildResult::NotStarted;
            return WEXITSTATUS(status) == kTrue ? ChildResult::True : ChildResult::False;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return ChildResult::Blocked;
}
