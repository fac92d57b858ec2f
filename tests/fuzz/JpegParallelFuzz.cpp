// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The JPEG decode on several threads against libjpeg's own decode in one
// pass on the same bytes: wherever the parallel decode takes a file, libjpeg
// must decode it too, to the same size and the same pixels, byte for byte;
// any difference aborts. The first byte picks the threads (2 to 8) and the
// scale (1/1 to 1/8), the second the piece size; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// libjpeg in one pass, as the loader decodes on one thread (its warnings
// passed over).
#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/platform/image/LibjpegCodec.h"

namespace {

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
    if (!LibjpegDecode(file, length, denom, pixels, w, h))
        Differs("decoded in parallel, refused by libjpeg");
    if (image.GetImageWidth() != w || image.GetImageHeight() != h)
        Differs("not the size libjpeg decodes");
    for (int y = 0; y < h; ++y)
        if (std::memcmp(image.GetRowBits(y), pixels.data() + std::size_t(y) * std::size_t(w) * 3, std::size_t(w) * 3) !=
            0)
            Differs("not the pixels libjpeg decodes");
    return 0;
}
