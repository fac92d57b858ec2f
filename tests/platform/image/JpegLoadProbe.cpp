// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Loads one image file in a fresh process and reports what it cost, for the
// tests that bound the memory of a decode:
//   jpeg_load_probe FILE THREADS
// prints "growth=<bytes> width=<w> height=<h> pixels=<hash>", where growth is
// the process's peak resident memory during the load less its resident
// memory before it, and the hash covers every pixel row. Exit status 1 when
// the file does not load.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QString>

#include "platform/image/Image.h"

namespace {

// A line "Name:   N kB" of /proc/self/status, in bytes.
std::uint64_t StatusBytes(const char* name)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    std::uint64_t bytes = 0;
    const std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, name, length) == 0 && line[length] == ':')
            bytes = std::strtoull(line + length + 1, nullptr, 10) * 1024;
    std::fclose(status);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE THREADS\n", argv[0]);
        return 2;
    }
    SetImageThreadCount(std::atoi(argv[2]));
    const std::uint64_t before = StatusBytes("VmRSS");
    CxImage image;
    if (!image.LoadImageFile(QString::fromLocal8Bit(argv[1])))
        return 1;
    const std::uint64_t peak = StatusBytes("VmHWM");
    // FNV-1a over the rows, as the image holds them.
    std::uint64_t hash = 1469598103934665603ULL;
    const int w = image.GetImageWidth(), h = image.GetImageHeight();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.GetRowBits(y);
        for (int i = 0; i < w * 3; ++i)
            hash = (hash ^ row[i]) * 1099511628211ULL;
    }
    std::printf("growth=%llu width=%d height=%d pixels=%016llx\n",
                static_cast<unsigned long long>(peak > before ? peak - before : 0), w, h,
                static_cast<unsigned long long>(hash));
    return 0;
}
