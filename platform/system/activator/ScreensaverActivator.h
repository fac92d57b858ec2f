// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

// orvela-screensaver-activator: the session's stand-in for the system's
// screensaver activation. While the user's `Control Panel\Desktop` value
// ScreenSaveActive is "1" (or, not stored, while the session's own
// screensaver is on), it waits for the X server's screensaver to
// activate (the session was idle for ScreenSaveTimeOut seconds), then runs
// the program named by SCRNSAVE.EXE with the switch /s (no shell: argv[1] is
// "/s"; a program of the desktop's screensaver collection draws into a
// window over every monitor instead). The screen stays covered until the
// user is active again: a program that ends at once or crashes leaves it
// black, and is not started again before the user's next idle time; the
// cover follows the X screen when a monitor comes on, goes or moves, and
// the pointer is hidden over the screensaver's own windows too. As the
// system would, it takes the screensaver's windows away as soon as the user
// is active again (nothing of them shows again, whatever they do, until
// they have ended) and ends the screensaver with everything it started,
// whatever process group or session that moved to (the activator is the
// child subreaper of what it starts): SIGTERM, then SIGKILL for what is
// left after a grace time, ORVELA_SCREENSAVER_END_GRACE_MS or 2 s; also
// what the program left running when it ended by itself.
// The server's blanking is held off meanwhile; the display's power saving is
// left alone. The values are read again at every activation, and the
// server's idle time follows ScreenSaveTimeOut (and ScreenSaveActive)
// whenever they change: "0" switches the server's saver off, "1" brings it
// back (with the stored idle time, else the session's own from before, else
// the server's default); values that
// are not stored leave the session's screensaver as it is. One activator serves a display: a second one ends at
// once; one started while the server's saver is already on runs the
// screensaver at once.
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
// ends with the X session, and on SIGTERM, SIGINT or SIGHUP, ending a
// running screensaver first and giving the server its idle time back.

#include <memory>
#include <optional>

#include <QString>

#include "platform/system/ProcessStarter.h"
#include "platform/system/X11ScreensaverControl.h"

class FullScreenScreensaverWindow;
class UserActivityWatch;
class X11Connection;

class ScreensaverActivator
{
  public:
    explicit ScreensaverActivator(std::shared_ptr<IProcessStarter> starter);

    // Runs until the X connection ends. Returns 1 at once when there is no
    // display or no screensaver extension.
    int Run();

  private:
    struct Settings
    {
        std::optional<bool> active; // none: not stored
        int timeoutSeconds = 0;     // 0: not set
        QString program;

        bool operator==(const Settings&) const = default;
    };

    static Settings ReadSettings();
    // Whether the screensaver is on: as stored, else as the session has it.
    static bool IsActive(const Settings& settings);
    void ApplyServerSettings(const Settings& settings);
    void RunScreensaver(void* display, const Settings& settings);
    // Waits until the user is active again (or the activator is asked to
    // stop), then takes the cover away and ends the screensaver (with
    // everything it started). `mark` is the connection of the running mark.
    void WaitUntilUserActive(UserActivityWatch& user, ProcessId id, X11Connection& mark,
                             std::unique_ptr<FullScreenScreensaverWindow>& cover);
    // While the screensaver runs: the cover follows the screen, holds the
    // pointer and stays below the program's own windows.
    void KeepCoverUp(ProcessId id, bool running, FullScreenScreensaverWindow& cover);
    // The server's saver is held off while a screensaver runs; what Orvela
    // had set before (a stored idle time) comes back after it, else the
    // user's own blanking.
    struct HeldBlanking
    {
        std::optional<ServerBlanking> orvelas;
    };
    static HeldBlanking HoldServerSaverOff();
    static void GiveServerSaverBack(const HeldBlanking& held);
    // The idle time of the user's own blanking as recorded on the display (0:
    // none known, the server's default serves).
    static int SessionTimeoutSeconds();
    // A screensaver of Orvela's that the user started already covers the
    // display: it is left to run, and true is returned.
    // Serves an activation that came while the last run was being ended.
    void ServeActivationsMeanwhile(void* display);
    static bool LeaveUsersScreensaver(void* display);
    // Makes this the display's one activator; false when another one is.
    static bool ClaimDisplay(void* display);
    static bool IsServerSaverOn(void* display);

    std::shared_ptr<IProcessStarter> m_starter;
    int m_endGraceMs = 2000;
    Settings m_applied;
    bool m_haveApplied = false;
};
