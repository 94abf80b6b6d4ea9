#include <gtest/gtest.h>

#include <csignal>

#include <QTemporaryDir>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "files/bmp_file.h"
#include "files/native_files.h"
#include "files/png_file.h"
#include "files/tape_file.h"
#include "tests/files/file_test_support.h"

namespace {

// Every writer shares one way to the disk; each is checked on it.
struct Writer {
    const char* name;
    bool (*write)(const QString& path, const Picture&, const ViewRaster&);
    Bytes (*expected)(const Picture&, const ViewRaster&);
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

Bytes asBytes(std::span<const std::uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

const Writer kWriters[] = {
    {"vtl", [](const QString& p, const Picture& pic, const ViewRaster&) { return writeIndexFile(p, pic); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(indexFileBytes(pic)); }},
    {"atr", [](const QString& p, const Picture& pic, const ViewRaster&) { return writeAttributeFile(p, pic); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(attributeFileBytes(pic)); }},
    {"scr", [](const QString& p, const Picture& pic, const ViewRaster&) { return writeScreenFile(p, pic); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(screenFileBytes(pic)); }},
    {"tap", [](const QString& p, const Picture& pic, const ViewRaster&) { return writeTapeFile(p, pic); },
     [](const Picture& pic, const ViewRaster&) { return tapeFileBytes(pic); }},
    {"bmp", [](const QString& p, const Picture&, const ViewRaster& r) { return exportBmp(p, r); },
     [](const Picture&, const ViewRaster& r) { return concat(bmpHeader(), asBytes(r.pixels)); }},
    {"png", [](const QString& p, const Picture&, const ViewRaster& r) { return exportPng(p, r); },
     [](const Picture&, const ViewRaster& r) { return *pngBytes(r); }},
};

const Bytes kOldContent = {'o', 'l', 'd'};

class SaveFileTest : public ::testing::TestWithParam<Writer> {
protected:
    SaveFileTest() { drawCircle(picture, 16, 12, 9, 31); }

    bool write(const QString& path) const { return GetParam().write(path, picture, raster); }
    QString target() const { return dir.filePath(QStringLiteral("picture.") + GetParam().name); }

    // After a failed write the old file stands as it was, and nothing was left beside it.
    void expectOldFileAlone() const
    {
        EXPECT_EQ(readBytes(target()), kOldContent);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target()).fileName()});
    }

    QTemporaryDir dir;
    Picture picture;
    const ViewRaster raster = noiseRaster();
};

TEST_P(SaveFileTest, ReplacesAnExistingFileWithExactlyTheEncodedBytes)
{
    writeBytes(target(), kOldContent);
    ASSERT_TRUE(write(target()));
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_EQ(entriesOf(dir.path()).size(), 1);
}

TEST_P(SaveFileTest, MissingFolderOrEmptyPathFailsAndCreatesNothing)
{
    EXPECT_FALSE(write(dir.filePath("missing/picture")));
    EXPECT_FALSE(write(QString()));
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

// Root writes through permission bits, so there the file is made immutable as well.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path.toLocal8Bit())
    {
        ::chmod(path_.constData(), 0444);
        if (::geteuid() == 0)
            setImmutable(true);
    }
    ~ReadOnlyFile()
    {
        if (immutable_)
            setImmutable(false);
    }
    bool holds() const { return ::access(path_.constData(), W_OK) != 0; }

private:
    void setImmutable(bool on)
    {
        const int fd = ::open(path_.constData(), O_RDONLY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        ::close(fd);
    }

    QByteArray path_;
    bool immutable_ = false;
};

TEST_P(SaveFileTest, ReadOnlyExistingFileIsLeftAlone)
{
    writeBytes(target(), kOldContent);
    const ReadOnlyFile readOnly(target());
    if (!readOnly.holds())
        GTEST_SKIP() << "cannot make a file read-only for this user on this file system";
    EXPECT_FALSE(write(target()));
    expectOldFileAlone();
}

// The file size limit makes every write past 256 bytes fail, as a full medium does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_P(SaveFileTest, WriteFailingPartWayKeepsTheOldFile)
{
    writeBytes(target(), kOldContent);
    {
        const FileSizeLimit limit(256);
        EXPECT_FALSE(write(target()));
    }
    expectOldFileAlone();
}

// A real full medium: a small tmpfs mounted in a mount namespace of this process alone.
// Needs the privilege to mount; skipped without it.
TEST_P(SaveFileTest, FullMediumKeepsTheOldFile)
{
    const QByteArray mountPoint = dir.path().toLocal8Bit();
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";

    writeBytes(target(), kOldContent);
    const QString filler = dir.filePath("filler");
    writeBytes(filler, Bytes(64 * 1024, 0xEE));  // takes all the room that is left
    const Bytes fillerContent = readBytes(filler);

    EXPECT_FALSE(write(target()));
    EXPECT_EQ(readBytes(target()), kOldContent);
    EXPECT_EQ(readBytes(filler), fillerContent);
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(AllWriters, SaveFileTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

}  // namespace
