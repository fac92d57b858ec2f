// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Orvela.scr, the product's screensaver program.
#include <QApplication>
#include <QStringList>

#include "screensaver/OrvelaScreensaverApp.h"

int main(int argc, char** argv)
{
    // The switches are taken before Qt looks at the command line, so that
    // none of them is mistaken for one of Qt's own options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Without any display the program still launches screensavers (started
    // from a text console, or by a service); its boxes are then not seen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    COrvelaScreensaverApp app;
    app.InitInstance(arguments);
    return app.ExitInstance();
}
