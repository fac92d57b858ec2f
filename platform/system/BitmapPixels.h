// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>
#include <QString>

// A wallpaper's pixels in the wallpaper bitmap's own layout: three bytes a
// pixel (blue, green, red), the bottom row first, rows `stride` bytes apart.
// A view: whoever makes it keeps the memory alive while it is used. The
// composed canvas and a mapped bitmap file both have this layout, so either
// reaches the screen without an intermediate copy.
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

// A wallpaper bitmap file read whole into memory, when it is the plain kind
// the program writes (uncompressed, 24 bits a pixel, bottom row first, the
// whole of its pixels in the file): its pixels are used as they are in the
// file, without decoding. Null pixels for any other file, which a general
// reader must decode.
class PlainBitmapFile
{
  public:
    explicit PlainBitmapFile(const QString& path);

    // Null unless the file is a plain bitmap.
    const BitmapPixels& Pixels() const { return m_pixels; }

  private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    BitmapPixels m_pixels;
};
