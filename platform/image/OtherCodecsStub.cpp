// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/ImageCodecs.h"
namespace ImageCodecs {
bool DecodeJpeg2000(const std::uint8_t*, std::size_t, CxImage&)
{
    // Refuses every input, valid or empty, without reading it.
    return false;
}
bool DecodeMng(const std::uint8_t*, std::size_t, CxImage&)
{
    // The image stays untouched here, whereas the libmng decoder destroys it on failure.
    return false;
}
bool DecodePsd(const std::uint8_t*, std::size_t, CxImage&)
{
    return false;
}
} // namespace ImageCodecs
