// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>

#include "platform/system/ProcessStarter.h"

class X11Connection;

// The full-screen window that a screensaver of the desktop's collection
// draws into when it runs as the screensaver: black, above every other
// window (no window manager places or decorates it), over the whole X
// screen and so over every monitor, without a cursor. It lives on a
// connection of its own and goes with the object (or with the process).
class FullScreenScreensaverWindow
{
  public:
    FullScreenScreensaverWindow();
    ~FullScreenScreensaverWindow();
    FullScreenScreensaverWindow(const FullScreenScreensaverWindow&) = delete;
    FullScreenScreensaverWindow& operator=(const FullScreenScreensaverWindow&) = delete;

    // 0 when there is no X server.
    quint64 WindowId() const { return m_window; }

    // The X display (an Xlib Display*) the window lives on; null without one.
    void* GetDisplay() const;

  private:
    std::unique_ptr<X11Connection> m_x;
    quint64 m_window = 0;
};

// Runs a program of the desktop's collection as the screensaver (the "/s"
// of a *.scr): in a FullScreenScreensaverWindow, until it ends or the user
// is active again, which takes the window away at once and ends the program
// (SIGTERM, then SIGKILL after endGraceMs). The program stays in the caller's process
// group, so that whatever ends the caller's group (the screensaver
// activation ends the screensaver it started so) ends it as well. Blocks;
// any thread. Nothing is started without an X server.
ProcessWait RunSystemScreensaverFullScreen(IProcessStarter& starter, const QString& program, int endGraceMs = 2000);
