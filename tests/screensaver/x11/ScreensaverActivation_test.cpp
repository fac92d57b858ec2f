// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// Screensaver programs that misbehave (end at once, crash, hang, ignore
// SIGTERM), run by the session's screensaver activation directly and through
// the real Orvela.scr /s, on a private X server: what the user sees while
// idle and after input, and what is left running.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "platform/core/RegistryStore.h"
#include "platform/system/PosixProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

const QString kOrvelaScr = QStringLiteral(ORVELA_INSTALL_TREE "/Orvela.scr");
const QString kActivator = QStringLiteral(ORVELA_INSTALL_TREE "/orvela-screensaver-activator");
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

// The desktop's colour (the root window's background) and the colour that the
// screensaver programs paint.
constexpr QRgb kDesktop = 0x2050a0;
constexpr QRgb kSaverColour = 0x20c040;
constexpr QRgb kBlack = 0x000000;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

QRgb CentrePixel()
{
    const QImage screen = XvfbServer::GrabRootWindow();
    if (screen.isNull())
        return 0xffffffff;
    return screen.pixel(kWidth / 2, kHeight / 2) & 0xffffff;
}

// The field of /proc/PID/stat after the command (state is 0, the group 2);
// empty when the process is gone.
QStringList StatFields(const QString& pid)
{
    QFile file("/proc/" + pid + "/stat");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll());
    const qsizetype end = text.lastIndexOf(u')');
    return end < 0 ? QStringList() : text.mid(end + 2).split(u' ');
}

// The processes of the group that still run (zombies do not count).
QStringList LiveMembers(qint64 group)
{
    QStringList members;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QStringList fields = StatFields(entry);
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != u"Z")
            members.append(entry);
    }
    return members;
}

enum class Route
{
    Directly,      // the program is the system screensaver
    ThroughOrvela, // Orvela.scr is, and launches the program from its list
};

struct Behaviour
{
    const char* name;
    const char* script; // after the line that records the start
    bool drawsWindow;
};

const Behaviour kEndsAtOnce{"ends at once", "exit 0\n", false};
const Behaviour kCrashes{"crashes", "kill -SEGV $$\n", false};
const Behaviour kHangs{"hangs until ended", "exec \"$COLOUR_SAVER\" /s >/dev/null\n", true};
// It starts a helper of its own, which ignores the signal too.
const Behaviour kIgnoresTerm{"ignores SIGTERM",
                             "trap '' TERM HUP INT\nsleep 300 &\nexec \"$COLOUR_SAVER\" /s >/dev/null\n", true};

class ScreensaverActivation : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        ASSERT_TRUE(QFileInfo(kOrvelaScr).isExecutable());
        ASSERT_TRUE(QFileInfo(kActivator).isExecutable());
        ASSERT_EQ(server.Run("xsetroot", {"-solid", "#2050a0"}), 0);
        ASSERT_EQ(CentrePixel(), kDesktop);
        env.Set("SAVER_STARTS", env.Root() + "/starts.log");
        env.Set("COLOUR_SAVER", QStringLiteral(ORVELA_TEST_COLOUR_SCREENSAVER));
        env.Set("ORVELA_TEST_SCREENSAVER_COLOUR", "20c040");
        // Only the screensavers that the test writes are installed.
        QDir().mkpath(env.Root() + "/collection");
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", env.Root() + "/collection");
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", env.Root() + "/collection");
    }

    void TearDown() override
    {
        StopActivator();
        // Whatever a failed case left behind.
        for (const QString& start : Starts()) {
            for (const QString& member : LiveMembers(start.section(u' ', 1, 1).toLongLong()))
                ::kill(member.toInt(), SIGKILL);
        }
    }

    void StopActivator()
    {
        if (activator.IsValid()) {
            EXPECT_TRUE(starter.End(activator, 20000));
        }
        activator = ProcessId();
    }

    // "PID GROUP" of each start of the screensaver program.
    QStringList Starts() const
    {
        QFile file(env.Root() + "/starts.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Installs the program as the route has it, and starts the activation
    // with a second of idle time.
    void Install(Route route, const Behaviour& behaviour, int graceMs)
    {
        QFile::remove(env.Root() + "/starts.log");
        const QByteArray script = QByteArray("#!/bin/sh\n"
                                             "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" >> \"$SAVER_STARTS\"\n") +
                                  behaviour.script;
        QString system;
        if (route == Route::Directly) {
            system = env.WriteFile("Screen Savers/misbehaving.scr", script);
        } else {
            const QString saver = env.WindowsDir() + "/misbehaving.scr";
            QDir().mkpath(env.WindowsDir());
            QFile out(saver);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(script);
            out.close();
            system = env.WindowsDir() + "/Orvela.scr";
            QFile::remove(system);
            ASSERT_TRUE(QFile::copy(kOrvelaScr, system));
        }
        const QString saver = route == Route::Directly ? system : env.WindowsDir() + "/misbehaving.scr";
        QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveTimeOut", "1"));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "SCRNSAVE.EXE", system));
        env.Set("ORVELA_SCREENSAVER_END_GRACE_MS", QString::number(graceMs));
        activator = starter.StartArgs(kActivator, {});
        ASSERT_TRUE(activator.IsValid());
    }

    void MoveMouse()
    {
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "30", "20"}), 0);
    }

    TestEnv env;
    XvfbServer server{kWidth, kHeight};
    PosixProcessStarter starter;
    ProcessId activator;
};

const char* RouteName(Route route)
{
    return route == Route::Directly ? "run directly" : "run through Orvela.scr /s";
}

// While the session is idle the screen stays covered, by the program's own
// window or else black, however soon the program ended, and it is started
// once; after input the desktop shows and nothing of the screensaver runs on.
TEST_F(ScreensaverActivation, CoversTheIdleScreenOnceAndLeavesNothingAfterInput)
{
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        for (const Behaviour& behaviour : {kEndsAtOnce, kCrashes, kHangs, kIgnoresTerm}) {
            SCOPED_TRACE(std::string(RouteName(route)) + ", " + behaviour.name);
            ASSERT_NO_FATAL_FAILURE(Install(route, behaviour, 300));
            ASSERT_TRUE(WaitUntil([&] { return Starts().size() == 1; })) << "the screensaver never started";
            const QStringList first = Starts().at(0).split(u' ');
            ASSERT_EQ(first.size(), 2);
            if (behaviour.drawsWindow) {
                EXPECT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);
            }

            // Idle for three times the idle time: never uncovered, never
            // started again.
            QRgb seen = kBlack;
            EXPECT_FALSE(WaitUntil(
                [&] {
                    seen = CentrePixel();
                    return (seen != kBlack && seen != kSaverColour) || Starts().size() > 1;
                },
                3000))
                << "pixel " << std::hex << seen << ", starts: " << Starts().join(u';').toStdString();

            ASSERT_NO_FATAL_FAILURE(MoveMouse());
            EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
            EXPECT_TRUE(WaitUntil([&] { return LiveMembers(first[1].toLongLong()).isEmpty(); }))
                << "still running: " << LiveMembers(first[1].toLongLong()).join(u' ').toStdString();
            EXPECT_TRUE(StatFields(first[0]).isEmpty() || StatFields(first[0]).value(0) == u"Z");

            // Once the user has been active, the next idle time starts it
            // again; ending the activation ends that run too.
            EXPECT_TRUE(WaitUntil([&] { return Starts().size() == 2; }));
            StopActivator();
            for (const QString& start : Starts()) {
                const qint64 group = start.section(u' ', 1, 1).toLongLong();
                EXPECT_TRUE(WaitUntil([&] { return LiveMembers(group).isEmpty(); }))
                    << "still running: " << LiveMembers(group).join(u' ').toStdString();
            }
        }
    }
}

// A program that takes its time to end (here, one that ignores SIGTERM and
// gets SIGKILL only after a long grace) does not keep the screen: its window
// and the black cover go as soon as the user is active.
TEST_F(ScreensaverActivation, TheScreensaverGoesAtOnceWhenTheUserIsActive)
{
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        SCOPED_TRACE(RouteName(route));
        ASSERT_NO_FATAL_FAILURE(Install(route, kIgnoresTerm, 60000));
        ASSERT_TRUE(WaitUntil([&] { return Starts().size() == 1; })) << "the screensaver never started";
        const QStringList first = Starts().at(0).split(u' ');
        ASSERT_EQ(first.size(), 2);
        ASSERT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);

        ASSERT_NO_FATAL_FAILURE(MoveMouse());
        EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
        EXPECT_FALSE(LiveMembers(first[1].toLongLong()).isEmpty()) << "the program was not waited for";

        // The program's grace is not waited out here.
        for (const QString& member : LiveMembers(first[1].toLongLong()))
            ::kill(member.toInt(), SIGKILL);
        StopActivator();
    }
}

// Under a window manager, which stacks the frame of the program's window as
// it likes, the program's window still shows above the black cover.
TEST_F(ScreensaverActivation, AManagedWindowOfTheScreensaverShowsAboveTheCover)
{
    const ProcessId windowManager = starter.StartArgs("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager.IsValid());
    ASSERT_TRUE(WaitUntil([&] {
        return server.Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}) == 0 &&
               starter.Wait(windowManager, 0).state == ProcessWait::State::TimedOut;
    }));
    env.Set("ORVELA_TEST_SCREENSAVER_MANAGED", "1");
    const auto saverPixels = [] {
        const QImage screen = XvfbServer::GrabRootWindow();
        int n = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                n += (screen.pixel(x, y) & 0xffffff) == kSaverColour ? 1 : 0;
        return n;
    };
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        SCOPED_TRACE(RouteName(route));
        ASSERT_NO_FATAL_FAILURE(Install(route, kHangs, 300));
        ASSERT_TRUE(WaitUntil([&] { return Starts().size() == 1; })) << "the screensaver never started";
        // (Less than the whole screen: the frame has a title bar.)
        EXPECT_EVENTUALLY(saverPixels() > kWidth * kHeight / 4, 20000);
        ASSERT_NO_FATAL_FAILURE(MoveMouse());
        EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
        StopActivator();
    }
    EXPECT_TRUE(starter.End(windowManager, 2000));
}

} // namespace
