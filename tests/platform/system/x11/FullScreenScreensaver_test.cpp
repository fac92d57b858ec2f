// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <QFile>
#include <QImage>

#include "platform/system/FullScreenScreensaverWindow.h"
#include "platform/system/PosixProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

constexpr QRgb kDesktop = 0x2050a0;

QRgb CentrePixel()
{
    const QImage screen = XvfbServer::GrabRootWindow();
    return screen.isNull() ? 0xffffffff : screen.pixel(screen.width() / 2, screen.height() / 2) & 0xffffff;
}

// A program of the desktop's collection that takes long to end (it ignores
// SIGTERM, and SIGKILL comes only after a long grace) does not keep the
// screen once the user is active: the window it draws in goes at once.
TEST(FullScreenScreensaver, TheWindowGoesAtOnceWhenTheUserIsActive)
{
    TestEnv env;
    XvfbServer server(64, 48);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_EQ(server.Run("xsetroot", {"-solid", "#2050a0"}), 0);
    ASSERT_EQ(CentrePixel(), kDesktop);
    env.Set("SAVER_PID", env.Root() + "/pid");
    const QString program = env.WriteFile("collection/stubborn", "#!/bin/sh\n"
                                                                 "trap '' TERM HUP INT\n"
                                                                 "echo $$ > \"$SAVER_PID\"\n"
                                                                 "while :; do sleep 0.05; done\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto saverPid = [&] {
        QFile file(env.Root() + "/pid");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    };

    PosixProcessStarter starter;
    std::thread runner([&] { RunSystemScreensaverFullScreen(starter, program, 60000); });
    ASSERT_EVENTUALLY(saverPid() > 0 && CentrePixel() == 0, 20000);

    ASSERT_EQ(server.Run("xdotool", {"mousemove", "10", "10"}), 0);
    EXPECT_EVENTUALLY(CentrePixel() == kDesktop, 20000);
    EXPECT_EQ(::kill(saverPid(), 0), 0) << "the program was waited for";

    // The grace is not waited out here.
    ::kill(saverPid(), SIGKILL);
    runner.join();
}

} // namespace
