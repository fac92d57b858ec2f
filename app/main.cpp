// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "app/NewWallpapersWindow.h"
#include "app/OrvelaApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    // The program lives on in the tray when its window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // Installation step: remember where the program is installed, then end.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--register-install"))
        return COrvelaApp::RegisterInstallFolder(arguments.value(1));

    // The web engine loads with the new-wallpapers window, not before.
    InstallWebBrowserModule();
    COrvelaApp theApp;
    if (!theApp.InitInstance(arguments))
        return theApp.ExitInstance();
    QApplication::exec();
    return theApp.ExitInstance();
}
