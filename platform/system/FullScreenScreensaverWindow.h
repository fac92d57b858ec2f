// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "platform/system/ProcessStarter.h"

class X11Connection;

// The full-screen window that a screensaver of the desktop's collection
// draws into when it runs as the screensaver, and the black cover under any
// other screensaver: above every other window (no window manager places or
// decorates it), over the whole X screen and so over every monitor, without
// a pointer, also over the screensaver's own windows (it holds the pointer
// while it is shown). It lives on a connection of its own and goes with the
// object (or with the process).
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

    // Called now and then while the screensaver runs: the window follows the
    // X screen's size (a monitor that comes on, goes or moves is covered),
    // and takes the pointer (hidden) when another program held it before.
    void KeepUp();

    // Takes the window off the screen together with the windows of the
    // processes, which go inside it: whatever they do with them afterwards,
    // nothing shows until the window itself goes.
    void HoldWindowsOf(const QList<qint64>& processes);

  private:
    void GrabPointer();

    std::unique_ptr<X11Connection> m_x;
    quint64 m_window = 0;
    quint64 m_cursor = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_pointerHeld = false;
    bool m_shown = false;
};

// Ends a running screensaver program as the user comes back: its windows
// (and those of everything that belongs to it) leave the screen at once
// together with the cover, and nothing of them shows again, whatever they
// do, until the program and all that belongs to it have ended (SIGTERM,
// then SIGKILL after endGraceMs); then the cover goes. Blocks; true when
// everything ended.
bool EndScreensaverUnseen(IProcessStarter& starter, ProcessId id, int endGraceMs,
                          std::unique_ptr<FullScreenScreensaverWindow>& cover);

// Runs a program of the desktop's collection as the screensaver (the "/s"
// of a *.scr): in a FullScreenScreensaverWindow, until it ends or the user
// is active again, which takes the window away at once and ends the program
// (SIGTERM, then SIGKILL after endGraceMs). The program stays in the caller's process
// group, so that whatever ends the caller's group (the screensaver
// activation ends the screensaver it started so) ends it as well. Blocks;
// any thread. Nothing is started without an X server.
ProcessWait RunSystemScreensaverFullScreen(IProcessStarter& starter, const QString& program, int endGraceMs = 2000);
