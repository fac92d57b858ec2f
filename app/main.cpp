// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <cstdio>
#include <cstring>
#include <optional>

#include <QApplication>

#include "app/OrvelaApp.h"
#include "app/newwallpapers/NewWallpapersDialog.h"
#include "engine/settings/ProductFolders.h"
#include "platform/core/ProcessMemory.h"
#include "platform/system/ConsoleStart.h"

namespace {

// The switches of the installation step and the command line's own help
// need no display: they are answered before any window system is reached,
// so an install script or a shell without DISPLAY can run them.
std::optional<int> RunConsoleSwitch(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const char* first = argv[1];
    if (std::strcmp(first, "--register-install") == 0)
        return COrvelaApp::RegisterInstallFolder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (std::strcmp(first, "--unregister-install") == 0)
        return COrvelaApp::UnregisterInstallFolder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs("Usage: Orvela [/startup | /newinstallation]\n"
                   "       Orvela --register-install FOLDER | --unregister-install FOLDER\n"
                   "       Orvela --help | --version\n"
                   "\n"
                   "  /startup             start hidden in the tray (the start at log-on); ends at once\n"
                   "                       when starting at log-on is switched off in the settings\n"
                   "  /newinstallation     run the first-run wizard\n"
                   "  --register-install   store FOLDER as the installation folder (InstallDir of\n"
                   "                       Software\\Kestrune\\Orvela in the machine hive) and end\n"
                   "  --unregister-install remove that InstallDir when it names FOLDER (a record of\n"
                   "                       another installation stays) and end\n",
                   stdout);
        return 0;
    }
    if (std::strcmp(first, "--version") == 0) {
        std::printf("Orvela %s\n", qPrintable(GetAppVersionText()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    SetUpProcessMemory();
    if (const std::optional<int> code = RunConsoleSwitch(argc, argv))
        return *code;
    // Anything else needs a window system; Qt would abort without one.
    if (!HasWindowSystem())
        return ReportNoDisplay("Orvela");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    // The program lives on in the tray when its window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // The web engine loads with the new-wallpapers window, not before.
    InstallWebBrowserModule();
    COrvelaApp theApp;
    if (!theApp.InitInstance(arguments))
        return theApp.ExitInstance();
    QApplication::exec();
    return theApp.ExitInstance();
}
