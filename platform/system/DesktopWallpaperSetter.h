// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QString>

#include "platform/system/BitmapPixels.h"
#include "platform/system/SystemResult.h"

// Shows a 24-bit BMP file as the desktop wallpaper, once over the whole
// virtual desktop (the bitmap has the virtual desktop's size; a smaller one
// is tiled). The file itself is only read, never changed.
class IDesktopWallpaperSetter
{
  public:
    virtual ~IDesktopWallpaperSetter() = default;
    virtual SystemResult ShowWallpaper(const QString& bmpPath) = 0;
    // The same for a bitmap just written whose pixels the caller still holds
    // (image: the file's picture, top row first): the desktop is pointed at
    // the file as before, but its pixels need not be read back from disk.
    // The default reads the file.
    virtual SystemResult ShowWallpaperImage(const QString& bmpPath, const QImage& image)
    {
        Q_UNUSED(image);
        return ShowWallpaper(bmpPath);
    }
    // The same for pixels in the bitmap's own layout (the composed canvas):
    // a desktop that takes the picture from memory gets them without a
    // converted copy. The default hands a copy to ShowWallpaperImage.
    virtual SystemResult ShowWallpaperPixels(const QString& bmpPath, const BitmapPixels& pixels)
    {
        return ShowWallpaperImage(bmpPath, pixels.ToImage());
    }
    // False when ShowWallpaperImage shows the picture from the image alone,
    // neither reading the file nor pointing anything at it (a bare X root
    // window): then the caller may show the picture before writing the file.
    virtual bool ReadsWallpaperFile() const { return true; }
    // Where the last update failed only because the desktop's own program
    // was late (alive and still starting when the time it was given ran
    // out), the setter watches on without holding its caller, until that
    // program shows the desktop with the new picture, the next update
    // starts, or a generous time has passed. shown runs once the picture
    // shows after all: on a thread of the setter's, or inside this call when
    // it already did. False when no such watch runs (the last update did not
    // fail that way, or its watch ended): shown never runs then. The default
    // watches nothing.
    virtual bool WhenShownLate(std::function<void()> shown)
    {
        Q_UNUSED(shown);
        return false;
    }
};

// The setter the program uses: the X root window, plus the desktop's own
// background settings where a desktop paints its own background. Tests
// replace it. Safe to call from any thread.
std::shared_ptr<IDesktopWallpaperSetter> CurrentWallpaperSetter();

// Replaces the process-wide setter; null brings the real one back. Returns the
// previous one.
std::shared_ptr<IDesktopWallpaperSetter> SetCurrentWallpaperSetter(std::shared_ptr<IDesktopWallpaperSetter> setter);
