// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros (Status, None, Bool) last, after every Qt header.
#include "platform/system/X11ScreensaverControl.h"

namespace {

// Drives the screensaver built into a virtual X server and checks both directions of the control:
// the state it reports after the server's saver changes, and the timeout the server holds after
// settings are applied. The xset tool makes the changes from outside, so the control has to learn
// of them from the server.
TEST(X11Screensaver, FollowsTheServerSaverAndAppliesTheSettings)
{
    XvfbServer server(64, 48);
    ASSERT_TRUE(server.IsRunning());
    X11ScreensaverControl control;
    ASSERT_TRUE(server.Run("xset", {"s", "off"}) == 0);
    EXPECT_FALSE(control.IsServerScreensaverOn());

    ASSERT_TRUE(control.ApplySettings(true, 600).ok);
    EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 600);
    ASSERT_EQ(server.Run("xset", {"s", "activate"}), 0);
    // Polled, as the new state may not be visible at once.
    EXPECT_TRUE(WaitUntil([&] { return control.IsServerScreensaverOn() == true; }, 5000));
    ASSERT_EQ(server.Run("xset", {"s", "reset"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return control.IsServerScreensaverOn() == false; }, 5000));

    // A short idle time turns it on by itself.
    ASSERT_TRUE(control.ApplySettings(true, 1).ok);
    EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 1);
    EXPECT_TRUE(WaitUntil([&] { return control.IsServerScreensaverOn() == true; }, 10000));

    ASSERT_TRUE(control.ApplySettings(false, 600).ok);
    // A timeout of 0 disables the server's saver, so the 600 passed with false must not reach it.
    EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 0);
    // Beyond the server's range: the longest it takes.
    ASSERT_TRUE(control.ApplySettings(true, 600000).ok);
    // The protocol carries the timeout as a signed 16-bit number; keeping just the low 16 bits of
    // 600000 would give 10176 instead.
    EXPECT_EQ(XvfbServer::ScreensaverTimeout(), 32767);
}

TEST(X11Screensaver, WithoutADisplayNothingIsApplied)
{
    TestEnv env;
    env.Set("DISPLAY", "");
    X11ScreensaverControl control;
    const SystemResult result = control.ApplySettings(true, 60);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(control.IsServerScreensaverOn());
}

} // namespace
