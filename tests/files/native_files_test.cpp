/*
 * Runs the index, attribute and screen writers and the index and attribute readers on real files
 * in a temporary folder, then compares bytes and picture state. The writer tests build their
 * expected contents by hand, so they do not lean on the readers. The reader tests put bytes in a
 * file, load it into the fixture's picture and check the cells, attribute bytes, undo state or
 * screen. Every test gets a fresh fixture, so no file or picture carries over.
 */
#include "files/native_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/files/file_test_support.h"

namespace {

class NativeFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Picture picture;
};

// The expected screen file: 24 runs of 256 pixel bytes, 0x55 in even runs and 0xAA in odd ones,
// make 6144 bytes, and one attribute byte per cell follows.
Bytes chequerThenAttributes(std::uint8_t attribute)
{
    Bytes screen;
    for (int k = 0; k < 24; ++k)
        screen.insert(screen.end(), 256, k % 2 == 0 ? 0x55 : 0xAA);
    screen.insert(screen.end(), kCells, attribute);
    return screen;
}

TEST_F(NativeFilesTest, NewPictureGivesZeroCellsZeroAttributesAndTheChequerScreen)
{
    ASSERT_EQ(writeIndexFile(path("new.vtl"), picture), SaveResult::Saved);
    ASSERT_EQ(writeAttributeFile(path("new.atr"), picture), SaveResult::Saved);
    ASSERT_EQ(writeScreenFile(path("new.scr"), picture), SaveResult::Saved);
    EXPECT_EQ(readBytes(path("new.vtl")), Bytes(kCells, 0x00));
    EXPECT_EQ(readBytes(path("new.atr")), Bytes(kCells, 0x00));
    EXPECT_EQ(readBytes(path("new.scr")), chequerThenAttributes(0x00));
}

TEST_F(NativeFilesTest, PictureInEntry11StoresIndexAndAttribute)
{
    clearTo(picture, 11);
    ASSERT_EQ(writeIndexFile(path("white.vtl"), picture), SaveResult::Saved);
    ASSERT_EQ(writeAttributeFile(path("white.atr"), picture), SaveResult::Saved);
    ASSERT_EQ(writeScreenFile(path("white.scr"), picture), SaveResult::Saved);
    EXPECT_EQ(readBytes(path("white.vtl")), Bytes(kCells, 0x0B));
    EXPECT_EQ(readBytes(path("white.atr")), Bytes(kCells, 0x7F));
    // The pixel part is the same chequer as for a new picture; entry 11 shows only in the
    // attributes at the end.
    EXPECT_EQ(readBytes(path("white.scr")), chequerThenAttributes(0x7F));
}

TEST_F(NativeFilesTest, AttributeFileStoresRawBytesAndKeepsCellsOutsideThePalette)
{
    struct Case {
        std::uint8_t byte;
        int cell;  // -1: the cell keeps its index
    };
    // 0x08 is blue paper on black ink, not in the palette; 0xD7 is entry 18 with flash set.
    for (const Case c : {Case{0x57, 18}, Case{0x08, -1}, Case{0xD7, -1}}) {
        SCOPED_TRACE(c.byte);
        // The undo buffer gets 3 and the cells 5, so a reader that took a snapshot of its own
        // would leave 5 where 3 is expected.
        clearTo(picture, 3);
        takeUndoSnapshot(picture);
        clearTo(picture, 5);
        writeBytes(path("in.atr"), Bytes(kCells, c.byte));

        ASSERT_EQ(readAttributeFile(path("in.atr"), picture), ReadResult::Ok);
        // For 0x08 the cells stay at 5 while attributeByte gives 0x08, so after a load a cell's
        // index and its raw byte may disagree.
        const PaletteIndex expected = c.cell < 0 ? 5 : PaletteIndex(c.cell);
        for (int n = 0; n < kCells; ++n) {
            ASSERT_EQ(picture.cells[n], expected) << n;
            ASSERT_EQ(attributeByte(picture, n), c.byte) << n;
        }
        Cells snapshot;
        snapshot.fill(3);
        EXPECT_TRUE(picture.undoAvailable);
        EXPECT_EQ(picture.undoCells, snapshot) << "reading must not touch the undo buffer";
    }
}

TEST_F(NativeFilesTest, IndexFileRoundTripsEveryEntry)
{
    Bytes bytes(kCells);
    // Gives 0, 5, 10 and so on, wrapping at the palette's end; this reaches every entry only while
    // kPaletteSize is no multiple of 5 and no larger than kCells.
    for (int n = 0; n < kCells; ++n)
        bytes[n] = std::uint8_t((n * 5) % kPaletteSize);
    writeBytes(path("in.vtl"), bytes);

    ASSERT_EQ(readIndexFile(path("in.vtl"), picture), ReadResult::Ok);
    for (int n = 0; n < kCells; ++n)
        ASSERT_EQ(attributeByte(picture, n), attributeOf(bytes[n])) << n;
    ASSERT_EQ(writeIndexFile(path("out.vtl"), picture), SaveResult::Saved);
    EXPECT_EQ(readBytes(path("out.vtl")), bytes);
    EXPECT_FALSE(picture.undoAvailable);
}

TEST_F(NativeFilesTest, RefusedFilesLeaveThePictureUnchanged)
{
    Bytes badLast(kCells, 0x01);
    // A reader that stored cells while still checking them would have changed all but the last
    // before meeting this byte.
    badLast.back() = kPaletteSize;  // first byte past the palette, at the very end
    Bytes badFirst(kCells, 0x01);
    badFirst.front() = 0xFF;
    writeBytes(path("bad-last.vtl"), badLast);
    writeBytes(path("bad-first.vtl"), badFirst);
    // The fill is a valid index, so only the length can get this file refused.
    writeBytes(path("short.vtl"), Bytes(kCells - 1, 0x01));
    writeBytes(path("long.atr"), Bytes(kCells + 1, 0x57));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vtl"));

    using Reader = ReadResult (*)(const QString&, Picture&);
    struct Case {
        const char* name;
        Reader read;
        ReadResult result;
    };
    const Case cases[] = {
        {"bad-last.vtl", readIndexFile, ReadResult::BadIndex},
        {"bad-first.vtl", readIndexFile, ReadResult::BadIndex},
        // The readers see what a file holds by then, whatever its size was when checked.
        {"short.vtl", readIndexFile, ReadResult::WrongSize},
        {"long.atr", readAttributeFile, ReadResult::WrongSize},
        {"missing.atr", readAttributeFile, ReadResult::CannotOpen},
        // Opened, but not a regular file of 768 bytes, as a folder counts for Open.
        {"folder.vtl", readIndexFile, ReadResult::WrongSize},
    };
    // Drawn in entry 20, which none of the files hold, so a reader that cleared or partly filled
    // the picture would show.
    drawLine(picture, 0, 0, 31, 23, 20);
    const Picture before = picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(path(c.name), picture), c.result);
        EXPECT_EQ(picture.cells, before.cells);
        EXPECT_EQ(picture.screen, before.screen);
    }
}

}  // namespace
