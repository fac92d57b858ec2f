// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <optional>

#include "platform/system/ScreensaverControl.h"

class X11Connection;

// The X server's screensaver through the MIT-SCREEN-SAVER extension and
// XSetScreenSaver. Each call opens its own connection.
//
// While the screensaver activator runs a screensaver program it holds the
// server's own saver off (so that the program can be seen) and marks the
// root window with this property (CARDINAL: the program's process id); the
// screensaver counts as on while the mark is there.
inline constexpr char kScreensaverRunningProperty[] = "_ORVELA_SCREENSAVER_RUNNING";

// The X server's blanking as `xset s` sets it: the idle time and the
// interval in seconds (0: off), prefer blanking and allow exposures.
struct ServerBlanking
{
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;

    bool operator==(const ServerBlanking&) const = default;
};

// The user's own blanking and the one Orvela set in its place are recorded
// on the root window (four CARDINALs each, as in ServerBlanking): they last
// as long as the X session, so that an activator that was killed while it
// held the server's saver off finds, when it is started again, what to give
// back, and never takes its own value for the user's choice.
inline constexpr char kSessionBlankingProperty[] = "_ORVELA_SESSION_BLANKING";
inline constexpr char kOrvelaBlankingProperty[] = "_ORVELA_BLANKING_SET";

ServerBlanking ReadServerBlanking(X11Connection& x);
// The user's own blanking as last recorded; none when never recorded.
std::optional<ServerBlanking> RecordedSessionBlanking(X11Connection& x);
// The blanking Orvela set last, while the server still has it; none after
// the user changed it.
std::optional<ServerBlanking> OrvelaBlanking(X11Connection& x);
// Records what the server has now as the user's own blanking, unless it is
// what Orvela set.
void NoteSessionBlanking(X11Connection& x);
// Sets the server's blanking in the user's place: the user's own is
// recorded first, and the new values are marked as Orvela's. False when the
// server refused them.
bool SetBlankingInUsersPlace(X11Connection& x, const ServerBlanking& blanking);
// An activator's start: when the server still has what Orvela set (the
// previous activator ended without giving the user's blanking back: killed,
// crashed), the user's recorded blanking comes back. Nothing changes when the
// user has set the server since.
void RestoreSessionBlanking(X11Connection& x);

class X11ScreensaverControl : public IScreensaverControl
{
  public:
    bool IsServerScreensaverOn() override;
    std::optional<int> ServerTimeoutSeconds() override;
    SystemResult ApplySettings(bool active, int timeoutSeconds) override;
};
