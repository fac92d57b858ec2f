// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <csignal>

#include <QFile>

#include "platform/system/PosixProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"

namespace {

// Starts a real program with a window on a virtual X server and checks how ending it goes. The
// program reports through marker files in the test's own directory, which can still be read after
// its process has gone. One test expects a gentle close, the other an end by force.
class EndWindowedProgram : public ::testing::Test
{
  protected:
    ProcessId StartWindow(const QStringList& extra = {})
    {
        const ProcessId id = starter.StartArgs(ORVELA_TEST_WINDOW_PROGRAM, QStringList{env.Root()} + extra);
        // Ending it earlier could miss a window that is not up yet. A fatal ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_EVENTUALLY(QFile::exists(env.Root() + "/ready"), 10000);
        return id;
    }

    TestEnv env;
    XvfbServer server{64, 48};
    PosixProcessStarter starter;
};

TEST_F(EndWindowedProgram, AsksItsWindowToCloseFirst)
{
    ASSERT_TRUE(server.IsRunning());
    const ProcessId id = StartWindow();
    ASSERT_TRUE(id.IsValid());
    // It ignores SIGTERM, so only the close request can end it gently.
    EXPECT_TRUE(starter.End(id, 5000));
    EXPECT_TRUE(QFile::exists(env.Root() + "/closed"));
    // Signal 0 only probes the process id; a zombie would still answer 0.
    EXPECT_NE(::kill(static_cast<pid_t>(id.value), 0), 0);
}

TEST_F(EndWindowedProgram, EndsAProgramThatIgnoresTheRequestAndSigterm)
{
    ASSERT_TRUE(server.IsRunning());
    const ProcessId id = StartWindow({"--stubborn"});
    ASSERT_TRUE(id.IsValid());
    EXPECT_TRUE(starter.End(id, 200));
    EXPECT_TRUE(QFile::exists(env.Root() + "/asked"));
    EXPECT_FALSE(QFile::exists(env.Root() + "/closed"));
    EXPECT_NE(::kill(static_cast<pid_t>(id.value), 0), 0);
}

} // namespace
