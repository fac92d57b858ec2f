// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/system/BitmapPixels.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/image/LargeBlock.h"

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
    // Mapped from the system and given back with the picture: a block this
    // size from the heap could stay with the thread that made it.
    QImage image = NewMappedImage(width, height, QImage::Format_RGB32);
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
    struct stat info = {};
    std::uint8_t header[kHeaderBytes];
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        pread(fd, header, kHeaderBytes, 0) != ssize_t(kHeaderBytes)) {
        ::close(fd);
        return;
    }
    const std::uint32_t offset = Le32(header + 10);
    const std::uint32_t infoSize = Le32(header + 14);
    const auto width = std::int64_t(std::int32_t(Le32(header + 18)));
    const auto height = std::int64_t(std::int32_t(Le32(header + 22)));
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t(3);
    // Top-down (negative height), compressed, palette or bit-field bitmaps
    // are the general reader's, and so is a file cut short.
    if (header[0] != 'B' || header[1] != 'M' || infoSize < 40 || Le16(header + 26) != 1 || Le16(header + 28) != 24 ||
        Le32(header + 30) != 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        std::int64_t(offset) < 14 + std::int64_t(infoSize) || std::int64_t(offset) + stride * height > info.st_size) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_width = int(width);
    m_height = int(height);
    m_offset = offset;
    m_stride = stride;
}

PlainBitmapFile::~PlainBitmapFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PlainBitmapFile::ReadRow(int y, std::uint8_t* out) const
{
    if (m_fd < 0 || y < 0 || y >= m_height)
        return false;
    const std::size_t bytes = std::size_t(m_width) * 3;
    const std::int64_t at = m_offset + std::int64_t(m_height - 1 - y) * m_stride;
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = pread(m_fd, out + got, bytes - got, off_t(at + std::int64_t(got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}
