// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/image/ImageOrientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/image/ParallelRows.h"

namespace ImageCodecs {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kExifHeader = 6; // "Exif\0\0"
constexpr std::size_t kEntryBytes = 12;

// A TIFF structure's numbers, in its own byte order, read only inside it.
struct TiffBytes
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool bigEndian = false;

    bool U16(std::size_t at, std::uint16_t& value) const
    {
        if (at > size || size - at < 2)
            return false;
        value =
            bigEndian ? std::uint16_t((data[at] << 8) | data[at + 1]) : std::uint16_t(data[at] | (data[at + 1] << 8));
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& value) const
    {
        if (at > size || size - at < 4)
            return false;
        value = bigEndian ? (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                (std::uint32_t(data[at + 2]) << 8) | data[at + 3]
                          : std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8) |
                                (std::uint32_t(data[at + 2]) << 16) | (std::uint32_t(data[at + 3]) << 24);
        return true;
    }
};

// Where pixel (x, y) of the shown picture (from the top) comes from in the
// stored one of w x h.
std::pair<int, int> SourceOf(int orientation, int x, int y, int w, int h)
{
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

int ExifOrientation(const std::uint8_t* app1, std::size_t size)
{
    if (!app1 || size < kExifHeader + 8 || std::memcmp(app1, "Exif\0\0", kExifHeader) != 0)
        return 1;
    return ExifTiffOrientation(app1 + kExifHeader, size - kExifHeader);
}

int ExifTiffOrientation(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < 8)
        return 1;
    TiffBytes tiff{data, size, false};
    if (std::memcmp(tiff.data, "MM\0*", 4) == 0)
        tiff.bigEndian = true;
    else if (std::memcmp(tiff.data, "II*\0", 4) != 0)
        return 1;
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!tiff.U32(4, directory) || directory < 8 || !tiff.U16(directory, entries))
        return 1;
    // The entries must all lie inside the segment; a count that says more
    // than it holds is a broken directory.
    const std::size_t first = std::size_t(directory) + 2;
    if (first > tiff.size || (tiff.size - first) / kEntryBytes < entries)
        return 1;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = first + i * kEntryBytes;
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t count = 0;
        if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, count))
            return 1;
        if (tag != kOrientationTag)
            continue;
        if (type != kShortType || count != 1 || !tiff.U16(entry + 8, value) || value < 1 || value > 8)
            return 1;
        return value;
    }
    return 1;
}

bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize OrientedSize(QSize stored, int orientation)
{
    return OrientationSwapsSides(orientation) ? stored.transposed() : stored;
}

bool OrientImage(CxImage& image, int orientation)
{
    if (orientation < 2 || orientation > 8 || !image.IsImageValid())
        return true;
    const int w = image.GetImageWidth(), h = image.GetImageHeight();
    if (!OrientationSwapsSides(orientation)) {
        // Mirrored or upside down: in place, a pair of pixels or rows at a
        // time, with no second copy of a large photo.
        const bool acrossRows = orientation != 4, upsideDown = orientation != 2;
        const int rows = upsideDown ? (h + 1) / 2 : h;
        ParallelRows(rows, 16, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                std::uint8_t* top = image.GetRowBits(h - 1 - y);
                std::uint8_t* bottom = upsideDown ? image.GetRowBits(y) : top;
                if (!acrossRows) {
                    if (top != bottom)
                        std::swap_ranges(top, top + std::size_t(w) * 3, bottom);
                    continue;
                }
                // Pixel x of the top row and pixel w - 1 - x of the bottom
                // one change places (the same row when only mirrored).
                const int pairs = top == bottom ? w / 2 : w;
                for (int x = 0; x < pairs; ++x)
                    std::swap_ranges(top + std::size_t(x) * 3, top + std::size_t(x) * 3 + 3,
                                     bottom + std::size_t(w - 1 - x) * 3);
            }
        });
        return true;
    }
    const QSize shown = OrientedSize(QSize(w, h), orientation);
    CxImage turned;
    if (!turned.Create(shown.width(), shown.height()))
        return false;
    const int ow = shown.width(), oh = shown.height();
    const CxImage& from = image;
    ParallelRows(oh, 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* d = turned.GetRowBits(oh - 1 - y);
            for (int x = 0; x < ow; ++x, d += 3) {
                const auto [sx, sy] = SourceOf(orientation, x, y, w, h);
                const std::uint8_t* s = from.GetRowBits(h - 1 - sy) + std::size_t(sx) * 3;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    });
    image = std::move(turned);
    return true;
}

} // namespace ImageCodecs
