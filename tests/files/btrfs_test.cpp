// Saves on btrfs, which writes every overwritten block to new room: a small image in mixed
// mode (data and metadata share its room) on a loop device, and a subvolume held by a quota
// group, both made and mounted by the test. Needs root to mount.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "files/bmp_file.h"
#include "files/file_commands.h"
#include "files/native_files.h"
#include "tests/files/file_system_support.h"
#include "tests/files/file_test_support.h"
#include "tests/files/scripted_host.h"

namespace {

constexpr qint64 kImageBytes = 120 * 1024 * 1024;
constexpr int kSaveIndexType = 0;
constexpr int kSaveBmpType = 3;
constexpr int kBmpBytes = 589878;

struct SaveCase {
    const char* name;
    int type;
    const char* file;
    int oldBytes;  // longer than the new content for the index file, so a cut is needed
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const SaveCase kCases[] = {
    {"bmp", kSaveBmpType, "old.bmp", kBmpBytes},
    {"vtl", kSaveIndexType, "old.vtl", 1200},
};

// A file of the given bytes, on the disk; false once the medium or the quota has no room.
bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        ::unlink(QFile::encodeName(path).constData());
    return written;
}

// Fills the folder's file system or quota with files until none fits even after a commit;
// the names, last made last. btrfs stops taking data some megabytes before its free-room
// figure reaches zero, so big files fill it first, then the last few of them make way for
// small ones: the small ones, freed one by one, step across what a save needs.
QStringList fillUp(const QString& folder)
{
    constexpr int kTriesAfterCommit = 3;
    constexpr int kBigMadeWay = 4;
    QStringList fillers;
    for (const int bytes : {1024 * 1024, 64 * 1024}) {
        const QByteArray content(bytes, char(0xAA));
        for (int failures = 0; failures < kTriesAfterCommit;) {
            const QString name = folder + QStringLiteral("/filler%1").arg(fillers.size());
            if (writeSynced(name, content)) {
                fillers.append(name);
                failures = 0;
            } else {
                ++failures;
                syncFileSystem(folder);
            }
        }
        for (int n = 0; n < kBigMadeWay && bytes > 64 * 1024 && !fillers.isEmpty(); ++n)
            ::unlink(QFile::encodeName(fillers.takeLast()).constData());
        syncFileSystem(folder);
    }
    return fillers;
}

void removeAndCommit(const QString& file)
{
    ASSERT_EQ(::unlink(QFile::encodeName(file).constData()), 0);
    syncFileSystem(QFileInfo(file).path());
}

class BtrfsTest : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount a file system image";
        if (QStandardPaths::findExecutable("mkfs.btrfs").isEmpty())
            GTEST_SKIP() << "no mkfs.btrfs here";
        // The image lives in memory: 120 MiB filled up through a loop device would otherwise
        // keep the disk busy for every other test running meanwhile.
        imagesInMemory = std::make_unique<PrivateMount>(images.path(), "tmpfs", "size=130m");
        if (!imagesInMemory->holds())
            GTEST_SKIP() << "cannot mount tmpfs here";
        const QString image = images.filePath("b.img");
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kImageBytes));
        file.close();
        ASSERT_TRUE(runProgram("mkfs.btrfs", {"-q", "--mixed", image}));
        mount = std::make_unique<PrivateMount>(folder.path(), "btrfs", "", image);
        if (!mount->holds())
            GTEST_SKIP() << "cannot mount btrfs here";
        clearTo(picture, 11);
    }

    // The Save command's messages; none when it saved.
    Messages save(const QString& path, int type)
    {
        ScriptedHost host;
        FileCommands commands(picture, viewOf(raster), host, folder.path());
        host.answers.push_back({path, type});
        commands.saveCommand();
        return host.messages;
    }

    Bytes expected(int type) const
    {
        return type == kSaveBmpType ? concat(bmpHeader(), Bytes(raster.pixels.begin(), raster.pixels.end()))
                                    : Bytes(indexFileBytes(picture).begin(), indexFileBytes(picture).end());
    }

    // From a full disk or quota, frees room one small file at a time until the save works.
    // Until then every save fails with the command's message, leaving the old file whole and
    // nothing beside it.
    void sweep(const QString& workFolder);

    QTemporaryDir images;
    QTemporaryDir folder;
    std::unique_ptr<PrivateMount> imagesInMemory;
    std::unique_ptr<PrivateMount> mount;
    Picture picture;
    const ViewRaster raster = noiseRaster();
};

void BtrfsTest::sweep(const QString& workFolder)
{
    const QString old = workFolder + "/" + GetParam().file;
    const Bytes oldContent(std::size_t(GetParam().oldBytes), 0xEE);
    writeBytes(old, oldContent);
    QStringList fillers = fillUp(workFolder);
    ASSERT_FALSE(fillers.isEmpty());
    int refused = 0;
    for (;;) {
        SCOPED_TRACE(testing::Message() << fillers.size() << " fillers, " << refused << " refused");
        const Messages messages = save(old, GetParam().type);
        if (messages.empty()) {
            EXPECT_EQ(readBytes(old), expected(GetParam().type));
            EXPECT_EQ(entriesOf(workFolder).size(), fillers.size() + 1);
            break;
        }
        ++refused;
        ASSERT_EQ(messages, (Messages{{"File error", "cannot write\r\n" + old}}));
        ASSERT_EQ(readBytes(old), oldContent);
        ASSERT_EQ(entriesOf(workFolder).size(), fillers.size() + 1);
        ASSERT_FALSE(fillers.isEmpty()) << "never saved";
        removeAndCommit(fillers.takeLast());
    }
    // The sweep crossed what the save needs.
    EXPECT_GT(refused, 0);
}

TEST_P(BtrfsTest, NearlyFullKeepsTheOldFileWholeOrSavesWhole) { sweep(folder.path()); }

TEST_P(BtrfsTest, OverQuotaKeepsTheOldFileWholeOrSavesWhole)
{
    const QString limited = folder.filePath("limited");
    ASSERT_TRUE(runProgram("btrfs", {"quota", "enable", folder.path()}));
    ASSERT_TRUE(runProgram("btrfs", {"-q", "subvolume", "create", limited}));
    ASSERT_TRUE(runProgram("btrfs", {"qgroup", "limit", "2M", limited}));
    sweep(limited);
}

// A file with a second name is written in place, and there an overwrite needs new room that
// nothing can claim first: it is refused even with room to spare, so a full disk never meets
// it half-written.
TEST_P(BtrfsTest, HardLinkedFileIsLeftAloneWithAReason)
{
    const QString old = folder.filePath(GetParam().file);
    const QString other = folder.filePath("other");
    const Bytes oldContent(std::size_t(GetParam().oldBytes), 0xEE);
    writeBytes(old, oldContent);
    ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(other).constData()), 0);

    EXPECT_EQ(save(old, GetParam().type),
              (Messages{{"File error",
                         "cannot write in place on a file system that needs new room for every overwrite, where a "
                         "full disk could damage the file; it is unchanged:\r\n" +
                             old}}));
    EXPECT_EQ(readBytes(old), oldContent);
    EXPECT_EQ(readBytes(other), oldContent);
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{GetParam().file, "other"}));
}

// A file marked not to be copied on write is overwritten where it lies, so there a claim of
// room holds as elsewhere, and a file with a second name is written in place.
TEST_P(BtrfsTest, HardLinkedFileMarkedNoCopyOnWriteIsWrittenInPlace)
{
    const QString old = folder.filePath(GetParam().file);
    const QString other = folder.filePath("other");
    writeBytes(old, {});
    if (!setFileFlag(old, FS_NOCOW_FL, true))
        GTEST_SKIP() << "cannot mark a file not to be copied on write here";
    writeBytes(old, Bytes(std::size_t(GetParam().oldBytes), 0xEE));
    ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(other).constData()), 0);

    EXPECT_EQ(save(old, GetParam().type), Messages{});
    EXPECT_EQ(readBytes(old), expected(GetParam().type));
    EXPECT_EQ(readBytes(other), expected(GetParam().type));
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{GetParam().file, "other"}));
}

INSTANTIATE_TEST_SUITE_P(Types, BtrfsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace
