// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QApplication>

#include "platform/system/CommandLine.h"
#include "platform/system/ConsoleStart.h"
#include "platform/ui/HeadlessCapableApplication.h"
#include "utilities/pollmate/PollmateApp.h"

namespace {

constexpr char kUsage[] = "Usage: Pollmate /lang LANGUAGE /name NAME /appversion VERSION /appversionbeta BETA\n"
                          "                /releasedate YYYY/MM/DD /checkurl PATH /homepageurl URL\n"
                          "                [/autoclose true]\n"
                          "       Pollmate --help | --version\n"
                          "\n"
                          "Asks the maker's download server whether a newer version of the named\n"
                          "program is out and shows the answer (the main program starts it).\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerHelpOrVersion(argc, argv, "Pollmate", kUsage))
        return *code;
    // Without a display the command line is still checked, and what its
    // boxes would say goes to standard error; the dialog itself is not run.
    HeadlessCapableApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pollmate"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    CPollmateApp theApp;
    theApp.headless = app.Headless();
    const int code = theApp.InitInstance(JoinWindowsCommandLine(arguments));
    theApp.ExitInstance();
    return code;
}
