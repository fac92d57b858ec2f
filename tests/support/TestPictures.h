// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QImage>

// The reduced-decode tests' photo: four broad colour areas (red, green,
// blue and yellow quadrants). Decoded at a fraction of its size it keeps
// its colours; only the borders between the areas move a little.
inline QImage ColourQuadrants(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y,
                             x < w / 2 ? (y < h / 2 ? qRgb(200, 30, 30) : qRgb(30, 200, 30))
                                       : (y < h / 2 ? qRgb(30, 30, 200) : qRgb(220, 220, 40)));
    return picture;
}
