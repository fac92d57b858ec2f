// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "screensaver/KestruneScreensaverApp.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/core/RegistryStore.h"
#include "screensaver/ScreensaverCommandLine.h"

// Turns a screensaver command line into one action on the window object that a derived class puts
// in m_mainWindow. RunScreensaver splits the text, looks up the switch and then creates and starts
// the window, shows the settings notice or installs the program. The window must therefore be set
// before a run or preview is asked for; without one, both return false. Configure and install drop
// the window, so MainWindow() is null after them.
CKestruneScreensaverApp::CKestruneScreensaverApp()
    : m_programPath(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString())
{
}

CKestruneScreensaverApp::~CKestruneScreensaverApp() = default;

QString CKestruneScreensaverApp::ProgramPath() const
{
    return m_programPath;
}

QString CKestruneScreensaverApp::ProgramName() const
{
    const QString path = ProgramPath();
    // Only the last suffix is cut: "/opt/my.saver.scr" gives "my.saver".
    return path.isEmpty() ? QStringLiteral("Orvela") : QFileInfo(path).completeBaseName();
}

void CKestruneScreensaverApp::ShowConfiguration(quint64) {}

void CKestruneScreensaverApp::OnIdle()
{
    // The window is null before a derived class makes it and after configure or install.
    if (m_mainWindow)
        m_mainWindow->AnimateOnIdle();
}

bool CKestruneScreensaverApp::RunScreensaver(const QString& commandLineText)
{
    const ScreensaverArguments arguments = SplitScreensaverArguments(commandLineText);
    switch (ParseScreensaverCommand(arguments.switchText)) {
    case ScreensaverCommandInstall:
        return RunInstallCommand();
    case ScreensaverCommandRun:
        // The window is created hidden here, and StartScreensaver is only reached once creation
        // has succeeded.
        if (!m_mainWindow || !m_mainWindow->CreateFullScreen(false, ProgramName()))
            return false;
        return m_mainWindow->StartScreensaver().success;
    case ScreensaverCommandConfigure:
        // The settings live in the main program: only a notice is shown.
        ShowConfiguration(ParseWindowHandle(arguments.argument));
        m_mainWindow.reset();
        return true;
    case ScreensaverCommandPreview:
        if (!m_mainWindow || !m_mainWindow->CreatePreview(ParseWindowHandle(arguments.argument)))
            return false;
        return m_mainWindow->StartScreensaver().success;
    // Both leave the window in place and report failure to the caller.
    case ScreensaverCommandChangePassword:
    case ScreensaverCommandUnknown:
        break;
    }
    return false;
}

bool CKestruneScreensaverApp::RunInstallCommand()
{
    const QString path = ProgramPath();
    // The window goes before the path is checked, so it is gone even when the install fails.
    m_mainWindow.reset();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    return SetAsWindowsScreensaver(path);
}

bool SetAsWindowsScreensaver(const QString& programPath)
{
    const QString key = QStringLiteral("Control Panel\\Desktop");
    RegistryStore store(RegistryHive::CurrentUser);
    // The path is written first: if that fails, ScreenSaveActive keeps its old value and the
    // screensaver is not switched on for a program that was not stored.
    if (!store.WriteString(key, QStringLiteral("SCRNSAVE.EXE"), programPath))
        return false;
    return store.WriteString(key, QStringLiteral("ScreenSaveActive"), QStringLiteral("1"));
}
