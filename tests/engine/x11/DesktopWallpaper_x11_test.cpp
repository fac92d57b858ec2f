// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A wallpaper change on a real X server: the monitors come from RandR, the
// wallpaper is composed from a theme list and the root window shows exactly
// the written bitmap.
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QImage>

#include "TestEnv.h"
#include "ImageAssertions.h"
#include "XvfbServer.h"
#include "engine/DesktopInfo.h"
#include "engine/ProductFolders.h"
#include "engine/RandomSource.h"
#include "engine/Settings.h"
#include "engine/WallpaperManager.h"
#include "platform/system/FakeProcessStarter.h"
#include "platform/system/MonitorSource.h"
#include "platform/system/SystemWallpaperSetter.h"

TEST(DesktopWallpaperX11, TheRootWindowShowsTheComposedWallpaper)
{
    TestEnv env;
    XvfbServer server(96, 64);
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(server.addMonitor("*LEFT", 64, 64, 0, 0, "screen"));
    ASSERT_TRUE(server.addMonitor("RIGHT", 32, 32, 64, 16));
    // The real monitor source; no desktop that paints its own background, so
    // the root window only. Both are put back however the test ends.
    struct Restore
    {
        std::shared_ptr<IMonitorSource> monitors = setCurrentMonitorSource(nullptr);
        std::shared_ptr<IDesktopWallpaperSetter> setter;
        ~Restore()
        {
            setCurrentWallpaperSetter(setter);
            setCurrentMonitorSource(monitors);
        }
    } restore;
    restore.setter = setCurrentWallpaperSetter(
        std::make_shared<SystemWallpaperSetter>(std::make_shared<FakeProcessStarter>(), "none", env.root() + "/links"));

    // A picture whose every pixel differs, centred on each monitor.
    QImage picture(20, 10, QImage::Format_RGB888);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(x * 12, y * 25, 77));
    const QString picturePath = env.root() + "/pictures/pattern.png";
    QDir().mkpath(env.root() + "/pictures");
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
    ASSERT_EQ(table.m_monitors.size(), 2);
    CSequenceRandomSource random;
    CWallpaperManager manager;
    manager.SetRandomSource(&random);
    manager.m_wallpaper.m_pRandom = &random;
    manager.m_wallpaper.m_pDesktopInfo = &table;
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
