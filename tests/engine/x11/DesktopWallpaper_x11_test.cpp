// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A wallpaper change on a real X server: the monitors come from RandR, the
// wallpaper is composed from a theme list and the root window shows exactly
// the written bitmap.
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QImage>

#include "engine/common/RandomSource.h"
#include "engine/compose/DesktopWallpaperObject.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/system/MonitorSource.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/support/ImageAssertions.h"
#include "tests/support/TestEnv.h"
#include "tests/support/XvfbServer.h"

TEST(DesktopWallpaperX11, TheRootWindowShowsTheComposedWallpaper)
{
    TestEnv env;
    XvfbServer server(96, 64);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(server.AddMonitor("*LEFT", 64, 64, 0, 0, "screen"));
    ASSERT_TRUE(server.AddMonitor("RIGHT", 32, 32, 64, 16));
    // The real monitor source; no desktop that paints its own background, so
    // the root window only. Both are put back however the test ends.
    struct Restore
    {
        std::shared_ptr<IMonitorSource> monitors = SetCurrentMonitorSource(nullptr);
        std::shared_ptr<IDesktopWallpaperSetter> setter;
        ~Restore()
        {
            SetCurrentWallpaperSetter(setter);
            SetCurrentMonitorSource(monitors);
        }
    } restore;
    restore.setter = SetCurrentWallpaperSetter(
        std::make_shared<SystemWallpaperSetter>(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links"));

    // A picture whose every pixel differs, centred on each monitor.
    QImage picture(20, 10, QImage::Format_RGB888);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(x * 12, y * 25, 77));
    const QString picturePath = env.Root() + "/pictures/pattern.png";
    QDir().mkpath(env.Root() + "/pictures");
    ASSERT_TRUE(picture.save(picturePath, "PNG"));
    CWallpaperThemeList list;
    list.paths = {{WallpaperPathTypeFile, picturePath}};
    ASSERT_TRUE(list.SavePaths("X"));
    ASSERT_TRUE(list.SaveEffects("X"));
    ASSERT_TRUE(list.SaveParameters("X"));
    SetWallpaperMultiScreenLayout(WallpaperLayoutMirror);
    SetWallpaperPosition(WallpaperPositionCenter);
    SetWallpaperEmptySpaceFill(WallpaperFillCustomColor);
    WriteProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor, int(MakeColorRef(0, 90, 200)));

    CDesktopInfo table;
    table.Rebuild();
    ASSERT_EQ(table.GetMonitors().size(), 2);
    CSequenceRandomSource random;
    CWallpaperManager manager;
    manager.SetRandomSource(&random);
    manager.GetWallpaper().SetRandomSource(&random);
    manager.GetWallpaper().SetDesktopInfo(&table);
    ASSERT_TRUE(manager.SetActiveThemeList("X", false));
    ASSERT_TRUE(manager.NextWallpaper());
    EXPECT_TRUE(IsDesktopWallpaperManaged());

    const QImage written(GetDesktopWallpaperBmpPath());
    ASSERT_EQ(written.size(), QSize(96, 64));
    const QImage root = XvfbServer::GrabRootWindow();
    EXPECT_TRUE(SamePixels(written, root));
    // The left monitor's picture is centred in it; the right monitor's in its
    // own rows; the corner no monitor covers stays black.
    EXPECT_EQ(root.pixel(22, 27) & 0xffffff, qRgb(0, 0, 77) & 0xffffff);
    EXPECT_EQ(root.pixel(70, 27) & 0xffffff, qRgb(0, 0, 77) & 0xffffff);
    EXPECT_EQ(root.pixel(21, 27) & 0xffffff, qRgb(0, 90, 200) & 0xffffff);
    EXPECT_EQ(root.pixel(90, 2) & 0xffffff, 0u);
}

namespace {

struct RandrMonitor
{
    const char* name; // a leading "*" makes it the primary monitor
    QRect rect;
};

// Every pixel of the root window inside each monitor is the written canvas's
// pixel at the same place: the monitor shows its own part of the picture.
::testing::AssertionResult MonitorsShowTheirPart(const QImage& written, const QImage& root,
                                                 const QList<RandrMonitor>& monitors)
{
    for (const RandrMonitor& monitor : monitors) {
        if (!QRect(QPoint(0, 0), written.size()).contains(monitor.rect))
            return ::testing::AssertionFailure()
                   << monitor.name << " lies outside the " << written.width() << "x" << written.height() << " canvas";
        const ::testing::AssertionResult same = SamePixels(written.copy(monitor.rect), root.copy(monitor.rect));
        if (!same)
            return ::testing::AssertionFailure() << monitor.name << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// X need not have a monitor at (0, 0): a laptop panel switched off leaves the
// external monitor at +W+0 alone; monitors may have gaps between them or be
// stacked in mixed sizes. Whatever the arrangement, each monitor's part of
// the root window shows its part of the composed picture, in every layout.
TEST(DesktopWallpaperX11, EveryMonitorArrangementShowsItsPartOfThePicture)
{
    struct Arrangement
    {
        const char* what;
        QList<RandrMonitor> monitors;
    };
    const Arrangement arrangements[] = {
        {"one monitor at +64+0", {{"*RIGHT", QRect(64, 0, 64, 48)}}},
        {"a gap between two", {{"*LEFT", QRect(0, 8, 40, 40)}, {"FAR", QRect(72, 0, 48, 36)}}},
        {"stacked, different heights", {{"*TOP", QRect(0, 0, 64, 20)}, {"BOTTOM", QRect(16, 20, 96, 44)}}},
    };
    // A picture of four plain quarters, so that a stretched copy keeps its
    // colours away from the seams.
    QImage picture(20, 10, QImage::Format_RGB888);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y,
                             x < 10 ? (y < 5 ? qRgb(200, 0, 0) : qRgb(0, 200, 0))
                                    : (y < 5 ? qRgb(0, 0, 200) : qRgb(200, 200, 0)));

    for (const Arrangement& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.what);
        TestEnv env;
        XvfbServer server(128, 64);
        ASSERT_TRUE(server.IsRunning());
        bool first = true;
        for (const RandrMonitor& m : arrangement.monitors) {
            // The first replaces the server's own monitor of the whole screen.
            ASSERT_TRUE(server.AddMonitor(m.name, m.rect.width(), m.rect.height(), m.rect.x(), m.rect.y(),
                                          first ? "screen" : "none"));
            first = false;
        }
        struct Restore
        {
            std::shared_ptr<IMonitorSource> monitors = SetCurrentMonitorSource(nullptr);
            std::shared_ptr<IDesktopWallpaperSetter> setter;
            ~Restore()
            {
                SetCurrentWallpaperSetter(setter);
                SetCurrentMonitorSource(monitors);
            }
        } restore;
        restore.setter = SetCurrentWallpaperSetter(std::make_shared<SystemWallpaperSetter>(
            std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links"));
        const QString picturePath = env.Root() + "/quarters.png";
        ASSERT_TRUE(picture.save(picturePath, "PNG"));

        CDesktopInfo table;
        table.Rebuild();
        ASSERT_EQ(table.GetMonitors().size(), arrangement.monitors.size());
        const QRect primary = arrangement.monitors.first().rect;
        const QSize canvas = table.GetVirtualSize();

        // Composes with the given settings; the root window and the bitmap.
        const auto compose = [&](int style, int layout, int position, bool calendar, QList<int> randoms) {
            SetWallpaperUpdateStyle(style);
            SetWallpaperMultiScreenLayout(layout);
            SetWallpaperPosition(position);
            SetWallpaperEmptySpaceFill(WallpaperFillCustomColor);
            WriteProfileInt(Setting::Wallpapers::WallpaperBackgroundCustomColor, int(MakeColorRef(0, 90, 200)));
            WriteProfileInt(Setting::Wallpapers::CalendarShow, calendar ? 1 : 0);
            CSequenceRandomSource random(std::move(randoms));
            CDesktopWallpaperObject object;
            object.SetDesktopInfo(&table);
            object.SetRandomSource(&random);
            object.SetSourceImagePath(picturePath);
            EXPECT_TRUE(object.UpdateDesktopWallpaper());
            EXPECT_TRUE(IsDesktopWallpaperManaged());
            return std::pair(QImage(GetDesktopWallpaperBmpPath()), XvfbServer::GrabRootWindow());
        };

        {
            SCOPED_TRACE("Mirror, centred");
            const auto [written, root] =
                compose(WallpaperUpdateStyleCycle, WallpaperLayoutMirror, WallpaperPositionCenter, false, {});
            EXPECT_TRUE(MonitorsShowTheirPart(written, root, arrangement.monitors));
            for (const RandrMonitor& m : arrangement.monitors) {
                // The picture's top-left pixel, centred in the monitor (the
                // smaller half of the margin at the bottom).
                const int left = m.rect.x() + (m.rect.width() - 20) / 2;
                const int top = m.rect.y() + m.rect.height() - (m.rect.height() - 10) / 2 - 10;
                EXPECT_EQ(root.pixel(left, top) & 0xffffff, qRgb(200, 0, 0) & 0xffffff) << m.name;
                EXPECT_EQ(root.pixel(left + 19, top + 9) & 0xffffff, qRgb(200, 200, 0) & 0xffffff) << m.name;
                EXPECT_EQ(root.pixel(left - 1, top) & 0xffffff, qRgb(0, 90, 200) & 0xffffff) << m.name;
            }
        }
        {
            SCOPED_TRACE("Extend, stretched over the canvas");
            const auto [written, root] = compose(WallpaperUpdateStyleCycle, WallpaperLayoutExtend,
                                                 WallpaperPositionStretchFillScreen, false, {});
            EXPECT_TRUE(MonitorsShowTheirPart(written, root, arrangement.monitors));
            // One picture over the whole canvas: its corners are the picture's.
            EXPECT_EQ(written.pixel(0, 0) & 0xffffff, qRgb(200, 0, 0) & 0xffffff);
            EXPECT_EQ(written.pixel(canvas.width() - 1, canvas.height() - 1) & 0xffffff, qRgb(200, 200, 0) & 0xffffff);
        }
        {
            SCOPED_TRACE("Collage");
            // No turn; the photo's lower-left corner at the primary monitor's
            // bottom-left, inside it.
            const int ph = int(canvas.height() * double(0.3f));
            const int pw = int(float(ph) * 2.0f);
            const QList<int> randoms{30, primary.x() + pw / 2, canvas.height() - primary.bottom() - 1 + ph / 2};
            const auto [written, root] =
                compose(WallpaperUpdateStyleCollage, WallpaperLayoutExtend, WallpaperPositionCenter, false, randoms);
            EXPECT_TRUE(MonitorsShowTheirPart(written, root, arrangement.monitors));
            // The photo's frame corner is on the primary monitor.
            EXPECT_EQ(root.pixel(primary.x() + 1, primary.bottom() - 1) & 0xffffff, qRgb(245, 245, 245) & 0xffffff);
        }
        {
            SCOPED_TRACE("Calendar on the primary monitor");
            const auto [plain, plainRoot] =
                compose(WallpaperUpdateStyleCycle, WallpaperLayoutMirror, WallpaperPositionCenter, false, {});
            const auto [written, root] =
                compose(WallpaperUpdateStyleCycle, WallpaperLayoutMirror, WallpaperPositionCenter, true, {});
            EXPECT_TRUE(MonitorsShowTheirPart(written, root, arrangement.monitors));
            EXPECT_FALSE(SamePixels(plainRoot.copy(primary), root.copy(primary)))
                << "no calendar on the primary monitor";
            for (const RandrMonitor& m : arrangement.monitors.mid(1))
                EXPECT_TRUE(SamePixels(plainRoot.copy(m.rect), root.copy(m.rect))) << m.name;
        }
    }
}
