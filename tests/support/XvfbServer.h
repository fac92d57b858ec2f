// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// An Xvfb server of the test's own, started with -noreset so that root
// pixmaps, RandR monitors and screensaver settings survive between clients.
// While it runs, DISPLAY names it; the previous DISPLAY comes back after.
class XvfbServer
{
  public:
    // Starts a server whose single screen is width x height x 24.
    XvfbServer(int width = 1920, int height = 1080);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    QString DisplayName() const { return m_display; }

    // Runs a program (xrandr, xset, xdotool ...) against this server and
    // returns its exit code; output goes to *output when given.
    int Run(const QString& program, const QStringList& args, QString* output = nullptr) const;

    // The root window's pixels as another client sees them (XGetImage).
    static QImage GrabRootWindow();

    // The server's screensaver timeout in seconds as another client reads it
    // (XGetScreenSaver; 0 while the saver is off), -1 when no client can
    // reach the server.
    static int ScreensaverTimeout();

    // The ids of the shown windows (xdotool search --onlyvisible) whose name
    // matches nameRegex, or of the process with this id (Qt marks every
    // window, menus too, with its process id), on the server DISPLAY names.
    static QStringList ShownWindows(const QString& nameRegex);
    static QStringList ShownWindowsOf(qint64 pid);
    // A window's place on the screen and its size, as xwininfo reports them
    // (an embedded window's place on the screen, not inside its parent).
    static std::optional<QRect> WindowArea(const QString& windowId);

    // Defines a RandR monitor, e.g. AddMonitor("*LEFT", 1920, 1080, 0, 0, "screen").
    bool AddMonitor(const QString& name, int w, int h, int x, int y, const QString& output = "none") const;

  private:
    long m_pid = -1;
    QString m_display;
    QString m_previousDisplay;
    bool m_hadDisplay = false;
};
