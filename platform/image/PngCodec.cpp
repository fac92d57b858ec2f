// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// PNG through libpng: every colour type and depth raised to 8-bit BGR, any
// transparency composed over black (the wallpaper holds no transparency),
// turned upright by the orientation of its eXIf chunk (before the pixels or
// after them).
// Errors come back through setjmp; sizes are checked before any row buffer.
#include <csetjmp>
#include <vector>

#include <png.h>

#include "platform/image/ByteReader.h"
#include "platform/image/ImageCodecs.h"
#include "platform/image/ImageOrientation.h"

namespace ImageCodecs {

namespace {

void ReadData(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    if (length > reader->Remaining())
        png_error(png, "truncated");
    reader->Read(out, length);
}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Composes a BGRA row over black into BGR.
void ComposeOverBlack(const std::uint8_t* s, std::uint8_t* d, int w)
{
    for (int x = 0; x < w; ++x, s += 4, d += 3) {
        const int a = s[3];
        d[0] = std::uint8_t((s[0] * a + 127) / 255);
        d[1] = std::uint8_t((s[1] * a + 127) / 255);
        d[2] = std::uint8_t((s[2] * a + 127) / 255);
    }
}

// The orientation in an eXIf chunk after the pixels, which the extensions of
// PNG 1.5 allow and some tools write there; 1 when there is none that can be
// read. Only the eXIf chunk is looked at: the other chunks there (text,
// time) are skipped unread, so that compressed text costs nothing. Called
// once every row has been read: a damaged or cut end of the file, or a broken
// chunk, leaves the finished picture as it is.
int OrientationAfterPixels(png_structp png)
{
    png_infop endInfo = png_create_info_struct(png);
    if (!endInfo)
        return 1;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_info_struct(png, &endInfo);
        return 1;
    }
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static constexpr png_byte kExif[] = "eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kExif, 1);
    png_read_end(png, endInfo);
    int orientation = 1;
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, endInfo, &exifSize, &exif) != 0 && exif)
        orientation = ExifTiffOrientation(exif, exifSize);
    png_destroy_info_struct(png, &endInfo);
    return orientation;
}

} // namespace

bool DecodePng(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ByteReader reader(data, size);
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        image.Destroy();
        return false;
    }
    png_set_read_fn(png, &reader, ReadData);
    png_set_user_limits(png, ImageMaxSide, ImageMaxSide);
    // Ancillary chunks are bounded in number and in their decompressed
    // size, so a file of many or inflating text chunks costs no more than
    // its pixels.
    png_set_chunk_cache_max(png, PngMaxAncillaryChunks);
    png_set_chunk_malloc_max(png, PngMaxChunkBytes);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeWithinBudget(w, h)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // A camera's orientation in an eXIf chunk before the pixels (else in one
    // after them): the picture is turned upright once decoded, as a JPEG's
    // is. Only the first eXIf chunk counts, as libpng keeps only the first.
    int orientation = 1;
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    const bool exifBeforePixels = png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif;
    if (exifBeforePixels)
        orientation = ExifTiffOrientation(exif, exifSize);
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (!image.Create(int(w), int(h))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (channels == 3 && passes == 1) {
        for (png_uint_32 i = 0; i < h; ++i) {
            png_read_row(png, image.GetRowBits(int(h - 1 - i)), nullptr);
            RowDecoded(int(i));
        }
    } else if (channels == 3) {
        rows.resize(h);
        for (png_uint_32 i = 0; i < h; ++i)
            rows[i] = image.GetRowBits(int(h - 1 - i));
        png_read_image(png, rows.data());
    } else if (passes == 1) {
        buffer.resize(std::size_t(w) * 4);
        for (png_uint_32 i = 0; i < h; ++i) {
            png_read_row(png, buffer.data(), nullptr);
            ComposeOverBlack(buffer.data(), image.GetRowBits(int(h - 1 - i)), int(w));
            RowDecoded(int(i));
        }
    } else {
        // Interlaced with alpha: the passes need the whole image at once.
        buffer.resize(std::size_t(w) * 4 * h);
        rows.resize(h);
        for (png_uint_32 i = 0; i < h; ++i)
            rows[i] = buffer.data() + std::size_t(i) * w * 4;
        png_read_image(png, rows.data());
        for (png_uint_32 i = 0; i < h; ++i)
            ComposeOverBlack(rows[i], image.GetRowBits(int(h - 1 - i)), int(w));
    }
    if (!exifBeforePixels)
        orientation = OrientationAfterPixels(png);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!OrientImage(image, orientation)) {
        image.Destroy();
        return false;
    }
    return true;
}

} // namespace ImageCodecs
