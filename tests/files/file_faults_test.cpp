// Open and Save when the system calls under them fail or the file changes between the
// checks: a failed sync or rename, a file that grows or becomes a FIFO after its size was
// checked, a read that fails. The faults come from call_faults.cpp.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "files/file_commands.h"
#include "files/native_files.h"
#include "tests/files/call_faults.h"
#include "tests/files/file_system_support.h"
#include "tests/files/file_test_support.h"
#include "tests/files/scripted_host.h"

namespace {

constexpr int kIndexType = 0;
const Bytes kOldContent = {'o', 'l', 'd'};

class FileFaultsTest : public ::testing::Test {
protected:
    FileFaultsTest() { clearTo(picture, 11); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void open(const QString& name)
    {
        host.answers.push_back({path(name), kIndexType});
        commands.openCommand();
    }
    void save(const QString& name)
    {
        host.answers.push_back({path(name), kIndexType});
        commands.saveCommand();
    }
    Messages cannotWrite(const QString& name) const { return {{"File error", "cannot write\r\n" + path(name)}}; }

    QTemporaryDir dir;
    Picture picture;
    ViewRaster raster{};
    ScriptedHost host;
    FileCommands commands{picture, viewOf(raster), host, dir.path()};
    CallFaults faults;
};

// Bytes the disk did not take are no save, whichever way the file was written.
TEST_F(FileFaultsTest, FailedSyncIsAFileErrorOnEitherWay)
{
    struct Case {
        const char* name;
        bool hardLinked;  // written in place
    };
    for (const Case c : {Case{"replaced", false}, Case{"in place", true}}) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir folder;
        const QString file = folder.filePath("pic.vtl");
        writeBytes(file, kOldContent);
        if (c.hardLinked) {
            const QByteArray other = QFile::encodeName(folder.filePath("other"));
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), other.constData()), 0);
        }
        host.messages.clear();
        faults.syncError = EIO;
        host.answers.push_back({file, kIndexType});
        commands.saveCommand();
        faults.syncError = 0;
        EXPECT_EQ(host.messages, (Messages{{"File error", "cannot write\r\n" + file}}));
        if (!c.hardLinked) {
            EXPECT_EQ(readBytes(file), kOldContent);
            EXPECT_EQ(entriesOf(folder.path()), QStringList{"pic.vtl"});
        }
    }
}

TEST_F(FileFaultsTest, FailedRenameIsAFileErrorAndLeavesNothingBehind)
{
    faults.linkError = EIO;
    faults.renameError = EIO;
    save("new");
    EXPECT_EQ(host.messages, cannotWrite("new.vtl"));
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());

    host.messages.clear();
    writeBytes(path("old.vtl"), kOldContent);
    save("old");
    EXPECT_EQ(host.messages, cannotWrite("old.vtl"));
    EXPECT_EQ(readBytes(path("old.vtl")), kOldContent);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"old.vtl"});
}

// The size is checked before the open; what the open then finds is read only if it is still
// that file. A FIFO with no writer would block the open and the read for good.
TEST_F(FileFaultsTest, FileChangedAfterItsSizeWasCheckedIsAWrongSize)
{
    struct Case {
        const char* name;
        void (*change)(const QByteArray& name);
    };
    const Case cases[] = {
        {"grown by a byte", [](const QByteArray& name) { writeBytes(QFile::decodeName(name), Bytes(kCells + 1, 1)); }},
        {"cut by a byte", [](const QByteArray& name) { writeBytes(QFile::decodeName(name), Bytes(kCells - 1, 1)); }},
        {"made a FIFO",
         [](const QByteArray& name) {
             ::unlink(name.constData());
             ::mkfifo(name.constData(), 0666);
         }},
    };
    const Picture before = picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray name = QFile::encodeName(path("pic.vtl"));
        ::unlink(name.constData());
        writeBytes(path("pic.vtl"), Bytes(kCells, 1));
        faults.watchedPath = name.toStdString();
        faults.beforeWatchedOpen = [&] { c.change(name); };
        const auto refused = [&] {
            open("pic.vtl");
            return host.messages == Messages{{"File size", "Wrong size!"}} && host.redraws == 0 &&
                   picture.cells == before.cells;
        };
        EXPECT_EQ(runInChild(refused), ChildResult::True);
    }
}

// A file that grows while it is read, after its size was checked and it was opened: the
// read asks for a byte more than a picture holds, so the growth shows.
TEST_F(FileFaultsTest, FileGrowingWhileItIsReadIsAWrongSize)
{
    writeBytes(path("pic.vtl"), Bytes(kCells, 1));
    faults.watchedPath = QFile::encodeName(path("pic.vtl")).toStdString();
    faults.afterWatchedRead = [&] {
        QFile grown(path("pic.vtl"));
        ASSERT_TRUE(grown.open(QIODevice::Append));
        ASSERT_EQ(grown.write("\x01", 1), 1);
    };
    const Picture before = picture;
    open("pic.vtl");
    EXPECT_EQ(host.messages, (Messages{{"File size", "Wrong size!"}}));
    EXPECT_EQ(picture.cells, before.cells);
    EXPECT_EQ(host.redraws, 0);
    EXPECT_EQ(readBytes(path("pic.vtl")).size(), std::size_t(kCells + 1));
}

// A program killed while its new file goes to the disk leaves no trace: the new file had no
// name yet.
TEST_F(FileFaultsTest, SaveKilledPartWayLeavesNothingBehind)
{
    writeBytes(path("pic.vtl"), kOldContent);
    const auto killedWhileSyncing = [&] {
        faults.duringSync = [] { ::raise(SIGKILL); };
        save("pic");
        return true;
    };
    EXPECT_EQ(runInChild(killedWhileSyncing), ChildResult::Crashed);
    EXPECT_EQ(readBytes(path("pic.vtl")), kOldContent);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"pic.vtl"});
}

// Kernels before 6.10 let only a privileged caller link a file by its descriptor alone; every
// other user's new file takes its name through /proc's link to the descriptor.
TEST_F(FileFaultsTest, NewFileTakesItsNameWhereOnlyPrivilegeLinksByDescriptor)
{
    faults.linkByDescriptorRefused = true;
    writeBytes(path("old.vtl"), kOldContent);
    save("new");
    save("old");
    EXPECT_EQ(host.messages, Messages{});
    const Bytes expected(indexFileBytes(picture).begin(), indexFileBytes(picture).end());
    EXPECT_EQ(readBytes(path("new.vtl")), expected);
    EXPECT_EQ(readBytes(path("old.vtl")), expected);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"new.vtl", "old.vtl"}));
}

// Another made a file at the hidden name the save picked first for its new file: that file
// stays as it was, and the save takes another name.
TEST_F(FileFaultsTest, TemporaryNameTakenByAnotherIsPassedOver)
{
    writeBytes(path("pic.vtl"), kOldContent);
    faults.takeFirstLinkName = true;
    save("pic");
    EXPECT_EQ(host.messages, Messages{});
    EXPECT_EQ(readBytes(path("pic.vtl")), Bytes(indexFileBytes(picture).begin(), indexFileBytes(picture).end()));
    const QStringList entries = entriesOf(dir.path());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].startsWith(".vantrel-")) << entries[0].toStdString();
    EXPECT_EQ(readBytes(path(entries[0])), (Bytes{'a', 'n', 'o', 't', 'h', 'e', 'r', '\'', 's'}));
    EXPECT_EQ(entries[1], "pic.vtl");
}

// A file written in place whose end cannot be cut holds the whole new picture and then old
// bytes; the message says exactly that, not that nothing was written.
TEST_F(FileFaultsTest, CutThatFailsAfterAWholeWriteSaysSo)
{
    const Bytes longOld(1200, 0xEE);
    writeBytes(path("pic.vtl"), longOld);
    ASSERT_EQ(::link(QFile::encodeName(path("pic.vtl")).constData(), QFile::encodeName(path("other")).constData()),
              0);
    faults.truncateError = EIO;
    save("pic");
    faults.truncateError = 0;
    EXPECT_EQ(host.messages,
              (Messages{{"File error", "the picture was written, but the old file was longer and its end could not "
                                       "be cut off:\r\n" +
                                           path("pic.vtl")}}));
    const Bytes written = readBytes(path("other"));
    ASSERT_EQ(written.size(), 1200u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + kCells),
              Bytes(indexFileBytes(picture).begin(), indexFileBytes(picture).end()));
}

TEST_F(FileFaultsTest, ReadErrorIsCannotRead)
{
    writeBytes(path("pic.vtl"), Bytes(kCells, 1));
    faults.watchedPath = QFile::encodeName(path("pic.vtl")).toStdString();
    faults.watchedReadError = EIO;
    const Picture before = picture;
    open("pic.vtl");
    EXPECT_EQ(host.messages, (Messages{{"File open", "cannot read:\r\n" + path("pic.vtl")}}));
    EXPECT_EQ(picture.cells, before.cells);
    EXPECT_EQ(host.redraws, 0);
}

}  // namespace
