// Saves where a file system or folder does something of its own, each mounted by the test in
// a mount namespace of its own: a folder that only grows (append-only), overlayfs, which
// copies a lower file up when it is opened, FAT in user space, and a path near the longest
// the system takes. Needs root to mount.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/vfs.h>

#include "files/bmp_file.h"
#include "files/file_commands.h"
#include "files/native_files.h"
#include "tests/files/call_faults.h"
#include "tests/files/file_system_support.h"
#include "tests/files/file_test_support.h"
#include "tests/files/scripted_host.h"

namespace {

constexpr int kIndexType = 0;
constexpr int kBmpType = 3;
const Bytes kOldContent(1200, 0xEE);

class QuirksTest : public ::testing::Test {
protected:
    QuirksTest()
    {
        clearTo(picture, 11);
        setCellIndex(picture, 5, 40);
    }
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to mount";
    }

    // The Save command's messages; none when it saved.
    Messages save(const QString& path, int type = kIndexType)
    {
        ScriptedHost host;
        FileCommands commands(picture, viewOf(raster), host, folder.path());
        host.answers.push_back({path, type});
        commands.saveCommand();
        return host.messages;
    }
    Bytes indexBytes() const { return Bytes(indexFileBytes(picture).begin(), indexFileBytes(picture).end()); }
    Bytes bmpBytes() const { return concat(bmpHeader(), Bytes(raster.pixels.begin(), raster.pixels.end())); }

    QTemporaryDir folder;
    Picture picture;
    const ViewRaster raster = noiseRaster();
};

// An append-only folder takes new names but lets none go: a temporary given a name there
// could never be renamed or removed again. The file there is written in place, and a new one
// takes its name once it is whole.
TEST_F(QuirksTest, AppendOnlyFolderIsSavedInAndKeepsNoTemporary)
{
    const PrivateMount medium(folder.path(), "tmpfs", "size=4m");
    if (!medium.holds())
        GTEST_SKIP() << "cannot mount tmpfs here";
    const QString closed = folder.filePath("d");
    ASSERT_TRUE(QDir(folder.path()).mkdir("d"));
    ASSERT_EQ(save(closed + "/pic"), Messages{});
    if (!setFileFlag(closed, FS_APPEND_FL, true))
        GTEST_SKIP() << "no append-only folders on this file system";
    clearTo(picture, 30);

    const Messages again = save(closed + "/pic");
    const Messages other = save(closed + "/new", kBmpType);
    setFileFlag(closed, FS_APPEND_FL, false);
    EXPECT_EQ(again, Messages{});
    EXPECT_EQ(other, Messages{});
    EXPECT_EQ(readBytes(closed + "/pic.vtl"), indexBytes());
    EXPECT_EQ(readBytes(closed + "/new.bmp"), bmpBytes());
    EXPECT_EQ(entriesOf(closed), (QStringList{"new.bmp", "pic.vtl"}));
}

// Opening a lower file for writing copies it up to an inode of the upper layer; that is the
// file at the name then, not one swapped in. (Without the overlay's index, the copy-up also
// splits a hard link: the lower file's other name keeps the old picture.)
TEST_F(QuirksTest, OverlayFileCopiedUpOnOpenIsSavedTheFirstTime)
{
    const PrivateMount tmpfs(folder.path(), "tmpfs", "size=4m");
    if (!tmpfs.holds())
        GTEST_SKIP() << "cannot mount tmpfs here";
    for (const char* part : {"lower", "upper", "work", "merged"})
        ASSERT_TRUE(QDir(folder.path()).mkdir(part));
    writeBytes(folder.filePath("lower/pic.vtl"), kOldContent);
    ASSERT_EQ(::link(QFile::encodeName(folder.filePath("lower/pic.vtl")).constData(),
                     QFile::encodeName(folder.filePath("lower/other.vtl")).constData()),
              0);
    const QByteArray options = "lowerdir=" + QFile::encodeName(folder.filePath("lower")) +
                               ",upperdir=" + QFile::encodeName(folder.filePath("upper")) +
                               ",workdir=" + QFile::encodeName(folder.filePath("work"));
    const PrivateMount overlay(folder.filePath("merged"), "overlay", options.constData());
    if (!overlay.holds())
        GTEST_SKIP() << "cannot mount overlayfs here";

    const QString merged = folder.filePath("merged/pic.vtl");
    EXPECT_EQ(save(merged), Messages{});
    EXPECT_EQ(readBytes(merged), indexBytes());
    EXPECT_EQ(readBytes(folder.filePath("lower/pic.vtl")), kOldContent);
    EXPECT_EQ(entriesOf(folder.filePath("merged")), (QStringList{"other.vtl", "pic.vtl"}));
}

// FAT served by a program in user space, for as long as the object lives.
class FatInUserSpace {
public:
    FatInUserSpace(const QString& image, const QString& folder) : folder_(QFile::encodeName(folder))
    {
        constexpr int kMountWaitMs = 30000;
        constexpr int kPollMs = 10;
        if (!enterPrivateMountNamespace())
            return;
        // In the foreground, so it is this object's child and ends with the unmount.
        server_.start("fusefat", {"-f", "-o", "rw+", image, folder});
        if (!server_.waitForStarted())
            return;
        for (int waited = 0; waited < kMountWaitMs && server_.state() == QProcess::Running; waited += kPollMs) {
            struct statfs fileSystem {};
            if (::statfs(folder_.constData(), &fileSystem) == 0 && fileSystem.f_type == FUSE_SUPER_MAGIC) {
                holds_ = true;
                return;
            }
            server_.waitForFinished(kPollMs);
        }
    }
    FatInUserSpace(const FatInUserSpace&) = delete;
    FatInUserSpace& operator=(const FatInUserSpace&) = delete;
    ~FatInUserSpace()
    {
        constexpr int kEndWaitMs = 30000;
        if (holds_)
            ::umount2(folder_.constData(), MNT_DETACH);
        if (server_.state() != QProcess::NotRunning && !server_.waitForFinished(kEndWaitMs)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    bool holds() const { return holds_; }

private:
    QByteArray folder_;
    QProcess server_;
    bool holds_ = false;
};

// An 8 MiB FAT image served by fusefat at the test's folder.
class FatTest : public QuirksTest {
protected:
    void SetUp() override
    {
        QuirksTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable("fusefat").isEmpty() || QStandardPaths::findExecutable("mkfs.fat").isEmpty())
            GTEST_SKIP() << "no fusefat or mkfs.fat here";
        const QString image = images.filePath("fat.img");
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 * 1024 * 1024));
        file.close();
        ASSERT_TRUE(runProgram("mkfs.fat", {image}));
        fat = std::make_unique<FatInUserSpace>(image, folder.path());
        if (!fat->holds())
            GTEST_SKIP() << "cannot mount FAT in user space here";
    }
    void TearDown() override { fat.reset(); }

    QTemporaryDir images;
    std::unique_ptr<FatInUserSpace> fat;
};

// fusefat makes no file without a name and sets no mode: a save still replaces the file,
// under a hidden name first, and leaves nothing beside it. It refuses a cut to the length a
// file already has, which a save written in place (here, because the file is mounted over
// its own name) must not ask for.
TEST_F(FatTest, IsReplacedAndWrittenInPlace)
{

    const QString pic = folder.filePath("pic.vtl");
    const QByteArray name = QFile::encodeName(pic);
    writeBytes(pic, kOldContent);
    const ino_t before = statOf(pic).st_ino;
    EXPECT_EQ(save(pic), Messages{});
    EXPECT_EQ(readBytes(pic), indexBytes());
    EXPECT_NE(statOf(pic).st_ino, before);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"pic.vtl"});

    ASSERT_EQ(::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr), 0);
    clearTo(picture, 30);
    const Messages inPlace = save(pic);
    ::umount2(name.constData(), MNT_DETACH);
    EXPECT_EQ(inPlace, Messages{});
    EXPECT_EQ(readBytes(pic), indexBytes());
    EXPECT_EQ(entriesOf(folder.path()), QStringList{"pic.vtl"});
}

// Without files that have no name, a save killed part-way leaves its new file under a hidden
// name. The next save of that name removes it, and nothing else: not a new file another save
// of the name still holds, nor hidden files of other names.
TEST_F(FatTest, SaveAfterAKilledOneRemovesOnlyWhatItLeft)
{
    const QString pic = folder.filePath("pic.vtl");
    writeBytes(pic, kOldContent);
    const auto killedWhileSyncing = [&] {
        CallFaults faults;
        faults.duringSync = [] { ::raise(SIGKILL); };
        save(pic);
        return true;
    };
    ASSERT_EQ(runInChild(killedWhileSyncing), ChildResult::Crashed);
    const QStringList afterKill = entriesOf(folder.path());
    ASSERT_EQ(afterKill.size(), 2);
    const QString left = afterKill[0];
    ASSERT_TRUE(left.startsWith(".vantrel-")) << left.toStdString();
    EXPECT_EQ(readBytes(pic), kOldContent);

    // A save of the same name at work: its file has the same start and is held.
    const QString held = folder.filePath(left.left(left.lastIndexOf('-') + 1) + "held");
    writeBytes(held, {1});
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    writeBytes(folder.filePath(".vantrel-other"), {2});

    EXPECT_EQ(save(pic), Messages{});
    ::close(holder);
    EXPECT_EQ(readBytes(pic), indexBytes());
    EXPECT_EQ(entriesOf(folder.path()), (QStringList{QFileInfo(held).fileName(), ".vantrel-other", "pic.vtl"}));
}

// A path of 4,095 bytes, the longest the system takes, ending in a short name: folders of
// 250-letter names, a last one that fills up the rest, then "p.vtl". A hidden name beside it
// longer than "p.vtl" would not fit in a path. The file is made, then replaced, and nothing
// else is left in its folder.
TEST_F(QuirksTest, PathNearTheLongestIsSavedAndReplaced)
{
    constexpr int kLongestPath = 4095;
    constexpr int kFolderNameBytes = 250;
    const QString name = QStringLiteral("p.vtl");
    const PrivateMount medium(folder.path(), "tmpfs", "size=4m");
    if (!medium.holds())
        GTEST_SKIP() << "cannot mount tmpfs here";
    const int folderBytes = kLongestPath - 1 - int(name.size());
    QString deep = folder.path();
    while (QFile::encodeName(deep).size() < folderBytes) {
        const int room = folderBytes - int(QFile::encodeName(deep).size()) - 1;
        // Never so close to the end that a folder of no name would be left.
        const int bytes = room <= kFolderNameBytes ? room : std::min(kFolderNameBytes, room - 2);
        deep += "/" + QString(bytes, QLatin1Char('f'));
        ASSERT_EQ(::mkdir(QFile::encodeName(deep).constData(), 0755), 0);
    }
    const QString path = deep + "/" + name;
    ASSERT_EQ(QFile::encodeName(path).size(), kLongestPath);

    EXPECT_EQ(save(path), Messages{});
    EXPECT_EQ(readBytes(path), indexBytes());
    clearTo(picture, 30);
    EXPECT_EQ(save(path), Messages{});
    EXPECT_EQ(readBytes(path), indexBytes());
    EXPECT_EQ(entriesOf(deep), QStringList{name});
}

}  // namespace
