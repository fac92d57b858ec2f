// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// TIFF through libtiff (first directory), read from memory, turned upright
// by its orientation. libtiff's message handlers are silenced: a bad file is
// a false result, not output.
#include <algorithm>
#include <cstring>
#include <new>
#include <mutex>
#include <vector>

#include <tiffio.h>

#include "platform/image/ImageCodecs.h"
#include "platform/image/ImageOrientation.h"

namespace ImageCodecs {

namespace {

struct Source
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Source*>(h);
    const std::size_t count = std::min<std::size_t>(std::size_t(n < 0 ? 0 : n), s->size - std::min(s->pos, s->size));
    std::memcpy(buf, s->data + s->pos, count);
    s->pos += count;
    return tmsize_t(count);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<Source*>(h);
    std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
    const std::uint64_t target = base + off;
    if (target > s->size)
        return toff_t(-1);
    s->pos = std::size_t(target);
    return toff_t(target);
}
int CloseProc(thandle_t)
{
    return 0;
}
toff_t SizeProc(thandle_t h)
{
    return static_cast<Source*>(h)->size;
}

// A file of 16-bit CMYK, which libtiff's RGBA reader does not take, into
// the image as stored (row 0 at the top): each ink lowered to 8 bits as
// libtiff lowers 16-bit samples, then turned into colour as libtiff turns
// 8-bit CMYK. Strips or tiles, the samples together or in planes; any
// samples after the four inks are passed over. False when the file cannot
// be read so.
bool ReadCmyk16(TIFF* tif, std::uint32_t w, std::uint32_t h, std::uint16_t samples, CxImage& image)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const bool contig = planar == PLANARCONFIG_CONTIG;
    const int perPixel = contig ? samples : 1;
    const int planes = contig ? 1 : 4;
    const bool tiled = TIFFIsTiled(tif) != 0;
    std::uint32_t tileW = w, tileH = 1;
    if (tiled && (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH)))
        return false;
    const std::int64_t pieceBytes = tiled ? std::int64_t(TIFFTileSize64(tif)) : std::int64_t(TIFFScanlineSize64(tif));
    const std::int64_t needed = std::int64_t(tileW) * tileH * perPixel * 2;
    if (tileW == 0 || tileH == 0 || pieceBytes < needed || pieceBytes > TiffMaxSingleAllocBytes)
        return false;
    std::vector<std::uint8_t> inks;
    std::vector<std::uint16_t> piece;
    try {
        inks.assign(std::size_t(w) * h * 4, 0);
        piece.resize(std::size_t(pieceBytes + 1) / 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A plane at a time: a compressed strip is decoded from its start
    // whenever the reading moves to another one.
    for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t y0 = 0; y0 < h; y0 += tileH)
            for (std::uint32_t x0 = 0; x0 < w; x0 += tileW) {
                const tmsize_t got = tiled ? TIFFReadTile(tif, piece.data(), x0, y0, 0, std::uint16_t(plane))
                                           : TIFFReadScanline(tif, piece.data(), y0, std::uint16_t(plane));
                if (got < 0)
                    return false;
                for (std::uint32_t y = y0; y < std::min(h, y0 + tileH); ++y)
                    for (std::uint32_t x = x0; x < std::min(w, x0 + tileW); ++x) {
                        const std::uint16_t* from =
                            piece.data() + (std::size_t(y - y0) * tileW + (x - x0)) * std::size_t(perPixel);
                        std::uint8_t* to = inks.data() + (std::size_t(y) * w + x) * 4;
                        for (int c = 0; c < (contig ? 4 : 1); ++c)
                            to[contig ? c : plane] = std::uint8_t((from[c] + 128) / 257);
                    }
            }
    if (!image.Create(int(w), int(h)))
        return false;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = inks.data() + std::size_t(y) * w * 4;
        std::uint8_t* d = image.GetRowBits(int(h - 1 - y));
        for (std::uint32_t x = 0; x < w; ++x, s += 4, d += 3) {
            const int k = 255 - s[3];
            d[0] = std::uint8_t(k * (255 - s[2]) / 255);
            d[1] = std::uint8_t(k * (255 - s[1]) / 255);
            d[2] = std::uint8_t(k * (255 - s[0]) / 255);
        }
    }
    return true;
}

// Any other kind libtiff's RGBA reader takes, into the image as stored:
// asked for in its own orientation, libtiff hands the raster out so.
bool ReadRgba(TIFF* tif, std::uint32_t w, std::uint32_t h, std::uint16_t orientation, CxImage& image)
{
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message))
        return false;
    std::vector<std::uint32_t> rgba;
    try {
        rgba.resize(std::size_t(w) * h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), orientation, 1) || !image.Create(int(w), int(h)))
        return false;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t* s = rgba.data() + std::size_t(y) * w;
        std::uint8_t* d = image.GetRowBits(int(h - 1 - y));
        for (std::uint32_t x = 0; x < w; ++x, d += 3) {
            // libtiff hands out colours multiplied by their alpha (it
            // premultiplies unassociated alpha too): that is the picture
            // composed over black already.
            const std::uint32_t v = s[x];
            d[0] = std::uint8_t(TIFFGetB(v));
            d[1] = std::uint8_t(TIFFGetG(v));
            d[2] = std::uint8_t(TIFFGetR(v));
        }
    }
    return true;
}

bool IsCmyk16(TIFF* tif, std::uint16_t photometric, std::uint16_t& samples)
{
    std::uint16_t bits = 0, inkSet = INKSET_CMYK, format = SAMPLEFORMAT_UINT;
    samples = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    return photometric == PHOTOMETRIC_SEPARATED && bits == 16 && samples >= 4 && inkSet == INKSET_CMYK &&
           format == SAMPLEFORMAT_UINT;
}

} // namespace

bool DecodeTiff(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    Source source{data, size, 0};
    // No single buffer of libtiff's (a strip or tile, decompressed) may
    // exceed TiffMaxSingleAllocBytes, whatever sizes the file declares.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(TiffMaxSingleAllocBytes));
    TIFF* tif = TIFFClientOpenExt("image", "rm", &source, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, nullptr,
                                  nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Raw sensor data in a TIFF container is the camera-raw decoder's job.
    if (!SizeWithinBudget(w, h) || photometric == 32803 /* CFA */ || photometric == 34892 /* LinearRaw */) {
        TIFFClose(tif);
        return false;
    }
    // The picture as stored, row 0 first, then turned upright by its
    // orientation (a camera's or scanner's, 1 to 8, as EXIF gives it):
    // libtiff itself only flips, so a picture stored on its side came out
    // mirrored.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    std::uint16_t samples = 0;
    const bool read = IsCmyk16(tif, photometric, samples) ? ReadCmyk16(tif, w, h, samples, image)
                                                          : ReadRgba(tif, w, h, orientation, image);
    TIFFClose(tif);
    if (!read || !OrientImage(image, orientation)) {
        image.Destroy();
        return false;
    }
    return true;
}

} // namespace ImageCodecs
