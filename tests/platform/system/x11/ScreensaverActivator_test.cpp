// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSize>

#include <thread>

#include <QFileInfo>

#include "platform/core/RegistryStore.h"
#include "platform/system/FullScreenScreensaverWindow.h"
#include "platform/system/PosixProcessStarter.h"
#include "platform/system/VersionBlock.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros last.
#include "platform/system/X11Connection.h"
#include "platform/system/X11ScreensaverControl.h"
#include <X11/Xatom.h>

namespace {

const QString kDesktopKey = "Control Panel\\Desktop";

// True while an activator serves the display (it owns its selection).
bool ActivatorOwnsDisplay()
{
    X11Connection x;
    return XGetSelectionOwner(x.GetDisplay(), x.GetAtom("_ORVELA_SCREENSAVER_ACTIVATOR")) != None;
}

class Activator : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        activatorPath = QStringLiteral(ORVELA_INSTALL_TREE) + "/orvela-screensaver-activator";
        ASSERT_TRUE(QFile::exists(activatorPath));
        env.Set("SAVER_LOG", env.Root() + "/saver.log");
        env.Set("SAVER_RELEASE", env.Root() + "/release");
    }

    void TearDown() override
    {
        Release(); // a screensaver still running ends
        if (activator.IsValid()) {
            EXPECT_TRUE(starter.End(activator, 2000));
        }
    }

    // A screensaver in a folder with blanks: logs its name and arguments,
    // then runs until the test releases it.
    QString Saver(const QString& name)
    {
        const QString path = env.WriteFile(
            "Screen Savers/" + name, "#!/bin/sh\n"
                                     "printf '%s|%s|%s\\n' \"$(basename \"$0\")\" \"$#\" \"$1\" >> \"$SAVER_LOG\"\n"
                                     "i=0\n"
                                     "while [ ! -f \"$SAVER_RELEASE\" ] && [ $i -lt 400 ]; do sleep 0.05; "
                                     "i=$((i+1)); done\n"
                                     "rm -f \"$SAVER_RELEASE\"\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList Log() const
    {
        QFile file(env.Root() + "/saver.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void Release() { env.WriteFile("release", "go"); }

    void SetValues(const QString& active, const QString& timeout, const QString& program)
    {
        RegistryStore user(RegistryHive::CurrentUser);
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", active));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveTimeOut", timeout));
        ASSERT_TRUE(user.WriteString(kDesktopKey, "SCRNSAVE.EXE", program));
    }

    // A screensaver that never ends by itself, starts a helper of its own
    // and ignores the signals named: stored with the idle time given, the
    // activator started and the server's saver switched on. `pids` gets the
    // screensaver's and its helper's process ids.
    void RunStubbornSaver(const QString& ignoredSignals, int timeoutSeconds, QStringList& pids)
    {
        const QByteArray script = "#!/bin/sh\n"
                                  "sleep 120 &\n"
                                  "echo \"$$ $!\" >> \"$SAVER_LOG\"\n"
                                  "trap '' " +
                                  ignoredSignals.toUtf8() + "\nwait\n";
        const QString path = env.WriteFile("Screen Savers/stubborn.scr", script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetValues("1", QString::number(timeoutSeconds), path);
        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([&] { return XvfbServer::ScreensaverTimeout() == timeoutSeconds; }, 10000));
        ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
        pids = Log().at(0).split(' ');
        ASSERT_EQ(pids.size(), 2);
    }

    TestEnv env;
    XvfbServer server{64, 48};
    PosixProcessStarter starter;
    ProcessId activator;
    QString activatorPath;
};

TEST_F(Activator, RunsTheSystemScreensaverWhenTheSessionIsIdle)
{
    const QString first = Saver("first saver.scr");
    SetValues("1", "1", first); // one second of idle time
    activator = starter.StartArgs(activatorPath, {});
    ASSERT_TRUE(activator.IsValid());

    // Idle for a second: the server activates and the screensaver runs with /s.
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000)) << Log().join(';').toStdString();
    EXPECT_EQ(Log().at(0), "first saver.scr|1|/s");
    // While it runs, the screensaver counts as running for everyone.
    EXPECT_TRUE(X11ScreensaverControl().IsServerScreensaverOn());
    // Ended by itself, it leaves the screen covered until the user is back.
    Release();
    EXPECT_FALSE(WaitUntil([&] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 1000));
    ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));

    // The values are read again at the next activation.
    const QString second = Saver("second.scr");
    SetValues("1", "600", second);
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 2; }, 15000)) << Log().join(';').toStdString();
    EXPECT_EQ(Log().at(1), "second.scr|1|/s");
    Release();
    ASSERT_EQ(server.Run("xdotool", {"mousemove", "20", "10"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));

    // Switched off: an activation starts nothing.
    SetValues("0", "600", second);
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    EXPECT_FALSE(WaitUntil([&] { return Log().size() > 2; }, 1500));
}

TEST_F(Activator, ANamedProgramThatIsMissingStartsNothing)
{
    SetValues("1", "601", env.Root() + "/missing.scr");
    activator = starter.StartArgs(activatorPath, {});
    ASSERT_TRUE(activator.IsValid());
    // It listens once it has applied the stored idle time.
    ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 601; }, 10000));
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    // Still alive and still serving afterwards.
    EXPECT_EQ(starter.Wait(activator, 1000).state, ProcessWait::State::TimedOut);
    const QString late = Saver("late.scr");
    SetValues("1", "600", late);
    ASSERT_EQ(server.Run("xset", {"s", "reset"}), 0);
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
    Release();
}

// Nothing on this system stores ScreenSaveActive before the user switches
// the screensaver: a new user's session keeps its blanking when the
// activator starts at log-in. Disable switches it off; Enable brings an idle
// time back: the stored one, else the one the session had when the activator
// started (the desktop's or the user's own `xset s`), not the server's
// built-in default.
TEST_F(Activator, TheSessionsBlankingStaysUntilTheUserSwitchesIt)
{
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> stored; // Control Panel\Desktop values
        int sessionTimeout;
        int timeoutAfterEnable;
    };
    const Case cases[] = {
        {"a new user: nothing stored", {}, 600, 600},
        {"other desktop values stored", {{"Wallpaper", "/nowhere/Desktop Wallpaper.bmp"}}, 600, 600},
        {"only an idle time stored", {{"ScreenSaveTimeOut", "604"}}, 600, 604},
        {"a new user whose session blanks after 5 minutes", {}, 300, 300},
        {"an idle time stored beside the session's own", {{"ScreenSaveTimeOut", "604"}}, 300, 604},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryStore user(RegistryHive::CurrentUser);
        user.DeleteKey(kDesktopKey);
        for (const auto& [name, value] : c.stored)
            ASSERT_TRUE(user.WriteString(kDesktopKey, name, value));
        ASSERT_EQ(server.Run("xset", {"s", QString::number(c.sessionTimeout)}), 0);
        ASSERT_EQ(XvfbServer::ScreensaverTimeout(), c.sessionTimeout);

        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        // It has claimed the display, and set the server as it will.
        ASSERT_TRUE(WaitUntil([] { return ActivatorOwnsDisplay(); }, 10000));
        const int expected = c.timeoutAfterEnable;
        EXPECT_TRUE(WaitUntil([&] { return XvfbServer::ScreensaverTimeout() == expected; }, 10000))
            << XvfbServer::ScreensaverTimeout();
        EXPECT_FALSE(WaitUntil([&] { return XvfbServer::ScreensaverTimeout() != expected; }, 1500))
            << "the idle time became " << XvfbServer::ScreensaverTimeout();

        // Disable screensaver, then Enable screensaver.
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "0"));
        EXPECT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 0; }, 10000))
            << XvfbServer::ScreensaverTimeout();
        ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
        EXPECT_TRUE(WaitUntil([&] { return XvfbServer::ScreensaverTimeout() == expected; }, 10000))
            << XvfbServer::ScreensaverTimeout();

        EXPECT_TRUE(starter.End(activator, 2000));
        activator = ProcessId();
        ASSERT_TRUE(WaitUntil([] { return !ActivatorOwnsDisplay(); }, 10000));
    }
}

TEST_F(Activator, CarriesAVersionBlock)
{
    const auto block = ReadVersionBlock(activatorPath);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->Value("FileDescription"), "Orvela screensaver activation");
    EXPECT_EQ(block->Value("FileVersion"), "1.0.0.0");
}

TEST(ActivatorWithoutDisplay, EndsAtOnceWithAnError)
{
    TestEnv env;
    env.Set("DISPLAY", "");
    PosixProcessStarter starter;
    const ProcessId id = starter.StartArgs(QStringLiteral(ORVELA_INSTALL_TREE) + "/orvela-screensaver-activator", {});
    ASSERT_TRUE(id.IsValid());
    const ProcessWait result = starter.Wait(id, 10000);
    EXPECT_EQ(result.state, ProcessWait::State::Exited);
    EXPECT_EQ(result.code, 1);
}

} // namespace

namespace {

bool IsAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

// A screensaver that never ends by itself and starts a helper of its own:
// the activator ends both as soon as the user moves the mouse.
TEST_F(Activator, EndsTheScreensaverAndWhatItStartedWhenTheUserIsActive)
{
    QStringList pids;
    ASSERT_NO_FATAL_FAILURE(RunStubbornSaver("HUP", 600, pids));
    const qint64 saverPid = pids[0].toLongLong();
    const qint64 helperPid = pids[1].toLongLong();
    EXPECT_TRUE(IsAlive(saverPid));
    EXPECT_TRUE(X11ScreensaverControl().IsServerScreensaverOn());
    // It is not ended while the user stays away.
    EXPECT_FALSE(WaitUntil([&] { return !IsAlive(saverPid); }, 1500));

    ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
    ASSERT_EQ(server.Run("xdotool", {"mousemove", "30", "20"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsAlive(saverPid) && !IsAlive(helperPid); }, 10000))
        << "the screensaver or its helper still runs";
    EXPECT_TRUE(WaitUntil([] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 5000));
    // The activator goes on serving, with the stored idle time back.
    EXPECT_EQ(starter.Wait(activator, 200).state, ProcessWait::State::TimedOut);
    EXPECT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 600; }, 5000));
}

// Ended while a screensaver runs (an uninstall, the end of the session):
// the screensaver and what it started end with it, and the session gets its
// blanking and idle time back.
TEST_F(Activator, EndedWhileAScreensaverRunsItLeavesTheSessionAsItWas)
{
    QStringList pids;
    ASSERT_NO_FATAL_FAILURE(RunStubbornSaver("HUP TERM", 605, pids));
    ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 0; }, 5000))
        << "the server's blanking is held off";

    ASSERT_EQ(::kill(pid_t(activator.value), SIGTERM), 0);
    const ProcessWait ended = starter.Wait(activator, 15000);
    EXPECT_EQ(ended.state, ProcessWait::State::Exited);
    activator = ProcessId();
    EXPECT_TRUE(WaitUntil([&] { return !IsAlive(pids[0].toLongLong()) && !IsAlive(pids[1].toLongLong()); }, 10000))
        << "the screensaver or its helper still runs";
    EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 605);
    EXPECT_FALSE(X11ScreensaverControl().IsServerScreensaverOn());
}

// The user's `xset s 300` outlives an activator that ends while it holds the
// server's saver off (killed by the OOM killer during a screensaver, or
// restarted while the screensaver is switched off): the next activator gives
// it back, and the next idle time runs a screensaver again.
TEST_F(Activator, TheUsersBlankingOutlivesTheActivator)
{
    struct Case
    {
        const char* name;
        bool duringScreensaver; // else while switched off, then on after the restart
        int signal;
    };
    const Case cases[] = {
        {"killed during a screensaver", true, SIGKILL},
        {"ended during a screensaver, then killed while idle", true, SIGTERM},
        {"switched off, restarted, switched on", false, SIGTERM},
        {"switched off, killed, switched on", false, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryStore user(RegistryHive::CurrentUser);
        user.DeleteKey(kDesktopKey);
        SetValues("1", "", Saver("saver.scr"));
        QFile::remove(env.Root() + "/saver.log");
        ASSERT_EQ(server.Run("xset", {"s", "300"}), 0);

        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([] { return ActivatorOwnsDisplay(); }, 10000));
        qint64 saver = 0;
        if (c.duringScreensaver) {
            ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
            ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
            X11Connection x;
            saver = qint64(x.CardinalProperty(x.Root(), kScreensaverRunningProperty, XA_CARDINAL).value(0));
        } else {
            ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "0"));
        }
        ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 0; }, 10000));
        if (c.duringScreensaver && c.signal == SIGTERM) {
            // Ended with its screensaver, it gives the idle time back; a kill
            // afterwards leaves nothing to mend.
            ASSERT_EQ(::kill(pid_t(activator.value), SIGTERM), 0);
            ASSERT_TRUE(starter.Wait(activator, 15000).Finished());
            EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 300);
            activator = starter.StartArgs(activatorPath, {});
            ASSERT_TRUE(WaitUntil([] { return ActivatorOwnsDisplay(); }, 10000));
            ASSERT_EQ(::kill(pid_t(activator.value), SIGKILL), 0);
        } else {
            ASSERT_EQ(::kill(pid_t(activator.value), c.signal), 0);
        }
        ASSERT_TRUE(starter.Wait(activator, 15000).Finished());
        activator = ProcessId();
        ASSERT_TRUE(WaitUntil([] { return !ActivatorOwnsDisplay(); }, 10000));
        // A screensaver left running by a killed activator ends here.
        if (saver > 0 && IsAlive(saver)) {
            Release();
            ASSERT_TRUE(WaitUntil([&] { return !IsAlive(saver); }, 15000));
        }

        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([] { return ActivatorOwnsDisplay(); }, 10000));
        if (!c.duringScreensaver) {
            EXPECT_FALSE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() != 0; }, 1500))
                << "still switched off, the server blanks after " << XvfbServer::ScreensaverTimeout();
            ASSERT_TRUE(user.WriteString(kDesktopKey, "ScreenSaveActive", "1"));
        }
        EXPECT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 300; }, 10000))
            << XvfbServer::ScreensaverTimeout();

        // The next idle time runs a screensaver.
        const qsizetype runs = Log().size();
        ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
        EXPECT_TRUE(WaitUntil([&] { return Log().size() == runs + 1; }, 15000)) << Log().join(';').toStdString();
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "20", "20"}), 0);
        EXPECT_TRUE(WaitUntil([] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));
        EXPECT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 300; }, 10000))
            << XvfbServer::ScreensaverTimeout();
        EXPECT_TRUE(starter.End(activator, 2000));
        activator = ProcessId();
        ASSERT_TRUE(WaitUntil([] { return !ActivatorOwnsDisplay(); }, 10000));
    }
}

// A user who moves the mouse once, right as the screensaver comes up (the
// activation has just reset the idle time), ends it too, and so does one
// whose screensaver is one of the desktop's collection, which never ends by
// itself and runs in a window over the whole screen.
TEST_F(Activator, InputRightAfterTheStartEndsTheScreensaver)
{
    struct Case
    {
        const char* name;
        bool collection;
    };
    for (const Case& c : {Case{"a *.scr", false}, Case{"a program of the collection", true}}) {
        SCOPED_TRACE(c.name);
        // A collection of one program that logs its window and runs on.
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", env.Root() + "/collection");
        env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", env.Root() + "/collection-config");
        env.WriteFile("collection-config/stays.xml", "<screensaver name=\"stays\" _label=\"Stays\"/>\n");
        const QString script = "#!/bin/sh\necho \"$$ $*\" >> \"$SAVER_LOG\"\ntrap '' HUP\nsleep 120 &\nwait\n";
        const QString path = c.collection ? env.WriteFile("collection/stays", script.toUtf8())
                                          : env.WriteFile("Screen Savers/stays.scr", script.toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(env.Root() + "/saver.log");
        SetValues("1", "600", path);
        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 600; }, 10000));
        ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
        // The mouse as a device moves it (a warp of the pointer by a program
        // is no input of the user's).
        ASSERT_EQ(server.Run("xdotool", {"mousemove_relative", "--", "3", "2"}), 0);
        const QStringList words = Log().at(0).split(' ');
        const qint64 saverPid = words.value(0).toLongLong();
        if (c.collection) {
            // It draws into a window over the whole screen.
            ASSERT_EQ(words.size(), 3);
            EXPECT_EQ(words[1], "--window-id");
            X11Connection x;
            XWindowAttributes attributes{};
            ASSERT_NE(XGetWindowAttributes(x.GetDisplay(), words[2].toULong(), &attributes), 0);
            EXPECT_TRUE(attributes.override_redirect);
            EXPECT_EQ(QSize(attributes.width, attributes.height), QSize(64, 48));
        } else {
            EXPECT_EQ(words.mid(1), QStringList{"/s"});
        }
        EXPECT_TRUE(WaitUntil([&] { return !IsAlive(saverPid); }, 10000)) << "the screensaver runs on";
        EXPECT_TRUE(starter.End(activator, 2000));
        activator = ProcessId();
    }
}

// Input in the very first milliseconds after the start: the screensaver
// moves the mouse itself (as the mouse would, through XTest) before anything
// else. Each activation ends at once, every time.
TEST_F(Activator, InputInTheFirstMillisecondsEndsTheScreensaver)
{
    env.Set("ORVELA_SYSTEM_SCREENSAVERS_DIR", env.Root() + "/collection");
    env.Set("ORVELA_SYSTEM_SCREENSAVERS_CONFIG_DIR", env.Root() + "/collection-config");
    env.WriteFile("collection-config/moves.xml", "<screensaver name=\"moves\" _label=\"Moves\"/>\n");
    QDir().mkpath(env.Root() + "/collection");
    QDir().mkpath(env.Root() + "/Screen Savers");
    for (const bool collection : {false, true}) {
        SCOPED_TRACE(collection ? "a program of the collection" : "a *.scr");
        const QString path = env.Root() + (collection ? "/collection/moves" : "/Screen Savers/moves.scr");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVELA_TEST_INPUT_AT_START), path));
        QFile::remove(env.Root() + "/saver.log");
        SetValues("1", "600", path);
        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 600; }, 10000));
        for (int run = 1; run <= 20; ++run) {
            SCOPED_TRACE(run);
            ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
            ASSERT_TRUE(WaitUntil([&] { return Log().size() == run; }, 15000));
            const qint64 pid = Log().at(run - 1).toLongLong();
            ASSERT_TRUE(WaitUntil([&] { return !IsAlive(pid); }, 10000)) << "the screensaver runs on";
            ASSERT_TRUE(WaitUntil([] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));
        }
        EXPECT_TRUE(starter.End(activator, 2000));
        activator = ProcessId();
        ASSERT_TRUE(WaitUntil([] { return !ActivatorOwnsDisplay(); }, 10000));
    }
}

TEST_F(Activator, OneActivatorServesADisplay)
{
    const QString path = Saver("only.scr");
    SetValues("1", "602", path);
    activator = starter.StartArgs(activatorPath, {});
    ASSERT_TRUE(activator.IsValid());
    ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 602; }, 10000));

    // A second one ends at once, without error, and the first one stays.
    const ProcessId second = starter.StartArgs(activatorPath, {});
    ASSERT_TRUE(second.IsValid());
    const ProcessWait ended = starter.Wait(second, 10000);
    EXPECT_EQ(ended.state, ProcessWait::State::Exited);
    EXPECT_EQ(ended.code, 0);
    EXPECT_EQ(starter.Wait(activator, 0).state, ProcessWait::State::TimedOut);

    // One activation, one screensaver.
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
    EXPECT_FALSE(WaitUntil([&] { return Log().size() > 1; }, 1500)) << Log().join(';').toStdString();
    Release();
}

TEST_F(Activator, StartedWhileTheServersSaverIsOnItRunsTheScreensaver)
{
    const QString path = Saver("late start.scr");
    SetValues("1", "600", path);
    ASSERT_EQ(server.Run("xset", {"s", "600"}), 0);
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    activator = starter.StartArgs(activatorPath, {});
    ASSERT_TRUE(activator.IsValid());
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000)) << "the screensaver did not start";
    EXPECT_EQ(Log().at(0), "late start.scr|1|/s");
    Release();
}

// The running mark of an activator that was killed during a screensaver
// stays on the root window; a mark whose process is gone is not believed,
// so scheduled wallpaper changes go on.
TEST_F(Activator, AMarkWhoseScreensaverIsGoneIsIgnored)
{
    auto setMark = [&](qint64 pid) {
        return server.Run("xprop", {"-root", "-f", "_ORVELA_SCREENSAVER_RUNNING", "32c", "-set",
                                    "_ORVELA_SCREENSAVER_RUNNING", QString::number(pid)});
    };
    // A process that has ended: its number is free again.
    const ProcessId gone = starter.StartArgs("true", {});
    ASSERT_TRUE(gone.IsValid());
    ASSERT_TRUE(starter.Wait(gone, 10000).Finished());
    ASSERT_EQ(setMark(gone.value), 0);
    EXPECT_FALSE(X11ScreensaverControl().IsServerScreensaverOn());
    // A mark whose process runs counts.
    ASSERT_EQ(setMark(::getpid()), 0);
    EXPECT_TRUE(X11ScreensaverControl().IsServerScreensaverOn());
}

// A screensaver the user started (the tray's "Start screensaver", the
// Screensavers page's Preview) stays when the session's idle time comes:
// the activator starts no second one over it, and runs its own again once
// the user's has ended.
TEST_F(Activator, LeavesAScreensaverTheUserStarted)
{
    struct Case
    {
        const char* name;
        bool orvelaScr; // else a program of the collection in the app's full-screen window
    };
    // Every screensaver logs its process id at its start and runs on.
    const QByteArray script = "#!/bin/sh\necho $$ >> \"$SAVER_LOG\"\nexec sleep 120\n";
    auto executable = [&](const QString& path) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(script);
        out.close();
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    for (const Case& c : {Case{"Orvela.scr /s", true}, Case{"a program of the collection, full screen", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.Root() + "/saver.log");
        ProcessId users;
        std::thread app;
        if (c.orvelaScr) {
            // Orvela.scr is the system screensaver, and runs the one installed
            // beside it.
            QDir().mkpath(env.WindowsDir());
            const QString orvela = env.WindowsDir() + "/Orvela.scr";
            QFile::remove(orvela);
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORVELA_INSTALL_TREE) + "/Orvela.scr", orvela));
            executable(env.WindowsDir() + "/users.scr");
            SetValues("1", "1", orvela); // one second of idle time
            users = starter.StartArgs(orvela, {"/s"});
            ASSERT_TRUE(users.IsValid());
        } else {
            QDir().mkpath(env.Root() + "/collection");
            const QString program = executable(env.Root() + "/collection/draws");
            SetValues("1", "1", executable(env.Root() + "/activators.scr"));
            app = std::thread([&, program] { RunSystemScreensaverFullScreen(starter, program, 2000); });
        }
        ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 15000));
        const qint64 pid = Log().at(0).toLongLong();
        ASSERT_GT(pid, 0);

        activator = starter.StartArgs(activatorPath, {});
        ASSERT_TRUE(activator.IsValid());
        ASSERT_TRUE(WaitUntil([] { return ActivatorOwnsDisplay(); }, 10000));
        // Idle for several times the idle time: the user's screensaver runs on, alone.
        EXPECT_FALSE(WaitUntil([&] { return Log().size() > 1; }, 3500)) << Log().join(';').toStdString();
        EXPECT_TRUE(IsAlive(pid));
        if (c.orvelaScr) {
            EXPECT_TRUE(IsAlive(users.value));
        }

        // Once it has ended, the idle time runs the activator's own again.
        if (c.orvelaScr) {
            EXPECT_TRUE(starter.End(users, 2000));
            ::kill(pid_t(pid), SIGKILL);
            EXPECT_TRUE(WaitUntil([&] { return !IsAlive(pid); }, 5000));
        } else {
            ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
            ASSERT_EQ(server.Run("xdotool", {"mousemove", "30", "20"}), 0);
            app.join();
            EXPECT_FALSE(IsAlive(pid));
        }
        EXPECT_TRUE(WaitUntil([&] { return Log().size() == 2; }, 15000)) << "the activator's own did not start";
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "20", "20"}), 0);
        ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "20"}), 0);
        ASSERT_TRUE(WaitUntil([] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));
        EXPECT_TRUE(WaitUntil([&] { return !IsAlive(Log().value(1).toLongLong()); }, 10000));
        EXPECT_TRUE(starter.End(activator, 2000));
        activator = ProcessId();
        ASSERT_TRUE(WaitUntil([] { return !ActivatorOwnsDisplay(); }, 10000));
    }
}

// A screensaver that writes 16 MB (both to its standard output and its
// error) fills the session's log only to a bound: the start of its output
// and a note of how much was left out.
TEST_F(Activator, KeepsAChattyScreensaversOutputToABound)
{
    const QString path =
        env.WriteFile("Screen Savers/chatty.scr", "#!/bin/sh\n"
                                                  "echo first words\n"
                                                  "head -c 8000000 /dev/zero | tr '\\0' o\n"
                                                  "head -c 8000000 /dev/zero | tr '\\0' e >&2\n"
                                                  "echo wrote >> \"$SAVER_LOG\"\n"
                                                  "while [ ! -f \"$SAVER_RELEASE\" ]; do sleep 0.05; done\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetValues("1", "600", path);
    const QString log = env.Root() + "/session.log";
    activator = starter.StartArgs("/bin/sh", {"-c", "exec \"$0\" >>\"$1\" 2>&1", activatorPath, log});
    ASSERT_TRUE(activator.IsValid());
    ASSERT_TRUE(WaitUntil([] { return XvfbServer::ScreensaverTimeout() == 600; }, 10000));
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Log().size() == 1; }, 30000)) << "the screensaver did not write it all";
    Release();
    ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
    ASSERT_TRUE(WaitUntil([] { return !X11ScreensaverControl().IsServerScreensaverOn(); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return QFile(log).size() > 0; }, 5000));

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.read(qint64{1024} * 1024 + 1);
    EXPECT_LE(text.size(), 256 * 1024) << "the log grew by " << QFileInfo(log).size() << " bytes";
    EXPECT_TRUE(text.startsWith("first words\n")) << text.left(80).toStdString();
    EXPECT_TRUE(WaitUntil(
        [&] {
            QFile again(log);
            return again.open(QIODevice::ReadOnly) && again.read(qint64{1024} * 1024).contains("left out");
        },
        5000));
}
