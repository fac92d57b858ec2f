// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// orvela-screensaver-activator: the session's stand-in for the system's
// screensaver activation. While the user's `Control Panel\Desktop` value
// ScreenSaveActive is "1", it waits for the X server's screensaver to
// activate (the session was idle for ScreenSaveTimeOut seconds), then runs
// the program named by SCRNSAVE.EXE with the switch /s (no shell: argv[1] is
// "/s"), waits until it ends, and goes on waiting. The values are read again
// at every activation, and the server's idle time follows ScreenSaveTimeOut
// (and ScreenSaveActive) whenever they change.
//
// A desktop session starts it through an XDG autostart entry,
// ~/.config/autostart/orvela-screensaver-activator.desktop (or the same file
// in /etc/xdg/autostart for every user):
//
//     [Desktop Entry]
//     Type=Application
//     Name=Orvela screensaver activation
//     Exec=/opt/Orvela/orvela-screensaver-activator
//     NoDisplay=true
//     X-GNOME-Autostart-enabled=true
//
// (Exec names the program in the installation folder.) It needs DISPLAY; it
// ends with the X session.

#include <memory>

#include <QString>

class IProcessStarter;

class ScreensaverActivator
{
  public:
    explicit ScreensaverActivator(std::shared_ptr<IProcessStarter> starter);

    // Runs until the X connection ends. Returns 1 at once when there is no
    // display or no screensaver extension.
    int run();

  private:
    struct Settings
    {
        bool active = false;
        int timeoutSeconds = 0; // 0: not set
        QString program;

        bool operator==(const Settings&) const = default;
    };

    static Settings readSettings();
    void applyServerSettings(const Settings& settings);
    void runScreensaver(void* display, const Settings& settings);

    std::shared_ptr<IProcessStarter> m_starter;
    Settings m_applied;
    bool m_haveApplied = false;
};
