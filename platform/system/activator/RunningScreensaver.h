// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QByteArray>
#include <QList>

// Whether one of Orvela's screensavers already covers the display, started
// by the user rather than by the activator (the tray's "Start screensaver",
// the Screensavers page's Preview): a screensaver program run full screen
// ("NAME.scr /s"), or a program of the desktop's collection drawing into
// Orvela's full-screen window (an override-redirect window over the whole
// screen, named by --window-id). Only this user's processes on this display
// count; `ownPid`'s is left out. `display` is an Xlib Display*.
bool IsScreensaverRunningOnDisplay(void* display, qint64 ownPid);

// The display a DISPLAY value names, without its screen (":1.0" is ":1").
QByteArray DisplayWithoutScreen(const QByteArray& name);

// Whether a command line (argv) runs a screensaver program full screen: a
// *.scr given /s (directly, or to the interpreter of a script).
bool IsFullScreenScreensaverCommand(const QList<QByteArray>& argv);
