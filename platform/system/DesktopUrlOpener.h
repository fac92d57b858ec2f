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
    // The handler's verdict counts while it ends within verdictMs: a handler
    // that is still running then has handed the address to a program that
    // shows it (some keep running as long as the browser does).
    explicit DesktopUrlOpener(int verdictMs = 10000) : m_verdictMs(verdictMs) {}

    bool OpenUrl(const QUrl& url, UrlOrigin origin) override;
    // xdg-open ends with a status other than 0 when it found no program for
    // the address ("no method available", 3) or the program failed.
    bool OpenUrlWatched(const QUrl& url, UrlOrigin origin, std::function<void()> onFailure) override;

  private:
    int m_verdictMs;
};
