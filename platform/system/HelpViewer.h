// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>

// Opens a help page (a local HTML file) with the desktop's viewer. The page
// is chosen by its context already; the context goes along for viewers that
// record it.
class IHelpViewer
{
  public:
    virtual ~IHelpViewer() = default;
    // False when the page is missing or no viewer could be started.
    virtual bool ShowHelp(const QString& helpFilePath, int context) = 0;
};

std::shared_ptr<IHelpViewer> CurrentHelpViewer();
std::shared_ptr<IHelpViewer> SetCurrentHelpViewer(std::shared_ptr<IHelpViewer> viewer);
