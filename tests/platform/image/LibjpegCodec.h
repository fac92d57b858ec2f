// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// libjpeg itself, for the image tests and the fuzz harness that hold the
// loader's JPEG decode against it: an encode into memory and a decode in one
// pass. No GoogleTest here: the fuzz harness includes it too.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

struct LibjpegDecodeError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool rowsOut = false; // every row of the picture was handed out
};

// libjpeg's own decode in one pass at 1/denom, with its exact integer DCT,
// into the rows as the loader keeps them: BGR, bottom row first. w and h are
// the decoded size once libjpeg has read the header. False when libjpeg
// refuses the file before its last row is out; an error after it (in what
// follows the picture's data, where the end marker belongs) leaves the
// whole picture, as libjpeg's own djpeg writes it out. *warned (when given)
// tells whether it warned before the last row was out (its messages are not
// printed).
inline bool LibjpegDecode(const std::uint8_t* data, std::size_t size, int denom, std::vector<std::uint8_t>& pixels,
                          int& w, int& h, bool* warned = nullptr)
{
    jpeg_decompress_struct cinfo;
    LibjpegDecodeError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<LibjpegDecodeError*>(c->err)->jump, 1); };
    err.pub.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.rowsOut;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denom);
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    const std::size_t stride = std::size_t(w) * 3;
    pixels.assign(stride * std::size_t(h), 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * std::size_t(h - 1 - int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (warned)
        *warned = cinfo.err->num_warnings > 0;
    err.rowsOut = true;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
