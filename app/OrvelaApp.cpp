// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/OrvelaApp.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "OrvelaResourceIds.h"
#include "app/dialogs/program/AboutDialog.h"
#include "app/dialogs/program/BackupRestoreDataDialog.h"
#include "app/dialogs/settings/SettingsDialog.h"
#include "app/dialogs/themelists/ManageThemeListsDialog.h"
#include "app/frame/HelpPages.h"
#include "app/frame/MainFrame.h"
#include "app/newwallpapers/NewWallpapersCheck.h"
#include "app/pages/OrvelaView.h"
#include "app/startup/FirstStart.h"
#include "app/startup/InstanceServer.h"
#include "app/startup/LogOnStart.h"
#include "app/wizard/NewInstallDialog.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "lib/FormatString.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/system/CommandLine.h"
#include "platform/system/EndSignals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

COrvelaApp::COrvelaApp() : m_state(std::make_unique<CEngineState>()) {}

COrvelaApp::~COrvelaApp()
{
    m_frame.reset();
    m_instanceServer.reset();
}

void COrvelaApp::ReleaseInstance()
{
    m_instanceServer.reset();
    if (m_runningMarker)
        m_runningMarker->Unlock();
}

bool COrvelaApp::InitInstance(const QStringList& arguments)
{
    QString error;
    if (!InitResources(QStringLiteral("Orvela"), &error)) {
        std::fprintf(stderr, "Orvela: %s\n", qPrintable(error));
        return false;
    }
    SetAppTitle(LoadResString(IDS_APP_TITLE));

    // A log-out, the session manager or an uninstall ends the program as the
    // tray's Exit does. One that comes before the frame is up ends the start
    // once it is.
    m_endSignals = std::make_unique<CEndSignals>();
    QObject::connect(m_endSignals.get(), &CEndSignals::endRequested, [this] {
        if (m_frame)
            m_frame->OnAppExit();
        else
            m_endRequested = true;
    });
    m_endSignals->Install();

    // One program per user: a running one comes to the front instead; one
    // that runs but does not answer is said so, and this start ends.
    // A program that runs in the user's other session (another display)
    // stays the only one, and its window stays there: this start says so
    // here, where the user is, and ends.
    m_runningMarker = CreateRunningMarker();
    QString runningDisplay;
    switch (ClaimInstance(*m_runningMarker, CMainFrame::kHandshakeAnswer, 10000, &runningDisplay)) {
    case InstanceClaim::Claimed:
        break;
    case InstanceClaim::HandedOver:
        return false;
    case InstanceClaim::OtherDisplay:
        AppMessageBox(nullptr, FormatString(LoadResString(IDS_INSTANCE_OTHER_DISPLAY), runningDisplay),
                      MsgIcon::Information);
        return false;
    case InstanceClaim::NoAnswer:
        AppMessageBox(nullptr, LoadResString(IDS_INSTANCE_NOT_ANSWERING), MsgIcon::Warning);
        return false;
    case InstanceClaim::NoPrivatePlace:
        // The program still does its work; the user learns why a second
        // start may run beside it, and where to look.
        AppMessageBox(nullptr, LoadResString(IDS_INSTANCE_NO_PRIVATE_FOLDER).arg(InstanceFolders().join(u", ")),
                      MsgIcon::Warning);
        break;
    }
    m_instanceServer = std::make_unique<CInstanceServer>(CMainFrame::kHandshakeAnswer);
    QObject::connect(m_instanceServer.get(), &CInstanceServer::showMainWindowRequested, [this] {
        if (m_frame)
            m_frame->OnShowMainWindowMessage();
        else
            m_showRequested = true;
    });
    if (!m_instanceServer->Listen() && ActivateRunningInstance(CMainFrame::kHandshakeAnswer, 3000, &runningDisplay)) {
        // Another start won the race for the socket.
        if (!runningDisplay.isEmpty())
            AppMessageBox(nullptr, FormatString(LoadResString(IDS_INSTANCE_OTHER_DISPLAY), runningDisplay),
                          MsgIcon::Information);
        return false;
    }

    // The switches are found in any case, anywhere in the line.
    const QString commandLine = JoinWindowsCommandLine(arguments).toLower();
    if (commandLine.contains(QLatin1String("/startup"))) {
        if (GetProfileInt(Setting::Settings::StartAtWindowsLogOn) == 0)
            return false;
        m_bStartHidden = true;
    } else if (commandLine.contains(QLatin1String("/newinstallation"))) {
        m_bFirstRun = true;
    }

    // The first start of a new installation for this user does what the
    // installer did elsewhere: the default list gets the user's pictures and
    // the first-run wizard runs (not at log-on, where the program starts
    // hidden). Later starts show the stored wallpaper again at once, since
    // the desktop lost it with the last session's X server.
    // A change that the last session could not finish (the program was
    // killed) may have left the list a step behind the bitmap.
    RepairInterruptedWallpaperChange();
    if (IsFreshInstallation()) {
        SeedDefaultWallpaperList();
        // The installer arranged the start at log-on; here the setting's
        // default asks for it.
        SetLogOnStartEntry(GetProfileInt(Setting::Settings::StartAtWindowsLogOn) != 0);
        if (!m_bStartHidden)
            m_bFirstRun = true;
    } else {
        ShowStoredWallpaper();
    }

    m_state->RebuildMonitors();

    // The dialogs and windows that the frame's commands open.
    FrameDialogs dialogs = GetFrameDialogs();
    InstallSettingsDialogHook(dialogs);
    InstallBackupRestoreHook(dialogs);
    InstallManageThemeListsHook(dialogs);
    InstallAboutDialogHook(dialogs);
    InstallNewWallpapersHooks(dialogs);
    InstallFirstRunWizardHook(dialogs);
    SetFrameDialogs(dialogs);
    // Help buttons and F1 open the dialog's own help page, in the desktop's
    // browser or in a window of the program's own.
    InstallHelpViewer();
    InstallHelpHook();

    m_frame = std::make_unique<CMainFrame>(*m_state);
    if (!m_frame->LoadFrame(m_bFirstRun)) {
        m_frame.reset();
        return false;
    }
    CreateMainView(*m_frame);
    QObject::connect(m_frame.get(), &CMainFrame::exitFinished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    if (m_bStartHidden)
        m_frame->hide();
    else
        m_frame->show();
    if (m_showRequested)
        m_frame->OnShowMainWindowMessage();
    if (m_endRequested)
        m_frame->OnAppExit();
    return true;
}

int COrvelaApp::ExitInstance()
{
    if (m_frame && m_frame->HasRunningWorkers()) {
        // The exit stopped waiting for a worker (a change that takes longer
        // than a log-out allows, a screensaver that still runs): its thread
        // cannot be joined, so the process ends here, with the list saved
        // and nothing left that would stop the next start.
        ReleaseInstance();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    m_frame.reset();
    ReleaseInstance();
    if (FrenchResourcesInForce())
        UseEnglishResources();
    return 0;
}

int COrvelaApp::RegisterInstallFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        std::fprintf(stderr, "Orvela: --register-install needs an existing folder, not \"%s\"\n", qPrintable(folder));
        return 2;
    }
    RegistryStore machine(RegistryHive::LocalMachine);
    if (!machine.WriteString(QStringLiteral("Software\\Kestrune\\Orvela"), QStringLiteral("InstallDir"),
                             info.canonicalFilePath())) {
        std::fprintf(stderr, "Orvela: the installation folder could not be stored in %s\n",
                     qPrintable(machine.FilePath()));
        return 1;
    }
    return 0;
}

int COrvelaApp::UnregisterInstallFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        std::fputs("Orvela: --unregister-install needs the installation folder\n", stderr);
        return 2;
    }
    // The record holds the folder as --register-install stored it (links
    // resolved); the folder may be named otherwise here, or be gone already.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    const QString spelt = QDir::cleanPath(info.absoluteFilePath());
    const QString key = QStringLiteral("Software\\Kestrune\\Orvela");
    RegistryStore machine(RegistryHive::LocalMachine);
    const std::optional<QString> recorded = machine.ReadString(key, QStringLiteral("InstallDir"));
    if (!recorded)
        return 0;
    const QString named = QDir::cleanPath(*recorded);
    if (named != spelt && (canonical.isEmpty() || named != canonical))
        return 0; // another installation's record
    if (!machine.DeleteValue(key, QStringLiteral("InstallDir"))) {
        std::fprintf(stderr, "Orvela: the installation folder could not be removed from %s\n",
                     qPrintable(machine.FilePath()));
        return 1;
    }
    // The keys the record leaves empty go, up to the first that holds
    // something else, and the hive (with its lock) when nothing is left in
    // it: the install made it for this record alone.
    QStringList parts = key.split(u'\\');
    for (; !parts.isEmpty(); parts.removeLast()) {
        const QString path = parts.join(u'\\');
        if (!machine.EnumSubkeys(path).isEmpty() || !machine.EnumValues(path).isEmpty())
            break;
        machine.DeleteKey(path);
    }
    machine.DeleteFileWhenEmpty();
    return 0;
}
