#include "files/bmp_file.h"
#include "files/png_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QTemporaryDir>
#include <zlib.h>

#include "render/renderer.h"
#include "tests/files/file_test_support.h"

namespace {

struct Chunk {
    std::string type;
    Bytes data;
};

std::uint32_t bigEndian32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The chunks of a PNG datastream in order; empty when the signature or a length is wrong.
std::vector<Chunk> chunksOf(const Bytes& png)
{
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < signature.size() || !std::equal(signature.begin(), signature.end(), png.begin()))
        return {};
    std::vector<Chunk> chunks;
    std::size_t at = signature.size();
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian32(&png[at]);
        if (at + 12 + length > png.size())
            return {};
        const auto* data = &png[at + 8];
        chunks.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4), Bytes(data, data + length)});
        at += 12 + length;
    }
    return at == png.size() ? chunks : std::vector<Chunk>{};
}

Bytes inflated(const Bytes& stream, std::size_t expectedSize)
{
    Bytes out(expectedSize + 1);  // room for one byte too many
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, stream.data(), uLong(stream.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// The PNG's scanlines as they come out of zlib: a filter byte, then red, green, blue pixels.
Bytes decodedRows(const Bytes& png)
{
    Bytes stream;
    for (const Chunk& chunk : chunksOf(png))
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    return inflated(stream, kViewHeight * (1 + kRasterRowBytes));
}

// View pixel (x, y) as blue, green, red, as stored in the raster and the BMP.
std::size_t bmpOffset(int x, int y) { return kBmpHeaderBytes + (kViewHeight - 1 - y) * kRasterRowBytes + x * 3; }

TEST(BmpFile, NewPictureIsTheHeaderThenBlackPixels)
{
    const Bytes expectedHeader = {
        0x42, 0x4D, 0x36, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
        0x28, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    QTemporaryDir dir;
    ASSERT_EQ(exportBmp(dir.filePath("new.bmp"), ViewRaster()), SaveResult::Saved);
    EXPECT_EQ(bmpHeader(), expectedHeader);
    EXPECT_EQ(readBytes(dir.filePath("new.bmp")), concat(expectedHeader, Bytes(kRasterBytes, 0x00)));
}

TEST(RasterExport, BlendViewCellInEntry20)
{
    Picture picture;
    setCell(picture, 0, 0, 20);
    ViewRaster raster{};
    renderView(picture, ViewMode::Blend, raster);
    QTemporaryDir dir;
    ASSERT_EQ(exportBmp(dir.filePath("cell.bmp"), raster), SaveResult::Saved);
    ASSERT_EQ(exportPng(dir.filePath("cell.png"), raster), SaveResult::Saved);

    const Bytes bmp = readBytes(dir.filePath("cell.bmp"));
    ASSERT_EQ(bmp.size(), std::size_t(kBmpFileBytes));
    ASSERT_EQ(bmpOffset(0, 0), 588342u);
    EXPECT_EQ(Bytes(&bmp[588342], &bmp[588345]), (Bytes{0x00, 0x7F, 0xFF}));
    EXPECT_EQ(Bytes(&bmp[54], &bmp[57]), (Bytes{0x00, 0x00, 0x00}));  // view pixel (0, 383)

    const Bytes rows = decodedRows(readBytes(dir.filePath("cell.png")));
    ASSERT_EQ(rows.size(), 590208u);
    EXPECT_EQ(Bytes(&rows[0], &rows[4]), (Bytes{0x00, 0xFF, 0x7F, 0x00}));
}

TEST(PngFile, ChunksSettingsAndRowsFollowTheRaster)
{
    const ViewRaster raster = noiseRaster();
    const std::optional<Bytes> png = pngBytes(raster);
    ASSERT_TRUE(png);

    const std::vector<Chunk> chunks = chunksOf(*png);
    ASSERT_GE(chunks.size(), 4u);  // noise needs several IDAT chunks
    EXPECT_EQ(chunks.front().type, "IHDR");
    // 512 x 384, 8 bits, truecolour, compression 0, filter 0, no interlace.
    EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 2, 0, 0, 0, 1, 0x80, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        ASSERT_EQ(chunks[i].type, "IDAT") << i;
        if (i + 2 < chunks.size())
            EXPECT_EQ(chunks[i].data.size(), 8192u) << i;
        else
            EXPECT_LE(chunks[i].data.size(), 8192u);
    }
    EXPECT_EQ(Bytes(&chunks[1].data[0], &chunks[1].data[2]), (Bytes{0x78, 0xDA}));  // deflate, level 9

    const Bytes rows = decodedRows(*png);
    ASSERT_EQ(rows.size(), 590208u);
    for (int y = 0; y < kViewHeight; ++y) {
        const std::uint8_t* row = &rows[y * (1 + kRasterRowBytes)];
        ASSERT_EQ(row[0], 0) << "filter of row " << y;
        const std::uint8_t* stored = &raster.pixels[(kViewHeight - 1 - y) * kRasterRowBytes];
        for (int x = 0; x < kViewWidth; ++x) {
            const std::uint8_t* rgb = row + 1 + 3 * x;
            const std::uint8_t* bgr = stored + 3 * x;
            ASSERT_EQ(Bytes(rgb, rgb + 3), (Bytes{bgr[2], bgr[1], bgr[0]})) << x << ", " << y;
        }
    }
}

// Cells of 16 pixels in eight colours, a chequer of ink in each and a sprinkle of noise: long
// matches at many distances, where each deflate level from 6 to 9 gives a stream of its own
// (plain noise compresses the same at 8 and 9).
ViewRaster cellPatternRaster()
{
    constexpr int kCellPixels = 16;
    constexpr int kColours = 8;
    ViewRaster raster;
    std::uint32_t state = 12345;
    for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
            state = state * 1103515245u + 12345u;
            const int cellX = x / kCellPixels;
            const int cellY = y / kCellPixels;
            const int colour = (cellX * 7 + cellY * 13 + (cellX * cellY) % 5) % kColours;
            const bool ink = (((x ^ y) & 1) != 0) != ((state >> 28) == 0);
            const auto level = std::uint8_t(ink ? 0xFF : colour * 32);
            std::uint8_t* pixel = &raster.pixels[y * kRasterRowBytes + x * 3];
            pixel[0] = level;
            pixel[1] = (colour & 1) != 0 ? 0xD7 : 0;
            pixel[2] = std::uint8_t(level / 2);
        }
    }
    return raster;
}

// Levels 7 to 9 share the zlib header; only the stream shows the level. The expected stream is
// zlib's own at level 9 (window 32 KiB, memory level 8, default strategy) of the rows
// decoded from the PNG, which the test above checks against the raster.
TEST(PngFile, DeflateStreamIsLevelNines)
{
    const std::optional<Bytes> png = pngBytes(cellPatternRaster());
    ASSERT_TRUE(png);
    Bytes stream;
    for (const Chunk& chunk : chunksOf(*png))
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    const Bytes rows = decodedRows(*png);
    ASSERT_EQ(rows.size(), 590208u);

    Bytes expected(compressBound(uLong(rows.size())));
    uLongf size = uLongf(expected.size());
    ASSERT_EQ(compress2(expected.data(), &size, rows.data(), uLong(rows.size()), 9), Z_OK);
    expected.resize(size);
    EXPECT_EQ(stream.size(), expected.size());
    EXPECT_TRUE(stream == expected);
}

TEST(RasterExport, SameRasterGivesTheSameFiles)
{
    const ViewRaster raster = noiseRaster();
    QTemporaryDir dir;
    ASSERT_EQ(exportBmp(dir.filePath("a.bmp"), raster), SaveResult::Saved);
    ASSERT_EQ(exportBmp(dir.filePath("b.bmp"), raster), SaveResult::Saved);
    ASSERT_EQ(exportPng(dir.filePath("a.png"), raster), SaveResult::Saved);
    ASSERT_EQ(exportPng(dir.filePath("b.png"), raster), SaveResult::Saved);
    EXPECT_EQ(readBytes(dir.filePath("a.bmp")), concat(bmpHeader(), Bytes(raster.pixels.begin(), raster.pixels.end())));
    EXPECT_EQ(readBytes(dir.filePath("a.bmp")), readBytes(dir.filePath("b.bmp")));
    EXPECT_EQ(readBytes(dir.filePath("a.png")), *pngBytes(raster));
    EXPECT_EQ(readBytes(dir.filePath("a.png")), readBytes(dir.filePath("b.png")));
}

}  // namespace
