// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "BenchInputs.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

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
            const int noise = int(seed >> 28) - 8;
            const double fx = double(x) / width, fy = double(y) / height;
            const int detail = int(24.0 * std::sin(x * 0.05) * std::cos(y * 0.031));
            p[0] = std::uint8_t(std::clamp(int(200 * fy) + detail + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(120 + 100 * fx * fy) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(230 * fx) - detail + noise, 0, 255));
        }
    }
    return image;
}

QByteArray EncodeBenchJpeg(const CxImage& image, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(image.GetImageWidth());
    cinfo.image_height = JDIMENSION(image.GetImageHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.GetRowBits(int(cinfo.image_height - 1 - cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}
