// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// libjpeg itself, for the image tests that hold the loader's JPEG decode
// against it: an encode into memory.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include <jpeglib.h>

// A w x h picture of `components` samples a pixel in `space`, encoded by
// libjpeg into memory. After libjpeg's defaults and the quality,
// configure(cinfo) sets the rest (colour space, sampling, tables,
// progression); row(y) gives the samples of row y (from the top), asked for
// once a row from the top down.
template <typename Configure, typename Row>
QByteArray LibjpegEncode(int w, int h, int components, J_COLOR_SPACE space, int quality, Configure configure, Row row)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW samples = row(int(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &samples, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}
