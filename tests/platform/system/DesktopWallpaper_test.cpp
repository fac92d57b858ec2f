// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "platform/system/DesktopBackgroundSettings.h"
#include "platform/system/FakeMonitorSource.h"
#include "platform/system/FakeProcessStarter.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "platform/system/WallpaperLinkFolder.h"
#include "TestEnv.h"

namespace {

using Desktop = DesktopBackgroundSettings::Desktop;

QString writeBmp(const QString& path, QColor color, int w = 8, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

QStringList argsOf(const FakeProcessStarter::Call& call)
{
    return QStringList{call.program} + call.arguments;
}

TEST(DesktopBackground, DetectsTheDesktopFromXdgCurrentDesktop)
{
    const struct
    {
        const char* value;
        Desktop expected;
    } cases[] = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"Budgie:GNOME", Desktop::Gnome},
        {"X-Cinnamon", Desktop::Cinnamon},
        {"MATE", Desktop::Mate},
        {"KDE", Desktop::Kde},
        {"XFCE", Desktop::Xfce},
        {"xfce", Desktop::Xfce},
        {"", Desktop::None},
        {"i3", Desktop::None},
        {"LXQt", Desktop::None},
        {"Unknown:KDE", Desktop::Kde},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DesktopBackgroundSettings::detect(c.value), c.expected);
    }
}

TEST(DesktopBackground, GnomeFamilyGetsPictureUriAndSpannedLayout)
{
    const QString image = "/home/u/.cache/Orvela/Wallpaper/wallpaper-1 x.bmp";
    const QString uri = QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded);
    const struct
    {
        Desktop desktop;
        QList<QStringList> expected;
    } cases[] = {
        {Desktop::Gnome,
         {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri},
          {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
          {"gsettings", "set", "org.gnome.desktop.background", "picture-options", "spanned"}}},
        {Desktop::Cinnamon,
         {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", uri},
          {"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "spanned"}}},
        {Desktop::Mate,
         {{"gsettings", "set", "org.mate.background", "picture-filename", image},
          {"gsettings", "set", "org.mate.background", "picture-options", "spanned"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.desktop));
        FakeProcessStarter starter;
        EXPECT_TRUE(DesktopBackgroundSettings(starter).apply(c.desktop, image).ok);
        QList<QStringList> commands;
        for (const auto& call : starter.calls())
            commands << argsOf(call);
        EXPECT_EQ(commands, c.expected);
    }
    FakeProcessStarter failing;
    failing.setStartSucceeds(false);
    EXPECT_FALSE(DesktopBackgroundSettings(failing).apply(Desktop::Gnome, image).ok);
}

TEST(DesktopBackground, KdeScriptKeepsAnyFileNameInsideItsString)
{
    // A quote and a backslash in the name must not end the script's string.
    const QString image = "/tmp/it's \"odd\"\\'); evil(); ('.bmp";
    FakeProcessStarter starter;
    auto onlyDbusSend = [](const QString& name) {
        return name == "dbus-send" ? QString("/usr/bin/dbus-send") : QString();
    };
    EXPECT_TRUE(DesktopBackgroundSettings(starter, onlyDbusSend).apply(Desktop::Kde, image).ok);
    ASSERT_EQ(starter.calls().size(), 1);
    const auto call = starter.calls().first();
    EXPECT_EQ(call.program, "/usr/bin/dbus-send");
    ASSERT_EQ(call.arguments.size(), 6);
    const QString script = call.arguments.last();
    ASSERT_TRUE(script.startsWith("string:"));
    const QString url = QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(script.contains("d.writeConfig('Image', \"" + url + "\")")) << script.toStdString();
    EXPECT_FALSE(url.contains('"'));

    FakeProcessStarter withQdbus;
    auto qdbus = [](const QString& name) { return name == "qdbus" ? QString("/usr/bin/qdbus") : QString(); };
    EXPECT_TRUE(DesktopBackgroundSettings(withQdbus, qdbus).apply(Desktop::Kde, "/a.bmp").ok);
    ASSERT_EQ(withQdbus.calls().size(), 1);
    EXPECT_EQ(withQdbus.calls().first().arguments.mid(0, 3),
              QStringList({"org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));

    FakeProcessStarter none;
    EXPECT_FALSE(
        DesktopBackgroundSettings(none, [](const QString&) { return QString(); }).apply(Desktop::Kde, "/a.bmp").ok);
    EXPECT_TRUE(none.calls().isEmpty());
}

TEST(DesktopBackground, XfceSetsEveryListedBackdrop)
{
    FakeProcessStarter starter;
    starter.setOutputHandler([](const FakeProcessStarter::Call& call) -> std::optional<QByteArray> {
        if (call.arguments.contains("-l"))
            return QByteArray("/backdrop/screen0/monitorDP-1/workspace0/last-image\n"
                              "/backdrop/screen0/monitorDP-1/workspace0/image-style\n"
                              "/backdrop/screen0/monitorDP-1/workspace1/last-image\n"
                              "/desktop-icons/style\n");
        return QByteArray();
    });
    EXPECT_TRUE(DesktopBackgroundSettings(starter).apply(Desktop::Xfce, "/c/w.bmp").ok);
    QList<QStringList> commands;
    for (const auto& call : starter.calls())
        commands << argsOf(call);
    const QList<QStringList> expected = {
        {"xfconf-query", "-c", "xfce4-desktop", "-l"},
        {"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorDP-1/workspace0/last-image", "-s",
         "/c/w.bmp"},
        {"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorDP-1/workspace1/last-image", "-s",
         "/c/w.bmp"},
        {"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorDP-1/workspace0/image-style", "-s",
         "6"},
    };
    EXPECT_EQ(commands, expected);

    // A fresh desktop without backdrops: one per monitor is created.
    FakeProcessStarter fresh;
    EXPECT_TRUE(DesktopBackgroundSettings(fresh).apply(Desktop::Xfce, "/c/w.bmp", {"HDMI-1"}).ok);
    ASSERT_GE(fresh.calls().size(), 2);
    EXPECT_EQ(fresh.calls()[1].arguments,
              QStringList({"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-n",
                           "-t", "string", "-s", "/c/w.bmp"}));
}

class SystemWallpaperSetterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.set("DISPLAY", ""); // no X server: only the desktop's settings
        previous = setCurrentMonitorSource(std::make_shared<FakeMonitorSource>());
    }
    void TearDown() override { setCurrentMonitorSource(previous); }

    TestEnv env;
    std::shared_ptr<IMonitorSource> previous;
};

TEST_F(SystemWallpaperSetterTest, GivesTheDesktopAFreshNameForEveryUpdate)
{
    const QString bmp = writeBmp(env.root() + "/Desktop Wallpaper.bmp", Qt::red);
    const QString links = env.root() + "/cache/links";
    auto starter = std::make_shared<FakeProcessStarter>();
    SystemWallpaperSetter setter(starter, "GNOME", links);

    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        writeBmp(bmp, i % 2 ? Qt::blue : Qt::green); // the product rewrites the same file
        const SystemResult result = setter.showWallpaper(bmp);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        const QString uri = starter->calls().at(i * 3).arguments.last();
        shown << QUrl(uri).toLocalFile();
    }
    EXPECT_EQ(shown.size(), 3);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    // Only the newest name is left, and it shows the current content.
    EXPECT_EQ(QDir(links).entryList(QDir::Files | QDir::System).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(shown[2]));
    EXPECT_FALSE(QFileInfo::exists(shown[0]));
    EXPECT_EQ(QImage(shown[2]).pixelColor(0, 0), QColor(Qt::green));
    // The product's own file is untouched.
    EXPECT_TRUE(QFileInfo(bmp).isFile());
    EXPECT_FALSE(QFileInfo(bmp).isSymLink());
}

TEST_F(SystemWallpaperSetterTest, RefusesAFileThatIsNoBitmap)
{
    const QString broken = env.writeFile("broken.bmp", "BM this is not a bitmap");
    auto starter = std::make_shared<FakeProcessStarter>();
    SystemWallpaperSetter setter(starter, "GNOME", env.root() + "/links");
    for (const QString& path : {broken, env.root() + "/missing.bmp"}) {
        SCOPED_TRACE(path.toStdString());
        const SystemResult result = setter.showWallpaper(path);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());
    }
    EXPECT_TRUE(starter->calls().isEmpty());
}

TEST_F(SystemWallpaperSetterTest, FailsWithoutDisplayOrDesktop)
{
    const QString bmp = writeBmp(env.root() + "/w.bmp", Qt::red);
    auto starter = std::make_shared<FakeProcessStarter>();
    EXPECT_FALSE(SystemWallpaperSetter(starter, "i3", env.root() + "/links").showWallpaper(bmp).ok);

    // A desktop whose tool fails: the failure is reported and the previous
    // name (which the desktop still shows) stays.
    starter->setStartSucceeds(true);
    SystemWallpaperSetter gnome(starter, "GNOME", env.root() + "/links");
    ASSERT_TRUE(gnome.showWallpaper(bmp).ok);
    const QStringList before = QDir(env.root() + "/links").entryList(QDir::Files | QDir::System);
    starter->setStartSucceeds(false);
    EXPECT_FALSE(gnome.showWallpaper(bmp).ok);
    EXPECT_EQ(QDir(env.root() + "/links").entryList(QDir::Files | QDir::System), before);
}

} // namespace
