// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>

#include "screensaver/KestruneScreensaverWnd.h"

// The application side of a screensaver program: reads the screensaver
// switch of the command line and runs it (run, preview, settings, install).
class CKestruneScreensaverApp
{
  public:
    CKestruneScreensaverApp();
    virtual ~CKestruneScreensaverApp();
    CKestruneScreensaverApp(const CKestruneScreensaverApp&) = delete;
    CKestruneScreensaverApp& operator=(const CKestruneScreensaverApp&) = delete;

    // Runs the command of the command-line text (the arguments after the
    // program's name, joined as on Windows). False for an unknown switch,
    // "/a", and a run, preview or install that failed.
    bool RunScreensaver(const QString& commandLineText);

    // Makes this program the system screensaver and switches the screensaver
    // on. False, with nothing written, when the program's own path is unknown.
    bool RunInstallCommand();

    // The settings notice, owned by the window with that id (0: none known).
    virtual void ShowConfiguration(quint64 ownerWindowId);

    // Idle time of a running screensaver goes to its animation.
    virtual void OnIdle();

    // The program's file (empty when it cannot be found out) and its name
    // without extension ("Orvela" for Orvela.scr): the caption of its boxes
    // and the title of its windows.
    QString ProgramPath() const;
    QString ProgramName() const;
    void SetProgramPath(const QString& path) { m_programPath = path; }

    CKestruneScreensaverWnd* MainWindow() const { return m_mainWindow.get(); }

  protected:
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes): the screensaver program derived from this frame makes
    // its window
    std::unique_ptr<CKestruneScreensaverWnd> m_mainWindow;
    QString m_programPath;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};

// Stores the program as the system screensaver (SCRNSAVE.EXE) and switches
// the screensaver on (ScreenSaveActive "1"). True only when both were written.
bool SetAsWindowsScreensaver(const QString& programPath);
