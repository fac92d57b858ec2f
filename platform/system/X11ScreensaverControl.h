// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/ScreensaverControl.h"

// The X server's screensaver through the MIT-SCREEN-SAVER extension and
// XSetScreenSaver. Each call opens its own connection.
class X11ScreensaverControl : public IScreensaverControl
{
  public:
    bool isServerScreensaverOn() override;
    SystemResult applySettings(bool active, int timeoutSeconds) override;
};
