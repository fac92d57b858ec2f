// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <functional>

#include "platform/system/HelpViewer.h"

// Opens the compiled help file with the desktop's viewer. A context number
// goes to xCHM (--contextid) when it is installed; otherwise the file opens
// at its start with the desktop's handler (xdg-open).
class DesktopHelpViewer : public IHelpViewer
{
  public:
    // findProgram finds a tool on PATH (empty when missing).
    explicit DesktopHelpViewer(std::function<QString(const QString&)> findProgram = {});
    bool ShowHelp(const QString& helpFilePath, int context) override;

  private:
    std::function<QString(const QString&)> m_findProgram;
};
