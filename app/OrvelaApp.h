// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class CEndSignals;
class CEngineState;
class CInstanceServer;
class CMainFrame;
class CRunningMarker;

// The main program's application object: brings the process up in a fixed
// order (resources, the single-instance check, the command line, the monitor
// table, the main frame) and decides whether the main window starts visible
// or hidden in the tray.
class COrvelaApp
{
  public:
    COrvelaApp();
    ~COrvelaApp();

    // arguments: the command line without the program. False: the process
    // ends now (another instance was told to show itself, "/startup" while
    // starting with the session is off, or the frame could not be made).
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }

    // The installation step: stores the installation folder as InstallDir of
    // Software\Kestrune\Orvela in the machine hive. Returns the exit code
    // (0 on success); errors go to the standard error output.
    static int RegisterInstallFolder(const QString& folder);
    // The uninstall step: removes that InstallDir when it names `folder`;
    // one that names another installation stays. Exit code as above.
    static int UnregisterInstallFolder(const QString& folder);

  private:
    // "/newinstallation" was given: the frame runs the first-run wizard.
    bool m_bFirstRun = false;
    // "/startup" was given: the main window starts hidden in the tray.
    bool m_bStartHidden = false;
    // The single-instance socket and marker go, so that the next start
    // finds nothing of this process.
    void ReleaseInstance();

    std::unique_ptr<CEndSignals> m_endSignals;
    std::unique_ptr<CRunningMarker> m_runningMarker;
    std::unique_ptr<CInstanceServer> m_instanceServer;
    // The monitor table and the wallpaper manager; the frame and everything it
    // opens work on them, so they outlive the frame.
    std::unique_ptr<CEngineState> m_state;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_showRequested = false;
    bool m_endRequested = false;
};
