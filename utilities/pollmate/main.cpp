// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "platform/system/CommandLine.h"
#include "utilities/pollmate/PollmateApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pollmate"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    CPollmateApp theApp;
    const int code = theApp.InitInstance(JoinWindowsCommandLine(arguments));
    theApp.ExitInstance();
    return code;
}
