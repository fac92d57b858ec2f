// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The JPEG decode on several threads against libjpeg's own decode in one
// pass on the same bytes: wherever the parallel decode takes a file, libjpeg
// must decode it too, to the same size and the same pixels, byte for byte;
// any difference aborts. The first byte picks the threads (2 to 8) and the
// scale (1/1 to 1/8), the second the piece size; the rest is the file.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"

namespace {

struct ReferenceError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg in one pass, as the loader decodes on one thread (warnings
// passed over): BGR rows, bottom row first. False when libjpeg refuses.
bool Reference(const std::uint8_t* data, std::size_t size, int denom, std::vector<std::uint8_t>& pixels, int& w, int& h)
{
    jpeg_decompress_struct cinfo;
    ReferenceError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ReferenceError*>(c->err)->jump, 1); };
    err.pub.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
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
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

[[noreturn]] void Differs(const char* what)
{
    std::fprintf(stderr, "jpeg_parallel_fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int threads = 2 + data[0] % 7;
    const int denom = 1 << (data[0] / 7 % 4);
    const std::size_t minBytesPerThread = std::size_t(32) << (data[1] % 4);
    const std::uint8_t* file = data + 2;
    const std::size_t length = size - 2;
    SetImageThreadCount(threads);
    CxImage image;
    const bool taken = ImageCodecs::DecodeJpegParallel(file, length, denom, image, minBytesPerThread);
    if (!taken) {
        if (image.IsImageValid())
            Differs("refused, but an image was left");
        return 0;
    }
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!Reference(file, length, denom, pixels, w, h))
        Differs("decoded in parallel, refused by libjpeg");
    if (image.GetImageWidth() != w || image.GetImageHeight() != h)
        Differs("not the size libjpeg decodes");
    for (int y = 0; y < h; ++y)
        if (std::memcmp(image.GetRowBits(y), pixels.data() + std::size_t(y) * std::size_t(w) * 3, std::size_t(w) * 3) !=
            0)
            Differs("not the pixels libjpeg decodes");
    return 0;
}
