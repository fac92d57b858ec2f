// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "bench/image/BenchInputs.h"

#include <algorithm>
#include <cmath>

#include "tests/platform/image/LibjpegCodec.h"

// Computes a repeatable BGR test picture from pixel coordinates and a fixed-seed generator, then
// compresses such pictures through libjpeg; a failed Create returns the image unfilled.
CxImage MakeBenchPhoto(int width, int height)
{
    CxImage image;
    if (!image.Create(width, height))
        return image;
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.GetRowBits(y);
        for (int x = 0; x < width; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so noise runs from -8 to 7.
            const int noise = int(seed >> 28) - 8;
            const double fx = double(x) / width, fy = double(y) / height;
            const int detail = int(24.0 * std::sin(x * 0.05) * std::cos(y * 0.031));
            // Without the clamp, a dark sum such as 0 - 20 - 8 = -28 would wrap to 228.
            p[0] = std::uint8_t(std::clamp(int(200 * fy) + detail + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(120 + 100 * fx * fy) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(230 * fx) - detail + noise, 0, 255));
        }
    }
    return image;
}

QByteArray EncodeBenchJpeg(const CxImage& image, int quality)
{
    const int h = image.GetImageHeight();
    // Rows are handed over in reverse: y = 0 reads row h - 1.
    return LibjpegEncode(
        image.GetImageWidth(), h, 3, JCS_EXT_BGR, quality, [](jpeg_compress_struct&) {},
        [&](int y) { return const_cast<JSAMPROW>(image.GetRowBits(h - 1 - y)); });
}
