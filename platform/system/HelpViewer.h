// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>

// Opens a help file with the desktop's viewer, at a topic where the viewer
// can be told one.
class IHelpViewer
{
  public:
    virtual ~IHelpViewer() = default;
    // context 0 opens the start topic. False when the file is missing or no
    // viewer could be started.
    virtual bool ShowHelp(const QString& helpFilePath, int context) = 0;
};

std::shared_ptr<IHelpViewer> CurrentHelpViewer();
std::shared_ptr<IHelpViewer> SetCurrentHelpViewer(std::shared_ptr<IHelpViewer> viewer);
