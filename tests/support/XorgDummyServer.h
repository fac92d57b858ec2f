// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// An Xorg server of the test's own with the dummy video driver: its outputs
// (DUMMY0, DUMMY1, ...) are real RandR outputs, which every desktop program
// sees as monitors (the monitors Xvfb can be given are invisible to GTK).
// The monitors are placed as given, each with a mode the driver knows
// ("800x600", "640x480", "1024x768" ...). The X screen is the monitors'
// bounding box from (0, 0), or larger where screen asks for more (xrandr
// --fb can leave a screen so). While it runs, DISPLAY names it; the previous
// DISPLAY comes back after. Starting Xorg needs root.
class XorgDummyServer
{
  public:
    explicit XorgDummyServer(const QList<QRect>& monitors, QSize screen = {});
    ~XorgDummyServer();
    XorgDummyServer(const XorgDummyServer&) = delete;
    XorgDummyServer& operator=(const XorgDummyServer&) = delete;

    // True when Xorg and its dummy driver are installed at all.
    static bool Installed();

    bool IsRunning() const { return m_pid > 0; }
    QString DisplayName() const { return m_display; }
    // Why the server is not running (its log's end), for a failing test.
    QString Failure() const { return m_failure; }

  private:
    long m_pid = -1;
    QString m_display;
    QString m_previousDisplay;
    bool m_hadDisplay = false;
    QString m_failure;
    QTemporaryDir m_dir;
};
