// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>
#include <optional>

#include "platform/system/SystemResult.h"

// The display server's screensaver: whether it is running now, and its
// on/off switch and idle time.
class IScreensaverControl
{
  public:
    virtual ~IScreensaverControl() = default;

    // True while the X server's screensaver is on (XScreenSaver extension).
    virtual bool IsServerScreensaverOn() = 0;

    // The server's idle time in seconds as the session has it now; 0 when
    // its screensaver is switched off. None without a display.
    virtual std::optional<int> ServerTimeoutSeconds() = 0;

    // Sets the server's screensaver: on with the idle time in seconds (0 or
    // less: the server's own default, as `xset s default`), or off. Fails
    // (changing nothing) when there is no display.
    virtual SystemResult ApplySettings(bool active, int timeoutSeconds) = 0;
};

std::shared_ptr<IScreensaverControl> CurrentScreensaverControl();
std::shared_ptr<IScreensaverControl> SetCurrentScreensaverControl(std::shared_ptr<IScreensaverControl> control);

// The program's own mark that it is starting a screensaver right now (set for
// the whole run of the screensaver starter). Any thread.
void SetScreensaverStartUnderWay(bool underWay);
bool IsScreensaverStartUnderWay();

// "A screensaver is running": the program's own start is under way, or the
// display server's screensaver is on.
bool IsScreensaverRunning();
