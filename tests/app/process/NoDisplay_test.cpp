// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Every program started from a text console or over ssh, with no display at
// all: its --help and --version, its command-line errors and what its boxes
// would say reach the terminal, and it ends; none waits on a window that
// nobody can see.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "platform/core/RegistryStore.h"
#include "tests/support/TestEnv.h"

namespace {

// Runs a table of command lines, each in a process of its own, and compares exit code, standard
// output and standard error with the expectations of its row. The rows share one TestEnv and one
// environment without display variables, so the settings and files they rely on are written before
// the loop. A mismatch or a hang is recorded and the loop goes on, while a program that cannot be
// started ends the whole test.
struct Case
{
    const char* program;
    QStringList arguments;
    int exitCode;
    // Searched for, not matched whole: text without anchors may stand anywhere in the stream, so a
    // row that expects silence has to say "^$".
    const char* output; // a pattern of the standard output
    const char* error;  // a pattern of the standard error
};

TEST(WithoutADisplay, EveryProgramAnswersOnTheTerminalAndEnds)
{
    TestEnv env;
    // The system screensaver names a file that is gone: the run says so.
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser)
                    .WriteString("Control Panel\\Desktop", "SCRNSAVE.EXE", env.Root() + "/gone.scr"));
    // Takes Farlo past its reading of the file: with this description it ends with 1 for want of a
    // display, with missing.xml it ends with 0 and a message.
    const QString description =
        env.WriteFile("Uninstall.xml", "<?xml version=\"1.0\"?>\r\n"
                                       "<UninstallInfo>\r\n"
                                       "\t<AppData><FolderName>Orvela</FolderName></AppData>\r\n"
                                       "\t<Language>English</Language>\r\n"
                                       "\t<AppName>Orvela</AppName>\r\n"
                                       "</UninstallInfo>\r\n");
    // A set complete enough to pass Pollmate's parameter check; "/lang english" alone stops there
    // with "Wrong parameters" and exit code 0.
    const QStringList pollmate = {"/lang",           "english",
                                  "/name",           "Orvela",
                                  "/appversion",     "1.00",
                                  "/appversionbeta", "7",
                                  "/releasedate",    "2015/11/10",
                                  "/checkurl",       "orvela/free/",
                                  "/homepageurl",    "http://www.kestrune.example/"};
    // Exit code 1 marks the rows that fail for want of a display; a message about bad arguments or
    // a missing file still ends with 0.
    const Case cases[] = {
        {"Orvela", {"--help"}, 0, "Usage: Orvela", "^$"},
        {"Orvela", {"--version"}, 0, "^Orvela \\d", "^$"},
        {"Orvela", {}, 1, "^$", "^Orvela: no display"},
        {"Orvela", {"/startup"}, 1, "^$", "^Orvela: no display"},
        {"Orvela.scr", {"--help"}, 0, "Usage: Orvela.scr .*/s", "^$"},
        {"Orvela.scr", {"--version"}, 0, "^Orvela.scr \\d+\\.\\d+\\.\\d+\\.\\d+\\n$", "^$"},
        {"Orvela.scr", {"/s"}, 0, "^$", "no screensaver selected"},
        {"Orvela.scr", {"/c"}, 0, "^$", "\"Screensavers\" tab"},
        {"Orvela.scr", {"/nonsense"}, 0, "^$", "could not be initialized"},
        {"Pollmate", {"--help"}, 0, "Usage: Pollmate", "^$"},
        {"Pollmate", {"--version"}, 0, "^Pollmate \\d", "^$"},
        {"Pollmate", {"/lang", "english"}, 0, "^$", "^Pollmate: ERROR: Wrong parameters.\\n$"},
        {"Pollmate", pollmate, 1, "^$", "^Pollmate: no display"},
        {"Farlo", {"--help"}, 0, "Usage: Farlo", "^$"},
        {"Farlo", {"--version"}, 0, "^Farlo \\d", "^$"},
        {"Farlo", {"/udescfilepath", env.Root() + "/missing.xml"}, 0, "^$", "could not find the uninstall description"},
        {"Farlo", {"/udescfilepath", description}, 1, "^$", "^Farlo: no display"},
        {"orvela-screensaver-activator", {"--help"}, 0, "Usage: orvela-screensaver-activator", "^$"},
        {"orvela-screensaver-activator", {"--version"}, 0, "^orvela-screensaver-activator \\d", "^$"},
        {"orvela-screensaver-activator", {}, 1, "^$", "no X display"},
    };

    QProcessEnvironment console = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since a value such as "offscreen" would let Qt start without a
    // display and the "no display" rows would fail.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVELA_MSGBOX_LOG"})
        console.remove(name);
    // Qt's own remark about the runtime folder is no concern here.
    console.insert("XDG_RUNTIME_DIR", env.RuntimeDir());
    for (const Case& c : cases) {
        SCOPED_TRACE((QString(c.program) + " " + c.arguments.join(' ')).toStdString());
        QProcess program;
        program.setProcessEnvironment(console);
        program.start(QStringLiteral(ORVELA_INSTALL_TREE) + "/" + c.program, c.arguments);
        ASSERT_TRUE(program.waitForStarted(20000));
        if (!program.waitForFinished(20000)) {
            // Waiting again after the kill reaps the process before its QProcess is destroyed; the
            // checks below are skipped, as there is no regular exit to compare.
            program.kill();
            program.waitForFinished();
            ADD_FAILURE() << "it did not end";
            continue;
        }
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        // A crash has to show here, because the exit code means something only after a normal
        // exit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(QRegularExpression(c.output).match(out).hasMatch()) << out.toStdString();
        EXPECT_TRUE(QRegularExpression(c.error).match(err).hasMatch()) << err.toStdString();
    }
}

} // namespace
