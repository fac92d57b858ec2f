// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// TIFF through libtiff (first directory), read from memory. libtiff's
// message handlers are silenced: a bad file is a false result, not output.
#include <cstring>
#include <mutex>
#include <vector>

#include <tiffio.h>

#include "platform/image/ImageCodecs.h"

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
    char message[1024];
    if (!TIFFRGBAImageOK(tif, message)) {
        TIFFClose(tif);
        return false;
    }
    std::vector<std::uint32_t> rgba;
    try {
        rgba.resize(std::size_t(w) * h);
    } catch (const std::bad_alloc&) {
        TIFFClose(tif);
        return false;
    }
    // Bottom-left origin: the rows come out in the image's bottom-up order.
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_BOTLEFT, 1);
    TIFFClose(tif);
    if (!ok || !image.Create(int(w), int(h)))
        return false;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t* s = rgba.data() + std::size_t(y) * w;
        std::uint8_t* d = image.GetRowBits(int(y));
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

} // namespace ImageCodecs
