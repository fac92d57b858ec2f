// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The JPEG work budget, checked before libjpeg decodes anything: a walk over
// the file's markers that adds up what every scan will cost (each scan is a
// pass over the blocks of its components) and what a multi-scan file's
// coefficient buffer will hold. A hostile file of hundreds of scans, or a
// progressive file whose coefficients alone take gigabytes, is refused at
// once instead of after a long decode.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/image/ImageCodecs.h"

namespace ImageCodecs {

namespace {

struct Component
{
    int id = 0;
    int h = 1;
    int v = 1;
};

struct Frame
{
    bool seen = false;
    bool progressive = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int maxH = 1;
    int maxV = 1;
    Component components[10];
    int count = 0;

    // Blocks of one component over the whole image, padded to whole blocks.
    std::int64_t Blocks(const Component& c) const
    {
        const std::int64_t w = (width * c.h + maxH - 1) / maxH, h = (height * c.v + maxV - 1) / maxV;
        return ((w + 7) / 8) * ((h + 7) / 8);
    }
    std::int64_t TotalBlocks() const
    {
        std::int64_t sum = 0;
        for (int i = 0; i < count; ++i)
            sum += Blocks(components[i]);
        return sum;
    }
};

// Walks the markers from the reader: `Get()` gives the next byte or -1 at
// the end. False when the scans or the coefficient buffer exceed the budget.
template <typename Reader> bool WalkMarkers(Reader& in)
{
    if (in.Get() != 0xFF || in.Get() != 0xD8)
        return true; // not a JPEG start: libjpeg reports it
    Frame frame;
    std::int64_t work = 0;
    int scans = 0;
    int c = in.Get();
    for (;;) {
        // The next marker: 0xFF (any number of fill bytes), then its code.
        while (c >= 0 && c != 0xFF)
            c = in.Get();
        while (c == 0xFF)
            c = in.Get();
        if (c < 0 || c == 0xD9)
            break;
        const int marker = c;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            c = in.Get();
            continue; // no length
        }
        const int hi = in.Get(), lo = in.Get();
        if (hi < 0 || lo < 0)
            break;
        const int length = (hi << 8) | lo;
        if (length < 2)
            break;
        std::uint8_t segment[2 + 3 * 256 + 8];
        const int keep = std::min<int>(length - 2, int(sizeof segment));
        for (int i = 0; i < keep; ++i) {
            const int b = in.Get();
            if (b < 0)
                return true; // truncated: libjpeg reports it
            segment[i] = std::uint8_t(b);
        }
        if (length - 2 > keep && !in.Skip(std::size_t(length - 2 - keep)))
            break;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && !frame.seen && keep >= 6) {
            frame.seen = true;
            frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frame.height = (segment[1] << 8) | segment[2];
            frame.width = (segment[3] << 8) | segment[4];
            frame.count = std::min<int>(segment[5], 10);
            for (int i = 0; i < frame.count && 6 + 3 * i + 1 < keep; ++i) {
                Component& comp = frame.components[i];
                comp.id = segment[6 + 3 * i];
                comp.h = std::clamp(segment[7 + 3 * i] >> 4, 1, 4);
                comp.v = std::clamp(segment[7 + 3 * i] & 0x0F, 1, 4);
                frame.maxH = std::max(frame.maxH, comp.h);
                frame.maxV = std::max(frame.maxV, comp.v);
            }
        }
        if (marker == 0xDA) {
            ++scans;
            if (frame.seen && keep >= 1) {
                const int inScan = segment[0];
                for (int i = 0; i < inScan && 1 + 2 * i < keep; ++i) {
                    for (int k = 0; k < frame.count; ++k) {
                        if (frame.components[k].id == segment[1 + 2 * i])
                            work += frame.Blocks(frame.components[k]);
                    }
                }
                const std::int64_t total = std::max<std::int64_t>(frame.TotalBlocks(), 1);
                if (scans > JpegMaxScans || work > JpegMaxScanPasses * total)
                    return false;
            }
            // Skip the entropy-coded data: up to a 0xFF that is neither a
            // stuffed zero nor a restart marker.
            for (;;) {
                c = in.NextFF();
                if (c < 0)
                    break;
                int next = in.Get();
                while (next == 0xFF)
                    next = in.Get();
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    continue;
                // A marker: hand it to the outer loop as "0xFF, code".
                if (next < 0)
                    c = -1;
                else
                    in.Unget(next);
                if (c >= 0)
                    c = 0xFF;
                break;
            }
            if (c < 0)
                break;
            continue;
        }
        c = in.Get();
    }
    // A file of several scans keeps every coefficient of the image in memory.
    if (frame.seen && (frame.progressive || scans > 1) &&
        frame.TotalBlocks() * 64 * std::int64_t(sizeof(short)) > JpegMaxCoefficientBytes)
        return false;
    return true;
}

// The bytes the walk reads: a block of memory, refilled from the file when
// there is one. A file is read in blocks of 64 KiB: the walk looks at every
// byte of the entropy-coded data, and a locked getc per byte costs more than
// the decode once the process has other threads.
struct ByteReader
{
    const std::uint8_t* block = nullptr;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> buffer;
    int pending = -1;

    bool Fill()
    {
        if (!file)
            return false;
        buffer.resize(64 * 1024);
        block = buffer.data();
        pos = 0;
        end = std::fread(buffer.data(), 1, buffer.size(), file);
        return end > 0;
    }
    int Get()
    {
        if (pending >= 0)
            return std::exchange(pending, -1);
        if (pos == end && !Fill())
            return -1;
        return block[pos++];
    }
    void Unget(int b) { pending = b; }
    int NextFF()
    {
        if (pending >= 0 && std::exchange(pending, -1) == 0xFF)
            return 0xFF;
        for (;;) {
            if (pos == end && !Fill())
                return -1;
            const void* found = std::memchr(block + pos, 0xFF, end - pos);
            if (found) {
                pos = std::size_t(static_cast<const std::uint8_t*>(found) - block) + 1;
                return 0xFF;
            }
            pos = end;
        }
    }
    bool Skip(std::size_t n)
    {
        if (pending >= 0) {
            pending = -1;
            if (n-- == 0)
                return true;
        }
        const std::size_t inBlock = std::min(n, end - pos);
        pos += inBlock;
        n -= inBlock;
        return n == 0 || (file && std::fseek(file, long(n), SEEK_CUR) == 0);
    }
};

} // namespace

bool JpegWithinBudget(const std::uint8_t* data, std::size_t size)
{
    ByteReader reader;
    reader.block = data;
    reader.end = size;
    return WalkMarkers(reader);
}

bool JpegFileWithinBudget(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0)
        return true; // not seekable: the progress monitor's scan cap still holds
    ByteReader reader;
    reader.file = file;
    const bool ok = WalkMarkers(reader);
    return std::fseek(file, start, SEEK_SET) == 0 && ok;
}

} // namespace ImageCodecs
