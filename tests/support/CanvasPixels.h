// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "platform/image/Image.h"

// The colour of one pixel of the engine's images, as the tests of what it
// draws compare them.
struct Rgb
{
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel at column x and row y counted from the top (the image's own rows
// count from the bottom).
inline Rgb At(const CxImage& image, int x, int y)
{
    const RgbQuad q = image.GetImagePixel(x, image.GetImageHeight() - 1 - y);
    return Rgb{q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// A 24-bit canvas of one colour.
inline CxImage SolidCanvas(int w, int h, Rgb c)
{
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 24));
    image.FloodFillImage(0, 0, MakeRgbQuad(c.r, c.g, c.b));
    return image;
}
