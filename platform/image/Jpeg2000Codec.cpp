// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// JPEG 2000 (JP2 files and bare codestreams) through OpenJPEG, reached by
// content. Grey or RGB, any precision, subsampled components spread over the
// image, an alpha component composed over black. OpenJPEG's messages are
// silenced; the size is checked after the header, before decoding.
#include <algorithm>
#include <cstring>

#include <openjpeg.h>

#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

namespace {

// The compressed bytes as OpenJPEG's stream sees them. The three callbacks below share it and keep
// pos between 0 and size. It does not own data, which must outlive the decoding.
struct Source
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// A request near the end is cut short: with 10 bytes left and n = 64 it copies 10, and the next
// call returns -1, OpenJPEG's mark for the end of the stream.
OPJ_SIZE_T Read(void* buf, OPJ_SIZE_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const std::size_t count = std::min<std::size_t>(n, s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, count);
    s->pos += count;
    return count;
}

// Returns the distance really moved, negative when going back: from pos 5 a skip of -8 stops at 0
// and returns -5.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    if (n < 0) {
        const std::size_t back = std::min<std::size_t>(std::size_t(-n), s->pos);
        s->pos -= back;
        return -OPJ_OFF_T(back);
    }
    const std::size_t fwd = std::min<std::size_t>(std::size_t(n), s->size - std::min(s->pos, s->size));
    s->pos += fwd;
    return OPJ_OFF_T(fwd);
}

// Seeking to exactly size is allowed, and the next Read then reports the end. A refused seek
// leaves pos where it was.
OPJ_BOOL Seek(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<Source*>(user);
    if (n < 0 || std::uint64_t(n) > s->size)
        return OPJ_FALSE;
    s->pos = std::size_t(n);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// The precision must be 1 to 31, which DecodeJpeg2000 checks first, since the shifts and the
// division depend on it.
int To8(OPJ_INT32 v, const opj_image_comp_t& c)
{
    // Signed samples move up by half their range: at 8 bits, -128..127 becomes 0..255.
    if (c.sgnd)
        v += 1 << (c.prec - 1);
    if (c.prec == 8)
        return std::clamp(int(v), 0, 255);
    // Any other precision scaled to 0..255, rounded.
    const std::int64_t max = (std::int64_t(1) << c.prec) - 1;
    // In 64 bits, because v * 255 can overflow 32. A 12-bit 2048 gives (522240 + 2047) / 4095 =
    // 128.
    return int(std::clamp<std::int64_t>((std::int64_t(v) * 255 + max / 2) / max, 0, 255));
}

} // namespace

bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    // Data without this signature, or shorter than it, is tried as a bare codestream.
    const bool jp2 = size >= 12 && std::memcmp(data, "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0;
    Source source{data, size, 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream)
        return false;
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, size);
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_image_t* img = nullptr;
    // Once the stream exists, every exit goes through here, so the OpenJPEG objects are freed
    // exactly once and a failure leaves the image empty.
    const auto finish = [&](bool result) {
        if (img)
            opj_image_destroy(img);
        if (codec)
            opj_destroy_codec(codec);
        opj_stream_destroy(stream);
        if (!result)
            image.Destroy();
        return result;
    };
    if (!codec)
        return finish(false);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec, &params) || !opj_read_header(stream, codec, &img) || !img)
        return finish(false);
    // The picture is the area between two corners on the reference grid: x0 = 100 and x1 = 740
    // give a width of 640. The corners are unsigned 32-bit, hence the wider type.
    const std::int64_t w = std::int64_t(img->x1) - img->x0, h = std::int64_t(img->y1) - img->y0;
    // OpenJPEG holds every component as 32-bit samples: the budget counts them.
    if (!SizeWithinBudget(w, h) || img->numcomps < 1 || img->numcomps > 4 ||
        w * h * img->numcomps > 2 * ImagePixelBudget)
        return finish(false);
    if (!opj_decode(codec, stream, img) || !opj_end_decompress(codec, stream))
        return finish(false);
    int colour[3] = {0, 0, 0};
    int alpha = -1, count = 0;
    for (OPJ_UINT32 i = 0; i < img->numcomps; ++i) {
        const opj_image_comp_t& c = img->comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
            return finish(false);
        // Alpha is a component flagged as such, the second of two, or whatever follows three
        // colours.
        if (c.alpha || (count >= 3 || (count == 1 && img->numcomps == 2)))
            alpha = int(i);
        else if (count < 3)
            colour[count++] = int(i);
    }
    if (count == 0)
        return finish(false);
    // With fewer than three colours the first serves as grey for all channels.
    if (count < 3)
        colour[1] = colour[2] = colour[0];
    if (!image.Create(int(w), int(h)))
        return finish(false);
    // Component sample for image pixel (x, y from the top), spread when the
    // component is subsampled.
    const auto sample = [&](int index, std::int64_t x, std::int64_t y) {
        const opj_image_comp_t& c = img->comps[index];
        // With w = 5 and c.w = 3, x = 1 reads column 0 and x = 4 column 2.
        const std::int64_t cx = std::min<std::int64_t>(x * c.w / w, c.w - 1);
        const std::int64_t cy = std::min<std::int64_t>(y * c.h / h, c.h - 1);
        return To8(c.data[cy * c.w + cx], c);
    };
    for (std::int64_t y = 0; y < h; ++y) {
        // Rows are stored bottom first, so y = 0 fills row h - 1.
        std::uint8_t* d = image.GetRowBits(int(h - 1 - y));
        for (std::int64_t x = 0; x < w; ++x, d += 3) {
            int r = sample(colour[0], x, y), g = sample(colour[1], x, y), b = sample(colour[2], x, y);
            if (alpha >= 0) {
                const int a = sample(alpha, x, y);
                // Adding 127 rounds: r = 200 with a = 128 gives 25727 / 255 = 100, and a = 255
                // keeps r unchanged.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            d[0] = std::uint8_t(b);
            d[1] = std::uint8_t(g);
            d[2] = std::uint8_t(r);
        }
    }
    return finish(true);
}

} // namespace ImageCodecs
