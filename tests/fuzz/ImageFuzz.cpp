// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every image decoder on any bytes: the first byte picks the decoder (so each
// is reached whatever the content says), the rest is the file. The loader's
// detection by content, the JPEG work budget and the JPEG decode on several
// threads (with pieces of any size, at every scale) are fuzzed alike.
#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetImageThreadCount(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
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
