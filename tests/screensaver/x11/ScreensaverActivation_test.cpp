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
#include "tests/support/XorgDummyServer.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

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
        env.Set("ESCAPER", QStringLiteral(ORVELA_TEST_ESCAPING_CHILD));
        env.Set("ESCAPEES", env.Root() + "/escapees.log");
        // Only the screensavers that the test writes are installed.
        QDir().mkpath(env.Root() + "/collection");
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", env.Root() + "/collection");
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", env.Root() + "/collection");
    }

    void TearDown() override
    {
        StopActivator();
        // Whatever a failed case left behind.
        for (const QString& escapee : Escapees())
            ::kill(escapee.toInt(), SIGKILL);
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

    // The process ids of the helpers that left the screensaver's group.
    QStringList Escapees() const
    {
        QFile file(env.Root() + "/escapees.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Those that still run (a zombie has ended).
    QStringList LiveEscapees() const
    {
        QStringList live;
        for (const QString& pid : Escapees()) {
            const QStringList fields = StatFields(pid);
            if (!fields.isEmpty() && fields[0] != u"Z")
                live.append(pid);
        }
        return live;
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

// A screensaver's helper that leaves the screensaver's process group or
// session (as daemons do) and covers the screen with a window of its own is
// ended with the screensaver, and its window is gone, at every activation.
TEST_F(ScreensaverActivation, HelpersThatEscapeTheScreensaverEndWithItEveryTime)
{
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        for (const char* way : {"setsid", "double-fork-deaf", "setpgid"}) {
            SCOPED_TRACE(std::string(RouteName(route)) + ", a helper that escapes by " + way);
            QFile::remove(env.Root() + "/escapees.log");
            const QByteArray script =
                "\"$ESCAPER\" " + QByteArray(way) + " \"$COLOUR_SAVER\" /s >/dev/null &\nexec sleep 300\n";
            const Behaviour escapes{way, script.constData(), true};
            ASSERT_NO_FATAL_FAILURE(Install(route, escapes, 300));
            for (int activation = 1; activation <= 3; ++activation) {
                SCOPED_TRACE("activation " + std::to_string(activation));
                ASSERT_TRUE(WaitUntil([&] { return Escapees().size() == activation; })) << "no helper started";
                EXPECT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);
                ASSERT_NO_FATAL_FAILURE(MoveMouse());
                EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
                EXPECT_TRUE(WaitUntil([&] { return LiveEscapees().isEmpty(); }))
                    << "still running: " << LiveEscapees().join(u' ').toStdString();
            }
            StopActivator();
            EXPECT_TRUE(LiveEscapees().isEmpty()) << "still running: " << LiveEscapees().join(u' ').toStdString();
        }
    }
}

// A screensaver that is deaf to SIGTERM and maps and raises its window again
// and again while it is being ended shows nothing of it once the user is
// back, however long it takes to end.
TEST_F(ScreensaverActivation, AWindowMappedAgainAfterInputIsNeverSeen)
{
    const Behaviour remaps{"maps its window again and again",
                           "ORVELA_TEST_SCREENSAVER_REMAP=1 exec \"$COLOUR_SAVER\" /s >/dev/null\n", true};
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        SCOPED_TRACE(RouteName(route));
        ASSERT_NO_FATAL_FAILURE(Install(route, remaps, 5000));
        ASSERT_TRUE(WaitUntil([&] { return Starts().size() == 1; })) << "the screensaver never started";
        const qint64 group = Starts().at(0).section(u' ', 1, 1).toLongLong();
        ASSERT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);
        ASSERT_NO_FATAL_FAILURE(MoveMouse());
        ASSERT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
        // The desktop is back while the program is still being ended (it
        // gets SIGKILL only after the grace)...
        EXPECT_FALSE(LiveMembers(group).isEmpty()) << "the desktop showed only once the screensaver had ended";
        // ...and nothing of it shows again until it has ended.
        int samples = 0;
        int seen = 0;
        while (!LiveMembers(group).isEmpty() && samples < 100000) {
            ++samples;
            seen += CentrePixel() == kSaverColour ? 1 : 0;
        }
        EXPECT_EQ(seen, 0) << "the screensaver's window showed in " << seen << " of " << samples << " looks";
        EXPECT_TRUE(LiveMembers(group).isEmpty());
        StopActivator();
    }
}

// The pointer is hidden over the whole screen while the screensaver runs,
// also over the screensaver's own windows (which have the default pointer),
// and shows again after input.
TEST_F(ScreensaverActivation, ThePointerIsHiddenOverTheScreensaversWindows)
{
    // The pointer's shape as the user sees it: true when it shows a pixel.
    const auto pointerVisible = [] {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return true;
        bool visible = true;
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            visible = false;
            for (int i = 0; i < image->width * image->height; ++i)
                visible = visible || (image->pixels[i] >> 24) != 0;
            XFree(image);
        }
        XCloseDisplay(display);
        return visible;
    };
    ASSERT_EQ(server.Run("xdotool", {"mousemove", QString::number(kWidth / 2), QString::number(kHeight / 2)}), 0);
    ASSERT_TRUE(pointerVisible());
    for (const Route route : {Route::Directly, Route::ThroughOrvela}) {
        SCOPED_TRACE(RouteName(route));
        ASSERT_NO_FATAL_FAILURE(Install(route, kHangs, 300));
        ASSERT_TRUE(WaitUntil([&] { return Starts().size() == 1; })) << "the screensaver never started";
        ASSERT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);
        EXPECT_EVENTUALLY(!pointerVisible(), 5000);
        EXPECT_FALSE(WaitUntil([&] { return pointerVisible(); }, 1000)) << "the pointer showed over the screensaver";
        ASSERT_NO_FATAL_FAILURE(MoveMouse());
        EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
        EXPECT_EVENTUALLY(pointerVisible(), 5000);
        StopActivator();
    }
}

// The processes that still run (zombies do not count) and were started with
// ORVELA_TEST_FAMILY=marker in their environment, wherever they went: what
// Orvela.scr started and everything that came from it, also once it has been
// orphaned to init.
QStringList LiveFamily(const QString& marker)
{
    const QByteArray entry = "ORVELA_TEST_FAMILY=" + marker.toUtf8();
    QStringList members;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        bool number = false;
        if (pid.toLongLong(&number) == ::getpid() || !number)
            continue;
        const QStringList fields = StatFields(pid);
        if (fields.isEmpty() || fields[0] == u"Z")
            continue;
        QFile environment("/proc/" + pid + "/environ");
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            members.append(pid);
    }
    return members;
}

// Orvela.scr told to end (a log-out, the activation, the main program ending
// the screensaver it started) while it runs a screensaver whose helper has
// left its process group or session and covers the screen: the helper ends
// with it and its window goes, whenever the signal comes, and whether it
// reaches Orvela.scr alone or its whole process group.
TEST_F(ScreensaverActivation, OrvelaScrToldToEndEndsEverythingItsScreensaverStarted)
{
    enum class Moment
    {
        JustStarted,     // Orvela.scr may not have started anything yet
        ProgramStarting, // the screensaver runs and is starting its helper
        HelperShows,     // the helper's window covers the screen
    };
    // A session of its own; orphaned by a double fork (and deaf to SIGTERM);
    // a process group of its own; a daemon's way, a session of its own and
    // then a double fork, so that it is orphaned before anyone looks.
    static constexpr char kSetsid[] = "\"$ESCAPER\" setsid \"$COLOUR_SAVER\" /s";
    static constexpr char kDoubleFork[] = "\"$ESCAPER\" double-fork-deaf \"$COLOUR_SAVER\" /s";
    static constexpr char kSetpgid[] = "\"$ESCAPER\" setpgid \"$COLOUR_SAVER\" /s";
    static constexpr char kDaemon[] =
        "setsid sh -c '\"$ESCAPER\" double-fork \"$COLOUR_SAVER\" /s >/dev/null & exit 0'";
    struct Case
    {
        const char* name;
        const char* helper; // how the screensaver starts its helper
        Moment moment;
        int signal;
        bool wholeGroup;
    };
    const Case cases[] = {
        {"setsid, SIGTERM at once", kSetsid, Moment::JustStarted, SIGTERM, false},
        {"setsid, SIGTERM while the helper starts", kSetsid, Moment::ProgramStarting, SIGTERM, false},
        {"setsid, SIGTERM while it shows", kSetsid, Moment::HelperShows, SIGTERM, false},
        {"setsid, SIGHUP to the group while it shows", kSetsid, Moment::HelperShows, SIGHUP, true},
        {"double fork, SIGTERM at once", kDoubleFork, Moment::JustStarted, SIGTERM, false},
        {"double fork, SIGINT while the helper starts", kDoubleFork, Moment::ProgramStarting, SIGINT, false},
        {"double fork, SIGTERM while it shows", kDoubleFork, Moment::HelperShows, SIGTERM, false},
        {"double fork, SIGTERM to the group while it shows", kDoubleFork, Moment::HelperShows, SIGTERM, true},
        {"setpgid, SIGHUP while it shows", kSetpgid, Moment::HelperShows, SIGHUP, false},
        {"a daemon, SIGTERM while it shows", kDaemon, Moment::HelperShows, SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.Root() + "/escapees.log");
        QFile::remove(env.Root() + "/starts.log");
        const QByteArray script = "#!/bin/sh\n"
                                  "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" >> \"$SAVER_STARTS\"\n" +
                                  QByteArray(c.helper) + " >/dev/null &\nexec sleep 300\n";
        // The program is the system screensaver: Orvela.scr runs it.
        const QString saver = env.WriteFile("Screen Savers/escaping.scr", script);
        QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kDesktopKey, "SCRNSAVE.EXE", saver));
        const QString marker = QString::number(::getpid()) + u'-' + QString::fromLatin1(c.name);
        env.Set("ORVELA_TEST_FAMILY", marker);

        const ProcessId orvela = starter.StartArgs(kOrvelaScr, {"/s"});
        ASSERT_TRUE(orvela.IsValid());
        switch (c.moment) {
        case Moment::JustStarted:
            break;
        case Moment::ProgramStarting:
            ASSERT_TRUE(WaitUntil([&] { return !Starts().isEmpty(); })) << "the screensaver never started";
            break;
        case Moment::HelperShows:
            ASSERT_TRUE(WaitUntil([&] { return !Escapees().isEmpty(); })) << "no helper started";
            ASSERT_EVENTUALLY(CentrePixel() == kSaverColour, 20000);
            break;
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(c.wholeGroup ? -orvela.value : orvela.value), c.signal), 0);

        EXPECT_TRUE(starter.Wait(orvela, 20000).Finished()) << "Orvela.scr did not end";
        EXPECT_TRUE(WaitUntil([&] { return LiveFamily(marker).isEmpty(); }))
            << "still running: " << LiveFamily(marker).join(u' ').toStdString();
        EXPECT_TRUE(LiveEscapees().isEmpty()) << "still running: " << LiveEscapees().join(u' ').toStdString();
        EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
        // Whatever a failed case left behind.
        starter.End(orvela, 0);
        for (const QString& pid : LiveFamily(marker))
            ::kill(pid.toInt(), SIGKILL);
    }
}

// A monitor that comes on while the screensaver runs (it wakes up, a dock)
// is covered at once, not left showing the desktop.
TEST(ScreensaverCover, FollowsAMonitorThatComesOn)
{
    if (!XorgDummyServer::Installed())
        GTEST_SKIP() << "Xorg with the dummy driver is not installed";
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting Xorg needs root";
    TestEnv env;
    XorgDummyServer server({QRect(0, 0, 640, 480)});
    ASSERT_TRUE(server.IsRunning()) << server.Failure().toStdString();
    PosixProcessStarter starter;
    ASSERT_EQ(starter.RunForOutput("xsetroot", {"-solid", "#2050a0"}).has_value(), true);
    // A screensaver that ends at once leaves the cover alone on the screen.
    const QString saver = env.WriteFile("Screen Savers/at once.scr", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RegistryStore user(RegistryHive::CurrentUser);
    ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
    ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveTimeOut", "1"));
    ASSERT_TRUE(user.WriteString(kDesktopKey, "SCRNSAVE.EXE", saver));
    const ProcessId activator = starter.StartArgs(kActivator, {});
    ASSERT_TRUE(activator.IsValid());
    const auto pixel = [](int x, int y) {
        const QImage screen = XvfbServer::GrabRootWindow();
        return x < screen.width() && y < screen.height() ? screen.pixel(x, y) & 0xffffff : 0xffffffff;
    };
    EXPECT_EVENTUALLY(pixel(320, 240) == kBlack, 20000);

    // A second monitor comes on beside the first.
    ASSERT_TRUE(starter.RunForOutput("xrandr", {"--addmode", "DUMMY1", "640x480"}).has_value());
    ASSERT_TRUE(starter.RunForOutput("xrandr", {"--output", "DUMMY1", "--mode", "640x480", "--right-of", "DUMMY0"})
                    .has_value());
    ASSERT_EVENTUALLY(XvfbServer::GrabRootWindow().width() == 1280, 10000);
    EXPECT_EVENTUALLY(pixel(960, 240) == kBlack, 5000);
    EXPECT_EQ(pixel(320, 240), kBlack);
    EXPECT_TRUE(starter.End(activator, 5000));
}

} // namespace
