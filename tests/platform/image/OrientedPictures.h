// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// Pictures stored turned, as cameras and scanners store them with an
// orientation (1 to 8, as EXIF and TIFF number them), for the tests of
// every format that carries one.
#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QTransform>

// The upright picture: a colour per quarter (red top left, green top right,
// blue bottom left, white bottom right) with fine noise, taller than wide
// as a phone's portrait photo.
inline QImage Upright(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    unsigned noise = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) % 24);
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const QRgb base = !bottom ? (right ? qRgb(20, 220, 20) : qRgb(220, 20, 20))
                                      : (right ? qRgb(225, 225, 225) : qRgb(20, 20, 220));
            image.setPixel(x, y, qRgb(qRed(base) + n, qGreen(base) + n, qBlue(base) + n));
        }
    return image;
}

inline QImage Rotated(const QImage& image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

// How a picture stored in `orientation` is turned to be shown.
inline QImage Shown(const QImage& stored, int orientation)
{
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return Rotated(stored, 180);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return Rotated(stored.mirrored(true, false), 270);
    case 6:
        return Rotated(stored, 90);
    case 7:
        return Rotated(stored.mirrored(true, false), 90);
    case 8:
        return Rotated(stored, 270);
    default:
        return stored;
    }
}

// What a camera stores for an upright scene in `orientation`: the turn
// that Shown undoes.
inline QImage Stored(const QImage& upright, int orientation)
{
    switch (orientation) {
    case 6:
        return Rotated(upright, 270);
    case 8:
        return Rotated(upright, 90);
    default:
        return Shown(upright, orientation); // its own inverse
    }
}

inline void Put16(QByteArray& b, int v, bool bigEndian)
{
    if (bigEndian)
        b.append(char(v >> 8)).append(char(v));
    else
        b.append(char(v)).append(char(v >> 8));
}

inline void Put32(QByteArray& b, std::uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// The body of an APP1 segment as cameras write it: "Exif", a TIFF header
// and a first directory with the picture's width and its orientation.
inline QByteArray ExifBody(int orientation, bool bigEndian)
{
    QByteArray b("Exif\0\0", 6);
    b.append(bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    Put32(b, 8, bigEndian);
    Put16(b, 2, bigEndian);
    Put16(b, 0x0100, bigEndian); // width, a LONG
    Put16(b, 4, bigEndian);
    Put32(b, 1, bigEndian);
    Put32(b, 640, bigEndian);
    Put16(b, 0x0112, bigEndian); // orientation, a SHORT
    Put16(b, 3, bigEndian);
    Put32(b, 1, bigEndian);
    Put16(b, orientation, bigEndian);
    Put16(b, 0, bigEndian);
    Put32(b, 0, bigEndian); // no next directory
    return b;
}
