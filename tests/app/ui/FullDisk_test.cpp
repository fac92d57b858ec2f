// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// A full disk under the data folder and the settings: the scheduled updates
// go on, each failed save is reported once (not at every update), nothing
// saved before is damaged, and a save that works again ends the silence.
// The failures reach the user, not only standard error: the desktop's
// notification service (a recording one on the test's own session bus) gets
// one notice per cause.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include "app/frame/FrameIds.h"
#include "app/frame/MainFrame.h"
#include "engine/common/RandomSource.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/themelists/WallpaperThemeList.h"
#include "engine/wallpapers/EngineState.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/RegistryStore.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageBox.h"
#include "tests/app/ui/FakeEdges.h"
#include "tests/support/RecordingNotifications.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

const QString kProductKey = QStringLiteral("Software\\Kestrune\\Orvela");
constexpr int kWaitMs = 15000;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

int CountLines(const QString& text, const QString& part)
{
    int count = 0;
    for (const QString& line : text.split('\n'))
        count += line.contains(part) ? 1 : 0;
    return count;
}

class FullDiskTest : public ::testing::Test, protected FakeEdges
{
  protected:
    // The monitor table and wallpaper manager the frame, pages and dialogs
    // of a test work on.
    CEngineState m_engineState;

  protected:
    void SetUp() override
    {
        m_disk = m_env.Root() + "/small-disk";
        ASSERT_TRUE(QDir().mkpath(m_disk));
        if (::mount("tmpfs", QFile::encodeName(m_disk).constData(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
            GTEST_SKIP() << "a small tmpfs cannot be mounted here ("
                         << std::strerror(errno) // NOLINT(concurrency-mt-unsafe): test thread only
                         << "); the full-disk test needs root or CAP_SYS_ADMIN";
        }
        m_mounted = true;
        m_bus = std::make_unique<SessionBus>(m_env.Root() + "/bus");
        ASSERT_TRUE(m_bus->IsRunning());
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", m_bus->Address());
        m_notifications = std::make_unique<RecordingNotifications>(m_bus->Address());
        ASSERT_TRUE(m_notifications->IsRegistered());
        m_env.Set("XDG_DATA_HOME", m_disk + "/data");
        m_env.Set("ORVELA_USER_HIVE", m_disk + "/hives/HKEY_CURRENT_USER.reg");

        ASSERT_TRUE(InitResources(QStringLiteral("Orvela")));
        SetAppTitle(QStringLiteral("Orvela"));
        RegistryStore(RegistryHive::LocalMachine)
            .WriteString(kProductKey, QStringLiteral("InstallDir"), QStringLiteral(ORVELA_INSTALL_TREE));
        m_clock->Set(1773136800); // 2026-03-10
        m_monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 40, 30, true, "LEFT")});
        m_engineState.RebuildMonitors();

        // The pictures live elsewhere; only the program's own files are on
        // the small disk.
        const QString images = m_env.Root() + "/images";
        ASSERT_TRUE(QDir().mkpath(images));
        for (int i = 0; i < 3; ++i) {
            QImage image(6, 4, QImage::Format_RGB888);
            image.fill(qRgb(60 * i, 100, 200));
            ASSERT_TRUE(image.save(QString("%1/%2.png").arg(images).arg(i), "PNG"));
        }
        CWallpaperThemeList list;
        list.paths = {CWallpaperPath(WallpaperPathTypeFolder, images)};
        list.wallpaperCycle = WallpaperCycleAscending;
        ASSERT_TRUE(list.SavePaths(QStringLiteral("Orvela")));
        ASSERT_TRUE(list.SaveParameters(QStringLiteral("Orvela")));
    }

    void TearDown() override
    {
        m_frame.reset();
        m_notifications.reset();
        m_bus.reset();
        m_engineState.Wallpapers().Reset();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_disk).constData(), MNT_DETACH);
    }

    void StartFrame()
    {
        m_frame = std::make_unique<CMainFrame>(m_engineState);
        m_frame->SetRandomGenerator(std::make_unique<CSequenceRandomSource>(QList<int>{1, 3, 5, 7}));
        ASSERT_TRUE(m_frame->LoadFrame(false));
    }

    // One scheduled update, a minute after the last.
    void ScheduledUpdate()
    {
        m_clock->Advance(60);
        QSignalSpy completed(m_frame.get(), &CMainFrame::wallpaperUpdateCompleted);
        m_frame->Schedule().OnTimer(IDT_UPDATE_INTERVAL);
        ASSERT_TRUE(completed.wait(kWaitMs));
    }

    // Takes every free byte of the small disk.
    void FillDisk()
    {
        const int fd = ::open(QFile::encodeName(m_disk + "/filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }

    void FreeDisk() { ASSERT_TRUE(QFile::remove(m_disk + "/filler")); }

    QString Bitmap() const { return GetDesktopWallpaperBmpPath(); }
    QString Parameters() const { return GetWallpaperThemeListFolder("Orvela") + "/Parameters.xml"; }
    QString Hive() const { return m_disk + "/hives/HKEY_CURRENT_USER.reg"; }

    // The notices shown so far whose text holds part.
    int Notices(const QString& part) const
    {
        int count = 0;
        for (const RecordingNotifications::Shown& shown : m_notifications->shown)
            count += shown.body.contains(part) ? 1 : 0;
        return count;
    }
    QString AllNotices() const
    {
        QStringList all;
        for (const RecordingNotifications::Shown& shown : m_notifications->shown)
            all << shown.summary + ": " + shown.body;
        return all.join('\n');
    }

    TestEnv m_env;
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<RecordingNotifications> m_notifications;
    QString m_disk;
    bool m_mounted = false;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace

TEST_F(FullDiskTest, EachFailedSaveIsReportedOnceAndNothingIsDamaged)
{
    StartFrame();
    ScheduledUpdate();
    ASSERT_TRUE(m_env.MessageBoxLines().isEmpty()) << m_env.MessageBoxLines().join('\n').toStdString();
    const QByteArray bitmap = ReadBytes(Bitmap());
    const QByteArray parameters = ReadBytes(Parameters());
    const QByteArray hive = ReadBytes(Hive());
    ASSERT_TRUE(bitmap.startsWith("BM"));

    FillDisk();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        ScheduledUpdate();
    const QString said = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());

    // One box for the list, one line for the bitmap and one for the
    // settings, each saying the disk is full.
    const QStringList boxes = m_env.MessageBoxLines();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().contains("The wallpaper theme list could not be saved.")) << boxes.first().toStdString();
    EXPECT_EQ(CountLines(said, "Desktop Wallpaper.bmp"), 1) << said.toStdString();
    EXPECT_EQ(CountLines(said, "HKEY_CURRENT_USER.reg"), 1) << said.toStdString();
    EXPECT_EQ(CountLines(said, "No space left on device"), 2) << said.toStdString();
    // The user is told too: one notice for the bitmap and one for the
    // settings, across the three failed changes.
    EXPECT_EVENTUALLY(Notices("could not be saved") >= 2, kWaitMs);
    EXPECT_EQ(Notices("The wallpaper could not be saved"), 1) << AllNotices().toStdString();
    EXPECT_EQ(Notices("The settings could not be saved"), 1) << AllNotices().toStdString();
    EXPECT_EQ(Notices("No space left on device"), 2) << AllNotices().toStdString();
    EXPECT_EQ(m_notifications->shown.last().summary, "Orvela");
    // What was saved before is whole, and no half-written file lies about.
    EXPECT_EQ(ReadBytes(Bitmap()), bitmap);
    EXPECT_EQ(ReadBytes(Parameters()), parameters);
    EXPECT_EQ(ReadBytes(Hive()), hive);
    EXPECT_EQ(QDir(GetDataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Desktop Wallpaper.bmp"});

    // Room again: the saves work, quietly; full again: said again, once.
    FreeDisk();
    ScheduledUpdate();
    EXPECT_EQ(m_env.MessageBoxLines().size(), 1);
    EXPECT_NE(ReadBytes(Bitmap()), bitmap);
    FillDisk();
    testing::internal::CaptureStderr();
    ScheduledUpdate();
    ScheduledUpdate();
    const QString saidAgain = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    EXPECT_EQ(m_env.MessageBoxLines().size(), 2);
    EXPECT_EQ(CountLines(saidAgain, "Desktop Wallpaper.bmp"), 1) << saidAgain.toStdString();
    EXPECT_EQ(CountLines(saidAgain, "HKEY_CURRENT_USER.reg"), 1) << saidAgain.toStdString();
    EXPECT_EVENTUALLY(Notices("could not be saved") >= 4, kWaitMs);
    EXPECT_EQ(Notices("The wallpaper could not be saved"), 2) << AllNotices().toStdString();
    EXPECT_EQ(Notices("The settings could not be saved"), 2) << AllNotices().toStdString();
}

// With French in force the notices are French, as every other text the
// user reads; the path and the reason are still named.
TEST_F(FullDiskTest, NoticesFollowTheLanguageInForce)
{
    ASSERT_TRUE(WriteProfileString(Setting::Language, QStringLiteral("french")));
    StartFrame();
    ASSERT_TRUE(FrenchResourcesInForce());
    ScheduledUpdate();

    FillDisk();
    testing::internal::CaptureStderr();
    ScheduledUpdate();
    testing::internal::GetCapturedStderr();

    EXPECT_EVENTUALLY(Notices("pas pu être enregistré") >= 2, kWaitMs);
    EXPECT_EQ(Notices("Le fond d'écran n'a pas pu être enregistré sous \"" + Bitmap() + "\""), 1)
        << AllNotices().toStdString();
    EXPECT_EQ(Notices("Les paramètres n'ont pas pu être enregistrés dans \"" + Hive() + "\""), 1)
        << AllNotices().toStdString();
    // NOLINTNEXTLINE(concurrency-mt-unsafe): test thread only
    EXPECT_EQ(Notices(QString::fromLocal8Bit(std::strerror(ENOSPC))), 2) << AllNotices().toStdString();
    EXPECT_EQ(Notices("could not be saved"), 0) << AllNotices().toStdString();
}
