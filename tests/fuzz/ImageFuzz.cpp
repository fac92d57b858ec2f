// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every image decoder on any bytes: the first byte picks the decoder (so each
// is reached whatever the content says), the rest is the file. The loader's
// detection by content, the JPEG work budget and the JPEG decode on several
// threads (with pieces of any size, at every scale) are fuzzed alike.
// An input that starts as a JPEG does (FF D8) is a JPEG file instead, which
// the loader reads from disk as it reads a user's photo: on one thread
// (streamed) and on several (read whole, its parallel path forced at any
// size), at full size and reduced, and from memory on one thread. All of
// them take the file or all refuse it, with the same pixels; a difference
// aborts. The mutation knows the JPEG segments (JpegMutator.h).
#include <algorithm>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/JpegDifferential.h"
#include "tests/fuzz/JpegMutator.h"

namespace {

void LoadJpegEveryWay(const std::uint8_t* data, std::size_t size)
{
    using namespace JpegDifferential;
    const Settings settings = SettingsFor(data, size);
    const QString path = FuzzFolder::Get().Write(QStringLiteral("input.jpg"), data, size);
    // The reduced decode asks for 1/scaleDenom of the picture's size.
    const ImageSizeNeed need = [denom = settings.scaleDenom](QSize full) {
        return QSize(std::max(1, full.width() / denom), std::max(1, full.height() / denom));
    };

    UseOneThread();
    CxImage streamed, inMemory, streamedReduced;
    QSize fullOne;
    const bool tookStreamed = streamed.LoadImageFile(path);
    const bool tookInMemory = inMemory.LoadImageData(data, size, ImageTypeJpeg);
    const bool tookStreamedReduced = streamedReduced.LoadImageFile(path, ImageTypeJpeg, need, fullOne);

    UseThreads(settings);
    CxImage whole, wholeReduced;
    QSize fullSeveral;
    const bool tookWhole = whole.LoadImageFile(path);
    const bool tookWholeReduced = wholeReduced.LoadImageFile(path, ImageTypeJpeg, need, fullSeveral);
    UseOneThread();

    Same(tookStreamed, streamed, tookInMemory, inMemory, "the file streamed and in memory, on one thread");
    Same(tookStreamed, streamed, tookWhole, whole, "the file on one thread and on several");
    Same(tookStreamedReduced, streamedReduced, tookWholeReduced, wholeReduced,
         "the reduced file on one thread and on several");
    if (tookStreamedReduced && fullOne != fullSeveral)
        Differs("the reduced decodes report different full sizes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    JpegDifferential::UseOneThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        LoadJpegEveryWay(data, size);
        return 0;
    }
    const std::uint8_t* file = data + 1;
    const std::size_t length = size - 1;
    CxImage image;
    switch (data[0] % 12) {
    case 0:
        ImageCodecs::DecodeBmp(file, length, image);
        break;
    case 1:
        ImageCodecs::DecodeGif(file, length, image);
        break;
    case 2:
        ImageCodecs::DecodeJpeg(file, length, image);
        break;
    case 3:
        ImageCodecs::DecodePng(file, length, image);
        break;
    case 4:
        ImageCodecs::DecodeTiff(file, length, image);
        break;
    case 5:
        ImageCodecs::DecodeJpeg2000(file, length, image);
        break;
    case 6:
        ImageCodecs::DecodeMng(file, length, image);
        break;
    case 7:
        ImageCodecs::DecodePsd(file, length, image);
        break;
    case 8:
        ImageCodecs::DecodeRaw(file, length, image);
        break;
    case 9:
        (void)ImageCodecs::JpegWithinBudget(file, length);
        break;
    case 11:
        SetImageThreadCount(3);
        ImageCodecs::DecodeJpegParallel(file, length, 1 << (data[0] / 12 % 4), image, 64);
        SetImageThreadCount(1);
        break;
    default:
        image.LoadImageData(file, length, data[0] % 11);
        break;
    }
    if (image.IsImageValid())
        (void)image.GetImagePixel(image.GetImageWidth() - 1, image.GetImageHeight() - 1);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return JpegMutator::CustomMutate(data, size, maxSize, seed);
}
