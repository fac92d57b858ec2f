// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Photoshop files (PSD, and PSB for large documents): the flattened
// composite that Photoshop stores after the layers, raw or PackBits. Bitmap,
// grey, duotone, multichannel, indexed, RGB and CMYK at 1, 8 and 16 bits.
// Layers are not read; every offset and run is bounded by the file.
#include <cstring>
#include <vector>

#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

namespace {

std::uint64_t Be(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// PackBits into exactly `out.size()` bytes; false when the run data is short
// or overflows.
bool UnpackBits(const std::uint8_t* p, std::size_t n, std::vector<std::uint8_t>& out)
{
    std::size_t o = 0, i = 0;
    while (o < out.size()) {
        if (i >= n)
            return false;
        // PackBits: the header byte is signed (a run below zero, a literal above).
        const int c = std::int8_t(p[i++]); // NOLINT(bugprone-signed-char-misuse)
        if (c >= 0) {
            const std::size_t len = std::size_t(c) + 1;
            if (i + len > n || o + len > out.size())
                return false;
            std::memcpy(out.data() + o, p + i, len);
            i += len;
            o += len;
        } else if (c != -128) {
            const std::size_t len = std::size_t(1 - c);
            if (i >= n || o + len > out.size())
                return false;
            std::memset(out.data() + o, p[i++], len);
            o += len;
        }
    }
    return true;
}

} // namespace

bool DecodePsd(const std::uint8_t* data, std::size_t size, CxImage& image)
{
    if (size < 26 || std::memcmp(data, "8BPS", 4) != 0)
        return false;
    const int version = int(Be(data + 4, 2));
    if (version != 1 && version != 2)
        return false;
    const int channels = int(Be(data + 12, 2));
    const std::int64_t h = std::int64_t(Be(data + 14, 4)), w = std::int64_t(Be(data + 18, 4));
    const int depth = int(Be(data + 22, 2));
    const int mode = int(Be(data + 24, 2));
    if (channels < 1 || channels > 56 || !SizeWithinBudget(w, h))
        return false;
    if (!(depth == 8 || depth == 16 || (depth == 1 && mode == 0)))
        return false;
    int needed;
    switch (mode) {
    case 0: // bitmap
    case 1: // grey
    case 2: // indexed
    case 7: // multichannel: the first channel, shown as grey
    case 8: // duotone: the grey base
        needed = 1;
        break;
    case 3:
        needed = 3;
        break;
    case 4:
        needed = 4;
        break;
    default:
        return false; // Lab and anything unknown
    }
    if (channels < needed)
        return false;

    std::size_t pos = 26;
    const auto section = [&](int lengthBytes, const std::uint8_t** start, std::uint64_t* length) {
        if (size - pos < std::size_t(lengthBytes))
            return false;
        const std::uint64_t len = Be(data + pos, lengthBytes);
        pos += std::size_t(lengthBytes);
        if (len > size - pos)
            return false;
        if (start)
            *start = data + pos;
        if (length)
            *length = len;
        pos += std::size_t(len);
        return true;
    };
    const std::uint8_t* colorData = nullptr;
    std::uint64_t colorLength = 0;
    const std::uint8_t* layers = nullptr;
    std::uint64_t layersLength = 0;
    const int lengthBytes = version == 2 ? 8 : 4;
    if (!section(4, &colorData, &colorLength) || !section(4, nullptr, nullptr) ||
        !section(lengthBytes, &layers, &layersLength))
        return false;
    // A negative layer count says that the channel after the colours holds
    // the transparency of the composite: it is composed over black.
    bool mergedAlpha = false;
    if (layersLength >= std::uint64_t(lengthBytes) + 2 && Be(layers, lengthBytes) >= 2)
        mergedAlpha = std::int16_t(Be(layers + lengthBytes, 2)) < 0 && mode != 0 && mode != 2 && channels > needed;
    const int planes = needed + (mergedAlpha ? 1 : 0);
    if (mode == 2 && colorLength < 768)
        return false;
    if (size - pos < 2)
        return false;
    const int compression = int(Be(data + pos, 2));
    pos += 2;
    if (compression != 0 && compression != 1)
        return false; // ZIP composites are not written by Photoshop

    const std::size_t rowBytes = std::size_t((w * depth + 7) / 8);
    const std::size_t rows = std::size_t(h);
    // Where each (channel, row) starts and how long it is in the file.
    std::vector<std::size_t> rowStart(std::size_t(planes) * rows), rowLength(std::size_t(planes) * rows);
    if (compression == 0) {
        const std::uint64_t plane = std::uint64_t(rowBytes) * rows;
        if (plane * std::uint64_t(planes) > size - pos)
            return false;
        for (std::size_t c = 0; c < std::size_t(planes); ++c)
            for (std::size_t y = 0; y < rows; ++y) {
                rowStart[c * rows + y] = pos + std::size_t(plane) * c + rowBytes * y;
                rowLength[c * rows + y] = rowBytes;
            }
    } else {
        const int countBytes = version == 2 ? 4 : 2;
        const std::uint64_t table = std::uint64_t(channels) * rows * std::uint64_t(countBytes);
        if (table > size - pos)
            return false;
        const std::uint8_t* counts = data + pos;
        std::uint64_t at = pos + table;
        for (std::size_t i = 0; i < std::size_t(planes) * rows; ++i) {
            const std::uint64_t len = Be(counts + i * std::size_t(countBytes), countBytes);
            if (at + len > size)
                return false;
            rowStart[i] = std::size_t(at);
            rowLength[i] = std::size_t(len);
            at += len;
        }
    }

    if (!image.Create(int(w), int(h)))
        return false;
    std::vector<std::vector<std::uint8_t>> row(static_cast<std::size_t>(planes), std::vector<std::uint8_t>(rowBytes));
    const int step = depth == 16 ? 2 : 1;
    // One sample as 0..255 (16 bits scaled and rounded).
    const auto at = [&](const std::vector<std::uint8_t>& plane, std::int64_t x) {
        const std::uint8_t* p = plane.data() + std::size_t(x) * step;
        return step == 1 ? int(p[0]) : int(((p[0] << 8 | p[1]) * 255 + 32767) / 65535);
    };
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t c = 0; c < std::size_t(planes); ++c) {
            const std::size_t i = c * rows + y;
            if (compression == 0)
                std::memcpy(row[c].data(), data + rowStart[i], rowBytes);
            else if (!UnpackBits(data + rowStart[i], rowLength[i], row[c])) {
                image.Destroy();
                return false;
            }
        }
        std::uint8_t* d = image.GetRowBits(int(h - 1 - std::int64_t(y)));
        for (std::int64_t x = 0; x < w; ++x, d += 3) {
            int r, g, b;
            if (mode == 0) {
                const bool black = (row[0][std::size_t(x / 8)] >> (7 - x % 8)) & 1;
                r = g = b = black ? 0 : 255;
            } else if (mode == 2) {
                const int index = row[0][std::size_t(x)];
                r = colorData[index];
                g = colorData[256 + index];
                b = colorData[512 + index];
            } else if (needed == 1) {
                r = g = b = at(row[0], x);
            } else if (mode == 3) {
                r = at(row[0], x);
                g = at(row[1], x);
                b = at(row[2], x);
            } else { // CMYK, stored inverted (255 = no ink)
                const int k = at(row[3], x);
                r = (at(row[0], x) * k + 127) / 255;
                g = (at(row[1], x) * k + 127) / 255;
                b = (at(row[2], x) * k + 127) / 255;
            }
            if (mergedAlpha) {
                const int a = at(row[std::size_t(needed)], x);
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            d[0] = std::uint8_t(b);
            d[1] = std::uint8_t(g);
            d[2] = std::uint8_t(r);
        }
    }
    return true;
}

} // namespace ImageCodecs
