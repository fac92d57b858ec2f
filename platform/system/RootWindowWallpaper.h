// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QImage>

#include "platform/system/SystemResult.h"

// The X root window's background: the image becomes a pixmap of the root's
// size (tiled from the top-left corner when smaller), which stays after the
// program ends, announced in _XROOTPMAP_ID and ESETROOT_PMAP_ID for programs
// that draw over the background. The pixmap a previous setter left behind is
// freed.
class RootWindowWallpaper
{
  public:
    // Fails without changing anything when there is no display or the image
    // is empty.
    static SystemResult show(const QImage& image);
};
