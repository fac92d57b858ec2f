// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "platform/system/CommandLine.h"
#include "platform/system/ConsoleStart.h"
#include "platform/ui/HeadlessCapableApplication.h"
#include "utilities/farlo/FarloApp.h"

namespace {

constexpr char kUsage[] = "Usage: Farlo /udescfilepath FILE\n"
                          "       Farlo --help | --version\n"
                          "\n"
                          "Run by the uninstaller with the installation's uninstall description\n"
                          "(Uninstall.xml): offers to erase the user's data and to send feedback.\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerHelpOrVersion(argc, argv, "Farlo", kUsage))
        return *code;
    // Without a display the command line is still checked, and what its
    // boxes would say goes to standard error; the dialog itself is not run.
    HeadlessCapableApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Farlo"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    CFarloApp theApp;
    theApp.headless = app.Headless();
    const int code = theApp.InitInstance(JoinWindowsCommandLine(arguments));
    theApp.ExitInstance();
    return code;
}
