// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The uninstall helper: reads the uninstall description named on its
// command line and runs the options dialog.
class CFarloApp
{
  public:
    // Runs the program on the command line (the text after the program
    // name); returns the process's exit code.
    int InitInstance(const QString& commandLine);
    void ExitInstance();

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): how the program runs, set by its start from the
    // environment before anything else
    bool french = false;
    // Started without a display: the command line is checked and its errors
    // reported, but the dialog, which nobody could see, is not run.
    bool headless = false;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

  private:
    bool m_frenchLoaded = false;
};
