// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "app/OrvelaApp.h"

#include <cstdio>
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
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/system/CommandLine.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceDialog.h"

COrvelaApp::COrvelaApp() : m_state(std::make_unique<CEngineState>()) {}

COrvelaApp::~COrvelaApp()
{
    m_frame.reset();
    m_instanceServer.reset();
}

bool COrvelaApp::InitInstance(const QStringList& arguments)
{
    QString error;
    if (!InitResources(QStringLiteral("Orvela"), &error)) {
        std::fprintf(stderr, "Orvela: %s\n", qPrintable(error));
        return false;
    }
    SetAppTitle(LoadResString(IDS_APP_TITLE));

    // One program per user: a running one comes to the front instead; one
    // that runs but does not answer is said so, and this start ends.
    m_runningMarker = CreateRunningMarker();
    switch (ClaimInstance(*m_runningMarker, CMainFrame::kHandshakeAnswer)) {
    case InstanceClaim::Claimed:
        break;
    case InstanceClaim::HandedOver:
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
    if (!m_instanceServer->Listen() && ActivateRunningInstance(CMainFrame::kHandshakeAnswer))
        return false; // another start won the race for the socket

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
    return true;
}

int COrvelaApp::ExitInstance()
{
    m_frame.reset();
    m_instanceServer.reset();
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
    return 0;
}
