#include "files/bmp_file.h"

#include "files/save_file.h"

Bytes bmpHeader()
{
    Bytes header;
    header.reserve(kBmpHeaderBytes);
    putU8(header, 'B');
    putU8(header, 'M');                    // signature
    putU32(header, kBmpFileBytes);         // file size
    putU16(header, 0);                     // reserved
    putU16(header, 0);                     // reserved
    putU32(header, kBmpHeaderBytes);       // pixel data offset
    putU32(header, kBmpInfoHeaderBytes);   // info header size
    putU32(header, kViewWidth);            // width
    putU32(header, kViewHeight);           // height, positive: bottom row first
    putU16(header, 1);                     // colour planes
    putU16(header, kBytesPerPixel * 8);    // bits per pixel
    putU32(header, 0);                     // compression: none
    putU32(header, kRasterBytes);          // image size
    putU32(header, 0);                     // horizontal pixels per metre
    putU32(header, 0);                     // vertical pixels per metre
    putU32(header, 0);                     // colours used
    putU32(header, 0);                     // important colours
    return header;
}

SaveResult exportBmp(const QString& path, const ViewRaster& raster)
{
    // The raster is already a BMP pixel array: it goes out in one write, uncopied.
    return saveFileAtomically(path, {bmpHeader(), raster.pixels});
}
