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

#include "platform/image/ImageCodecs.h"
#include "platform/image/jpeg/JpegMarkerWalk.h"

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

// Adds up the scans of the walk. False when the scans or the coefficient
// buffer exceed the budget; a file the walk cannot follow to its end is
// left to libjpeg to report.
bool WithinBudget(JpegMarkerWalk& walk)
{
    Frame frame;
    std::int64_t work = 0;
    int scans = 0;
    bool over = false;
    walk.Run([&](const JpegMarkerWalk::Segment& s) {
        const std::uint8_t* segment = s.body;
        const int keep = int(s.kept);
        const int marker = s.marker;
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
                if (scans > JpegMaxScans || work > JpegMaxScanPasses * total) {
                    over = true;
                    return false;
                }
                // A sequential first scan of every component is the whole
                // picture: libjpeg decodes no other, and what follows it
                // (junk where the end marker belongs, whatever bytes it
                // holds) costs nothing.
                if (scans == 1 && !frame.progressive && inScan >= frame.count)
                    return false;
            }
        }
        return true;
    });
    if (over)
        return false;
    // A file of several scans keeps every coefficient of the image in memory.
    if (frame.seen && (frame.progressive || scans > 1) &&
        frame.TotalBlocks() * 64 * std::int64_t(sizeof(short)) > JpegMaxCoefficientBytes)
        return false;
    return true;
}

} // namespace

bool JpegWithinBudget(const std::uint8_t* data, std::size_t size)
{
    JpegMarkerWalk walk(data, size);
    return WithinBudget(walk);
}

bool JpegFileWithinBudget(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0)
        return true; // not seekable: the progress monitor's scan cap still holds
    JpegMarkerWalk walk(file);
    const bool ok = WithinBudget(walk);
    return std::fseek(file, start, SEEK_SET) == 0 && ok;
}

} // namespace ImageCodecs
