// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/BitmapPixels.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// The file header (14 bytes) and the start of the information header.
constexpr std::size_t kHeaderBytes = 14 + 40;
// Larger than any X screen: a bound against nonsense sizes.
constexpr std::int64_t kMaxSide = 1 << 16;

} // namespace

QImage BitmapPixels::ToImage() const
{
    if (IsNull())
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = TopRow(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

PlainBitmapFile::PlainBitmapFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < off_t(kHeaderBytes)) {
        ::close(fd);
        return;
    }
    // Read, not mapped: a file cut short while in use cannot end the program.
    const auto size = std::size_t(info.st_size);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    std::size_t got = 0;
    while (bytes && got < size) {
        const ssize_t n = ::read(fd, bytes.get() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (!bytes || got < kHeaderBytes)
        return;
    const std::uint8_t* b = bytes.get();
    if (b[0] != 'B' || b[1] != 'M')
        return;
    const std::uint32_t offset = Le32(b + 10);
    const std::uint32_t infoSize = Le32(b + 14);
    const auto width = std::int64_t(std::int32_t(Le32(b + 18)));
    const auto height = std::int64_t(std::int32_t(Le32(b + 22)));
    // Top-down (negative height), compressed, palette or bit-field bitmaps
    // are the general reader's.
    if (infoSize < 40 || Le16(b + 26) != 1 || Le16(b + 28) != 24 || Le32(b + 30) != 0 || width <= 0 || height <= 0 ||
        width > kMaxSide || height > kMaxSide || std::int64_t(offset) < 14 + std::int64_t(infoSize))
        return;
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t(3);
    if (std::int64_t(offset) + stride * height > std::int64_t(got))
        return; // a cut-off file
    m_pixels = BitmapPixels{b + offset, int(width), int(height), std::size_t(stride)};
    m_bytes = std::move(bytes);
}
