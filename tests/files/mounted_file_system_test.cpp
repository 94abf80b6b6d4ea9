// Saves and opens on real file systems made and mounted by the test: ext2 with 1 KiB blocks,
// which reserves no room in advance and needs indirect blocks for a file of a BMP's size (its
// free-block count is exact, unlike ext4's with its preallocations), and an ext4 whose small
// folders live in their inode. Needs root to mount; the saves run as root and as another user.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/statvfs.h>

#include "files/bmp_file.h"
#include "files/file_commands.h"
#include "files/native_files.h"
#include "tests/files/file_system_support.h"
#include "tests/files/file_test_support.h"
#include "tests/files/scripted_host.h"

namespace {

constexpr int kSaveBmpType = 3;
constexpr uid_t kOtherUser = 12345;

// A file system image of the given size in KiB, made by mke2fs with the extra options.
bool makeImage(const QString& image, int kib, const QStringList& options)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(kib) * 1024))
        return false;
    file.close();
    return runProgram("mke2fs", QStringList{"-q", "-F"} + options + QStringList{image});
}

enum class Counting { All, ForUsers };  // with or without the blocks kept back for root

std::uint64_t freeBlocks(const QString& folder, Counting counting = Counting::All)
{
    struct statvfs room {};
    ::statvfs(QFile::encodeName(folder).constData(), &room);
    return counting == Counting::All ? room.f_bfree : room.f_bavail;
}

// Grows a file one block at a time until the file system has no more than blocks free.
void fillUntilFree(const QString& filler, std::uint64_t blocks, int blockBytes)
{
    const QString folder = QFileInfo(filler).path();
    QFile file(filler);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const QByteArray block(blockBytes, char(0xAA));
    while (freeBlocks(folder) > blocks) {
        ASSERT_EQ(file.write(block), blockBytes);
        ASSERT_TRUE(file.flush());
    }
}

const Bytes kOldContent(1000, 0xEE);

struct Medium {
    const char* name;
    QStringList mkfsOptions;
    const char* type;
    const char* mountOptions;
};

void PrintTo(const Medium& medium, std::ostream* out) { *out << medium.name; }

const Medium kMedia[] = {
    {"ext2", {"-t", "ext2", "-b", "1024", "-m", "0"}, "ext2", ""},
};

// Saves the BMP of a noise view over old.bmp through the Save command, while the free room
// steps one block at a time across what the file needs. Every save either fails with the
// command's message, leaving the old file and the free room exactly as they were, or puts
// the whole picture there.
class FullDiskTest : public ::testing::TestWithParam<Medium> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a file system image";
        image = images.filePath("disk.img");
        ASSERT_TRUE(makeImage(image, kImageKib, GetParam().mkfsOptions));
        mount = std::make_unique<PrivateMount>(folder.path(), GetParam().type, GetParam().mountOptions, image);
        if (!mount->holds())
            GTEST_SKIP() << "cannot mount a file system image here";
    }

    // Runs the sweep with the old file under one name or two, the save as the given user.
    void sweep(bool hardLinked, std::optional<uid_t> user);

    static constexpr int kImageKib = 2048;
    static constexpr int kBlockBytes = 1024;
    // Around the 577 data blocks and the indirect ones a 589,878-byte file takes, and the
    // reserved ones where those count.
    static constexpr std::uint64_t kMostFree = 600;
    static constexpr std::uint64_t kLeastFree = 560;

    QTemporaryDir images;
    QTemporaryDir folder;
    QString image;
    std::unique_ptr<PrivateMount> mount;
    Picture picture;
    const ViewRaster raster = noiseRaster();
};

void FullDiskTest::sweep(bool hardLinked, std::optional<uid_t> user)
{
    const QString old = folder.filePath("old.bmp");
    const QString copy = folder.filePath("copy.bmp");
    writeBytes(old, kOldContent);
    if (hardLinked) {
        ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(copy).constData()), 0);
    }
    if (user) {
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), *user, *user), 0);
        ASSERT_EQ(::chown(QFile::encodeName(old).constData(), *user, *user), 0);
    }
    const std::uint64_t reserved = user ? freeBlocks(folder.path()) - freeBlocks(folder.path(), Counting::ForUsers) : 0;
    const Bytes picture = concat(bmpHeader(), Bytes(raster.pixels.begin(), raster.pixels.end()));
    const QString filler = folder.filePath("filler");

    int saved = 0;
    int refused = 0;
    for (std::uint64_t free = reserved + kMostFree; free >= reserved + kLeastFree; --free) {
        fillUntilFree(filler, free, kBlockBytes);
        const std::uint64_t before = freeBlocks(folder.path());
        SCOPED_TRACE(testing::Message() << before << " blocks free");
        const auto save = [&] {
            ScriptedHost host;
            FileCommands commands(this->picture, viewOf(raster), host, folder.path());
            host.answers.push_back({old, kSaveBmpType});
            commands.saveCommand();
            if (host.messages.empty())
                return true;
            return host.messages != Messages{{"File error", "cannot write\r\n" + old}} ? (ADD_FAILURE(), false) : false;
        };
        const ChildResult result = runInChild(save, user);
        ASSERT_NE(result, ChildResult::NotStarted);
        ASSERT_NE(result, ChildResult::Crashed);
        if (result == ChildResult::True) {
            ++saved;
            ASSERT_EQ(readBytes(old), picture);
            if (hardLinked) {
                ASSERT_EQ(readBytes(copy), picture);
            }
            writeBytes(old, kOldContent);  // in place: back to one block
        } else {
            ++refused;
            ASSERT_EQ(readBytes(old), kOldContent);
            if (hardLinked) {
                ASSERT_EQ(readBytes(copy), kOldContent);
            }
            ASSERT_EQ(freeBlocks(folder.path()), before);
        }
        ASSERT_EQ(entriesOf(folder.path()).size(), hardLinked ? 4 : 3);  // with filler and lost+found
    }
    // The sweep crossed what the file needs.
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

TEST_P(FullDiskTest, HardLinkedFileIsLeftWholeOrSavedWhole) { sweep(true, std::nullopt); }

TEST_P(FullDiskTest, SingleFileIsLeftWholeOrSavedWhole) { sweep(false, std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Media, FullDiskTest, ::testing::ValuesIn(kMedia),
                         [](const ::testing::TestParamInfo<Medium>& info) { return std::string(info.param.name); });

// Room kept back for root looks free to everyone; another user's save runs out where root's
// would not.
class ReservedRoomTest : public FullDiskTest {};

TEST_P(ReservedRoomTest, AnotherUsersHardLinkedFileIsLeftWholeOrSavedWhole) { sweep(true, kOtherUser); }

const Medium kReservingMedia[] = {
    {"ext2", {"-t", "ext2", "-b", "1024", "-m", "10"}, "ext2", ""},
};

INSTANTIATE_TEST_SUITE_P(Media, ReservedRoomTest, ::testing::ValuesIn(kReservingMedia),
                         [](const ::testing::TestParamInfo<Medium>& info) { return std::string(info.param.name); });

// A file system of its own on an image, mounted for the test's length, with an old BMP in
// it to save over through the Save command.
class OldFileOnImageTest : public ::testing::Test {
protected:
    // The image's size in KiB, its mke2fs options and its type.
    void mountImage(int kib, const QStringList& options, const char* type)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a file system image";
        const QString image = images.filePath("disk.img");
        ASSERT_TRUE(makeImage(image, kib, options));
        mount = std::make_unique<PrivateMount>(folder.path(), type, "", image);
        if (!mount->holds())
            GTEST_SKIP() << "cannot mount a file system image here";
        old = folder.filePath("old.bmp");
        writeBytes(old, kOldContent);
    }

    Messages saveOverOld()
    {
        Picture picture;
        const ViewRaster raster = noiseRaster();
        ScriptedHost host;
        FileCommands commands(picture, viewOf(raster), host, folder.path());
        host.answers.push_back({old, kSaveBmpType});
        commands.saveCommand();
        return host.messages;
    }

    QTemporaryDir images;
    QTemporaryDir folder;
    std::unique_ptr<PrivateMount> mount;
    QString old;
};

// ext4 really reserves room with fallocate, and keeps what a claim that runs out part-way got
// (tmpfs gives it back by itself, ext2 reserves nothing). A refused in-place save must give it
// back: the free room is what it was.
TEST_F(OldFileOnImageTest, Ext4ClaimThatRunsOutIsGivenBack)
{
    constexpr std::uint64_t kFreeBlocks = 300;  // of the 577 and more the BMP needs
    mountImage(4096, {"-t", "ext4", "-b", "1024", "-m", "0", "-O", "^has_journal"}, "ext4");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(folder.filePath("copy")).constData()), 0);
    fillUntilFree(folder.filePath("filler"), kFreeBlocks, 1024);
    syncFileSystem(folder.path());
    const std::uint64_t before = freeBlocks(folder.path());

    EXPECT_EQ(saveOverOld(), (Messages{{"File error", "cannot write\r\n" + old}}));
    syncFileSystem(folder.path());
    EXPECT_EQ(readBytes(old), kOldContent);
    EXPECT_EQ(freeBlocks(folder.path()), before);
}

// A file system out of inodes but with room to spare: the new file cannot be made, and that
// fails the save like a full medium, leaving the old file as it was rather than writing it in
// place.
TEST_F(OldFileOnImageTest, OutOfInodesFailsTheSaveAndKeepsTheOldFile)
{
    mountImage(2048, {"-t", "ext2", "-b", "1024", "-N", "16", "-m", "0"}, "ext2");
    if (IsSkipped() || HasFatalFailure())
        return;
    const ino_t inode = statOf(old).st_ino;
    for (int n = 0;; ++n) {
        const int fd = ::open(QFile::encodeName(folder.filePath(QString::number(n))).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        ::close(fd);
    }

    EXPECT_EQ(saveOverOld(), (Messages{{"File error", "cannot write\r\n" + old}}));
    EXPECT_EQ(readBytes(old), kOldContent);
    EXPECT_EQ(statOf(old).st_ino, inode);
}

// ext4 keeps a small folder in its inode; with the inode's extra fields set to 160 bytes, such
// a folder of five names shows 768 bytes.
TEST(FolderOfTheRightSize, IsAWrongSize)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a file system image";
    const QTemporaryDir images;
    const QTemporaryDir folder;
    const QString image = images.filePath("disk.img");
    ASSERT_TRUE(makeImage(image, 8192, {"-t", "ext4", "-O", "inline_data,^has_journal", "-I", "1024"}));
    for (const char* field : {"want_extra_isize", "min_extra_isize"})
        ASSERT_TRUE(runProgram("debugfs", {"-w", "-R", QStringLiteral("ssv %1 160").arg(field), image}));
    const PrivateMount mount(folder.path(), "ext4", "", image);
    if (!mount.holds())
        GTEST_SKIP() << "cannot mount a file system image here";
    const QString pictureFolder = folder.filePath("pic.vtl");
    ASSERT_TRUE(QDir(folder.path()).mkdir("pic.vtl"));
    for (int n = 0; n < 5; ++n)
        writeBytes(pictureFolder + "/" + QString::number(n), {});
    ASSERT_EQ(statOf(pictureFolder).st_size, kNativeFileBytes);

    Picture picture;
    const Picture before = picture;
    EXPECT_EQ(readIndexFile(pictureFolder, picture), ReadResult::WrongSize);
    EXPECT_EQ(readAttributeFile(pictureFolder, picture), ReadResult::WrongSize);
    ViewRaster raster{};
    ScriptedHost host;
    FileCommands commands(picture, viewOf(raster), host, folder.path());
    host.answers.push_back({pictureFolder, 1});
    commands.openCommand();
    EXPECT_EQ(host.messages, (Messages{{"File size", "Wrong size!"}}));
    EXPECT_EQ(picture.screen, before.screen);
    EXPECT_EQ(host.redraws, 0);
}

}  // namespace
