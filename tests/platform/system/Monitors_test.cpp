// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include "platform/system/X11MonitorSource.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the conversion between Qt rectangles and edge rectangles, the choice of a primary
// monitor, and what monitor sources report: a fake installed as the current source, and the X11
// source when no display can be reached. The monitor lists come from FakeMonitorSource, so no test
// here needs a real screen. The current source is shared state, so the test that replaces it puts
// the previous one back.
TEST(Monitors, EdgeRectsConvertWithExclusiveEdges)
{
    const QRect r(-1280, 0, 1280, 1024);
    EXPECT_EQ(r.right(), -1); // inclusive
    const EdgeRect e = ToEdgeRect(r);
    // The exclusive right edge is -1280 + 1280 = 0, one past the -1 of right(), so the width is
    // simply right minus left.
    EXPECT_EQ(e, (EdgeRect{-1280, 0, 0, 1024}));
    EXPECT_EQ(e.Width(), 1280);
    EXPECT_EQ(FromEdgeRect(e), r);
    EXPECT_EQ(FromEdgeRect({0, 0, 1920, 1080}), QRect(0, 0, 1920, 1080));
}

TEST(Monitors, PrimaryRuleWhenNoneIsFlagged)
{
    struct Case
    {
        const char* what;
        QList<MonitorDesc> monitors;
        int expectedPrimary;
    };
    // The rules apply in this order: flag, origin, first entry. In the first case the unflagged
    // monitor sits at (0,0), so the flag must win over the position; in the second the origin is
    // at index 1, so taking the first entry would fail.
    const Case cases[] = {
        {"flagged one stays",
         {FakeMonitorSource::Monitor(0, 0, 100, 100, false), FakeMonitorSource::Monitor(100, 0, 100, 100, true)},
         1},
        {"the one at (0,0)",
         {FakeMonitorSource::Monitor(1920, 0, 100, 100, false), FakeMonitorSource::Monitor(0, 0, 1920, 1080, false)},
         1},
        {"else the first",
         {FakeMonitorSource::Monitor(-1280, 0, 1280, 1024, false), FakeMonitorSource::Monitor(10, 0, 100, 100, false)},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<MonitorDesc> monitors = c.monitors;
        ChoosePrimaryMonitor(monitors);
        // Looks at each entry, so a second monitor left flagged fails too.
        for (int i = 0; i < monitors.size(); ++i)
            EXPECT_EQ(monitors[i].primary, i == c.expectedPrimary) << i;
    }
    QList<MonitorDesc> none;
    // An empty list has no first entry to fall back to and must stay empty.
    ChoosePrimaryMonitor(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Monitors, TestsReplaceTheCurrentSource)
{
    auto fake = std::make_shared<FakeMonitorSource>(
        QList<MonitorDesc>{FakeMonitorSource::Monitor(-1280, -200, 1280, 1024, false, "LEFT"),
                           FakeMonitorSource::Monitor(0, 0, 1920, 1080, true, "MAIN")});
    auto previous = SetCurrentMonitorSource(fake);
    const QList<MonitorDesc> monitors = CurrentMonitorSource()->Monitors();
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_EQ(monitors[0].rect.topLeft(), QPoint(-1280, -200));
    EXPECT_FALSE(monitors[0].primary); // fakes answer as given
    EXPECT_EQ(monitors[1].name, "MAIN");
    SetCurrentMonitorSource(previous);
    EXPECT_NE(CurrentMonitorSource(), fake);
}

TEST(Monitors, NoDisplayGivesAnEmptyList)
{
    TestEnv env;
    env.Set("DISPLAY", "");
    EXPECT_TRUE(X11MonitorSource().Monitors().isEmpty());
    env.Set("DISPLAY", ":987"); // no server there
    EXPECT_TRUE(X11MonitorSource().Monitors().isEmpty());
}

} // namespace
