#include <gtest/gtest.h>

#include <csignal>

#include <QProcess>
#include <QTemporaryDir>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include "files/bmp_file.h"
#include "files/native_files.h"
#include "files/png_file.h"
#include "files/tape_file.h"
#include "tests/files/file_system_support.h"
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

bool saved(SaveResult result) { return result == SaveResult::Saved; }

const Writer kWriters[] = {
    {"vtl", [](const QString& p, const Picture& pic, const ViewRaster&) { return saved(writeIndexFile(p, pic)); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(indexFileBytes(pic)); }},
    {"atr", [](const QString& p, const Picture& pic, const ViewRaster&) { return saved(writeAttributeFile(p, pic)); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(attributeFileBytes(pic)); }},
    {"scr", [](const QString& p, const Picture& pic, const ViewRaster&) { return saved(writeScreenFile(p, pic)); },
     [](const Picture& pic, const ViewRaster&) { return asBytes(screenFileBytes(pic)); }},
    {"tap", [](const QString& p, const Picture& pic, const ViewRaster&) { return saved(writeTapeFile(p, pic)); },
     [](const Picture& pic, const ViewRaster&) { return tapeFileBytes(pic); }},
    {"bmp", [](const QString& p, const Picture&, const ViewRaster& r) { return saved(exportBmp(p, r)); },
     [](const Picture&, const ViewRaster& r) { return concat(bmpHeader(), asBytes(r.pixels)); }},
    {"png", [](const QString& p, const Picture&, const ViewRaster& r) { return saved(exportPng(p, r)); },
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

// A new file gets what any new file gets: 0666 less the umask.
TEST_P(SaveFileTest, NewFileTakesTheModeTheUmaskLeaves)
{
    const mode_t saved = ::umask(022);
    const bool written = write(target());
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(statOf(target()).st_mode & 07777, 0644u);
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
    explicit ReadOnlyFile(const QString& path) : path_(path)
    {
        ::chmod(QFile::encodeName(path_).constData(), 0444);
        immutable_ = ::geteuid() == 0 && setImmutable(path_, true);
    }
    ~ReadOnlyFile()
    {
        if (immutable_)
            setImmutable(path_, false);
    }
    bool holds() const { return ::access(QFile::encodeName(path_).constData(), W_OK) != 0; }

private:
    QString path_;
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
    const PrivateMount medium(dir.path(), "tmpfs", "size=64k");
    if (!medium.holds())
        GTEST_SKIP() << "cannot mount a small file system here";

    writeBytes(target(), kOldContent);
    const QString filler = dir.filePath("filler");
    writeBytes(filler, Bytes(64 * 1024, 0xEE));  // takes all the room that is left
    const Bytes fillerContent = readBytes(filler);

    EXPECT_FALSE(write(target()));
    EXPECT_EQ(readBytes(target()), kOldContent);
    EXPECT_EQ(readBytes(filler), fillerContent);
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);
}

// Longer than any writer's output, so a file written in place must also be cut short.
const Bytes kLongOldContent(1024 * 1024, 0xEE);

TEST_P(SaveFileTest, HardLinkedNamesStayOneFile)
{
    const QString other = dir.filePath("other");
    writeBytes(target(), kLongOldContent);
    ASSERT_EQ(::link(QFile::encodeName(target()).constData(), QFile::encodeName(other).constData()), 0);

    ASSERT_TRUE(write(target()));
    const Bytes expected = GetParam().expected(picture, raster);
    EXPECT_EQ(readBytes(target()), expected);
    EXPECT_EQ(readBytes(other), expected);
    EXPECT_EQ(statOf(target()).st_ino, statOf(other).st_ino);
    EXPECT_EQ(statOf(target()).st_nlink, 2u);
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);
}

// A file of one link whose owner the saver can give a new file is replaced whole, and the new
// file takes the old owner, group and mode. Root can give any owner, so for root the other
// user's file is replaced too; giving it clears a set-user-id bit, which must come back.
TEST_P(SaveFileTest, ReplacedFileKeepsOwnerGroupAndMode)
{
    struct Case {
        const char* name;
        std::optional<uid_t> owner;  // another user's, and group of the same number; root only
        mode_t mode;
    };
    const Case cases[] = {
        {"own file", std::nullopt, 0640},
        {"another user's set-user-id file", 12345, 04604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner && ::geteuid() != 0)
            continue;
        const QByteArray name = QFile::encodeName(target());
        writeBytes(target(), kOldContent);
        if (c.owner) {
            ASSERT_EQ(::chown(name.constData(), *c.owner, *c.owner), 0);
        }
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);  // after chown, which clears set-id bits
        const struct stat before = statOf(target());

        ASSERT_TRUE(write(target()));
        const struct stat after = statOf(target());
        EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.owner.value_or(::geteuid()));
        EXPECT_EQ(after.st_gid, c.owner.value_or(before.st_gid));
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(entriesOf(dir.path()).size(), 1);
    }
}

// A saver who may write another user's file but cannot give a new file that owner writes
// the file itself. Needs root to play the two users.
TEST_P(SaveFileTest, FileWhoseOwnerCannotBeKeptIsWrittenInPlace)
{
    constexpr uid_t kOwner = 23456;
    constexpr uid_t kSaver = 12345;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two other users";
    const QByteArray name = QFile::encodeName(target());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    writeBytes(target(), kOldContent);
    ASSERT_EQ(::chown(name.constData(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(name.constData(), 0666), 0);
    const struct stat before = statOf(target());

    const ChildResult saved = runInChild([&] { return write(target()); }, kSaver);
    if (saved == ChildResult::NotStarted)
        GTEST_SKIP() << "cannot act as another user here";
    ASSERT_EQ(saved, ChildResult::True);
    const struct stat after = statOf(target());
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kOwner);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(entriesOf(dir.path()).size(), 1);
}

bool makeSocket(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// None of these takes a picture: a FIFO would wait for a reader, a device (here one that
// swallows everything) would report the lost bytes as saved. Each is refused at once and
// stays what it was.
TEST_P(SaveFileTest, NonRegularFileIsRefusedAtOnceAndLeftAlone)
{
    struct Case {
        const char* name;
        mode_t kind;
        bool (*make)(const QByteArray& path);
    };
    const Case cases[] = {
        {"FIFO", S_IFIFO, [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; }},
        {"null device", S_IFCHR,
         [](const QByteArray& p) { return ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
        {"folder", S_IFDIR, [](const QByteArray& p) { return ::mkdir(p.constData(), 0777) == 0; }},
        {"socket", S_IFSOCK, makeSocket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picture.") + GetParam().name);
        if (!c.make(QFile::encodeName(path)))
            continue;  // a device node needs root
        EXPECT_EQ(runInChild([&] { return write(path); }), ChildResult::False);
        EXPECT_EQ(statOf(path).st_mode & S_IFMT, c.kind);
        EXPECT_EQ(entriesOf(folder.path()), QStringList{QFileInfo(path).fileName()});
    }
}

// A FIFO with a reader waiting would not block an open, so this shows it is judged by its
// kind before it is opened: a writer that had come and gone would leave the reader a hang-up.
TEST_P(SaveFileTest, FifoWithAReaderIsNeverOpened)
{
    const QByteArray name = QFile::encodeName(target());
    ASSERT_EQ(::mkfifo(name.constData(), 0666), 0);
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    EXPECT_EQ(runInChild([&] { return write(target()); }), ChildResult::False);
    pollfd waiting{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "revents " << waiting.revents;
    ::close(reader);
}

// A folder that takes no new entries: immutable for root, whom permission bits do not stop,
// read-only for anyone else.
class NoNewEntries {
public:
    explicit NoNewEntries(const QString& folder) : folder_(folder)
    {
        if (::geteuid() == 0)
            immutable_ = setImmutable(folder_, true);
        else
            ::chmod(QFile::encodeName(folder_).constData(), 0555);
    }
    ~NoNewEntries()
    {
        if (immutable_)
            setImmutable(folder_, false);
        else
            ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }
    bool holds() const { return ::access(QFile::encodeName(folder_).constData(), W_OK) != 0; }

private:
    QString folder_;
    bool immutable_ = false;
};

TEST_P(SaveFileTest, WritableFileInAFolderThatTakesNoNewEntriesIsSaved)
{
    writeBytes(target(), kOldContent);
    const ino_t inode = statOf(target()).st_ino;
    const NoNewEntries closed(dir.path());
    if (!closed.holds())
        GTEST_SKIP() << "cannot close a folder to new entries for this user on this file system";

    ASSERT_TRUE(write(target()));
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_EQ(statOf(target()).st_ino, inode);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target()).fileName()});
}

// A file written in place claims its room before it changes a byte, so a full medium leaves
// it whole. Same small tmpfs as above.
TEST_P(SaveFileTest, FullMediumKeepsAHardLinkedFileWhole)
{
    constexpr std::size_t kPageBytes = 4096;  // what the old file already holds on tmpfs
    if (GetParam().expected(picture, raster).size() <= kPageBytes)
        GTEST_SKIP() << "fits in the room the old file already holds";
    const PrivateMount medium(dir.path(), "tmpfs", "size=64k");
    if (!medium.holds())
        GTEST_SKIP() << "cannot mount a small file system here";

    const QString other = dir.filePath("other");
    writeBytes(target(), kOldContent);
    ASSERT_EQ(::link(QFile::encodeName(target()).constData(), QFile::encodeName(other).constData()), 0);
    writeBytes(dir.filePath("filler"), Bytes(64 * 1024, 0xEE));  // takes all the room that is left

    EXPECT_FALSE(write(target()));
    EXPECT_EQ(readBytes(target()), kOldContent);
    EXPECT_EQ(readBytes(other), kOldContent);
    EXPECT_EQ(entriesOf(dir.path()).size(), 3);
}

// ramfs reserves no room in advance; there the save goes ahead on the free room it reports.
TEST_P(SaveFileTest, InPlaceSaveWorksWhereRoomCannotBeReserved)
{
    const PrivateMount medium(dir.path(), "ramfs", "");
    if (!medium.holds())
        GTEST_SKIP() << "cannot mount a file system here";
    const QString other = dir.filePath("other");
    writeBytes(target(), kOldContent);
    ASSERT_EQ(::link(QFile::encodeName(target()).constData(), QFile::encodeName(other).constData()), 0);

    EXPECT_TRUE(write(target()));
    EXPECT_EQ(readBytes(other), GetParam().expected(picture, raster));
}

// A link stays a link and the name it leads to gets the bytes, whether a file stands there
// yet or not.
TEST_P(SaveFileTest, SymbolicLinkStaysALinkAndItsTargetTakesTheBytes)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    const Case cases[] = {{"link to a file", true}, {"dangling link", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        const QString link = folder.filePath("link");
        const QString linked = folder.filePath("linked");
        if (c.targetExists)
            writeBytes(linked, kOldContent);
        ASSERT_EQ(::symlink("linked", QFile::encodeName(link).constData()), 0);

        ASSERT_TRUE(write(link));
        EXPECT_TRUE(S_ISLNK(statOf(link).st_mode));
        EXPECT_EQ(QFile::symLinkTarget(link), linked);
        EXPECT_EQ(readBytes(linked), GetParam().expected(picture, raster));
        EXPECT_EQ(entriesOf(folder.path()), (QStringList{"link", "linked"}));
    }
}

// Each link of a chain leads on; the name at its end gets the bytes, and every link stays.
TEST_P(SaveFileTest, ChainOfLinksWritesTheFileAtItsEnd)
{
    const QByteArray first = QFile::encodeName(dir.filePath("first"));
    const QByteArray second = QFile::encodeName(dir.filePath("second"));
    ASSERT_EQ(::symlink("second", first.constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("linked")).constData(), second.constData()), 0);
    writeBytes(dir.filePath("linked"), kOldContent);

    ASSERT_TRUE(write(dir.filePath("first")));
    EXPECT_EQ(readBytes(dir.filePath("linked")), GetParam().expected(picture, raster));
    EXPECT_TRUE(S_ISLNK(statOf(dir.filePath("first")).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(dir.filePath("second")).st_mode));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"first", "linked", "second"}));
}

// 247 letters and the extension: 251 bytes, close to the 255 a name may have. The second save
// replaces the file the first one made.
TEST_P(SaveFileTest, LongNameIsSavedAgainAndAgain)
{
    const QString name = QString(247, QLatin1Char('l')) + QStringLiteral(".") + GetParam().name;
    ASSERT_EQ(QFile::encodeName(name).size(), 251);
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(write(dir.filePath(name)));
        EXPECT_EQ(readBytes(dir.filePath(name)), GetParam().expected(picture, raster));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{name});
    }
}

// A file mounted over the name cannot be renamed over; it is written in place instead.
TEST_P(SaveFileTest, FileMountedAtTheNameIsWrittenInPlace)
{
    const QString source = dir.filePath("source");
    writeBytes(source, kOldContent);
    writeBytes(target(), kOldContent);
    const QByteArray name = QFile::encodeName(target());
    if (!enterPrivateMountNamespace() ||
        ::mount(QFile::encodeName(source).constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot mount here";

    EXPECT_TRUE(write(target()));
    ::umount2(name.constData(), MNT_DETACH);
    EXPECT_EQ(readBytes(source), GetParam().expected(picture, raster));
    EXPECT_EQ(readBytes(target()), kOldContent);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{QFileInfo(target()).fileName(), "source"}));
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("(%1 failed)").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Another user's write access and a user attribute, kept by the file after a save. The
// group's own entry stays read-only: the mask alone gives rw.
TEST_P(SaveFileTest, AclAndUserAttributesAreKept)
{
    constexpr uid_t kOtherUser = 12345;
    writeBytes(target(), kOldContent);
    ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), 0640), 0);
    if (runTool("setfacl", {"-m", QStringLiteral("u:%1:rw").arg(kOtherUser), target()}).startsWith('(') ||
        runTool("setfattr", {"-n", "user.origin", "-v", "camera", target()}).startsWith('('))
        GTEST_SKIP() << "no ACLs or user attributes on this file system";

    ASSERT_TRUE(write(target()));
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_EQ(runTool("getfacl", {"--omit-header", "--numeric", target()}),
              "user::rw-\nuser:12345:rw-\ngroup::r--\nmask::rw-\nother::---\n\n");
    EXPECT_EQ(runTool("getfattr", {"--only-values", "-n", "user.origin", target()}), "camera");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(target()).fileName()});
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const auto writable = [&] { return ::access(QFile::encodeName(target()).constData(), W_OK) == 0; };
        EXPECT_EQ(runInChild(writable, kOtherUser), ChildResult::True);
    }
}

// A folder's default ACL gives every new file its entries; a file that had none stays so.
TEST_P(SaveFileTest, FileWithoutAnAclGetsNoneFromItsFolder)
{
    writeBytes(target(), kOldContent);
    if (runTool("setfacl", {"-d", "-m", "u:12345:rw", dir.path()}).startsWith('(') ||
        runTool("setfacl", {"-b", target()}).startsWith('('))
        GTEST_SKIP() << "no ACLs on this file system";
    ASSERT_EQ(::chmod(QFile::encodeName(target()).constData(), 0644), 0);

    ASSERT_TRUE(write(target()));
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_EQ(runTool("getfacl", {"--omit-header", "--numeric", target()}), "user::rw-\ngroup::r--\nother::r--\n\n");
    EXPECT_EQ(statOf(target()).st_mode & 07777, 0644u);
}

// A saver in a shared group keeps a file of that group, not of the saver's own, and its mode.
// Needs root to play the user.
TEST_P(SaveFileTest, SharedGroupIsKept)
{
    constexpr uid_t kSaver = 12345;
    constexpr gid_t kSharedGroup = 23456;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QByteArray name = QFile::encodeName(target());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    writeBytes(target(), kOldContent);
    ASSERT_EQ(::chown(name.constData(), kSaver, kSharedGroup), 0);
    ASSERT_EQ(::chmod(name.constData(), 0660), 0);
    const ino_t inode = statOf(target()).st_ino;

    const ChildResult saved = runInChild([&] { return write(target()); }, kSaver, {kSharedGroup});
    if (saved == ChildResult::NotStarted)
        GTEST_SKIP() << "cannot act as another user here";
    ASSERT_EQ(saved, ChildResult::True);
    const struct stat after = statOf(target());
    EXPECT_EQ(readBytes(target()), GetParam().expected(picture, raster));
    EXPECT_NE(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, kSaver);
    EXPECT_EQ(after.st_gid, kSharedGroup);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
}

INSTANTIATE_TEST_SUITE_P(AllWriters, SaveFileTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

}  // namespace
