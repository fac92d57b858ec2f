// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include "platform/system/X11MonitorSource.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros (Status, None, Bool) last, after every Qt header.
#include "platform/system/X11Connection.h"
#include <X11/Xatom.h>

namespace {

// Checks the monitor list read from a virtual X server: names, rectangles, the primary flag and
// work areas. Monitors are defined on the server first, then a fresh source reads them, so each
// reading reflects the server's state at that moment. Properties that a window manager would
// normally publish are written to the root window by hand, over a separate connection.
void SetWorkArea(const QList<long>& values)
{
    X11Connection x;
    ASSERT_TRUE(x);
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, hence the
    // element type of the list.
    XChangeProperty(x.GetDisplay(), x.Root(), x.GetAtom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.constData()), static_cast<int>(values.size()));
    EXPECT_EQ(x.SyncAndTakeError(), 0);
}

TEST(X11Monitors, ReadsRandrMonitorsWithPrimaryNamesAndWorkAreas)
{
    XvfbServer server(2944, 1080);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(server.AddMonitor("*LEFT", 1920, 1080, 0, 0, "screen"));
    // The two stand side by side (1920 + 1024 = 2944) with their bottom edges level (312 + 768 =
    // 1080), so a panel along the bottom cuts into both.
    ASSERT_TRUE(server.AddMonitor("RIGHT", 1024, 768, 1920, 312, "none"));

    QList<MonitorDesc> monitors = X11MonitorSource().Monitors();
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_EQ(monitors[0].name, "LEFT");
    EXPECT_EQ(monitors[0].rect, QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[1].name, "RIGHT");
    EXPECT_EQ(monitors[1].rect, QRect(1920, 312, 1024, 768));
    EXPECT_FALSE(monitors[1].primary);
    // No window manager: the work areas are the monitors.
    EXPECT_EQ(monitors[0].workArea, monitors[0].rect);
    EXPECT_EQ(monitors[1].workArea, monitors[1].rect);

    // A panel of 30 pixels along the bottom of the virtual screen, on the
    // second of two desktops.
    SetWorkArea({0, 0, 2944, 1080, 0, 0, 2944, 1050});
    {
        X11Connection x;
        // Desktops count from 0, so 1 selects the second group of four values, the one with height
        // 1050. Reading the first group would leave the work areas at full height.
        const long desktop = 1;
        XChangeProperty(x.GetDisplay(), x.Root(), x.GetAtom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
        x.SyncAndTakeError();
    }
    monitors = X11MonitorSource().Monitors();
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_EQ(monitors[0].workArea, QRect(0, 0, 1920, 1050));
    // The work area is the overlap of monitor and desktop area: rows 312 to 1050 leave 738 of the
    // 768.
    EXPECT_EQ(monitors[1].workArea, QRect(1920, 312, 1024, 1050 - 312));
    EXPECT_EQ(monitors[1].rect, QRect(1920, 312, 1024, 768));
}

TEST(X11Monitors, WithoutAPrimaryFlagTheMonitorAtTheOriginIsPrimary)
{
    XvfbServer server(2944, 1080);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(server.AddMonitor("RIGHT", 1024, 768, 1920, 312, "screen"));
    ASSERT_TRUE(server.AddMonitor("LEFT", 1920, 1080, 0, 0, "none"));
    const QList<MonitorDesc> monitors = X11MonitorSource().Monitors();
    ASSERT_EQ(monitors.size(), 2);
    EXPECT_EQ(monitors[0].name, "RIGHT"); // so the rule is not just "the first one"
    for (const MonitorDesc& monitor : monitors) {
        SCOPED_TRACE(monitor.name.toStdString());
        // Comparing the two conditions checks both directions: LEFT must be primary and RIGHT must
        // not.
        EXPECT_EQ(monitor.primary, monitor.rect.topLeft() == QPoint(0, 0));
    }
}

TEST(X11Monitors, AScreenWithoutDefinedMonitorsIsOneMonitor)
{
    XvfbServer server(800, 600);
    ASSERT_TRUE(server.IsRunning());
    const QList<MonitorDesc> monitors = X11MonitorSource().Monitors();
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].rect, QRect(0, 0, 800, 600));
    EXPECT_TRUE(monitors[0].primary);
}

} // namespace
