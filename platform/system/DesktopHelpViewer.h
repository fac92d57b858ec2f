// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include "platform/system/HelpViewer.h"

// Opens a help page with the desktop's handler of web pages: the file's
// address goes to the current URL opener (xdg-open), so the user's browser
// shows it. Where the desktop has no browser (the handler cannot be started
// or says it failed), the page goes to `ownWindow`, the program's own help
// window, called on the application's thread.
class DesktopHelpViewer : public IHelpViewer
{
  public:
    using OwnWindow = std::function<bool(const QString& helpFilePath)>;

    explicit DesktopHelpViewer(OwnWindow ownWindow = {}) : m_ownWindow(std::move(ownWindow)) {}

    bool ShowHelp(const QString& helpFilePath, int context) override;

  private:
    OwnWindow m_ownWindow;
};
