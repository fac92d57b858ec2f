// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A desktop program that the program started again is started again after a
// crash, as its session manager would, a bounded number of times; one that
// was ended (a log-out, the user) or ended by itself is not.
#include <gtest/gtest.h>

#include <memory>

#include <QFile>

#include "platform/system/DesktopProgramWatch.h"
#include "platform/system/PosixProcessStarter.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

TEST(DesktopProgramWatch, StartsAgainAfterACrashOnlyAndAtMostAsOftenAsAllowed)
{
    struct Case
    {
        const char* ending; // how the stand-in ends, in the shell
        int starts;         // how often it is started in all
    };
    const Case cases[] = {
        {"kill -SEGV $$", 3}, {"kill -ABRT $$", 3}, {"exit 3", 3}, {"kill -TERM $$", 1},
        {"kill -HUP $$", 1},  {"kill -KILL $$", 1}, {"exit 0", 1},
    };
    TestEnv env;
    const auto starter = std::make_shared<PosixProcessStarter>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        const QString log = env.Root() + "/starts";
        QFile::remove(log);
        const auto starts = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
        };
        DesktopProgramCare care;
        care.restartDelayMs = 0;
        care.maxRestarts = 2;
        care.sessionLasts = [] { return true; };
        const ProcessId first = StartLookedAfter(
            starter, "/bin/sh", {"-c", QString("echo started >> \"$0\"; %1").arg(c.ending), log}, std::move(care));
        ASSERT_TRUE(first.IsValid());
        EXPECT_TRUE(WaitUntil([&] { return starts() >= c.starts; })) << starts();
        // None beyond the bound.
        EXPECT_FALSE(WaitUntil([&] { return starts() > c.starts; }, 1000)) << starts();
    }
}

} // namespace
