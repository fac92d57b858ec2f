// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <cstddef>
#include <cstdint>

#include <QSize>

#include "platform/image/Image.h"

// How a camera says a photo is to be turned for showing: the EXIF
// orientation, 1 (as stored) to 8. A phone held upright stores its picture
// lying on its side and says so here.
namespace ImageCodecs {

// The orientation in the body of a JPEG APP1 segment ("Exif\0\0" and a TIFF
// structure, tag 0x0112 of the first directory). Every offset and count is
// checked against the segment; anything missing, malformed or out of range
// gives 1.
int ExifOrientation(const std::uint8_t* app1, std::size_t size);
// The same from the TIFF structure alone, as a PNG's eXIf chunk holds it.
int ExifTiffOrientation(const std::uint8_t* tiff, std::size_t size);

// Whether the orientation turns the picture by a quarter: its sides swap.
bool OrientationSwapsSides(int orientation);

// The size of a picture of `stored` size once shown in that orientation.
QSize OrientedSize(QSize stored, int orientation);

// Turns and mirrors a decoded picture so that it stands as it is to be
// shown; false (the image unchanged) when the memory for the turned copy
// is not there. Orientation 1 or any unknown value changes nothing.
bool OrientImage(CxImage& image, int orientation);

} // namespace ImageCodecs
