// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The real wallpaper update worker against the user-interface thread: while
// the worker composes, this thread keeps reading the wallpaper manager as the
// pages do (the Desktop page's preview paints the canvas, the Wallpapers page
// counts the images, the schedule asks for a pending image) and serves the
// calls the worker sends it. Built with ThreadSanitizer (scripts/sanitizer-
// subsets), any write of the worker to what this thread reads fails the test;
// in every build the result must reach the manager once the worker is done.
// (ThreadSanitizer cannot see a write made inside Qt's own library, such as a
// QString assignment, since its suppressions set Qt's reports aside; writes to
// lists, numbers and the canvas it sees.)
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include "app/frame/FrameDialogs.h"
#include "app/frame/MainFrame.h"
#include "app/schedule/ScheduleTimers.h"
#include "engine/common/RandomSource.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/image/Image.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "tests/app/ui/FakeEdges.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kWaitMs = 15000;

class UpdateWorkerThreadsTest : public ::testing::Test, protected FakeEdges
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        RegistryStore(RegistryHive::LocalMachine)
            .WriteString(QStringLiteral("Software\\Kestrune\\Orvela"), QStringLiteral("InstallDir"),
                         QStringLiteral(ORVELA_INSTALL_TREE));
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 320, 240, true, "LEFT"),
                                 FakeMonitorSource::Monitor(320, 0, 200, 240, false, "RIGHT")});
        m_engineState.RebuildMonitors();
    }

    void TearDown() override
    {
        m_frame.reset();
        m_engineState.Wallpapers().Reset();
        SetFrameDialogs({});
        UseEnglishResources();
    }

    // The default list "Orvela" in ascending order over a folder of images
    // of one colour each, large enough that composing takes a while.
    void MakeDefaultList(int n)
    {
        const QString folder = m_env.Root() + "/images";
        QDir().mkpath(folder);
        for (int i = 0; i < n; ++i) {
            QImage image(400, 300, QImage::Format_RGB888);
            image.fill(qRgb(40 * i, 200 - 30 * i, 90));
            ASSERT_TRUE(image.save(folder + QString("/%1.png").arg(i, 2, 10, QLatin1Char('0')), "PNG"));
        }
        CWallpaperThemeList list;
        list.paths = {CWallpaperPath(WallpaperPathTypeFolder, folder)};
        list.wallpaperCycle = WallpaperCycleAscending;
        ASSERT_TRUE(list.SavePaths(QStringLiteral("Orvela")));
        ASSERT_TRUE(list.SaveParameters(QStringLiteral("Orvela")));
    }

    CMainFrame& StartFrame()
    {
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        m_frame->SetRandomGenerator(std::make_unique<CSequenceRandomSource>(QList<int>{1, 3, 5, 7}));
        EXPECT_TRUE(m_frame->LoadFrame(false));
        return *m_frame;
    }

    // What the pages and the schedule read of the manager; the sum keeps the
    // reads from being left out.
    static qint64 ReadLikeThePages(const CWallpaperManager& manager)
    {
        qint64 sum = manager.GetCurrentWallpaperPath().size() + manager.GetCurrentWallpaperIndex() +
                     manager.GetPendingWallpaperPath().size() + manager.GetHistoryCount() +
                     manager.GetImageList().size() + manager.GetThemeList().lastWallpaperImagePath.size() +
                     manager.GetThemeList().lastWallpaperImagePathIndex + manager.GetActiveThemeListName().size();
        const CxImage& canvas = manager.GetCanvas();
        if (canvas.IsImageValid()) {
            for (int y = 0; y < canvas.GetImageHeight(); y += 37)
                for (int x = 0; x < canvas.GetImageWidth(); x += 41)
                    sum += canvas.GetImagePixel(x, y).rgbRed;
        }
        return sum;
    }

    TestEnv m_env;
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(UpdateWorkerThreadsTest, TheWorkerChangesTheWallpaperWhileThePagesReadTheManager)
{
    constexpr int kImages = 4;
    MakeDefaultList(kImages);
    CMainFrame& frame = StartFrame();
    const CWallpaperManager& manager = m_engineState.Wallpapers();
    const QStringList images = manager.GetImageList();
    ASSERT_EQ(images.size(), kImages);

    struct Round
    {
        const char* name;
        int pendingImage; // -1: none
    };
    const Round rounds[] = {
        {"first change: no current image yet", -1}, {"the next image", -1},  {"a pending image goes first", 0},
        {"then the order goes on after it", -1},    {"and wraps round", -1}, {"once more", -1},
    };
    qint64 reads = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        const QString before = manager.GetCurrentWallpaperPath();
        const int indexBefore = manager.GetCurrentWallpaperIndex();
        const int historyBefore = manager.GetHistoryCount();
        if (round.pendingImage >= 0)
            m_engineState.Wallpapers().SetPendingWallpaperPath(images[round.pendingImage]);
        QString expected;
        if (round.pendingImage >= 0)
            expected = images[round.pendingImage];
        else if (before.isEmpty())
            expected = images[1]; // ascending from no image: the second one
        else
            expected = images[(images.indexOf(before) + 1) % kImages];

        QSignalSpy completed(&frame, &CMainFrame::wallpaperUpdateCompleted);
        frame.Schedule().OnTimer(IDT_UPDATE_NOW);
        ASSERT_TRUE(frame.IsWallpaperUpdateRunning());
        while (frame.IsWallpaperUpdateRunning()) {
            reads += ReadLikeThePages(manager);
            UiThreadChannel::Instance().ServePendingCalls();
        }
        ASSERT_TRUE(completed.count() > 0 || completed.wait(kWaitMs));

        EXPECT_EQ(manager.GetCurrentWallpaperPath(), expected);
        // A pending image is shown without moving the index.
        EXPECT_EQ(manager.GetCurrentWallpaperIndex(),
                  round.pendingImage >= 0 ? indexBefore : int(images.indexOf(expected)));
        EXPECT_TRUE(manager.GetPendingWallpaperPath().isEmpty());
        EXPECT_EQ(manager.GetThemeList().lastWallpaperImagePath, expected);
        EXPECT_EQ(manager.GetHistoryCount(), historyBefore + (before.isEmpty() ? 0 : 1));
        if (!before.isEmpty()) {
            EXPECT_EQ(manager.GetLastHistoryEntry(), before);
        }
        // The canvas the pages show is the one written for the desktop.
        CxImage written;
        ASSERT_TRUE(written.LoadImageFile(GetDesktopWallpaperBmpPath(), ImageTypeBmp));
        const CxImage& canvas = manager.GetCanvas();
        ASSERT_EQ(canvas.GetImageWidth(), written.GetImageWidth());
        ASSERT_EQ(canvas.GetImageHeight(), written.GetImageHeight());
        for (int y = 0; y < canvas.GetImageHeight(); y += 29)
            for (int x = 0; x < canvas.GetImageWidth(); x += 31)
                ASSERT_EQ(canvas.GetImagePixel(x, y), written.GetImagePixel(x, y)) << x << "," << y;
        // The list's parameters were saved with the image shown.
        CWallpaperThemeList saved;
        ASSERT_TRUE(saved.LoadParameters(QStringLiteral("Orvela")));
        EXPECT_EQ(saved.lastWallpaperImagePath, expected);
    }
    EXPECT_GT(reads, 0);
}

} // namespace
