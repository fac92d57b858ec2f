// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "platform/image/Image.h"

// Equal size and pixels (colours, and alpha where both have a plane); on a
// difference the message names the first differing pixel (y from the bottom).
inline ::testing::AssertionResult SameImage(const CxImage& a, const CxImage& b)
{
    if (a.GetImageWidth() != b.GetImageWidth() || a.GetImageHeight() != b.GetImageHeight())
        return ::testing::AssertionFailure() << "size " << a.GetImageWidth() << "x" << a.GetImageHeight() << " vs "
                                             << b.GetImageWidth() << "x" << b.GetImageHeight();
    for (int y = 0; y < a.GetImageHeight(); ++y)
        for (int x = 0; x < a.GetImageWidth(); ++x) {
            const RgbQuad p = a.GetImagePixel(x, y), q = b.GetImagePixel(x, y);
            const bool alphaDiffers = a.HasAlphaPlane() && b.HasAlphaPlane() && p.rgbReserved != q.rgbReserved;
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue || alphaDiffers)
                return ::testing::AssertionFailure()
                       << "first difference at x=" << x << " y=" << y << " (from the bottom): rgba(" << int(p.rgbRed)
                       << "," << int(p.rgbGreen) << "," << int(p.rgbBlue) << "," << int(p.rgbReserved) << ") vs rgba("
                       << int(q.rgbRed) << "," << int(q.rgbGreen) << "," << int(q.rgbBlue) << "," << int(q.rgbReserved)
                       << ")";
        }
    return ::testing::AssertionSuccess();
}

// Every pixel within `tolerance` of (r, g, b); names the first that is not.
inline ::testing::AssertionResult AllPixelsNear(const CxImage& a, int r, int g, int b, int tolerance = 0)
{
    for (int y = 0; y < a.GetImageHeight(); ++y)
        for (int x = 0; x < a.GetImageWidth(); ++x) {
            const RgbQuad p = a.GetImagePixel(x, y);
            if (std::abs(p.rgbRed - r) > tolerance || std::abs(p.rgbGreen - g) > tolerance ||
                std::abs(p.rgbBlue - b) > tolerance)
                return ::testing::AssertionFailure() << "pixel x=" << x << " y=" << y << " is (" << int(p.rgbRed) << ","
                                                     << int(p.rgbGreen) << "," << int(p.rgbBlue) << ")";
        }
    return ::testing::AssertionSuccess();
}

inline CxImage SolidImage(int w, int h, int r, int g, int b)
{
    CxImage image;
    image.Create(w, h);
    image.FloodFillImage(0, 0, MakeRgbQuad(r, g, b));
    return image;
}

// Deterministic noise, so that a failure can be reproduced.
inline CxImage NoiseImage(int w, int h, unsigned seed = 1)
{
    CxImage image;
    image.Create(w, h);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = image.GetRowBits(y);
        for (int i = 0; i < w * 3; ++i)
            p[i] = std::uint8_t(gen());
    }
    return image;
}
