// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real Orvela program started as the session and the user start it: one
// program per user (a second start brings the first one's window up and
// ends), the start with the session when that is switched off, and the
// installation steps that store the installation folder and take it back.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include "platform/core/RegistryStore.h"
#include "platform/system/VersionBlock.h"
#include "tests/app/process/InstanceAnswer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kProgram = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela");
const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kDeadlineMs = 20000;

// The program's environment: the test's private folders and hives, and the
// platform the test chose.
QProcessEnvironment ProgramEnvironment(const QString& platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    return environment;
}

void StoreInt(const QString& section, const QString& name, uint32_t value)
{
    ASSERT_TRUE(RegistryStore(RegistryHive::CurrentUser).WriteDword(kProductKey + "\\" + section, name, value));
}

// Settings that keep a started program from reaching outside the test: no
// version check, no schedule. The user has started the program before (the
// data folder is there), so no first-run wizard comes up.
void QuietSettings()
{
    ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Kestrune/Orvela"));
    StoreInt("Settings", "NewVersionsCheckAuto", 0);
    StoreInt("Wallpapers", "Schedule", 0);
    StoreInt("NewWallpapersDialog", "CheckForNewWallpapers", 0);
}

// Starts the program without a display (the offscreen platform) and waits
// until it runs.
void StartOffscreen(QProcess& program, const QStringList& arguments)
{
    program.setProcessEnvironment(ProgramEnvironment("offscreen"));
    program.start(kProgram, arguments);
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
}

// Starts the program on the test's X server and waits until it runs; its
// error output goes to the test's.
void StartOnXServer(QProcess& program, const QStringList& arguments)
{
    program.setProcessEnvironment(ProgramEnvironment("xcb"));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(kProgram, arguments);
    ASSERT_TRUE(program.waitForStarted(kDeadlineMs));
}

// Starts the program on the X server as the user does (no argument), waits
// for its main window to show and gives that window's id in `window`.
void StartAndFindMainWindow(const XvfbServer& x, QProcess& program, QString& window)
{
    ASSERT_NO_FATAL_FAILURE(StartOnXServer(program, {}));
    QStringList windows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            windows = x.ShownWindows("^Orvela$");
            return !windows.isEmpty();
        },
        kDeadlineMs))
        << "the main window never appeared";
    window = windows.first().trimmed();
}

// File > Exit in the main window with the keyboard, as the user reaches it:
// the menu is waited for before its item is chosen.
void ChooseFileExit(const XvfbServer& x, const QProcess& program, const QString& window)
{
    x.Run("xdotool", {"windowfocus", "--sync", window});
    const qsizetype windows = x.ShownWindowsOf(program.processId()).size();
    x.Run("xdotool", {"key", "alt+f"});
    ASSERT_TRUE(WaitUntil([&] { return x.ShownWindowsOf(program.processId()).size() > windows; }, kDeadlineMs))
        << "the File menu did not open";
    x.Run("xdotool", {"key", "x"});
}

} // namespace

TEST(OrvelaProcess, RegisterInstallStoresTheInstallationFolder)
{
    TestEnv env;
    const QString folder = env.Root() + "/opt/Orvela";
    ASSERT_TRUE(QDir().mkpath(folder));

    QProcess registration;
    registration.setProcessEnvironment(ProgramEnvironment("offscreen"));
    registration.start(kProgram, {"--register-install", folder});
    ASSERT_TRUE(registration.waitForFinished(kDeadlineMs));
    EXPECT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
    EXPECT_EQ(RegistryStore(RegistryHive::LocalMachine).ReadString(kProductKey, "InstallDir"),
              QFileInfo(folder).canonicalFilePath());

    // A folder that does not exist is refused and nothing changes.
    QProcess refused;
    refused.setProcessEnvironment(ProgramEnvironment("offscreen"));
    refused.start(kProgram, {"--register-install", env.Root() + "/missing"});
    ASSERT_TRUE(refused.waitForFinished(kDeadlineMs));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_FALSE(refused.readAllStandardError().isEmpty());
    EXPECT_EQ(RegistryStore(RegistryHive::LocalMachine).ReadString(kProductKey, "InstallDir"),
              QFileInfo(folder).canonicalFilePath());
}

// The uninstall step's counterpart takes the record back only when it names
// the folder being removed (however the folder is spelt); a record of another
// installation stays, and so does everything else in the hive.
TEST(OrvelaProcess, UnregisterInstallRemovesOnlyTheRecordOfThatFolder)
{
    struct Case
    {
        const char* name;
        QString recorded; // InstallDir before, relative to the test's root; empty: none
        QString given;    // the folder named on the command line, relative to the root
        bool recordStays;
    };
    const Case cases[] = {
        {"the record names the folder", "/opt/Orvela", "/opt/Orvela", false},
        {"the folder given with a trailing slash", "/opt/Orvela", "/opt/Orvela/", false},
        {"the folder given through a link", "/opt/Orvela", "/link/Orvela", false},
        {"the record names another installation", "/usr/lib/Orvela", "/opt/Orvela", true},
        {"a folder whose name starts the same", "/opt/Orvela-2", "/opt/Orvela", true},
        {"no record", "", "/opt/Orvela", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        for (const char* folder : {"/opt/Orvela", "/opt/Orvela-2", "/usr/lib/Orvela"})
            ASSERT_TRUE(QDir().mkpath(env.Root() + folder));
        ASSERT_TRUE(QFile::link(env.Root() + "/opt", env.Root() + "/link"));
        RegistryStore machine(RegistryHive::LocalMachine);
        ASSERT_TRUE(machine.WriteString(kProductKey, "Other", "kept"));
        if (!c.recorded.isEmpty()) {
            ASSERT_TRUE(
                machine.WriteString(kProductKey, "InstallDir", QFileInfo(env.Root() + c.recorded).canonicalFilePath()));
        }

        QProcess unregistration;
        unregistration.setProcessEnvironment(ProgramEnvironment("offscreen"));
        unregistration.start(kProgram, {"--unregister-install", env.Root() + c.given});
        ASSERT_TRUE(unregistration.waitForFinished(kDeadlineMs));
        EXPECT_EQ(unregistration.exitCode(), 0) << unregistration.readAllStandardError().toStdString();
        EXPECT_EQ(machine.ReadString(kProductKey, "InstallDir").has_value(), c.recordStays);
        EXPECT_EQ(machine.ReadString(kProductKey, "Other"), "kept");
    }

    // Without a folder it is refused and nothing changes.
    TestEnv env;
    RegistryStore machine(RegistryHive::LocalMachine);
    ASSERT_TRUE(machine.WriteString(kProductKey, "InstallDir", "/opt/Orvela"));
    QProcess refused;
    refused.setProcessEnvironment(ProgramEnvironment("offscreen"));
    refused.start(kProgram, {"--unregister-install"});
    ASSERT_TRUE(refused.waitForFinished(kDeadlineMs));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_FALSE(refused.readAllStandardError().isEmpty());
    EXPECT_EQ(machine.ReadString(kProductKey, "InstallDir"), "/opt/Orvela");
}

TEST(OrvelaProcess, StartingWithTheSessionSwitchedOffEndsAtOnce)
{
    for (const char* argument : {"/startup", "/STARTUP", "x/StartUp/newinstallation"}) {
        SCOPED_TRACE(argument);
        TestEnv env;
        QuietSettings();
        StoreInt("Settings", "StartAtWindowsLogOn", 0);
        QProcess program;
        program.setProcessEnvironment(ProgramEnvironment("offscreen"));
        program.start(kProgram, {argument});
        ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(env.MessageBoxLines().isEmpty());
        // It never became the running program.
        EXPECT_FALSE(QFileInfo::exists(env.RuntimeDir() + "/Orvela.instance"));
    }
}

TEST(OrvelaProcess, ASecondStartShowsTheRunningProgramAndEnds)
{
    TestEnv env;
    QuietSettings();
    XvfbServer x(800, 600);
    ASSERT_TRUE(x.IsRunning());

    // Started with the session: the program runs hidden in the tray.
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(StartOnXServer(first, {"/startup"}));
    // Once it answers its start is done, with its window hidden.
    ASSERT_TRUE(AnswersOnTheSocket(env, kDeadlineMs)) << "the first program does not answer";
    EXPECT_EQ(x.ShownWindows("^Orvela$").size(), 0);

    // A second start, even one with the session's switch, shows it and ends.
    for (const char* argument : {"", "/startup"}) {
        SCOPED_TRACE(argument);
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment("xcb"));
        second.start(kProgram, QString(argument).isEmpty() ? QStringList{} : QStringList{argument});
        ASSERT_TRUE(second.waitForFinished(kDeadlineMs)) << "the second start did not end";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(WaitUntil([&] { return x.ShownWindows("^Orvela$").size() == 1; }, kDeadlineMs))
            << "the first program was not shown";
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    // Only the first program has a window.
    EXPECT_EQ(x.ShownWindows("^Orvela$").size(), 1);
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(kDeadlineMs));
}

namespace {

// The windows named Orvela shown on one X display.
QStringList ShownOn(const QString& display)
{
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLatin1());
    const QStringList windows = XvfbServer::ShownWindows("^Orvela$");
    qputenv("DISPLAY", previous);
    return windows;
}

} // namespace

// The user's second X session beside the first (a remote one beside the
// local one): the program runs in the first. A start in the second hands
// nothing over: it says where the program runs, on its own display, and ends;
// no window opens in either session, and the first program runs on.
TEST(OrvelaProcess, AStartInTheUsersOtherSessionSaysWhereTheProgramRunsAndShowsNothing)
{
    TestEnv env;
    QuietSettings();
    XvfbServer firstSession(800, 600);
    ASSERT_TRUE(firstSession.IsRunning());
    QProcess running;
    ASSERT_NO_FATAL_FAILURE(StartOnXServer(running, {"/startup"}));
    ASSERT_TRUE(AnswersOnTheSocket(env, kDeadlineMs)) << "the first program does not answer";

    XvfbServer otherSession(800, 600);
    ASSERT_TRUE(otherSession.IsRunning());
    const QStringList starts[] = {{}, {"/startup"}};
    for (const QStringList& arguments : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const qsizetype said = env.MessageBoxLines().size();
        QProcess start;
        start.setProcessEnvironment(ProgramEnvironment("xcb"));
        start.start(kProgram, arguments);
        ASSERT_TRUE(start.waitForFinished(kDeadlineMs)) << "the start did not end";
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start.exitCode(), 0);
        const QStringList lines = env.MessageBoxLines();
        ASSERT_EQ(lines.size(), said + 1) << "the start said nothing";
        EXPECT_TRUE(lines.last().contains("already running in your other session, on display " +
                                          firstSession.DisplayName() + "."))
            << lines.last().toStdString();
    }
    // Nothing was shown, in either session.
    EXPECT_FALSE(WaitUntil(
        [&] {
            return !ShownOn(firstSession.DisplayName()).isEmpty() || !ShownOn(otherSession.DisplayName()).isEmpty();
        },
        1500))
        << "a window was shown";
    EXPECT_EQ(running.state(), QProcess::Running);
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(kDeadlineMs));
    EXPECT_EQ(running.exitCode(), 0);
}

TEST(OrvelaProcess, AProgramThatEndedLeavesNoObstacleToTheNextStart)
{
    TestEnv env;
    QuietSettings();
    // A socket file left behind by a program that did not end cleanly.
    QProcess crashed;
    ASSERT_NO_FATAL_FAILURE(StartOffscreen(crashed, {"/startup"}));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(env.RuntimeDir() + "/Orvela.instance"); }, kDeadlineMs));
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(kDeadlineMs));

    QProcess next;
    ASSERT_NO_FATAL_FAILURE(StartOffscreen(next, {"/startup"}));
    // It found nobody to hand over to, took the socket and keeps running.
    EXPECT_TRUE(AnswersOnTheSocket(env, kDeadlineMs)) << "the new program does not answer on the socket";
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(kDeadlineMs));
}

TEST(OrvelaProcess, AListenerThatDoesNotGiveTheHandshakeIsPassedOver)
{
    TestEnv env;
    QuietSettings();
    // Another program listens where Orvela would, and answers 0.
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(env.RuntimeDir() + "/Orvela.instance"));
    int questions = 0;
    QObject::connect(&foreign, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = foreign.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, [&questions, socket] {
                while (socket->canReadLine()) {
                    socket->readLine();
                    ++questions;
                    socket->write("0\n");
                }
            });
        }
    });

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(StartOffscreen(program, {"/startup"}));
    ASSERT_TRUE(WaitUntil([&] { return questions > 0; }, kDeadlineMs)) << "the program did not ask";
    // It was not taken for a running Orvela: the program keeps running.
    EXPECT_FALSE(WaitUntil([&] { return program.state() != QProcess::Running; }, 1500));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kDeadlineMs));
}

TEST(OrvelaProcess, ExitFromTheFileMenuEndsTheProgram)
{
    TestEnv env;
    QuietSettings();
    XvfbServer x(800, 600);
    ASSERT_TRUE(x.IsRunning());

    QProcess program;
    QString window;
    ASSERT_NO_FATAL_FAILURE(StartAndFindMainWindow(x, program, window));

    ASSERT_NO_FATAL_FAILURE(ChooseFileExit(x, program, window));
    ASSERT_TRUE(program.waitForFinished(kDeadlineMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The exit saved the active list's parameters.
    EXPECT_TRUE(QFileInfo::exists(env.DataHome() + "/Kestrune/Orvela/Wallpaper Theme Lists/Orvela/Parameters.xml"));
    EXPECT_TRUE(env.MessageBoxLines().isEmpty());
}

TEST(OrvelaProcess, TheProgramCarriesItsVersionBlock)
{
    const std::optional<VersionBlock> block = ReadVersionBlock(kProgram);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Value("FileDescription"), "Orvela");
    EXPECT_EQ(block->Value("ProductName"), "Orvela");
    EXPECT_EQ(block->Value("CompanyName"), "Kestrune");
}

TEST(OrvelaProcess, FifosInPlaceOfImagesNeverBlockTheProgram)
{
    // The stored wallpaper bitmap and the active list's only File entry are
    // FIFOs that nobody writes to: a plain open of either waits for ever.
    TestEnv env;
    QuietSettings();
    const QString data = env.DataHome() + "/Kestrune/Orvela";
    const QString pipe = env.Root() + "/pictures/pipe.png";
    ASSERT_TRUE(QDir().mkpath(env.Root() + "/pictures"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    env.WriteFile("home/.local/share/Kestrune/Orvela/Wallpaper Theme Lists/Orvela/Wallpapers.xml",
                  "<?xml version=\"1.0\"?>\r\n<Wallpapers>\r\n<WallpaperPath><Type>File</Type><DiskPath>" +
                      QFile::encodeName(pipe) + "</DiskPath></WallpaperPath>\r\n</Wallpapers>\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(data + "/Desktop Wallpaper.bmp").constData(), 0600), 0);
    XvfbServer x(800, 600);
    ASSERT_TRUE(x.IsRunning());

    QProcess program;
    QString window;
    ASSERT_NO_FATAL_FAILURE(StartAndFindMainWindow(x, program, window));

    // File > Exit waits for the update worker: it must return.
    ASSERT_NO_FATAL_FAILURE(ChooseFileExit(x, program, window));
    const bool ended = program.waitForFinished(kDeadlineMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(kDeadlineMs);
    }
    ASSERT_TRUE(ended) << "Exit did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
