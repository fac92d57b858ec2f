// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "app/OrvelaApp.h"
#ifdef ORVELA_HAS_WEBENGINE
#include "app/webview/WebEngineBrowser.h"
#endif

int main(int argc, char** argv)
{
#ifdef ORVELA_HAS_WEBENGINE
    PrepareWebEngineEnvironment();
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    // The program lives on in the tray when its window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // Installation step: remember where the program is installed, then end.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--register-install"))
        return COrvelaApp::RegisterInstallFolder(arguments.value(1));

#ifdef ORVELA_HAS_WEBENGINE
    InstallWebEngineBrowser();
#endif
    COrvelaApp theApp;
    if (!theApp.InitInstance(arguments))
        return theApp.ExitInstance();
    QApplication::exec();
    return theApp.ExitInstance();
}
