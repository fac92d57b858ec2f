// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/ui/ResImages.h"

#include "platform/resources/Resources.h"

// Loads images by resource id and turns them into pixmaps and icons; bitmaps pass through
// MaskMagenta on the way, icons do not, and a null image gives a null result.
QImage MaskMagenta(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is left out of the comparison: 0xFFFF00FF masks to 0x00FF00FF and becomes 0,
            // fully transparent.
            if ((row[x] & 0x00FFFFFF) == 0x00FF00FF)
                row[x] = 0;
        }
    }
    return out;
}

QPixmap LoadMaskedBitmap(int id)
{
    const QImage image = LoadResBitmap(id);
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(MaskMagenta(image));
}

QIcon LoadIconResource(int id)
{
    const QImage image = LoadResIcon(id);
    if (image.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}
