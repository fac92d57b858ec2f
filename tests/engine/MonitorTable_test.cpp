// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <memory>

#include <gtest/gtest.h>

#include "engine/desktop/DesktopInfo.h"
#include "engine/wallpapers/EngineState.h"
#include "tests/mock/FakeMonitorSource.h"

namespace {

// Feeds lists of monitors to a fake source and checks the table built from them: its origin, its
// canvas size, its primary monitor and when it reports a change. The fixture installs the fake as
// the current source before each test and puts the earlier one back afterwards. The tests set the
// monitors first, then rebuild the table and then ask it, because a rebuild takes a snapshot and
// HasChanged compares that snapshot with what the source reports at the time of the call. The last
// test drives the same kind of table through an engine state and copies its entries.
class EngineMonitorTableTest : public ::testing::Test
{
  protected:
    // The swap returns the source it replaces, which must be kept for TearDown, or later tests in
    // the same process would go on using this fake.
    void SetUp() override { m_previous = SetCurrentMonitorSource(source); }
    void TearDown() override { SetCurrentMonitorSource(m_previous); }

    std::shared_ptr<FakeMonitorSource> source = std::make_shared<FakeMonitorSource>();

  private:
    std::shared_ptr<IMonitorSource> m_previous;
};

TEST_F(EngineMonitorTableTest, OneMonitor)
{
    source->SetMonitors({FakeMonitorSource::Monitor(0, 0, 1920, 1080, true, "DP-1")});
    CDesktopInfo table;
    table.Rebuild();

    ASSERT_EQ(table.GetMonitors().size(), 1);
    // Bound by reference, not copied, because the primary monitor check below compares addresses:
    // the pointer returned must point at this very entry of the table.
    const CMonitorInfo& monitor = table.GetMonitors()[0];
    EXPECT_EQ(monitor.GetMonitorRect(), (EdgeRect{0, 0, 1920, 1080}));
    EXPECT_TRUE(monitor.IsPrimary());
    EXPECT_EQ(monitor.GetName(), "DP-1");
    EXPECT_EQ(table.GetOrigin(), QPoint(0, 0));
    EXPECT_EQ(table.GetVirtualSize(), QSize(1920, 1080));
    EXPECT_EQ(table.GetPrimaryMonitor(), &monitor);
    EXPECT_EQ(table.GetMonitorRectRelative(monitor.GetMonitorRect()), (EdgeRect{0, 0, 1920, 1080}));
    EXPECT_FALSE(table.HasChanged());
}

TEST_F(EngineMonitorTableTest, MonitorLeftOfThePrimaryMovesTheOrigin)
{
    source->SetMonitors({FakeMonitorSource::Monitor(0, 0, 1920, 1080, true, "DP-1"),
                         FakeMonitorSource::Monitor(-1280, 0, 1280, 1024, false, "HDMI-1")});
    CDesktopInfo table;
    table.Rebuild();

    ASSERT_EQ(table.GetMonitors().size(), 2);
    EXPECT_EQ(table.GetOrigin(), QPoint(-1280, 0));
    // The width runs from the leftmost edge to the rightmost, 1920 - (-1280) = 3200; the height is
    // that of the taller monitor, 1080 against 1024.
    EXPECT_EQ(table.GetVirtualSize(), QSize(3200, 1080));
    const CMonitorInfo* primary = table.GetPrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->GetName(), "DP-1");
    // Canvas coordinates are desktop coordinates minus the origin, so the left edge 0 becomes 0 -
    // (-1280) = 1280 and the right edge 1920 becomes 3200.
    EXPECT_EQ(table.GetMonitorRectRelative(primary->GetMonitorRect()), (EdgeRect{1280, 0, 3200, 1080}));
    EXPECT_EQ(table.GetMonitorRectRelative(table.GetMonitors()[1].GetMonitorRect()), (EdgeRect{0, 0, 1280, 1024}));

    // The plain enumeration gives the same table and origin.
    QList<CMonitorInfo> list{CMonitorInfo()};
    // The list already holds one default entry and the origin starts at (5, 5), so the checks
    // below also prove that the call replaces old contents instead of adding to them.
    QPoint origin(5, 5);
    EnumerateMonitors(list, origin);
    EXPECT_EQ(list, table.GetMonitors());
    EXPECT_EQ(origin, QPoint(-1280, 0));
    EXPECT_EQ(GetVirtualScreenSize(), QSize(3200, 1080));
}

// X need not have a monitor at (0, 0), and other systems put monitors at
// negative coordinates: whatever the arrangement, the canvas reaches from the
// origin (never right of or below (0, 0)) to the farthest monitor edge, and
// every monitor's canvas rectangle lies inside it.
TEST_F(EngineMonitorTableTest, EveryArrangementLiesInsideTheCanvas)
{
    using M = FakeMonitorSource;
    struct Case
    {
        const char* what;
        QList<MonitorDesc> monitors;
        QPoint origin;
        QSize size;
        // One canvas rectangle for each entry of monitors, in the same order, since the loop below
        // pairs them by index.
        QList<EdgeRect> relative;
    };
    // The origin is the smaller of 0 and the lowest edge on each axis, while the far edge is not
    // held at 0. In the first case the origin stays at 0, so the width is 1920 + 1920 = 3840 with
    // an unused left half. In the last case the farthest right edge is -1800 + 800 = -1000, which
    // gives a width of -1000 + 3000 = 2000.
    const Case cases[] = {
        {"one monitor at +1920+0, the panel at the origin switched off",
         {M::Monitor(1920, 0, 1920, 1080, true)},
         {0, 0},
         {3840, 1080},
         {{1920, 0, 3840, 1080}}},
        {"one monitor away from both axes",
         {M::Monitor(100, 50, 800, 600, true)},
         {0, 0},
         {900, 650},
         {{100, 50, 900, 650}}},
        {"a gap between two monitors",
         {M::Monitor(0, 0, 1024, 768, true), M::Monitor(1324, 0, 1024, 768, false)},
         {0, 0},
         {2348, 768},
         {{0, 0, 1024, 768}, {1324, 0, 2348, 768}}},
        {"stacked, different heights, the lower one wider",
         {M::Monitor(0, 0, 1280, 720, true), M::Monitor(0, 720, 1920, 1200, false)},
         {0, 0},
         {1920, 1920},
         {{0, 0, 1280, 720}, {0, 720, 1920, 1920}}},
        {"negative origin above and left",
         {M::Monitor(0, 0, 1920, 1080, true), M::Monitor(-1024, -768, 1024, 768, false)},
         {-1024, -768},
         {2944, 1848},
         {{1024, 768, 2944, 1848}, {0, 0, 1024, 768}}},
        {"every monitor left of and above (0, 0)",
         {M::Monitor(-3000, -2000, 1000, 800, true), M::Monitor(-1800, -2000, 800, 600, false)},
         {-3000, -2000},
         {2000, 800},
         {{0, 0, 1000, 800}, {1200, 0, 2000, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->SetMonitors(c.monitors);
        CDesktopInfo table;
        table.Rebuild();
        EXPECT_EQ(table.GetOrigin(), c.origin);
        EXPECT_EQ(table.GetVirtualSize(), c.size);
        // The free function takes no table and must still arrive at the same size as the table
        // does.
        EXPECT_EQ(GetVirtualScreenSize(), c.size);
        // Has to stop the test on a mismatch, because the loop indexes the expected rectangles by
        // the table's size.
        ASSERT_EQ(table.GetMonitors().size(), c.relative.size());
        for (qsizetype i = 0; i < table.GetMonitors().size(); ++i) {
            const EdgeRect r = table.GetMonitorRectRelative(table.GetMonitors()[i].GetMonitorRect());
            EXPECT_EQ(r, c.relative[i]) << "monitor " << i;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= c.size.width() && r.bottom <= c.size.height())
                << "monitor " << i << " leaves the canvas";
        }
        EXPECT_FALSE(table.HasChanged());
    }
}

TEST_F(EngineMonitorTableTest, WhatCountsAsAChange)
{
    const QList<MonitorDesc> base{FakeMonitorSource::Monitor(0, 0, 1920, 1080, true, "DP-1"),
                                  FakeMonitorSource::Monitor(1920, 0, 1280, 1024, false, "DP-2")};
    // Each of these helpers edits its own copy of the base list, so the base stays intact for the
    // other cases.
    auto withWorkArea = [&] {
        QList<MonitorDesc> m = base;
        m[0].workArea = QRect(0, 0, 1920, 1040); // the panel moved
        return m;
    };
    auto swapped = [&] { return QList<MonitorDesc>{base[1], base[0]}; };
    auto renamed = [&] {
        QList<MonitorDesc> m = base;
        // Differs from the base name only in case, which is enough for a change: names are
        // compared exactly.
        m[1].name = "dp-2";
        return m;
    };
    auto otherPrimary = [&] {
        QList<MonitorDesc> m = base;
        m[0].primary = false;
        m[1].primary = true;
        return m;
    };
    auto moved = [&] {
        QList<MonitorDesc> m = base;
        // The lower edge is 56 + 1024 = 1080, so the virtual size stays 3200 x 1080 and only a
        // comparison of the rectangles themselves can notice the move.
        m[1].rect = QRect(1920, 56, 1280, 1024); // same virtual width, other place
        m[1].workArea = m[1].rect;
        return m;
    };
    auto resized = [&] {
        QList<MonitorDesc> m = base;
        m[1].rect = QRect(1920, 0, 1024, 768);
        return m;
    };
    auto added = [&] {
        QList<MonitorDesc> m = base;
        // Lies wholly within the first monitor, so neither the origin nor the virtual size gives
        // the addition away.
        m.append(FakeMonitorSource::Monitor(0, 0, 800, 600, false, "VGA"));
        return m;
    };
    struct Case
    {
        const char* what;
        QList<MonitorDesc> monitors;
        bool changed;
    };
    const Case cases[] = {
        {"same", base, false},
        {"work area only", withWorkArea(), false},
        {"other order", swapped(), true},
        {"name differs in case", renamed(), true},
        {"other primary", otherPrimary(), true},
        {"moved inside the same bounds", moved(), true},
        {"resized", resized(), true},
        {"monitor added inside the bounds", added(), true},
        {"no monitor left", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->SetMonitors(base);
        CDesktopInfo table;
        table.Rebuild();
        // The source changes after the rebuild and the table is deliberately not rebuilt,
        // otherwise both sides of the comparison would be equal in every case.
        source->SetMonitors(c.monitors);
        EXPECT_EQ(table.HasChanged(), c.changed);
    }
}

TEST_F(EngineMonitorTableTest, NoPrimaryAndNoMonitors)
{
    source->SetMonitors({FakeMonitorSource::Monitor(0, 0, 1024, 768, false)});
    CDesktopInfo table;
    table.Rebuild();
    // Without a primary flag there is no fallback to the first monitor, so callers have to expect
    // a null pointer.
    EXPECT_EQ(table.GetPrimaryMonitor(), nullptr);

    // An X server may report no monitor at all: the table is empty, not broken.
    source->SetMonitors({});
    table.Rebuild();
    EXPECT_TRUE(table.GetMonitors().isEmpty());
    EXPECT_EQ(table.GetOrigin(), QPoint(0, 0));
    EXPECT_EQ(table.GetVirtualSize(), QSize(0, 0));
    EXPECT_EQ(table.GetPrimaryMonitor(), nullptr);
    // An empty table matches a source with no monitors; a change is reported only once a monitor
    // appears, as at the end of this test.
    EXPECT_FALSE(table.HasChanged());
    // With the origin back at (0, 0) the conversion subtracts nothing and returns the rectangle as
    // it was.
    EXPECT_EQ(table.GetMonitorRectRelative(EdgeRect{1, 2, 3, 4}), (EdgeRect{1, 2, 3, 4}));

    source->SetMonitors({FakeMonitorSource::Monitor(0, 0, 1024, 768, true)});
    EXPECT_TRUE(table.HasChanged());
}

TEST_F(EngineMonitorTableTest, EngineStateHolderAndCopies)
{
    CEngineState state;
    source->SetMonitors({FakeMonitorSource::Monitor(0, 0, 1920, 1080, true, "A"),
                         FakeMonitorSource::Monitor(1920, 0, 1920, 1080, false, "B")});
    state.RebuildMonitors();
    EXPECT_EQ(state.Monitors().GetMonitors().size(), 2);
    EXPECT_EQ(state.Monitors().GetVirtualSize(), QSize(3840, 1080));

    QList<CMonitorInfo> copy;
    CopyMonitorInfos(copy, state.Monitors().GetMonitors());
    EXPECT_EQ(copy, state.Monitors().GetMonitors());
    // The array form takes a count, and the target must already have room for that many entries.
    CMonitorInfo run[2];
    CopyMonitorInfos(run, state.Monitors().GetMonitors().constData(), 2);
    EXPECT_EQ(run[1].GetName(), "B");
    // The work area was not set separately, so it equals the monitor's rectangle; the right edge
    // is 1920 + 1920 = 3840.
    EXPECT_EQ(run[1].GetWorkRect(), (EdgeRect{1920, 0, 3840, 1080}));

    source->SetMonitors({});
    state.RebuildMonitors();
}

} // namespace
