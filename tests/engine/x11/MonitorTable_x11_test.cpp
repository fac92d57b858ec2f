// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <memory>

#include <gtest/gtest.h>

#include "engine/desktop/DesktopInfo.h"
#include "platform/system/MonitorSource.h"
#include "tests/support/XvfbServer.h"

namespace {

// The monitor table read from a real X server through RandR.
class EngineMonitorTableX11Test : public ::testing::Test
{
  protected:
    // The real source (the X server's), whatever a test put in place before.
    void SetUp() override { m_previous = SetCurrentMonitorSource(nullptr); }
    void TearDown() override { SetCurrentMonitorSource(m_previous); }

  private:
    std::shared_ptr<IMonitorSource> m_previous;
};

TEST_F(EngineMonitorTableX11Test, TwoMonitorsOfARealServer)
{
    XvfbServer server(2944, 1080);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(server.AddMonitor("*LEFT", 1920, 1080, 0, 0, "screen"));
    ASSERT_TRUE(server.AddMonitor("RIGHT", 1024, 768, 1920, 312));

    CDesktopInfo table;
    table.Rebuild();
    ASSERT_EQ(table.GetMonitors().size(), 2);
    EXPECT_EQ(table.GetOrigin(), QPoint(0, 0));
    EXPECT_EQ(table.GetVirtualSize(), QSize(2944, 1080));
    const CMonitorInfo* primary = table.GetPrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetName(), "LEFT");
    EXPECT_EQ(primary->GetMonitorRect(), (EdgeRect{0, 0, 1920, 1080}));
    const CMonitorInfo& right = table.GetMonitors()[primary == &table.GetMonitors()[0] ? 1 : 0];
    EXPECT_EQ(right.GetName(), "RIGHT");
    EXPECT_FALSE(right.IsPrimary());
    EXPECT_EQ(right.GetMonitorRect(), (EdgeRect{1920, 312, 2944, 1080}));
    EXPECT_FALSE(table.HasChanged());

    // The user moves the second monitor: a change.
    ASSERT_EQ(server.Run("xrandr", {"--delmonitor", "RIGHT"}), 0);
    ASSERT_TRUE(server.AddMonitor("RIGHT", 1024, 768, 1920, 0));
    EXPECT_TRUE(table.HasChanged());
    table.Rebuild();
    EXPECT_FALSE(table.HasChanged());
}

TEST_F(EngineMonitorTableX11Test, WithoutAPrimaryFlagTheMonitorAtTheOriginIsPrimary)
{
    XvfbServer server(2944, 1080);
    ASSERT_TRUE(server.IsRunning());
    // No monitor carries the primary mark ("*"), and RandR lists RIGHT first.
    ASSERT_TRUE(server.AddMonitor("RIGHT", 1024, 768, 1920, 312));
    ASSERT_TRUE(server.AddMonitor("LEFT", 1920, 1080, 0, 0, "screen"));

    CDesktopInfo table;
    table.Rebuild();
    ASSERT_EQ(table.GetMonitors().size(), 2);
    const CMonitorInfo* primary = table.GetPrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetName(), "LEFT");
    int flagged = 0;
    for (const CMonitorInfo& monitor : table.GetMonitors())
        flagged += monitor.IsPrimary() ? 1 : 0;
    EXPECT_EQ(flagged, 1);
}

} // namespace
