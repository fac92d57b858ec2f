// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// What the image harnesses share: the decode settings a JPEG input picks
// for itself (from a hash of its bytes, so that every replay of a file takes
// the same ones and the file stays a plain JPEG), the loader switched
// between one thread and the decode on several threads at any file size,
// and a comparison that aborts on the first difference with where it is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/image/Image.h"
#include "platform/image/ImageCodecs.h"

namespace JpegDifferential {

struct Settings
{
    int threads = 2;                    // 2 to 8
    int scaleDenom = 1;                 // 1, 2, 4 or 8
    std::size_t minBytesPerThread = 16; // 16 to 128: several pieces in a small file
};

inline Settings SettingsFor(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    Settings s;
    s.threads = 2 + int(hash % 7);
    s.scaleDenom = 1 << (hash >> 3) % 4;
    s.minBytesPerThread = std::size_t(16) << (hash >> 5) % 4;
    return s;
}

// The loader on one thread: the decode on several threads never starts.
inline void UseOneThread()
{
    SetImageThreadCount(1);
    ImageCodecs::SetJpegParallelLimits(
        {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max()});
}

// The loader on s.threads threads from the first byte of a file.
inline void UseThreads(const Settings& s)
{
    SetImageThreadCount(s.threads);
    ImageCodecs::SetJpegParallelLimits({0, s.minBytesPerThread});
}

[[noreturn]] inline void Differs(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "JPEG decodes differ: %s%s\n", what, detail);
    std::abort();
}

// Both took the file or both refused it, and what they took is the same
// picture, pixel for pixel.
inline void Same(bool tookA, const CxImage& a, bool tookB, const CxImage& b, const char* what)
{
    if (tookA != tookB)
        Differs(what, tookA ? ": the second refused what the first took" : ": the second took what the first refused");
    if (!tookA)
        return;
    if (a.GetImageWidth() != b.GetImageWidth() || a.GetImageHeight() != b.GetImageHeight()) {
        char detail[96];
        std::snprintf(detail, sizeof detail, ": %dx%d against %dx%d", a.GetImageWidth(), a.GetImageHeight(),
                      b.GetImageWidth(), b.GetImageHeight());
        Differs(what, detail);
    }
    const std::size_t rowBytes = std::size_t(a.GetImageWidth()) * 3;
    for (int y = 0; y < a.GetImageHeight(); ++y) {
        const std::uint8_t* ra = a.GetRowBits(y);
        const std::uint8_t* rb = b.GetRowBits(y);
        if (std::memcmp(ra, rb, rowBytes) == 0)
            continue;
        std::size_t x = 0;
        while (ra[x] == rb[x])
            ++x;
        char detail[96];
        std::snprintf(detail, sizeof detail, ": first at pixel (%zu, %d) from the bottom", x / 3, y);
        Differs(what, detail);
    }
}

} // namespace JpegDifferential
