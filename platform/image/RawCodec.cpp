// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Camera raw files through LibRaw: demosaiced with the camera's white
// balance into 8-bit sRGB, reached only by content.
#include <cstring>

#include <libraw/libraw.h>

#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

// Opens the buffer in LibRaw, checks the declared sizes, then unpacks, processes and copies the
// result into the image as bottom-up BGR. The image is not touched until every LibRaw step has
// succeeded.
bool DecodeRaw(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    libraw_data_t* raw = libraw_init(0);
    if (!raw)
        return false;
    // Closes the handle on every return below; declared before Freer, so it runs after the output
    // bitmap is released.
    struct Closer
    {
        libraw_data_t* raw;
        ~Closer() { libraw_close(raw); }
    } closer{raw};
    raw->params.max_raw_memory_mb = RawMaxMemoryMegabytes;
    if (libraw_open_buffer(raw, const_cast<std::uint8_t*>(data), size) != LIBRAW_SUCCESS)
        return false;
    // Checked before unpacking: the raw size includes the sensor's borders, so it can exceed the
    // visible size.
    if (!SizeWithinBudget(raw->sizes.raw_width, raw->sizes.raw_height) ||
        !SizeWithinBudget(raw->sizes.width, raw->sizes.height))
        return false;
    raw->params.use_camera_wb = 1;
    raw->params.output_bps = 8;
    if (libraw_unpack(raw) != LIBRAW_SUCCESS || libraw_dcraw_process(raw) != LIBRAW_SUCCESS)
        return false;
    int error = 0;
    libraw_processed_image_t* out = libraw_dcraw_make_mem_image(raw, &error);
    if (!out)
        return false;
    struct Freer
    {
        libraw_processed_image_t* out;
        ~Freer() { libraw_dcraw_clear_mem(out); }
    } freer{out};
    if (out->type != LIBRAW_IMAGE_BITMAP || out->bits != 8 || (out->colors != 3 && out->colors != 1) ||
        !image.Create(out->width, out->height))
        return false;
    const int w = out->width, h = out->height, n = out->colors;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = out->data + std::size_t(y) * w * n;
        // LibRaw's rows run top-down: with h = 4, y = 0 fills row 3.
        std::uint8_t* d = image.GetRowBits(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 3, s += n) {
            // RGB is swapped to BGR; with one colour, all three bytes repeat s[0].
            d[0] = s[n == 3 ? 2 : 0];
            d[1] = s[n == 3 ? 1 : 0];
            d[2] = s[0];
        }
    }
    return true;
}

} // namespace ImageCodecs
