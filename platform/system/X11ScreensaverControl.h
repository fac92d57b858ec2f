// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/ScreensaverControl.h"

// The X server's screensaver through the MIT-SCREEN-SAVER extension and
// XSetScreenSaver. Each call opens its own connection.
//
// While the screensaver activator runs a screensaver program it holds the
// server's own saver off (so that the program can be seen) and marks the
// root window with this property (CARDINAL: the program's process id); the
// screensaver counts as on while the mark is there.
inline constexpr char kScreensaverRunningProperty[] = "_ORVELA_SCREENSAVER_RUNNING";

class X11ScreensaverControl : public IScreensaverControl
{
  public:
    bool IsServerScreensaverOn() override;
    std::optional<int> ServerTimeoutSeconds() override;
    SystemResult ApplySettings(bool active, int timeoutSeconds) override;
};
