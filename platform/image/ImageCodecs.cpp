// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {
bool SizeWithinBudget(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= ImageMaxSide && height <= ImageMaxSide &&
           width * height <= ImagePixelBudget;
}
ImageType DetectImageType(const std::uint8_t*, std::size_t)
{
    return ImageTypeUnknown;
}
bool DecodeBmp(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeJpeg(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodePng(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeGif(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeTiff(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeJpeg2000(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeMng(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodePsd(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
bool DecodeRaw(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
} // namespace ImageCodecs
