#include "files/png_file.h"

#include <csetjmp>
#include <new>

#include <png.h>

#include "files/save_file.h"

namespace {

// Releases libpng's write and info structures on every way out of the encoder.
struct PngWriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngWriteStructs() = default;
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs()
    {
        if (png)
            png_destroy_write_struct(&png, &info);
    }
};

void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    auto& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out.insert(out.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // Raised outside the handler: png_error does not return, it jumps to the encoder.
    if (!appended)
        png_error(png, "out of memory");
}

// Nothing is buffered on the way to memory; libpng must not fall back to fflush.
void flushNothing(png_structp) {}

// Every libpng error after the setjmp comes back here as false. Because of the jump, this
// function holds no object with a destructor.
bool encode(png_structp png, png_infop& info, const ViewRaster& raster, Bytes& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    info = png_create_info_struct(png);
    if (!info)
        return false;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, kViewWidth, kViewHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The raster stores blue first and the bottom row first: libpng swaps the samples, and
    // the rows go in from the last stored one back to the first.
    png_set_bgr(png);
    png_write_info(png, info);
    for (int stored = kViewHeight - 1; stored >= 0; --stored)
        png_write_row(png, raster.pixels.data() + stored * kRasterRowBytes);
    png_write_end(png, info);
    return true;
}

}  // namespace

std::optional<Bytes> pngBytes(const ViewRaster& raster)
{
    PngWriteStructs structs;
    structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!structs.png)
        return std::nullopt;
    Bytes bytes;
    if (!encode(structs.png, structs.info, raster, bytes))
        return std::nullopt;
    return bytes;
}

SaveResult exportPng(const QString& path, const ViewRaster& raster)
{
    if (path.isEmpty())
        return SaveResult::Failed;
    const std::optional<Bytes> bytes = pngBytes(raster);
    return bytes ? saveFileAtomically(path, {*bytes}) : SaveResult::Failed;
}
