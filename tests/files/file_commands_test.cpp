/*
 * Runs the open and save commands against a real temporary folder, with a scripted host in place
 * of the user. Each test queues dialog answers, runs a command, then compares the files on disk,
 * the picture, and what the host recorded: dialog requests, messages, redraws and busy changes. A
 * command run with no answer left in the queue counts as cancelled, which several tests use to
 * look at the next dialog's request. The image exports take their pixels from a raster or a render
 * function handed to the commands, so the tests can choose those pixels freely. Two tests run the
 * open in a child process, because it could block or needs another user's rights.
 */
#include "files/file_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include "files/bmp_file.h"
#include "files/native_files.h"
#include "files/png_file.h"
#include "files/tape_file.h"
#include "render/renderer.h"
#include "tests/files/file_system_support.h"
#include "tests/files/file_test_support.h"
#include "tests/files/scripted_host.h"

namespace {

// Each description is followed by its pattern, and the position of the pair is the type number
// used throughout: for opening, 0 is vtl and 1 is atr.
const QString kOpenTypes = "vtl indexed(*.vtl)|*.vtl|ZX attributes(*.atr)|*.atr";
// Type numbers 0 to 5 in this order: vtl, atr, scr, bmp, png, tap. Moving a pair would change the
// format that each number in these tests stands for.
const QString kSaveTypes =
    "vtl indexed (*.vtl)|*.vtl|ZX attributes(*.atr)|*.atr|ZX 6912 screen(*.scr)|*.scr|Bitmap image(*.bmp)|*.bmp|"
    "Portable Network Graphics(*.png)|*.png|ZX tape(*.tap)|*.tap";

// Members are built in the order they are declared, so commands must stay last: its initializer
// uses the picture, raster, host and folder above it.
class FileCommandsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The trailing slash makes this the default path of a dialog that offers a folder but no file
    // name.
    QString folder() const { return dir.path() + "/"; }

    // Queues the user's answer before running the command, which asks for it at once. The type is
    // the pair's position in the type list.
    void open(const QString& name, int type)
    {
        host.answers.push_back({path(name), type});
        commands.openCommand();
    }
    void save(const QString& name, int type)
    {
        host.answers.push_back({path(name), type});
        commands.saveCommand();
    }
    // Compares the cells and the screen image, the two forms of the picture, so a load that
    // changed just one of them is caught as well. Undo state is not compared.
    void expectPictureUnchanged(const Picture& before) const
    {
        EXPECT_EQ(picture.cells, before.cells);
        EXPECT_EQ(picture.screen, before.screen);
    }

    QTemporaryDir dir;
    Picture picture;
    ViewRaster raster{};
    ScriptedHost host;
    FileCommands commands{picture, viewOf(raster), host, dir.path()};
};

TEST(FileTypes, DescriptionsAndExtensions)
{
    EXPECT_EQ(typeDescriptions(kOpenTypes), (QStringList{"vtl indexed(*.vtl)", "ZX attributes(*.atr)"}));
    EXPECT_EQ(typeDescriptions(kSaveTypes),
              (QStringList{"vtl indexed (*.vtl)", "ZX attributes(*.atr)", "ZX 6912 screen(*.scr)", "Bitmap image(*.bmp)",
                           "Portable Network Graphics(*.png)", "ZX tape(*.tap)"}));

    // The extension is added unless the name already ends in a dot and that extension, whatever
    // the case. Another extension counts as part of the name, so pic.atr saved as vtl becomes
    // pic.atr.vtl, and a trailing space is enough to prevent a match.
    struct Case {
        const char* name;
        const char* ext;
        const char* result;
    };
    const Case cases[] = {
        {"pic", "vtl", "pic.vtl"},
        {"PIC.VTL", "vtl", "PIC.VTL"},
        {"pic.atr", "vtl", "pic.atr.vtl"},
        {"art/pic.Png", "png", "art/pic.Png"},
        {"tap", "tap", "tap.tap"},  // shorter than ".tap": never matches
        {"", "scr", ".scr"},
        {"Bild-\u00C4.BMP", "bmp", "Bild-\u00C4.BMP"},
        {"pic.vtl ", "vtl", "pic.vtl .vtl"},
        // The long s is lower case already; only case folding would make it an s.
        {"pic.\u017Fcr", "scr", "pic.\u017Fcr.scr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ensureExtension(QString::fromUtf8(c.name), c.ext), QString::fromUtf8(c.result)) << c.name;
}

TEST_F(FileCommandsTest, OpenReadsTheChosenFileAndRedraws)
{
    Bytes bytes(kCells);
    // The remainder keeps every byte below kPaletteSize, as a vtl file requires; a larger value
    // would have the file refused.
    for (int n = 0; n < kCells; ++n)
        bytes[n] = std::uint8_t(n % kPaletteSize);
    writeBytes(path("pic.vtl"), bytes);
    // Taken before the load, so that the last check can tell whether undo is still available after
    // it.
    takeUndoSnapshot(picture);

    open("pic.vtl", 0);
    ASSERT_EQ(host.openRequests.size(), 1u);
    const DialogRequest& request = host.openRequests[0];
    EXPECT_EQ(request.title, "Please choose file to load");
    EXPECT_EQ(request.typeList, kOpenTypes);
    EXPECT_EQ(request.selectedType, 0);
    EXPECT_EQ(request.defaultPath, folder());  // the working directory, no name
    EXPECT_EQ(Bytes(picture.cells.begin(), picture.cells.end()), bytes);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(picture.undoAvailable);
}

TEST_F(FileCommandsTest, TheChosenTypeDecidesHowAFileIsRead)
{
    writeBytes(path("pic.vtl"), Bytes(kCells, 0x57));  // entry 18 as attributes, beyond the palette as indices

    open("pic.vtl", 1);
    EXPECT_EQ(commands.openTypeIndex(), 1);
    Cells entry18;
    entry18.fill(18);
    EXPECT_EQ(picture.cells, entry18);
    EXPECT_EQ(host.redraws, 1);

    // The queue is empty, so this open is cancelled, but its request still shows that the dialog
    // now starts on type 1, the one used last.
    commands.openCommand();  // cancelled
    EXPECT_EQ(host.openRequests.back().selectedType, 1);
}

TEST_F(FileCommandsTest, OpenRefusesAnythingButA768ByteFile)
{
    writeBytes(path("short.vtl"), Bytes(kCells - 1, 0x01));
    writeBytes(path("long.vtl"), Bytes(kCells + 1, 0x01));
    writeBytes(path("empty.vtl"), Bytes());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vtl"));
    clearTo(picture, 9);
    // The full copy is compared after every refused file, so a partial load would show up even if
    // a later name failed cleanly.
    const Picture before = picture;

    // A missing file and a folder get the same message as a file one byte too short or too long.
    // Type 1 differs from the initial 0, so the check on the remembered type means something.
    for (const char* name : {"short.vtl", "long.vtl", "empty.vtl", "missing.vtl", "folder.vtl"}) {
        SCOPED_TRACE(name);
        // The host is shared by all the names, so old messages must go before each exact
        // comparison.
        host.messages.clear();
        open(name, 1);
        EXPECT_EQ(host.messages, (Messages{{"File size", "Wrong size!"}}));
        EXPECT_EQ(commands.openTypeIndex(), 1);  // remembered even though the open failed
        expectPictureUnchanged(before);
    }
    EXPECT_EQ(host.redraws, 0);
}

// A FIFO has no size, and opening it would wait for a writer: it is refused before that.
TEST_F(FileCommandsTest, OpenRefusesAFifoWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("x.vtl")).constData(), 0666), 0);
    // The verdict is returned rather than checked with EXPECT, because a failure noted in the
    // child process would not count in this one.
    const auto refused = [&] {
        open("x.vtl", 0);
        return host.messages == Messages{{"File size", "Wrong size!"}};
    };
    EXPECT_EQ(runInChild(refused), ChildResult::True);
}

// Root reads any file, so as root the open runs as another user.
TEST_F(FileCommandsTest, UnreadableFileIsReportedWithItsPath)
{
    constexpr uid_t kOtherUser = 12345;
    const QByteArray name = QFile::encodeName(path("locked.vtl"));
    writeBytes(path("locked.vtl"), Bytes(kCells, 0x01));
    // With no permission bits even the owner cannot read the file, though its size can still be
    // learned. The open therefore passes the size check and fails at reading.
    ASSERT_EQ(::chmod(name.constData(), 0), 0);
    // The other user must still reach the file to learn its size.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // An ordinary user is already refused by the file mode, so the child changes user only when
    // the tests run as root.
    const auto user = ::geteuid() == 0 ? std::optional(kOtherUser) : std::nullopt;

    const auto reported = [&] {
        open("locked.vtl", 0);
        return host.messages == Messages{{"File open", "cannot read:\r\n" + path("locked.vtl")}} && host.redraws == 0;
    };
    const ChildResult result = runInChild(reported, user);
    if (result == ChildResult::NotStarted)
        GTEST_SKIP() << "cannot act as another user here";
    EXPECT_EQ(result, ChildResult::True);
}

TEST_F(FileCommandsTest, OpenRefusesAVtlFileNamingNoPaletteEntry)
{
    Bytes bytes(kCells, 0x02);
    // The valid indices end at kPaletteSize - 1, so this is the smallest bad value. The length is
    // right, so only the check of the contents can refuse the file, and one bad byte must be
    // enough.
    bytes[400] = kPaletteSize;
    writeBytes(path("bad.vtl"), bytes);
    clearTo(picture, 9);
    const Picture before = picture;

    open("bad.vtl", 0);
    EXPECT_EQ(host.messages, (Messages{{"File open", "not a vtl picture:\r\n" + path("bad.vtl")}}));
    expectPictureUnchanged(before);
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(FileCommandsTest, CancelledDialogsChangeNothing)
{
    // A type outside the list cannot name a format: taken as a cancel too.
    host.answers = {{QString(), 1}, {QString(), 4}, {path("pic"), 6}};
    // The three answers are used in order: a cancelled open, a cancelled save, and a save with
    // type 6, one past the last save type. The types that came with them must not be remembered.
    commands.openCommand();
    commands.saveCommand();
    commands.saveCommand();
    EXPECT_EQ(commands.openTypeIndex(), 0);
    EXPECT_EQ(commands.saveTypeIndex(), 0);
    EXPECT_EQ(commands.lastSavePath(), folder());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.redraws, 0);
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());

    // The answers are used up, so this save is cancelled as well. It is run for its request, the
    // third one, which must still show the initial type and folder.
    commands.saveCommand();
    ASSERT_EQ(host.saveRequests.size(), 3u);
    const DialogRequest& request = host.saveRequests[2];
    EXPECT_EQ(request.title, "Please choose file to save");
    EXPECT_EQ(request.typeList, kSaveTypes);
    EXPECT_EQ(request.selectedType, 0);
    EXPECT_EQ(request.defaultPath, folder());
}

TEST_F(FileCommandsTest, SaveWritesEveryTypeByteForByte)
{
    setCell(picture, 0, 0, 18);
    drawLine(picture, 3, 3, 20, 9, 44);
    // The noise has nothing to do with the picture drawn above, so a match in the bmp and png
    // cases shows that those exports take the raster and not the cells.
    raster = noiseRaster();
    struct Case {
        int type;
        const char* file;
        Bytes bytes;
    };
    const auto asBytes = [](std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); };
    const Case cases[] = {
        {0, "pic.vtl", asBytes(indexFileBytes(picture))},
        {1, "pic.atr", asBytes(attributeFileBytes(picture))},
        {2, "pic.scr", asBytes(screenFileBytes(picture))},
        {3, "pic.bmp", concat(bmpHeader(), asBytes(raster.pixels))},
        {4, "pic.png", *pngBytes(raster)},
        {5, "pic.tap", tapeFileBytes(picture)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        save("pic", c.type);
        EXPECT_EQ(readBytes(path(c.file)), c.bytes);
    }
    EXPECT_TRUE(host.messages.empty());
    // One typed name gives six files, one for each extension; a seventh entry would be a temporary
    // file left behind.
    EXPECT_EQ(entriesOf(dir.path()).size(), 6);
}

TEST_F(FileCommandsTest, SaveAddsTheExtensionOfTheChosenTypeOnly)
{
    clearTo(picture, 11);
    save("pic", 0);
    save("PIC.VTL", 0);
    save("pic.atr", 0);
    save("pic.vtl", 1);  // the type, not the typed extension, picks the format
    // PIC.VTL and pic.vtl are expected as two files, so the temporary folder must be on a file
    // system that tells case apart.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"PIC.VTL", "pic.atr.vtl", "pic.vtl", "pic.vtl.atr"}));
    // The same palette entry, 11, is stored as the attribute 0x7F in an atr file and as the index
    // 0x0B in a vtl file.
    EXPECT_EQ(readBytes(path("pic.vtl.atr")), Bytes(kCells, 0x7F));
    EXPECT_EQ(readBytes(path("pic.vtl")), Bytes(kCells, 0x0B));
}

TEST_F(FileCommandsTest, SaveWritesTheViewLastRendered)
{
    setCell(picture, 0, 0, 20);
    // The second render overwrites the whole raster, so the saved file must show no trace of the
    // Blend view.
    renderView(picture, ViewMode::Blend, raster);
    renderView(picture, ViewMode::Zx, raster);  // the user switched to the Spectrum view

    save("view", 3);
    // BMP rows run bottom first, so the top-left pixel starts the last stored row: 54 header bytes
    // + 383 rows x 1536 bytes = 588342. Its three bytes are blue, green, red.
    const Bytes bmp = readBytes(path("view.bmp"));
    ASSERT_EQ(bmp.size(), std::size_t(kBmpFileBytes));
    // View pixel (0, 0): red paper at the cell's top-left, not the blend's orange.
    EXPECT_EQ(Bytes(&bmp[588342], &bmp[588345]), (Bytes{0x00, 0x00, 0xFF}));
    EXPECT_EQ(Bytes(bmp.begin() + kBmpHeaderBytes, bmp.end()), Bytes(raster.pixels.begin(), raster.pixels.end()));
}

// The window's exports render the view the canvas shows when they are saved. Grid and cursor
// outline are the canvas's own: the files hold the bytes of the view rendered alone.
TEST(WindowExports, WriteTheShownViewWithoutGridOrCursor)
{
    // View pixel (0, 0) lies under the cursor outline and both grid lines, (15, 15) under the
    // outline, (16, 5) on a grid line over the black cell (1, 0).
    const Bytes kBlack = {0x00, 0x00, 0x00};
    struct Case {
        ViewMode view;
        const char* sha256;
        Bytes cellPixel;  // blue, green, red
    };
    const Case cases[] = {
        {ViewMode::Blend, "55a33baf60bc09b78f75a5917f77ef2a6abf0a35f11eb3f92a95e3f16c98bc24", {0x00, 0x7F, 0xFF}},
        {ViewMode::Zx, "f67fe232f412eac6bbf3495bbb65f0019131ea3743d47c9ff4b1a315c449f4cc", {0x00, 0x00, 0xFF}},
    };
    // Finds a view pixel counted from the top in a file stored bottom row first. For (16, 5) that
    // is 54 + 378 x 1536 + 16 x 3 = 580710.
    const auto pixel = [](const Bytes& bmp, int x, int y) {
        const std::size_t at = kBmpHeaderBytes + (kViewHeight - 1 - y) * kRasterRowBytes + x * 3;
        return Bytes(&bmp[at], &bmp[at + 3]);
    };
    Picture picture;
    setCell(picture, 0, 0, 20);
    setCell(picture, 5, 3, 57);
    ShownCanvas shown;
    QTemporaryDir dir;
    ScriptedHost host;
    // The view is rendered when a save asks for it. Both captures are references, so each save
    // sees what the latest redraw put into shown.
    FileCommands commands(picture, [&](ViewRaster& raster) { renderShownView(picture, shown, raster); }, host,
                          dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.view));
        // Records the view, the grid and a cursor on cell (0, 0) as shown without drawing
        // anything. With both switched on, an export that included them would differ at the pixels
        // checked below.
        redraw(picture, c.view, true, {0, 0}, shown);
        // Both rounds use the same names, so the second also replaces existing files.
        host.answers = {{dir.filePath("shown.bmp"), 3}, {dir.filePath("shown.png"), 4}};
        commands.saveCommand();
        commands.saveCommand();

        const Bytes bmp = readBytes(dir.filePath("shown.bmp"));
        ASSERT_EQ(bmp.size(), std::size_t(kBmpFileBytes));
        // The digest pins every byte of the file, header included; the single pixels checked after
        // it help to tell what went wrong when it differs.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size())), QCryptographicHash::Sha256);
        EXPECT_EQ(digest.toHex().toStdString(), c.sha256);
        EXPECT_EQ(pixel(bmp, 0, 0), c.cellPixel);
        EXPECT_EQ(pixel(bmp, 15, 15), c.cellPixel);
        EXPECT_EQ(pixel(bmp, 16, 5), kBlack);

        // Kept on the heap because the raster takes 589824 bytes, a lot for a stack frame.
        auto written = std::make_unique<ViewRaster>();
        std::copy(bmp.begin() + kBmpHeaderBytes, bmp.end(), written->pixels.begin());
        // The expected PNG is made from the pixels of the saved BMP, which ties the two exports to
        // the same view.
        EXPECT_EQ(readBytes(dir.filePath("shown.png")), *pngBytes(*written));
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FileCommandsTest, FailedSaveIsReportedAndOfferedAgain)
{
    save("art/pic", 5);  // the folder does not exist yet
    // The message names the file with its extension added, while the remembered path below stays
    // as the user typed it. Otherwise the next dialog would offer a changed name.
    EXPECT_EQ(host.messages, (Messages{{"File error", "cannot write\r\n" + path("art/pic.tap")}}));
    EXPECT_EQ(commands.lastSavePath(), path("art/pic"));
    EXPECT_EQ(commands.saveTypeIndex(), 5);
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());

    ASSERT_TRUE(QDir(dir.path()).mkdir("art"));
    host.answers.push_back({path("art/pic"), 5});
    commands.saveCommand();
    const DialogRequest& request = host.saveRequests.back();
    EXPECT_EQ(request.defaultPath, path("art/pic"));
    EXPECT_EQ(request.selectedType, 5);
    // Still the one message from the first attempt, so the second save succeeded without a word.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(readBytes(path("art/pic.tap")), tapeFileBytes(picture));
}

TEST_F(FileCommandsTest, PathsLongerThan259CharactersWork)
{
    // The part below the temporary folder is 363 characters long, yet each single name stays under
    // the usual limit of 255 bytes, so only the total length is put to the test.
    const QString deep = QString("d").repeated(100) + "/" + QString("e").repeated(100) + "/" + QString("f").repeated(100);
    ASSERT_TRUE(QDir(dir.path()).mkpath(deep));
    const QString name = deep + "/" + QString("p").repeated(60);
    ASSERT_GT(path(name).size(), 259);
    writeBytes(path(name + ".atr"), Bytes(kCells, 0x57));

    // The attribute 0x57 is read as palette entry 18, which the save then writes as an index, so
    // the final check covers both reading and writing through the long path.
    open(name + ".atr", 1);
    save(name, 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(readBytes(path(name + ".vtl")), Bytes(kCells, 18));
}

// The program shows it is busy from before a file is touched until it is done with it, and
// not while its dialogs or messages wait for the user.
TEST_F(FileCommandsTest, ShowsItIsBusyWhileAFileIsReadOrWritten)
{
    std::vector<bool> fileThere;
    // Called at each change of the busy state. The file must be absent when the busy time starts
    // and present when it ends, hence false, then true.
    host.onBusy = [&](bool) { fileThere.push_back(QFileInfo::exists(path("pic.vtl"))); };
    clearTo(picture, 12);
    save("pic", 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(fileThere, (std::vector<bool>{false, true}));

    std::vector<int> firstCell;
    // The same idea for reading: the first cell still holds 3 when the busy time starts and
    // already holds the file's 12 when it ends.
    host.onBusy = [&](bool) { firstCell.push_back(picture.cells[0]); };
    host.busyChanges.clear();
    clearTo(picture, 3);
    open("pic.vtl", 0);
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(firstCell, (std::vector<int>{3, 12}));

    // A refused save is reported once the busy time is over.
    host.busyChanges.clear();
    // Runs at both the start and the end, so an empty list each time means that the message
    // counted below came after the busy state was lifted.
    host.onBusy = [&](bool) { EXPECT_TRUE(host.messages.empty()); };
    save("missing/pic", 0);
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.messages.size(), 1u);

    // Cancelled dialogs touch no file.
    host.busyChanges.clear();
    // No answers are left, so both dialogs are cancelled and the busy state must not change even
    // briefly.
    commands.openCommand();
    commands.saveCommand();
    EXPECT_TRUE(host.busyChanges.empty());
}

}  // namespace
