// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/UrlOpener.h"

// Opens addresses with the desktop's handler (xdg-open, as Qt's desktop
// services do on X11), run through the current process starter without a
// shell.
class DesktopUrlOpener : public IUrlOpener
{
  public:
    bool OpenUrl(const QUrl& url, UrlOrigin origin) override;
};
