// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>
#include <QString>

// A wallpaper's pixels in the wallpaper bitmap's own layout: three bytes a
// pixel (blue, green, red), the bottom row first, rows `stride` bytes apart.
// A view: whoever makes it keeps the memory alive while it is used. The
// composed canvas has this layout, so it reaches the screen without an
// intermediate copy.
struct BitmapPixels
{
    const std::uint8_t* bottomRow = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;

    bool IsNull() const { return !bottomRow || width <= 0 || height <= 0 || stride < std::size_t(width) * 3; }

    // Row y counted from the top.
    const std::uint8_t* TopRow(int y) const { return bottomRow + std::size_t(height - 1 - y) * stride; }

    // A copy, top row first, 32 bits a pixel (null when memory runs out).
    QImage ToImage() const;
};

// A wallpaper bitmap file of the plain kind the program writes
// (uncompressed, 24 bits a pixel, bottom row first, the whole of its pixels
// in the file): its rows are read as they lie in the file, one at a time,
// without decoding and without a copy of the whole file. Any other file is
// not plain, and a general reader must decode it.
class PlainBitmapFile
{
  public:
    explicit PlainBitmapFile(const QString& path);
    ~PlainBitmapFile();
    PlainBitmapFile(const PlainBitmapFile&) = delete;
    PlainBitmapFile& operator=(const PlainBitmapFile&) = delete;

    bool IsPlain() const { return m_fd >= 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Reads row y, counted from the top, into out (3 * Width() bytes: blue,
    // green, red); false when the file has been cut short since it was
    // opened. Safe to call from several threads at once.
    bool ReadRow(int y, std::uint8_t* out) const;

  private:
    int m_fd = -1;
    int m_width = 0;
    int m_height = 0;
    std::int64_t m_offset = 0;
    std::int64_t m_stride = 0;
};
