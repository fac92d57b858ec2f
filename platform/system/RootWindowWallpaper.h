// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/system/BitmapPixels.h"
#include "platform/system/SystemResult.h"

// The X root window's background: the image becomes a pixmap of the root's
// size (tiled from the top-left corner when smaller), which stays after the
// program ends, announced in _XROOTPMAP_ID and ESETROOT_PMAP_ID for programs
// that draw over the background. The pixmap a previous setter left behind is
// drawn into where it has the root's size (the server then needs no fresh
// memory), else freed; either only once its owner has ended. The pixels go
// through the connection in requests as large as the server takes,
// converted a strip at a time into one small buffer used again (fresh
// memory is costly: a page fault per 4 KB page); shared memory (MIT-SHM)
// carries them instead where ORVELA_X11_SHM=1 asks for it and the server can
// attach a segment of this process.
class RootWindowWallpaper
{
  public:
    // Fails without changing anything when there is no display or the image
    // is empty.
    static SystemResult Show(const QImage& image);
    // The same for pixels in the bitmap's layout: converted once, straight
    // into what the server reads.
    static SystemResult Show(const BitmapPixels& pixels);
    // The same for a plain bitmap file, read row by row.
    static SystemResult Show(const PlainBitmapFile& file);

    // A desktop that paints its own background puts a window of type
    // _NET_WM_WINDOW_TYPE_DESKTOP over the root window, hiding the root's
    // picture. Gives a description of the first such window that is shown
    // and covers one of the monitors (screen coordinates; with none given,
    // any shown one counts), its WM_CLASS when it has one; empty when there
    // is none or no display. Small windows of that type (desktop widgets)
    // leave the picture visible and do not count.
    static QString FindDesktopWindow(const QList<QRect>& monitors);

    // True when the pixels go through shared memory: ORVELA_X11_SHM=1 asks
    // for it, the server offers MIT-SHM and can attach a segment of this
    // process (it runs on this machine).
    static bool TakesSharedMemory();

    // The root window's size (the X screen); empty without a display.
    static QSize RootSize();

    // The number of workspaces the window manager announces (at least 1).
    static int WorkspaceCount();

    // Announces the current workspace again with the value it has: desktop
    // programs that keep a picture per workspace (pcmanfm) then look at
    // their picture files again. Nothing changes where no window manager
    // announces a workspace.
    static void AnnounceCurrentWorkspace();
};
