// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Orvela.scr, the product's screensaver program.
#include <QStringList>

#include "platform/system/ConsoleStart.h"
#include "platform/system/ProcessFamily.h"
#include "platform/ui/HeadlessCapableApplication.h"
#include "screensaver/OrvelaScreensaverApp.h"

namespace {

constexpr char kUsage[] = "Usage: Orvela.scr [/s | /c | /p WINDOW | /install]\n"
                          "       Orvela.scr --help | --version\n"
                          "\n"
                          "  /s         run a screensaver of the active screensaver theme list, or the\n"
                          "             system screensaver, until it ends\n"
                          "  /c         show where the screensaver is configured (also with no switch)\n"
                          "  /p WINDOW  preview inside the X window WINDOW (a decimal window id)\n"
                          "  /install   make this program the system screensaver and switch it on\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerHelpOrVersion(argc, argv, "Orvela.scr", kUsage))
        return *code;

    // The switches are taken before Qt looks at the command line, so that
    // none of them is mistaken for one of Qt's own options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Without any display the program still launches screensavers (started
    // from a text console, or by a service); what its boxes would say goes
    // to standard error, since nobody could see or answer them.
    const HeadlessCapableApplication application(argc, argv);
    // What a screensaver started here leaves behind, also what escapes from
    // it (a session or group of its own, a double fork), is this program's
    // to end: such orphans come here rather than to init.
    BecomeChildSubreaper();
    COrvelaScreensaverApp app;
    app.InitInstance(arguments);
    return app.ExitInstance();
}
