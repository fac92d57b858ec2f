// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
// The wallpaper manager over real theme-list files and image files in a
// private data folder: the choice of the next image in each order, the
// history, the pending image, an empty list, and the whole road from a theme
// list to Desktop Wallpaper.bmp and the desktop back-end (a fake here).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>

#include "engine/common/RandomSource.h"
#include "engine/desktop/DesktopInfo.h"
#include "engine/settings/ProductFolders.h"
#include "engine/settings/Settings.h"
#include "engine/wallpapers/WallpaperManager.h"
#include "platform/core/RegistryStore.h"
#include "platform/core/UiThreadChannel.h"
#include "platform/core/UserNotices.h"
#include "platform/resources/Resources.h"
#include "tests/mock/FakeDesktopWallpaperSetter.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"

namespace {

const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");

QString DesktopValue(const QString& name)
{
    return RegistryStore(RegistryHive::CurrentUser).ReadString(kDesktopKey, name).value_or(QStringLiteral("<missing>"));
}

// A private home, data folder and hives, two small monitors, a fake desktop
// back-end and a fixed random sequence; a manager of the test's own.
class WallpaperManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_previousMonitors = SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>(
            QList<MonitorDesc>{FakeMonitorSource::Monitor(0, 0, 40, 30, true, "LEFT"),
                               FakeMonitorSource::Monitor(40, 0, 24, 30, false, "RIGHT")}));
        m_desktop.Rebuild();
        m_previousSetter = SetCurrentWallpaperSetter(m_setter);
        m_manager = std::make_unique<CWallpaperManager>();
        m_manager->SetRandomSource(&m_random);
        m_manager->GetWallpaper().SetRandomSource(&m_random);
        m_manager->GetWallpaper().SetDesktopInfo(&m_desktop);
        m_images = m_env.Root() + "/images";
        QDir().mkpath(m_images);
    }
    void TearDown() override
    {
        SetCurrentWallpaperSetter(m_previousSetter);
        SetCurrentMonitorSource(m_previousMonitors);
    }

    // A PNG of one colour.
    QString MakeImage(const QString& relative, QRgb color, int w = 8, int h = 6)
    {
        const QString path = m_images + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // Writes a theme list's three files through the list's own savers.
    void WriteList(const QString& name, const QList<CWallpaperPath>& paths, int cycle,
                   const QString& lastImage = QString(), const QList<CWallpaperEffect>& effects = {})
    {
        CWallpaperThemeList list;
        list.paths = paths;
        list.effects = effects;
        list.wallpaperCycle = cycle;
        list.lastWallpaperImagePath = lastImage;
        ASSERT_TRUE(list.SavePaths(name));
        ASSERT_TRUE(list.SaveEffects(name));
        ASSERT_TRUE(list.SaveParameters(name));
    }

    // n images named 00.png, 01.png ... in one folder, as a folder entry.
    QStringList MakeNumberedFolder(int n)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << MakeImage(QString("numbered/%1.png").arg(i, 2, 10, QLatin1Char('0')), qRgb(i * 10, 0, 0), 2, 2);
        return paths;
    }

    TestEnv m_env;
    CDesktopInfo m_desktop;
    CSequenceRandomSource m_random;
    std::shared_ptr<FakeDesktopWallpaperSetter> m_setter = std::make_shared<FakeDesktopWallpaperSetter>();
    std::shared_ptr<IMonitorSource> m_previousMonitors;
    std::shared_ptr<IDesktopWallpaperSetter> m_previousSetter;
    std::unique_ptr<CWallpaperManager> m_manager;
    QString m_images;
};

} // namespace

TEST_F(WallpaperManagerTest, ChooseNextImageFollowsTheListOrder)
{
    struct Case
    {
        const char* name;
        int cycle;
        int count;
        int index;  // current index
        int pathAt; // current path: the entry at this index, or -1 for a path no longer listed
        int random; // the number drawn for the Random order
        int expected;
    };
    constexpr Case cases[] = {
        {"random: number mod n", WallpaperCycleRandom, 5, 0, 0, 13, 3},
        {"one image, random", WallpaperCycleRandom, 1, 0, 0, 32767, 0},
        {"one image, ascending", WallpaperCycleAscending, 1, 0, 0, 0, 0},
        {"one image, descending", WallpaperCycleDescending, 1, 0, 0, 0, 0},
        {"ascending goes on", WallpaperCycleAscending, 4, 1, 1, 0, 2},
        {"ascending wraps to the first", WallpaperCycleAscending, 4, 3, 3, 0, 0},
        {"descending wraps to the last", WallpaperCycleDescending, 4, 0, 0, 0, 3},
        {"ascending finds a moved image by its path", WallpaperCycleAscending, 4, 0, 2, 0, 3},
        {"ascending after an unlisted image: the second", WallpaperCycleAscending, 4, 2, -1, 0, 1},
        {"descending after an unlisted image: the last", WallpaperCycleDescending, 4, 2, -1, 0, 3},
        {"unknown order: the first", 7, 4, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File entries are listed without looking at the disk.
        QList<CWallpaperPath> files;
        for (int i = 0; i < c.count; ++i)
            files.append({WallpaperPathTypeFile, QString("/pics/Image%1.png").arg(i)});
        m_manager->SetThemeListPaths(files);
        m_manager->BuildImageList();
        m_manager->SetWallpaperCycle(c.cycle);
        m_random.SetValues({c.random});
        int index = c.index;
        // Paths compare without regard to case.
        QString path = c.pathAt < 0 ? QString("/pics/gone.png") : QString("/PICS/image%1.PNG").arg(c.pathAt);
        ASSERT_TRUE(m_manager->ChooseNextImage(index, path));
        EXPECT_EQ(index, c.expected);
        EXPECT_EQ(path, m_manager->GetImageList()[c.expected]);
    }

    m_manager->SetThemeListPaths({});
    m_manager->BuildImageList();
    int index = 3;
    QString path = "/pics/x.png";
    EXPECT_FALSE(m_manager->ChooseNextImage(index, path));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(m_manager->FindImageIndex("/pics/x.png"), -1);
    EXPECT_FALSE(m_manager->IsImageAt(0, "/pics/x.png"));
}

// Beyond 32768 images one draw cannot reach every index: two draws are
// combined, and only then.
TEST(RandomIndex, ReachesEveryEntryOfALongList)
{
    CSequenceRandomSource random({1, 2});
    EXPECT_EQ(RandomIndex(random, 100000), ((1 << 15) | 2) % 100000);
    EXPECT_EQ(random.DrawCount(), 2);
    CSequenceRandomSource high({32767, 32767});
    EXPECT_EQ(RandomIndex(high, 1 << 30), (1 << 30) - 1);
    CSequenceRandomSource small({32767, 5});
    EXPECT_EQ(RandomIndex(small, 32768), 32767);
    EXPECT_EQ(small.DrawCount(), 1);
    EXPECT_EQ(RandomIndex(small, 0), -1);
}

TEST(RandomGenerator, IsTheClassicCLibraryGenerator)
{
    CRandomGenerator generator(1);
    // The first numbers of the classic generator seeded with 1.
    EXPECT_EQ(generator.Next(), 41);
    EXPECT_EQ(generator.Next(), 18467);
    EXPECT_EQ(generator.Next(), 6334);
    EXPECT_EQ(generator.Next(), 26500);
    generator.Seed(1);
    EXPECT_EQ(generator.Next(), 41);
}

// A worker draws from the user-interface thread's generator while that
// thread waits for it: the numbers come in the generator's order.
TEST(UiThreadRandomSource, WorkersDrawFromTheUiThreadsGenerator)
{
    CRandomGenerator generator(1);
    CUiThreadRandomSource source(generator);
    QList<int> drawn;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            drawn << source.Next();
        finished = true;
        UiThreadChannel::Instance().Wake();
    });
    UiThreadChannel::Instance().WaitForWorker([&] { return finished.load(); }, 50);
    worker.join();
    EXPECT_EQ(drawn, (QList<int>{41, 18467, 6334}));
    EXPECT_EQ(source.Next(), 26500); // on the UI thread itself: at once
}

TEST_F(WallpaperManagerTest, ImageListExpandsFoldersAndKeepsFileEntries)
{
    const QString a = MakeImage("f/a.png", qRgb(1, 1, 1));
    const QString b = MakeImage("f/sub/b.png", qRgb(2, 2, 2));
    const QString missing = m_images + "/missing.png";
    WriteList(
        "Mine",
        {{WallpaperPathTypeFile, missing}, {WallpaperPathTypeFolder, m_images + "/f"}, {WallpaperPathTypeFile, a}},
        WallpaperCycleAscending);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Mine", false));
    // A missing file stays listed; duplicates stay as often as they occur.
    EXPECT_EQ(m_manager->GetImageList(), (QStringList{missing, a, b, a}));
    EXPECT_EQ(GetActiveWallpaperThemeList(), QString("Mine"));

    // A folder entry with a trailing separator expands all the same.
    m_manager->SetThemeListPaths({{WallpaperPathTypeFolder, m_images + "/f/"}});
    m_manager->BuildImageList();
    EXPECT_EQ(m_manager->GetImageList(), (QStringList{a, b}));
}

TEST_F(WallpaperManagerTest, ActivatingAListResumesAfterItsLastImage)
{
    const QStringList images = MakeNumberedFolder(4);
    WriteList("Resume", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending, images[1]);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Resume", false));
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[1]);
    EXPECT_EQ(m_manager->GetCurrentWallpaperIndex(), 1);
    ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[2]);
    // The list records what it shows.
    EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePath, images[2]);
    EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePathIndex, 2);

    // A list whose last image is no longer listed keeps it as current.
    WriteList("Stale", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending, "/gone.png");
    ASSERT_TRUE(m_manager->SetActiveThemeList("Stale", true));
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), QString("/gone.png"));
    EXPECT_EQ(m_manager->GetCurrentWallpaperIndex(), 0);
    ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[1]);
}

// Twelve changes starting with no current image leave the ten images shown
// before the current one; the first shown has been dropped. (Ascending from
// no image starts with the second image, as from any image no longer listed.)
TEST_F(WallpaperManagerTest, HistoryKeepsTheTenImagesBeforeTheCurrentOne)
{
    const QStringList images = MakeNumberedFolder(14);
    WriteList("Cycle", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Cycle", false));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[12]);
    EXPECT_EQ(m_manager->GetHistory(), images.mid(2, 10));
    EXPECT_EQ(m_manager->GetLastHistoryEntry(), images[11]);
    EXPECT_EQ(m_setter->Calls().size(), 12);

    // Previous shows the image before the current one and shortens the
    // history by one, without adding the image that was shown.
    ASSERT_TRUE(m_manager->PreviousWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[11]);
    EXPECT_EQ(m_manager->GetCurrentWallpaperIndex(), 11);
    EXPECT_EQ(m_manager->GetHistoryCount(), 9);
    EXPECT_EQ(m_manager->GetLastHistoryEntry(), images[10]);

    // Activating a list empties the history.
    ASSERT_TRUE(m_manager->SetActiveThemeList("Cycle", true));
    EXPECT_EQ(m_manager->GetHistoryCount(), 0);
}

TEST_F(WallpaperManagerTest, CollageKeepsNoHistory)
{
    MakeNumberedFolder(3);
    WriteList("Collage", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending);
    SetWallpaperUpdateStyle(WallpaperUpdateStyleCollage);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Collage", false));
    m_manager->SetPendingWallpaperPath(m_images + "/numbered/00.png");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetHistoryCount(), 0);
}

TEST_F(WallpaperManagerTest, PreviousWithEmptyHistoryChoosesByTheOrder)
{
    const QStringList images = MakeNumberedFolder(3);
    WriteList("Back", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleDescending);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Back", false));
    EXPECT_FALSE(m_manager->PreviousWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[2]);
    EXPECT_EQ(m_setter->Calls().size(), 1);
}

// A pending image is shown at the next change whatever the order; the image
// shown before it enters the history, and Previous returns to that image.
TEST_F(WallpaperManagerTest, PendingImageComesFirst)
{
    const QStringList images = MakeNumberedFolder(5);
    const QString chosen = MakeImage("elsewhere/chosen.png", qRgb(0, 255, 0));
    WriteList("Pending", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleRandom);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Pending", false));
    m_random.SetValues({3});
    ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[3]);

    m_manager->SetPendingWallpaperPath(chosen);
    const int drawsBefore = m_random.DrawCount();
    ASSERT_TRUE(m_manager->NextWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), chosen);
    EXPECT_EQ(m_manager->GetCurrentWallpaperIndex(), 3); // left as it was
    EXPECT_TRUE(m_manager->GetPendingWallpaperPath().isEmpty());
    EXPECT_EQ(m_random.DrawCount(), drawsBefore); // no choice was drawn
    EXPECT_EQ(m_manager->GetLastHistoryEntry(), images[3]);
    EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePath, chosen);

    ASSERT_TRUE(m_manager->PreviousWallpaper());
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[3]);
}

// A list without images: a black wallpaper (with the list's effects) is
// composed and set, the list forgets its last image, and the change reports
// failure.
TEST_F(WallpaperManagerTest, EmptyListSetsAWallpaperWithoutImage)
{
    WriteList("Empty", {}, WallpaperCycleRandom, "/old.png", {{WallpaperEffectNegative, 100}});
    ASSERT_TRUE(m_manager->SetActiveThemeList("Empty", false));
    EXPECT_TRUE(m_manager->GetCurrentWallpaperPath().isEmpty());
    EXPECT_EQ(m_manager->GetCurrentWallpaperIndex(), -1);
    EXPECT_FALSE(m_manager->NextWallpaper());
    EXPECT_TRUE(m_manager->GetThemeList().lastWallpaperImagePath.isEmpty());
    EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePathIndex, 0);
    ASSERT_EQ(m_setter->Calls(), QStringList{GetDesktopWallpaperBmpPath()});
    CxImage written;
    ASSERT_TRUE(written.LoadImageFile(GetDesktopWallpaperBmpPath(), ImageTypeBmp));
    EXPECT_EQ(written.GetImageWidth(), 64);
    EXPECT_EQ(written.GetImageHeight(), 30);
    // Black, negated once by the list's effect.
    EXPECT_EQ(written.GetImagePixel(0, 0), MakeRgbQuad(255, 255, 255));
    EXPECT_EQ(written.GetImagePixel(63, 29), MakeRgbQuad(255, 255, 255));
}

// The whole road: a theme list with real image files -> the manager -> the
// compositor -> Desktop Wallpaper.bmp -> the Control Panel values -> the
// desktop back-end.
TEST_F(WallpaperManagerTest, NextWallpaperWritesTheBitmapAndShowsIt)
{
    const QString red = MakeImage("red.png", qRgb(200, 10, 20));
    WriteList("Road", {{WallpaperPathTypeFile, red}}, WallpaperCycleAscending);
    SetWallpaperPosition(WallpaperPositionStretchFillScreen);
    SetWallpaperMultiScreenLayout(WallpaperLayoutMirror);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Road", false));
    ASSERT_TRUE(m_manager->NextWallpaper());

    const QString bmp = GetDesktopWallpaperBmpPath();
    EXPECT_EQ(m_setter->Calls(), QStringList{bmp});
    EXPECT_EQ(DesktopValue("Wallpaper"), bmp);
    EXPECT_EQ(DesktopValue("ConvertedWallpaper"), bmp);
    EXPECT_EQ(DesktopValue("PrevWallpaper"), bmp);
    EXPECT_EQ(DesktopValue("WallpaperStyle"), QString("0"));
    EXPECT_EQ(DesktopValue("TileWallpaper"), QString("1"));
    EXPECT_EQ(DesktopValue("PrevTileWallpaper"), QString("1"));
    EXPECT_TRUE(IsDesktopWallpaperManaged());

    // A 24-bit bottom-up BMP of the virtual desktop's size (64 x 30).
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto u16 = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const auto u32 = [&](int at) { return qint64(u16(at)) | qint64(u16(at + 2)) << 16; };
    const int stride = (64 * 3 + 3) & ~3;
    ASSERT_EQ(bytes.size(), 54 + stride * 30);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(2), bytes.size());
    EXPECT_EQ(u32(10), 54);
    EXPECT_EQ(u32(14), 40);
    EXPECT_EQ(u32(18), 64);
    EXPECT_EQ(u32(22), 30); // positive height: rows bottom-up
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 24);
    EXPECT_EQ(u32(30), 0);
    // Both monitors show the image: pixel bytes are blue, green, red.
    for (int x : {0, 39, 40, 63}) {
        const int at = 54 + x * 3;
        EXPECT_EQ(QByteArray(bytes.constData() + at, 3), QByteArray("\x14\x0a\xc8", 3)) << "column " << x;
    }
    // Beside it only the record of what it shows, until the list has been
    // saved with that image; then no other file is left.
    EXPECT_EQ(QDir(GetDataFolder()).entryList(QDir::Files),
              (QStringList{"Desktop Wallpaper.bmp", "Desktop Wallpaper.bmp.change"}));
    ASSERT_TRUE(m_manager->SaveParameters());
    EXPECT_EQ(QDir(GetDataFolder()).entryList(QDir::Files), QStringList{"Desktop Wallpaper.bmp"});
}

// A desktop as the setter sees it: what it is shown, and what the bitmap
// holds at that moment.
class SnapshotSetter : public IDesktopWallpaperSetter
{
  public:
    explicit SnapshotSetter(bool readsFile) : m_readsFile(readsFile) {}
    SystemResult ShowWallpaper(const QString& bmpPath) override { return ShowWallpaperImage(bmpPath, QImage(bmpPath)); }
    SystemResult ShowWallpaperImage(const QString& bmpPath, const QImage& image) override
    {
        shown = image;
        fileWhenShown = QImage(bmpPath);
        return SystemResult::Ok();
    }
    bool ReadsWallpaperFile() const override { return m_readsFile; }

    QImage shown;
    QImage fileWhenShown;

  private:
    bool m_readsFile;
};

// A desktop pointed at the bitmap finds the new picture in it when it is
// asked; one that takes the picture from memory is shown it before the file
// is written. Either way the bitmap ends holding what the desktop shows, and
// a bitmap that cannot be written makes the update a failure.
TEST_F(WallpaperManagerTest, ADesktopThatReadsTheBitmapFindsItComplete)
{
    CDesktopWallpaperObject& wallpaper = m_manager->GetWallpaper();
    const QString bmp = GetDesktopWallpaperBmpPath();
    for (const bool readsFile : {true, false}) {
        SCOPED_TRACE(readsFile ? "the desktop reads the file" : "the desktop takes the picture from memory");
        const auto setter = std::make_shared<SnapshotSetter>(readsFile);
        SetCurrentWallpaperSetter(setter);
        QFile::remove(bmp);
        wallpaper.SetSourceImagePath(MakeImage(readsFile ? "a.png" : "b.png", qRgb(readsFile ? 200 : 20, 90, 40)));
        ASSERT_TRUE(wallpaper.UpdateDesktopWallpaper());
        const QImage written(bmp);
        ASSERT_EQ(written.size(), QSize(64, 30));
        EXPECT_EQ(written.pixel(10, 10) & 0xffffff, qRgb(readsFile ? 200 : 20, 90, 40) & 0xffffff);
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), setter->shown.convertToFormat(QImage::Format_RGB32));
        if (readsFile)
            EXPECT_EQ(written, setter->fileWhenShown);
        else
            EXPECT_TRUE(setter->fileWhenShown.isNull());
    }
    // A folder in the bitmap's place: nothing can be written there, and the
    // folder and what it holds stay.
    QFile::remove(bmp);
    ASSERT_TRUE(QDir().mkpath(bmp));
    QFile kept(bmp + "/kept.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    for (const bool readsFile : {true, false}) {
        SCOPED_TRACE(readsFile ? "the desktop reads the file" : "the desktop takes the picture from memory");
        SetCurrentWallpaperSetter(std::make_shared<SnapshotSetter>(readsFile));
        EXPECT_FALSE(wallpaper.UpdateDesktopWallpaper());
        EXPECT_TRUE(QFileInfo::exists(bmp + "/kept.txt"));
    }
}

// An image that cannot be used leaves the wallpaper as it was.
TEST_F(WallpaperManagerTest, UnusableImageLeavesTheWallpaperAlone)
{
    const QString good = MakeImage("good.png", qRgb(1, 2, 3));
    QFile::copy(good, m_images + "/sea.tif");
    QFile::copy(good, m_images + "/notes");
    QFile broken(m_images + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    CDesktopWallpaperObject& wallpaper = m_manager->GetWallpaper();
    wallpaper.SetSourceImagePath(good);
    ASSERT_TRUE(wallpaper.UpdateDesktopWallpaper());
    const QByteArray before = wallpaper.GetCanvas().EncodeBmp();
    for (const char* name : {"sea.tif", "notes", "broken.jpg", "missing.png"}) {
        SCOPED_TRACE(name);
        wallpaper.SetSourceImagePath(m_images + "/" + QString(name));
        EXPECT_FALSE(wallpaper.UpdateDesktopWallpaper());
        EXPECT_EQ(wallpaper.GetCanvas().EncodeBmp(), before);
    }
    EXPECT_EQ(m_setter->Calls().size(), 1);
    // An upper-case extension names the type all the same.
    QFile::copy(good, m_images + "/sea.PNG");
    wallpaper.SetSourceImagePath(m_images + "/sea.PNG");
    EXPECT_TRUE(wallpaper.UpdateDesktopWallpaper());
}

// A list whose only image cannot be used (no file, nothing readable, not a
// picture) leaves the wallpaper as it was at every change, the bitmap and
// the desktop untouched, and the user is told once; a picture shown again
// ends the notice, so that the next such list is told again.
TEST_F(WallpaperManagerTest, AListWhoseImageCannotBeUsedLeavesTheWallpaperAndSaysSoOnce)
{
    ASSERT_TRUE(InitResources(QStringLiteral("EngineTexts")));
    // Notices of the tests before this one are shown first, elsewhere.
    QCoreApplication::processEvents();
    QStringList notices;
    const UserNoticeHandler previous = SetUserNoticeHandler([&](const QString& cause, const QString& text) {
        if (cause == "wallpaper-image")
            notices << cause + "|" + text;
    });
    const QString good = MakeImage("good.png", qRgb(30, 60, 90));
    const QString bmp = GetDesktopWallpaperBmpPath();
    const struct
    {
        const char* name;
        std::function<QString()> make; // the image, or empty when this user cannot make it
    } cases[] = {
        {"a FIFO",
         [&] {
             const QString path = m_images + "/pipe.png";
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         }},
        {"a folder",
         [&] {
             const QString path = m_images + "/folder.png";
             EXPECT_TRUE(QDir().mkpath(path));
             return path;
         }},
        {"a link to a device",
         [&] {
             const QString path = m_images + "/null.png";
             EXPECT_TRUE(QFile::link("/dev/null", path));
             return path;
         }},
        {"an undecodable file",
         [&] {
             const QString path = m_images + "/broken.png";
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("\x89PNG\r\n\x1a\n but no more");
             return path;
         }},
        {"an unreadable picture",
         [&] {
             const QString path = MakeImage("locked.png", qRgb(200, 0, 0));
             EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
             // root reads it all the same: nothing to show there.
             return ::geteuid() == 0 ? QString() : path;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString image = c.make();
        if (image.isEmpty()) {
            std::printf("[ SKIPPED  ] %s: root can read every file\n", c.name);
            continue;
        }
        // A picture is shown first.
        WriteList("Good", {{WallpaperPathTypeFile, good}}, WallpaperCycleAscending);
        ASSERT_TRUE(m_manager->SetActiveThemeList("Good", false));
        ASSERT_TRUE(m_manager->NextWallpaper());
        QFile file(bmp);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const qsizetype calls = m_setter->Calls().size();
        const QByteArray canvas = m_manager->GetCanvas().EncodeBmp();
        notices.clear();

        WriteList("Broken", {{WallpaperPathTypeFile, image}}, WallpaperCycleRandom);
        ASSERT_TRUE(m_manager->SetActiveThemeList("Broken", false));
        for (int change = 0; change < 3; ++change) {
            m_manager->NextWallpaper();
            RenderCurrentWallpaper(*m_manager);
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "the bitmap changed";
        file.close();
        EXPECT_EQ(m_setter->Calls().size(), calls) << "the desktop was shown another picture";
        EXPECT_EQ(m_manager->GetCanvas().EncodeBmp(), canvas) << "the canvas changed";
        ASSERT_EVENTUALLY(!notices.isEmpty(), 5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(notices, QStringList{"wallpaper-image|The wallpaper was not changed: \"" + image +
                                       "\" is not a picture that can be read."});
    }
    SetUserNoticeHandler(previous);
}

TEST_F(WallpaperManagerTest, InitializeStartsFromTheLastBitmap)
{
    const QString bmp = GetDesktopWallpaperBmpPath();
    // No bitmap yet (and no data folder): a black canvas is composed for
    // the Desktop page, and neither a bitmap nor the desktop is touched: no
    // picture was composed yet.
    ASSERT_TRUE(m_manager->Initialize());
    EXPECT_FALSE(QFileInfo::exists(bmp));
    EXPECT_FALSE(QFileInfo::exists(GetDataFolder()));
    EXPECT_EQ(m_manager->GetCanvas().GetImageWidth(), 64);
    EXPECT_EQ(m_manager->GetCanvas().GetImagePixel(5, 5), MakeRgbQuad(0, 0, 0));
    EXPECT_TRUE(m_setter->Calls().isEmpty());
    EXPECT_EQ(DesktopValue("Wallpaper"), QString("<missing>"));

    // A bitmap from an earlier run is loaded as the canvas.
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    CxImage earlier;
    ASSERT_TRUE(earlier.Create(64, 30, 24));
    FillImage(earlier, MakeColorRef(7, 8, 9));
    ASSERT_TRUE(earlier.SaveImageFile(bmp));
    CWallpaperManager second;
    second.GetWallpaper().SetDesktopInfo(&m_desktop);
    ASSERT_TRUE(second.Initialize());
    EXPECT_EQ(second.GetCanvas().GetImagePixel(5, 5), MakeRgbQuad(7, 8, 9));

    // A palette bitmap (written by another program) is taken in 24 bits.
    QImage palette(64, 30, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30)});
    palette.fill(0);
    ASSERT_TRUE(palette.save(bmp, "BMP"));
    CWallpaperManager fromPalette;
    fromPalette.GetWallpaper().SetDesktopInfo(&m_desktop);
    ASSERT_TRUE(fromPalette.Initialize());
    EXPECT_EQ(fromPalette.GetCanvas().GetImagePixel(5, 5), MakeRgbQuad(10, 20, 30));

    // A damaged bitmap is treated as missing: a black canvas, and the file
    // is left for the next composed picture to replace.
    QFile damaged(bmp);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("BM\x10\x00garbage");
    damaged.close();
    CWallpaperManager third;
    third.GetWallpaper().SetDesktopInfo(&m_desktop);
    ASSERT_TRUE(third.Initialize());
    EXPECT_EQ(third.GetCanvas().GetImagePixel(5, 5), MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray("BM\x10\x00garbage"));
    EXPECT_TRUE(m_setter->Calls().isEmpty());
}

TEST_F(WallpaperManagerTest, ManagedWallpaperIsJudgedByTheWallpaperValue)
{
    RegistryStore user(RegistryHive::CurrentUser);
    EXPECT_FALSE(IsDesktopWallpaperManaged());
    ASSERT_TRUE(user.WriteString(kDesktopKey, "Wallpaper", GetDesktopWallpaperBmpPath().toUpper()));
    EXPECT_TRUE(IsDesktopWallpaperManaged());
    ASSERT_TRUE(user.WriteString(kDesktopKey, "Wallpaper", m_images + "/other.bmp"));
    EXPECT_FALSE(IsDesktopWallpaperManaged());
}

TEST_F(WallpaperManagerTest, SettingTheWallpaperFileReportsFailures)
{
    // The desktop cannot show it: the values are written, Wallpaper is not.
    m_setter->SetResult(SystemResult::Failure("no desktop"));
    EXPECT_FALSE(SetDesktopWallpaperFile("/data/wall.bmp"));
    EXPECT_EQ(DesktopValue("ConvertedWallpaper"), QString("/data/wall.bmp"));
    EXPECT_EQ(DesktopValue("Wallpaper"), QString("<missing>"));
    // A path of 260 characters or more is refused without asking the desktop.
    m_setter->SetResult(SystemResult::Ok());
    const int callsBefore = int(m_setter->Calls().size());
    EXPECT_FALSE(SetDesktopWallpaperFile("/" + QString(259, 'a')));
    EXPECT_EQ(m_setter->Calls().size(), callsBefore);
    EXPECT_TRUE(SetDesktopWallpaperFile("/" + QString(258, 'a')));
}

// A desktop that refuses a later wallpaper no longer shows what the file
// holds: the program stops counting the desktop as its own, and one line on
// standard error names the desktop and the reason.
TEST_F(WallpaperManagerTest, AFailedUpdateLeavesTheWallpaperUnmanagedAndSaysWhy)
{
    const QString bmp = GetDesktopWallpaperBmpPath();
    m_setter->SetResult(SystemResult::Ok());
    ASSERT_TRUE(SetDesktopWallpaperFile(bmp));
    ASSERT_TRUE(IsDesktopWallpaperManaged());

    m_setter->SetResult(SystemResult::Failure("KDE Plasma: qdbus could not run the wallpaper script in plasmashell."));
    const QString errors = m_env.Root() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(QFile::encodeName(errors).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    const bool shown = SetDesktopWallpaperFile(bmp);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);

    EXPECT_FALSE(shown);
    EXPECT_FALSE(IsDesktopWallpaperManaged());
    EXPECT_EQ(DesktopValue("Wallpaper"), QString("<missing>"));
    QFile log(errors);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2); // one line and its end
    EXPECT_EQ(lines[0], "Orvela: the wallpaper was not shown. KDE Plasma: qdbus could not run the wallpaper script "
                        "in plasmashell.");
}

// A desktop program that was late (the update was reported as failed while
// it still started) and then shows the picture: the notice is taken back and
// the change recorded as shown. Once the next change has come, a late
// picture of the one before changes nothing.
TEST_F(WallpaperManagerTest, AFailureOfALateDesktopIsTakenBackWhenThePictureShows)
{
    ASSERT_TRUE(InitResources(QStringLiteral("EngineTexts")));
    // Notices of the tests before this one are shown first, elsewhere.
    QCoreApplication::processEvents();
    QStringList told;
    const UserNoticeHandler previous = SetUserNoticeHandler([&](const QString& cause, const QString& text) {
        if (cause == "wallpaper-shown")
            told << "shown:" + text;
    });
    const UserNoticeWithdrawer previousWithdrawer = SetUserNoticeWithdrawer([&](const QString& cause) {
        if (cause == "wallpaper-shown")
            told << "withdrawn";
    });
    const QString bmp = GetDesktopWallpaperBmpPath();
    const QString late = "LXQt: the desktop program shows no desktop after 60 seconds; it still starts.";

    m_setter->SetResult(SystemResult::Failure(late), true);
    EXPECT_FALSE(SetDesktopWallpaperFile(bmp));
    EXPECT_EQ(DesktopValue("Wallpaper"), QString("<missing>"));
    ASSERT_EVENTUALLY(told.size() == 1, 5000);
    EXPECT_EQ(told[0], "shown:The wallpaper was not shown. " + late);
    // It shows after all: on the setter's own thread, as the real one does.
    std::thread([&] { EXPECT_TRUE(m_setter->ShowLate()); }).join();
    EXPECT_EQ(DesktopValue("Wallpaper"), bmp);
    EXPECT_TRUE(IsDesktopWallpaperManaged());
    ASSERT_EVENTUALLY(told.size() == 2, 5000);
    EXPECT_EQ(told[1], "withdrawn");

    // Late again: the notice is told again, being over. The next change
    // comes first and fails for good: the late picture of the one before
    // is no one's news.
    EXPECT_FALSE(SetDesktopWallpaperFile(bmp));
    ASSERT_EVENTUALLY(told.size() == 3, 5000);
    m_setter->SetResult(SystemResult::Failure("LXQt: pcmanfm-qt does not answer: its process (1) is stopped."));
    EXPECT_FALSE(SetDesktopWallpaperFile(bmp));
    EXPECT_FALSE(m_setter->ShowLate());
    EXPECT_EQ(DesktopValue("Wallpaper"), QString("<missing>"));
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 3) << told.join('\n').toStdString();
    SetUserNoticeHandler(previous);
    SetUserNoticeWithdrawer(previousWithdrawer);
    ResolveUserNotice("wallpaper-shown");
}

// Without any monitor there is nothing to compose on: the change fails and
// nothing is written or shown.
TEST_F(WallpaperManagerTest, NoMonitorsComposesNothing)
{
    CDesktopInfo none;
    m_manager->GetWallpaper().SetDesktopInfo(&none);
    const QString image = MakeImage("a.png", qRgb(1, 1, 1));
    m_manager->GetWallpaper().SetSourceImagePath(image);
    EXPECT_FALSE(m_manager->GetWallpaper().UpdateDesktopWallpaper());
    m_manager->GetWallpaper().SetSourceImagePath(QString());
    EXPECT_FALSE(m_manager->GetWallpaper().UpdateDesktopWallpaper());
    EXPECT_TRUE(m_setter->Calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(GetDesktopWallpaperBmpPath()));
}

// The update worker changes the wallpaper on a snapshot while the manager
// stays as it was; the manager then takes the result over, unless its list
// was activated again meanwhile. A pending image the change showed is used
// up; one the user chose meanwhile still waits.
TEST_F(WallpaperManagerTest, ASnapshotChangesTheWallpaperAndTheManagerTakesTheResult)
{
    struct Case
    {
        const char* name;
        int pendingBefore;    // -1: none; the image the snapshot finds pending
        int pendingMeanwhile; // -1: none; set on the manager after the snapshot
        bool activatedMeanwhile;
        int expectedCurrent; // the manager's image after the result
        int expectedPending; // -1: none
    };
    const Case cases[] = {
        {"the next image", -1, -1, false, 2, -1},
        {"a pending image is shown and used up", 3, -1, false, 3, -1},
        {"an image chosen meanwhile still waits", -1, 0, false, 2, 0},
        {"a list activated meanwhile keeps its own state", -1, -1, true, 1, -1},
    };
    const QStringList images = MakeNumberedFolder(4);
    WriteList("Snap", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending, images[1]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_manager->SetActiveThemeList("Snap", false));
        m_manager->GetWallpaper().Canvas().Destroy();
        if (c.pendingBefore >= 0)
            m_manager->SetPendingWallpaperPath(images[c.pendingBefore]);

        CDesktopInfo monitors = m_desktop;
        const std::unique_ptr<CWallpaperManager> snapshot = m_manager->TakeSnapshot(monitors);
        // The snapshot composes on its own copy of the monitor table.
        monitors = CDesktopInfo();
        ASSERT_TRUE(snapshot->NextWallpaper());
        EXPECT_EQ(snapshot->GetCurrentWallpaperPath(), images[c.pendingBefore >= 0 ? c.pendingBefore : 2]);
        EXPECT_TRUE(snapshot->GetCanvas().IsImageValid());
        // The manager itself has not moved.
        EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[1]);
        EXPECT_EQ(m_manager->GetHistoryCount(), 0);
        EXPECT_FALSE(m_manager->GetCanvas().IsImageValid());

        if (c.pendingMeanwhile >= 0)
            m_manager->SetPendingWallpaperPath(images[c.pendingMeanwhile]);
        if (c.activatedMeanwhile) {
            ASSERT_TRUE(m_manager->SetActiveThemeList("Snap", false));
        }
        m_manager->ApplyUpdate(std::move(*snapshot));

        EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[c.expectedCurrent]);
        EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePath, images[c.expectedCurrent]);
        EXPECT_EQ(m_manager->GetPendingWallpaperPath(), c.expectedPending >= 0 ? images[c.expectedPending] : QString());
        EXPECT_EQ(m_manager->GetHistoryCount(), c.activatedMeanwhile ? 0 : 1);
        EXPECT_EQ(m_manager->GetCanvas().IsImageValid(), !c.activatedMeanwhile);
        m_manager->SetPendingWallpaperPath(QString());
    }
}

// A worker that writes to the live manager or monitor table instead of its
// snapshot races with the user-interface thread on strings that no
// sanitizer sees (Qt's own code does the writes). Every such change ends a
// test build at once, naming the member; the same changes on a snapshot
// belong to the worker that makes them.
TEST_F(WallpaperManagerTest, AChangeFromAThreadThatDoesNotOwnTheStateEndsATestBuild)
{
#ifndef ORVELA_CHECKED_BUILD
    GTEST_SKIP() << "the owner checks are in the test builds (ORVELA_CHECKED) only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QStringList images = MakeNumberedFolder(3);
    WriteList("Owned", {{WallpaperPathTypeFolder, m_images + "/numbered"}}, WallpaperCycleAscending, images[0]);
    ASSERT_TRUE(m_manager->SetActiveThemeList("Owned", false));
    const auto onAWorker = [](const std::function<void()>& write) {
        std::thread worker(write);
        worker.join();
    };

    struct Case
    {
        const char* field;
        std::function<void(CWallpaperManager&)> write;
    };
    const Case cases[] = {
        {"pending image", [&](CWallpaperManager& m) { m.SetPendingWallpaperPath(images[1]); }},
        {"current image", [](CWallpaperManager& m) { m.NextWallpaper(); }},
        {"list name", [](CWallpaperManager& m) { m.SetActiveThemeList("Owned", false); }},
        {"last image", [](CWallpaperManager& m) { RenderCurrentWallpaper(m); }},
        {"history", [&](CWallpaperManager& m) { m.AddToHistory(images[2]); }},
        {"image list", [](CWallpaperManager& m) { m.BuildImageList(); }},
        {"list order", [](CWallpaperManager& m) { m.SetWallpaperCycle(WallpaperCycleDescending); }},
        {"compositor", [](CWallpaperManager& m) { m.GetWallpaper(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_DEATH(onAWorker([&] { c.write(*m_manager); }),
                     "CWallpaperManager::[A-Za-z]+ called on a thread that does not own");
    }
    EXPECT_DEATH(onAWorker([&] { m_desktop.Rebuild(); }), "CDesktopInfo::Rebuild called on a thread");

    // A snapshot changed on the worker and taken back on this thread.
    const std::unique_ptr<CWallpaperManager> snapshot = m_manager->TakeSnapshot(m_desktop);
    onAWorker([&] {
        snapshot->SetPendingWallpaperPath(images[2]);
        snapshot->NextWallpaper();
    });
    m_manager->ApplyUpdate(std::move(*snapshot));
    EXPECT_EQ(m_manager->GetCurrentWallpaperPath(), images[2]);
    EXPECT_EQ(m_manager->GetThemeList().lastWallpaperImagePath, images[2]);
#endif
}
