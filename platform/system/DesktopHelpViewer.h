// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include "platform/system/HelpViewer.h"

// Opens a help page with the desktop's handler of web pages: the file's
// address goes to the current URL opener (xdg-open), so the user's browser
// shows it.
class DesktopHelpViewer : public IHelpViewer
{
  public:
    bool ShowHelp(const QString& helpFilePath, int context) override;
};
