// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <QCoreApplication>

#include "platform/system/ConsoleStart.h"
#include "platform/system/ProcessStarter.h"
#include "platform/system/activator/ScreensaverActivator.h"

namespace {

// Answers the help and version switches, or else runs the activator until it ends and hands its
// result on as the exit code.
constexpr char kUsage[] = "Usage: orvela-screensaver-activator\n"
                          "       orvela-screensaver-activator --help | --version\n"
                          "\n"
                          "Runs the system screensaver (SCRNSAVE.EXE /s) when the X server reports\n"
                          "the session idle, and keeps the server's idle time in step with the\n"
                          "stored screensaver settings. Started by the desktop session; ends with it.\n";

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object is made, so these switches are answered without it; an
    // empty result means that the normal run goes on.
    if (const std::optional<int> code = AnswerHelpOrVersion(argc, argv, "orvela-screensaver-activator", kUsage))
        return *code;
    QCoreApplication app(argc, argv);
    // The activator is a temporary that lives until Run has returned.
    return ScreensaverActivator(CurrentProcessStarter()).Run();
}
