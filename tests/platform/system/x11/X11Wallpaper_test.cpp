// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <QFile>
#include <QImage>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QtEndian>

#include "platform/system/RootWindowWallpaper.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/platform/system/GsettingsStandIn.h"
#include "tests/support/ImageAssertions.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestWait.h"
#include "tests/support/XvfbServer.h"
// Xlib's macros (Status, None, Bool) last, after every Qt header.
#include "platform/system/X11Connection.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

namespace {

// A 24-bit BMP whose every pixel differs from its neighbours.
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13 + seed) & 255, (x * y + seed * 3) & 255));
    return image;
}

// Maps a window of the desktop type at the root window's corner, as a
// desktop program shows its own (windowClass: its WM_CLASS, where given).
Window MapDesktopWindow(X11Connection& x, int w, int h, const char* windowClass = nullptr)
{
    const Window window = XCreateSimpleWindow(x.GetDisplay(), x.Root(), 0, 0, w, h, 0, 0, 0);
    const Atom type = x.GetAtom("_NET_WM_WINDOW_TYPE_DESKTOP");
    XChangeProperty(x.GetDisplay(), window, x.GetAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (windowClass) {
        XClassHint hint{const_cast<char*>("desktop"), const_cast<char*>(windowClass)};
        XSetClassHint(x.GetDisplay(), window, &hint);
    }
    XMapWindow(x.GetDisplay(), window);
    return window;
}

unsigned long PixmapProperty(const char* name)
{
    X11Connection x;
    const QList<unsigned long> values = x.CardinalProperty(x.Root(), name, XA_PIXMAP);
    return values.isEmpty() ? 0 : values[0];
}

bool PixmapExists(unsigned long id)
{
    X11Connection x;
    return x.DrawableGeometry(id).has_value();
}

// The pixels of a pixmap of the screen's depth; null when it has gone.
QImage PixmapPixels(unsigned long id)
{
    X11Connection x;
    const std::optional<X11Connection::Geometry> geometry = x.DrawableGeometry(id);
    if (!geometry)
        return {};
    XImage* image =
        XGetImage(x.GetDisplay(), id, 0, 0, unsigned(geometry->width), unsigned(geometry->height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage pixels(geometry->width, geometry->height, QImage::Format_RGB32);
    for (int y = 0; y < geometry->height; ++y)
        for (int x1 = 0; x1 < geometry->width; ++x1)
            pixels.setPixel(x1, y, QRgb(XGetPixel(image, x1, y) | 0xff000000u));
    XDestroyImage(image);
    return pixels;
}

// The bytes of every pixmap the server holds for its clients.
long ServerPixmapBytes()
{
    X11Connection x;
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(x.GetDisplay(), &count, &clients))
        return -1;
    long total = 0;
    for (int i = 0; i < count; ++i) {
        unsigned long bytes = 0;
        if (XResQueryClientPixmapBytes(x.GetDisplay(), clients[i].resource_base, &bytes))
            total += long(bytes);
    }
    XFree(clients);
    return total;
}

class X11Wallpaper : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()); }

    SystemResult Show(const QImage& image)
    {
        const QString path = env.Root() + "/Desktop Wallpaper.bmp";
        EXPECT_TRUE(image.save(path, "BMP"));
        // No desktop that paints its own background: the root window only.
        return SystemWallpaperSetter(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links")
            .ShowWallpaper(path);
    }

    TestEnv env;
    XvfbServer server{96, 64};
};

TEST_F(X11Wallpaper, ShowsTheBitmapOnTheRootWindowAndKeepsIt)
{
    const QImage image = Pattern(96, 64, 1);
    const SystemResult result = Show(image);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Read from another connection after the setter's has closed.
    EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
    const unsigned long id = PixmapProperty("_XROOTPMAP_ID");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), id);
    EXPECT_TRUE(PixmapExists(id));
}

TEST_F(X11Wallpaper, ASecondWallpaperIsDrawnIntoThePixmapOfTheFirst)
{
    ASSERT_TRUE(Show(Pattern(96, 64, 1)).ok);
    const unsigned long first = PixmapProperty("_XROOTPMAP_ID");
    const long bytes = ServerPixmapBytes();
    ASSERT_GT(bytes, 0);
    const QImage second = Pattern(96, 64, 99);
    ASSERT_TRUE(Show(second).ok);
    EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID"), first);
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), first);
    EXPECT_TRUE(SamePixels(second, XvfbServer::GrabRootWindow()));
    EXPECT_TRUE(SamePixels(second, PixmapPixels(first)));
    // Nothing more is left in the server.
    EXPECT_EQ(ServerPixmapBytes(), bytes);
}

TEST_F(X11Wallpaper, ASmallerBitmapIsTiledFromTheTopLeft)
{
    const QImage tile = Pattern(40, 30, 5);
    ASSERT_TRUE(Show(tile).ok);
    QImage expected(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            expected.setPixel(x, y, tile.pixel(x % 40, y % 30));
    EXPECT_TRUE(SamePixels(expected, XvfbServer::GrabRootWindow()));
}

TEST_F(X11Wallpaper, OnADesktopWithItsOwnBackgroundBothWaysAreTaken)
{
    const QImage image = Pattern(96, 64, 3);
    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(image.save(path, "BMP"));
    auto starter = std::make_shared<FakeProcessStarter>();
    AnswerLikeGsettings(*starter);
    const auto installed = [](const QString& name) { return "/usr/bin/" + name; };
    ASSERT_TRUE(SystemWallpaperSetter(starter, "X-Cinnamon", env.Root() + "/links", installed).ShowWallpaper(path).ok);
    EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
    ASSERT_FALSE(starter->Calls().isEmpty());
    EXPECT_EQ(starter->Calls()[0].arguments.mid(0, 3),
              QStringList({"set", "org.cinnamon.desktop.background", "picture-uri"}));
}

// A desktop this program does not know, whose own window of the desktop type
// covers the root window: the root window's picture would stay hidden, so
// the update is no success. A small window of that type (a desktop widget)
// hides nothing.
TEST_F(X11Wallpaper, AnUnknownDesktopWindowOverTheRootIsAFailure)
{
    const QImage image = Pattern(96, 64, 4);
    X11Connection x;
    ASSERT_TRUE(x);
    const auto makeDesktopWindow = [&](int w, int h, const char* windowClass) {
        const Window window = MapDesktopWindow(x, w, h, windowClass);
        EXPECT_EQ(x.SyncAndTakeError(), 0);
        return window;
    };

    const Window widget = makeDesktopWindow(20, 20, "Conky");
    const SystemResult beside = Show(image);
    EXPECT_TRUE(beside.ok) << beside.message.toStdString();

    const Window desktop = makeDesktopWindow(96, 64, "Pantheon-desktop");
    const SystemResult hidden = Show(image);
    EXPECT_FALSE(hidden.ok);
    EXPECT_TRUE(hidden.message.contains("Pantheon-desktop")) << hidden.message.toStdString();

    // Not shown (unmapped): nothing covers the root any more.
    XUnmapWindow(x.GetDisplay(), desktop);
    XDestroyWindow(x.GetDisplay(), widget);
    x.SyncAndTakeError();
    EXPECT_TRUE(Show(image).ok);
}

// The root pixmap that another program left: a setter that has ended left
// it for the next one to free, while a program that still runs (caja keeps
// drawing its desktop with it) would end with BadDrawable if it were freed.
// The pixmap another program left on the root: freed, or drawn into when it
// has the root's size, only once that program has ended; a program that
// still runs keeps it as it is.
TEST_F(X11Wallpaper, APixmapLeftOnTheRootIsTakenOnlyWhenItsOwnerHasEnded)
{
    struct Case
    {
        const char* name;
        bool keeps;
        bool rootSize;
    };
    const Case cases[] = {
        {"owner runs, small pixmap", true, false},
        {"owner runs, pixmap of the root's size", true, true},
        {"owner ended, small pixmap", false, false},
        {"owner ended, pixmap of the root's size", false, true},
    };
    int seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments;
        if (c.keeps)
            arguments << QStringLiteral("--keep");
        if (c.rootSize)
            arguments << QStringLiteral("--root-size");
        QProcess owner;
        owner.start(QStringLiteral(ORVELA_TEST_ROOT_PIXMAP_KEEPER), arguments);
        ASSERT_TRUE(owner.waitForReadyRead(10000));
        const unsigned long left = owner.readLine().trimmed().toULong();
        ASSERT_NE(left, 0u);
        if (!c.keeps) {
            ASSERT_TRUE(owner.waitForFinished(10000));
        }
        ASSERT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), left);

        const QImage image = Pattern(96, 64, ++seed);
        const SystemResult result = Show(image);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
        const bool drawnInto = !c.keeps && c.rootSize;
        EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID") == left, drawnInto);
        EXPECT_EQ(PixmapExists(left), c.keeps || drawnInto);
        if (c.keeps) {
            // Its pixels are its own still: 0x336699 in the last corner.
            const QImage kept = PixmapPixels(left);
            ASSERT_FALSE(kept.isNull());
            EXPECT_EQ(kept.pixel(kept.width() - 1, kept.height() - 1) & 0xffffffu, 0x336699u);
            // It drew with its pixmap after the update, and still runs.
            EXPECT_EQ(owner.state(), QProcess::Running);
            owner.closeWriteChannel();
            ASSERT_TRUE(owner.waitForFinished(10000));
            EXPECT_EQ(owner.exitCode(), 0) << "the running owner lost its pixmap";
        }
    }
}

// A desktop program that paints its own background covers the root with
// its desktop window: its settings are set, and the root window, its
// properties and the pixmap they name are left as they are.
TEST_F(X11Wallpaper, UnderADesktopWindowTheRootIsLeftAlone)
{
    QProcess owner;
    owner.start(QStringLiteral(ORVELA_TEST_ROOT_PIXMAP_KEEPER), {"--keep"});
    ASSERT_TRUE(owner.waitForReadyRead(10000));
    const unsigned long left = owner.readLine().trimmed().toULong();
    const QImage before = XvfbServer::GrabRootWindow();

    X11Connection x;
    const Window window = MapDesktopWindow(x, 96, 64);
    ASSERT_EQ(x.SyncAndTakeError(), 0);

    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(Pattern(96, 64, 13).save(path, "BMP"));
    auto starter = std::make_shared<FakeProcessStarter>();
    AnswerLikeGsettings(*starter);
    const auto installed = [](const QString& name) { return "/usr/bin/" + name; };
    const SystemResult result =
        SystemWallpaperSetter(starter, "MATE", env.Root() + "/links", installed).ShowWallpaper(path);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(starter->Calls().isEmpty());
    EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID"), left);
    EXPECT_EQ(PixmapProperty("ESETROOT_PMAP_ID"), left);
    EXPECT_TRUE(PixmapExists(left));
    XUnmapWindow(x.GetDisplay(), window);
    x.SyncAndTakeError();
    EXPECT_TRUE(SamePixels(before, XvfbServer::GrabRootWindow()));
    owner.closeWriteChannel();
    ASSERT_TRUE(owner.waitForFinished(10000));
    EXPECT_EQ(owner.exitCode(), 0);
}

// LXDE without pcmanfm's desktop: the root window is the desktop and the
// update succeeds at once. pcmanfm's tool is never run (without its desktop
// it waits for ever); its settings files name the picture for its next start.
TEST_F(X11Wallpaper, LxdeWithoutItsDesktopSetsTheRootAndNeverRunsPcmanfm)
{
    const QImage image = Pattern(96, 64, 14);
    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(image.save(path, "BMP"));
    auto starter = std::make_shared<FakeProcessStarter>();
    const auto installed = [](const QString& name) { return "/usr/bin/" + name; };
    const SystemResult result =
        SystemWallpaperSetter(starter, "LXDE", env.Root() + "/links", installed).ShowWallpaper(path);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(starter->Calls().isEmpty());
    EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
    QFile settings(env.ConfigHome() + "/pcmanfm/LXDE/desktop-items-0.conf");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("\nwallpaper_mode=screen\n"));
}

// LXDE with pcmanfm's desktop running on two monitors: pcmanfm's tool sets
// the first; the others take the picture from their settings files only
// when pcmanfm started after those named it. The first update after such a
// start fails, naming the monitor; after pcmanfm started again it succeeds.
TEST_F(X11Wallpaper, LxdeSaysWhichMonitorPcmanfmShowsOnlyAfterItsNextStart)
{
    auto monitors = std::make_shared<FakeMonitorSource>();
    monitors->SetMonitors({FakeMonitorSource::Monitor(0, 0, 48, 64, true, "DP-1"),
                           FakeMonitorSource::Monitor(48, 0, 48, 64, false, "HDMI-1")});
    const std::shared_ptr<IMonitorSource> previous = SetCurrentMonitorSource(monitors);
    X11Connection x;
    const Window window = MapDesktopWindow(x, 96, 64);
    ASSERT_EQ(x.SyncAndTakeError(), 0);
    // A stand-in for pcmanfm's desktop process, as /proc shows it: its name,
    // --desktop and this display.
    const QString pcmanfm = env.Root() + "/bin/pcmanfm";
    ASSERT_TRUE(QDir().mkpath(env.Root() + "/bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral(ORVELA_TEST_WINDOW_PROGRAM), pcmanfm));
    const auto startDesktop = [&](QProcess& process) {
        process.start(pcmanfm, {"--desktop", "--profile", "LXDE"});
        ASSERT_TRUE(process.waitForStarted(10000));
    };
    QProcess desktop;
    ASSERT_NO_FATAL_FAILURE(startDesktop(desktop));

    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    ASSERT_TRUE(Pattern(96, 64, 15).save(path, "BMP"));
    auto starter = std::make_shared<FakeProcessStarter>();
    const auto installed = [](const QString& name) { return "/usr/bin/" + name; };
    SystemWallpaperSetter setter(starter, "LXDE", env.Root() + "/links", installed);
    const SystemResult first = setter.ShowWallpaper(path);
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.message.startsWith("LXDE: ")) << first.message.toStdString();
    EXPECT_TRUE(first.message.contains("monitor 2 ")) << first.message.toStdString();
    ASSERT_EQ(starter->Calls().size(), 1);
    const QString screen = env.Root() + "/links/screen.bmp";
    EXPECT_EQ(starter->Calls()[0].arguments,
              QStringList({"--profile=LXDE", "--set-wallpaper=" + screen, "--wallpaper-mode=screen"}));
    QFile second(env.ConfigHome() + "/pcmanfm/LXDE/desktop-items-1.conf");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll().contains("\nwallpaper=" + screen.toUtf8() + "\n"));

    // The next log-on: pcmanfm starts after its files named the picture.
    desktop.kill();
    desktop.waitForFinished(10000);
    const qint64 marked =
        QFileInfo(env.Root() + "/links/pcmanfm-LXDE-monitor1.changed").lastModified().toMSecsSinceEpoch();
    ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > marked + 20; }));
    QProcess again;
    ASSERT_NO_FATAL_FAILURE(startDesktop(again));
    ASSERT_TRUE(Pattern(96, 64, 16).save(path, "BMP"));
    const SystemResult after = setter.ShowWallpaper(path);
    EXPECT_TRUE(after.ok) << after.message.toStdString();
    again.kill();
    again.waitForFinished(10000);
    XDestroyWindow(x.GetDisplay(), window);
    x.SyncAndTakeError();
    SetCurrentMonitorSource(previous);
}

TEST_F(X11Wallpaper, AnUnreadableFileChangesNothing)
{
    const QImage image = Pattern(96, 64, 7);
    ASSERT_TRUE(Show(image).ok);
    const unsigned long id = PixmapProperty("_XROOTPMAP_ID");
    const QString truncated = env.Root() + "/truncated.bmp";
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM\x36\x00\x00\x00", 6);
    file.close();
    EXPECT_FALSE(SystemWallpaperSetter(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links")
                     .ShowWallpaper(truncated)
                     .ok);
    EXPECT_EQ(PixmapProperty("_XROOTPMAP_ID"), id);
    EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
}

// The pixels go to the server in strips of rows: a picture of several
// strips shows exactly on the root window, taken from memory or from the
// file, whether it has the root's size or is tiled.
TEST(X11WallpaperStrips, EveryWayToTheRootWindowGivesTheSamePixels)
{
    TestEnv env;
    XvfbServer server(320, 300);
    ASSERT_TRUE(server.IsRunning());
    SystemWallpaperSetter setter(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links");
    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    for (const QSize size : {QSize(320, 300), QSize(150, 140)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        const QImage image = Pattern(size.width(), size.height(), size.width() % 97);
        QImage expected(320, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 320; ++x)
                expected.setPixel(x, y, image.pixel(x % size.width(), y % size.height()));
        ASSERT_TRUE(image.save(path, "BMP"));
        ASSERT_TRUE(setter.ShowWallpaper(path).ok);
        EXPECT_TRUE(SamePixels(expected, XvfbServer::GrabRootWindow()));
        QImage inverted = image.convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        ASSERT_TRUE(setter.ShowWallpaperImage(path, inverted).ok);
        expected.invertPixels();
        EXPECT_TRUE(SamePixels(expected, XvfbServer::GrabRootWindow()));
    }
}

// Asks for shared memory (ORVELA_X11_SHM=1) for its lifetime, or not.
class SharedMemorySwitch
{
  public:
    explicit SharedMemorySwitch(bool on)
    {
        if (on)
            qputenv("ORVELA_X11_SHM", "1");
        else
            qunsetenv("ORVELA_X11_SHM");
    }
    ~SharedMemorySwitch() { qunsetenv("ORVELA_X11_SHM"); }
    SharedMemorySwitch(const SharedMemorySwitch&) = delete;
    SharedMemorySwitch& operator=(const SharedMemorySwitch&) = delete;
};

// The picture in the bitmap's layout (blue, green, red; the bottom row
// first), its rows `padding` bytes longer than the 4-byte-aligned minimum.
std::vector<std::uint8_t> BottomUpBgr(const QImage& image, std::size_t padding, std::size_t* stride)
{
    *stride = ((std::size_t(image.width()) * 3 + 3) & ~std::size_t(3)) + padding;
    std::vector<std::uint8_t> bytes(*stride * std::size_t(image.height()), 0xa5);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* out = bytes.data() + std::size_t(image.height() - 1 - y) * *stride;
        for (int x = 0; x < image.width(); ++x, out += 3) {
            const QRgb c = image.pixel(x, y);
            out[0] = std::uint8_t(qBlue(c));
            out[1] = std::uint8_t(qGreen(c));
            out[2] = std::uint8_t(qRed(c));
        }
    }
    return bytes;
}

// The pixels reach the server through the connection, or through shared
// memory where asked for on a local server; every way in (a picture
// in memory, the canvas's own layout, the bitmap file) gives the root window
// exactly the picture, tiled where it is smaller: odd widths, a monitor one
// pixel wide, and a picture larger than the server's largest request.
TEST(X11WallpaperTransfer, EveryTransferGivesExactlyThePicture)
{
    struct Case
    {
        const char* name;
        QSize root;
        QSize picture;
    };
    const Case cases[] = {
        {"odd width", QSize(321, 47), QSize(321, 47)},
        {"tiled odd picture", QSize(96, 64), QSize(33, 17)},
        {"screen one pixel wide", QSize(1, 64), QSize(1, 64)},
        {"picture one pixel wide, tiled", QSize(96, 64), QSize(1, 64)},
        // 2100 x 2100 x 4 bytes: over the 16 MB a request may carry.
        {"larger than one request", QSize(2100, 2100), QSize(2100, 2100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        XvfbServer server(c.root.width(), c.root.height());
        ASSERT_TRUE(server.IsRunning());
        SystemWallpaperSetter setter(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links");
        const QString path = env.Root() + "/Desktop Wallpaper.bmp";
        for (const bool sharedMemory : {false, true}) {
            SCOPED_TRACE(sharedMemory ? "through shared memory" : "through the connection");
            const SharedMemorySwitch shm(sharedMemory);
            // A local Xvfb attaches our segments.
            EXPECT_EQ(RootWindowWallpaper::TakesSharedMemory(), sharedMemory);
            for (int way = 0; way < 3; ++way) {
                SCOPED_TRACE(way == 0 ? "image" : way == 1 ? "canvas pixels" : "bitmap file");
                const QImage image = Pattern(c.picture.width(), c.picture.height(), way * 31 + int(sharedMemory));
                QImage expected(c.root, QImage::Format_RGB32);
                for (int y = 0; y < c.root.height(); ++y)
                    for (int x = 0; x < c.root.width(); ++x)
                        expected.setPixel(x, y, image.pixel(x % c.picture.width(), y % c.picture.height()));
                ASSERT_TRUE(image.save(path, "BMP"));
                if (way == 0) {
                    ASSERT_TRUE(setter.ShowWallpaperImage(path, image).ok);
                } else if (way == 1) {
                    std::size_t stride = 0;
                    const std::vector<std::uint8_t> bytes = BottomUpBgr(image, 8, &stride);
                    const BitmapPixels pixels{bytes.data(), image.width(), image.height(), stride};
                    ASSERT_TRUE(setter.ShowWallpaperPixels(path, pixels).ok);
                } else {
                    ASSERT_TRUE(setter.ShowWallpaper(path).ok);
                }
                EXPECT_TRUE(SamePixels(expected, XvfbServer::GrabRootWindow()));
            }
        }
    }
}

// Bitmaps the program does not write itself (top row first, a palette) are
// read by the general reader and show the same.
TEST(X11WallpaperTransfer, OtherBitmapKindsShowTheSame)
{
    TestEnv env;
    XvfbServer server(40, 30);
    ASSERT_TRUE(server.IsRunning());
    SystemWallpaperSetter setter(std::make_shared<FakeProcessStarter>(), "none", env.Root() + "/links");
    const QString path = env.Root() + "/Desktop Wallpaper.bmp";
    const QImage image = Pattern(40, 30, 5);
    // A top-down bitmap: the height field is negative.
    ASSERT_TRUE(image.save(path, "BMP"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const auto offset = qsizetype(qFromLittleEndian<quint32>(bytes.constData() + 10));
    const qint32 height = qFromLittleEndian<qint32>(bytes.constData() + 22);
    QByteArray flipped = bytes.left(offset);
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    const qsizetype stride = (40 * 3 + 3) & ~3;
    for (qint32 y = height - 1; y >= 0; --y)
        flipped += bytes.mid(offset + y * stride, stride);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(flipped), flipped.size());
    file.close();
    ASSERT_TRUE(setter.ShowWallpaper(path).ok);
    EXPECT_TRUE(SamePixels(image, XvfbServer::GrabRootWindow()));
    // An 8-bit bitmap with a palette.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(indexed.save(path, "BMP"));
    ASSERT_TRUE(setter.ShowWallpaper(path).ok);
    EXPECT_TRUE(SamePixels(indexed.convertToFormat(QImage::Format_RGB32), XvfbServer::GrabRootWindow()));
}

} // namespace
