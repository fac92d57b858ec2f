// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The JPEG decode on several threads, held against a decode in one pass on
// the same bytes, twice:
//  - the parallel decoder itself against libjpeg: wherever it takes a file,
//    libjpeg decodes it too, to the same size and pixels, byte for byte;
//  - the loader on several threads (its parallel path forced at any file
//    size, pieces from 16 bytes) against the loader on one thread: both take
//    the file or both refuse it, with the same pixels.
// Any difference aborts. The input is the JPEG file itself; the threads
// (2 to 8), the scale (1/1 to 1/8) and the piece size come from a hash of
// it. The mutation knows the JPEG segments (JpegMutator.h).
#include <cstdint>
#include <vector>

// libjpeg in one pass, as the loader decodes on one thread (its warnings
// passed over).
#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/fuzz/JpegDifferential.h"
#include "tests/fuzz/JpegMutator.h"
#include "tests/platform/image/LibjpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace JpegDifferential;
    const Settings settings = SettingsFor(data, size);

    SetImageThreadCount(settings.threads);
    CxImage parallel;
    const bool taken =
        ImageCodecs::DecodeJpegParallel(data, size, settings.scaleDenom, parallel, settings.minBytesPerThread);
    if (!taken && parallel.IsImageValid())
        Differs("the parallel decode refused the file but left an image");
    if (taken) {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
        if (!LibjpegDecode(data, size, settings.scaleDenom, pixels, w, h))
            Differs("decoded in parallel, refused by libjpeg");
        if (parallel.GetImageWidth() != w || parallel.GetImageHeight() != h)
            Differs("the parallel decode's size is not libjpeg's");
        for (int y = 0; y < h; ++y)
            if (std::memcmp(parallel.GetRowBits(y), pixels.data() + std::size_t(y) * std::size_t(w) * 3,
                            std::size_t(w) * 3) != 0)
                Differs("the parallel decode's pixels are not libjpeg's");
    }

    UseOneThread();
    CxImage one;
    const bool tookOne = one.LoadImageData(data, size, ImageTypeJpeg);
    UseThreads(settings);
    CxImage several;
    const bool tookSeveral = several.LoadImageData(data, size, ImageTypeJpeg);
    Same(tookOne, one, tookSeveral, several, "the loader on one thread and on several");
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return JpegMutator::CustomMutate(data, size, maxSize, seed);
}
