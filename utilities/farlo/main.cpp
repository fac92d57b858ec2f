// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "platform/system/CommandLine.h"
#include "utilities/farlo/FarloApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Farlo"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    CFarloApp theApp;
    const int code = theApp.InitInstance(JoinWindowsCommandLine(arguments));
    theApp.ExitInstance();
    return code;
}
