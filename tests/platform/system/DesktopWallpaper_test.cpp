// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QUrl>

#include "platform/system/DesktopBackgroundSettings.h"
#include "platform/system/PosixProcessStarter.h"
#include "platform/system/SystemWallpaperSetter.h"
#include "platform/system/WallpaperLinkFolder.h"
#include "tests/mock/FakeMonitorSource.h"
#include "tests/mock/FakeProcessStarter.h"
#include "tests/platform/system/GsettingsStandIn.h"
#include "tests/support/ImageAssertions.h"
#include "tests/support/TestEnv.h"

namespace {

using Desktop = DesktopBackgroundSettings::Desktop;

QString WriteBmp(const QString& path, QColor color, int w = 8, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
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
        {"LXQt", Desktop::Lxqt},
        {"LXDE", Desktop::Lxde},
        {"Pantheon", Desktop::None},
        {"Unknown:KDE", Desktop::Kde},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DesktopBackgroundSettings::Detect(c.value), c.expected);
    }
}

// A stand-in for a desktop's tool on PATH: records its argv, prints
// <tool>.out when there is one and ends with the code in <tool>.exit (0
// without). Only shell built-ins, so PATH needs nothing else.
class ToolStandIns
{
  public:
    explicit ToolStandIns(TestEnv& env) : m_dir(env.Root() + "/tools")
    {
        QDir().mkpath(m_dir);
        env.Set("PATH", m_dir);
    }

    void Add(const QString& tool) const
    {
        const QString script = QString("#!/bin/sh\n"
                                       "d='%1'\n"
                                       "n=${0##*/}\n"
                                       "{ printf '%s' \"$n\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; "
                                       "printf '\\036'; } >> \"$d/calls\"\n"
                                       "if [ -f \"$d/$n.out\" ]; then while IFS= read -r l; do printf '%s\\n' "
                                       "\"$l\"; done < \"$d/$n.out\"; fi\n"
                                       "if [ -f \"$d/$n.exit\" ]; then read -r c < \"$d/$n.exit\"; exit $c; fi\n"
                                       "exit 0\n")
                                   .arg(m_dir);
        QFile file(m_dir + "/" + tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void Answer(const QString& tool, const QByteArray& output) const { Write(tool + ".out", output); }
    void FailWith(const QString& tool, int code) const { Write(tool + ".exit", QByteArray::number(code) + "\n"); }
    void Remove(const QString& tool) const { QFile::remove(m_dir + "/" + tool); }
    void ClearCalls() const { QFile::remove(m_dir + "/calls"); }

    QList<QStringList> Calls() const
    {
        QFile file(m_dir + "/calls");
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& call : file.readAll().split('\x1e')) {
            if (!call.isEmpty())
                result << QString::fromUtf8(call).split(QChar(0x1f));
        }
        return result;
    }

  private:
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString m_dir;
};

// A picture whose every pixel tells where it came from.
QImage Numbered(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) * 16 + (y >> 8)));
    return image;
}

// Each desktop is driven through the real process starter against stand-ins
// of its tools: the exact commands, and a tool that fails or is missing makes
// the whole update fail with the desktop named, leaving the links as they were.
class DesktopToolsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.Set("DISPLAY", ""); // no X server: only the desktop's own settings
        previous = SetCurrentMonitorSource(monitors);
        // Two monitors, the second lower and smaller, no monitor at (0, 0):
        // the canvas is 64 + 40 wide and 10 + 30 high from the screen's (0, 0).
        monitors->SetMonitors({FakeMonitorSource::Monitor(16, 0, 48, 24, true, "DP-1"),
                               FakeMonitorSource::Monitor(64, 10, 40, 30, false, "HDMI-1")});
        image = Numbered(104, 40);
        bmp = env.Root() + "/Desktop Wallpaper.bmp";
        ASSERT_TRUE(image.save(bmp, "BMP"));
    }
    void TearDown() override { SetCurrentMonitorSource(previous); }

    SystemResult Show(const QString& desktop)
    {
        return SystemWallpaperSetter(std::make_shared<PosixProcessStarter>(), desktop, links).ShowWallpaper(bmp);
    }
    QStringList LinkFiles() const { return QDir(links).entryList(QDir::Files | QDir::System, QDir::Name); }

    TestEnv env;
    ToolStandIns tools{env};
    std::shared_ptr<FakeMonitorSource> monitors = std::make_shared<FakeMonitorSource>();
    std::shared_ptr<IMonitorSource> previous;
    QImage image;
    QString bmp;
    QString links = env.Root() + "/links";
};

TEST_F(DesktopToolsTest, SpanningDesktopsGetTheWholePictureOrFail)
{
    struct Case
    {
        const char* desktop;
        QString tool;
        QByteArray listing; // what the tool prints
        std::function<QList<QStringList>(const QString& link)> expected;
    };
    const QString xfconf = "xfconf-query";
    const Case cases[] = {
        // Every backdrop listed is set, and each current monitor gets one on
        // every workspace seen; the style spans the picture over the screens.
        {"XFCE", xfconf,
         "/backdrop/screen0/monitorDP-1/workspace0/last-image\n"
         "/backdrop/screen0/monitorDP-1/workspace0/image-style\n"
         "/backdrop/screen0/monitorDP-1/workspace1/last-image\n"
         "/backdrop/screen0/monitor0/workspace0/last-image\n"
         "/desktop-icons/style\n",
         [xfconf](const QString& link) {
             const QString c = "xfce4-desktop";
             const QString m0 = "/backdrop/screen0/monitor0/workspace0/";
             const QString d0 = "/backdrop/screen0/monitorDP-1/workspace0/";
             const QString d1 = "/backdrop/screen0/monitorDP-1/workspace1/";
             const QString h0 = "/backdrop/screen0/monitorHDMI-1/workspace0/";
             const QString h1 = "/backdrop/screen0/monitorHDMI-1/workspace1/";
             return QList<QStringList>{
                 {xfconf, "-c", c, "-l"},
                 {xfconf, "-c", c, "-p", m0 + "last-image", "-s", link},
                 {xfconf, "-c", c, "-p", m0 + "image-style", "-n", "-t", "int", "-s", "6"},
                 {xfconf, "-c", c, "-p", d0 + "last-image", "-s", link},
                 {xfconf, "-c", c, "-p", d0 + "image-style", "-s", "6"},
                 {xfconf, "-c", c, "-p", d1 + "last-image", "-s", link},
                 {xfconf, "-c", c, "-p", d1 + "image-style", "-n", "-t", "int", "-s", "6"},
                 {xfconf, "-c", c, "-p", h0 + "last-image", "-n", "-t", "string", "-s", link},
                 {xfconf, "-c", c, "-p", h0 + "image-style", "-n", "-t", "int", "-s", "6"},
                 {xfconf, "-c", c, "-p", h1 + "last-image", "-n", "-t", "string", "-s", link},
                 {xfconf, "-c", c, "-p", h1 + "image-style", "-n", "-t", "int", "-s", "6"},
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        tools.Add(c.tool);
        tools.Answer(c.tool, c.listing);
        tools.ClearCalls();
        const SystemResult result = Show(c.desktop);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        ASSERT_EQ(LinkFiles().size(), 1);
        const QString link = links + "/" + LinkFiles().first();
        EXPECT_EQ(tools.Calls(), c.expected(link));
        EXPECT_TRUE(SamePixels(image, QImage(link)));

        // The tool ends with an error: the update fails, naming the desktop,
        // and the desktop keeps the name it shows.
        tools.FailWith(c.tool, 1);
        SystemResult failed = Show(c.desktop);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.startsWith(
            DesktopBackgroundSettings::DisplayName(DesktopBackgroundSettings::Detect(c.desktop)) + ": "))
            << failed.message.toStdString();
        EXPECT_EQ(LinkFiles(), QStringList{QFileInfo(link).fileName()});

        // The tool is not installed: the same.
        tools.Remove(c.tool);
        failed = Show(c.desktop);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.contains("not installed")) << failed.message.toStdString();
        EXPECT_EQ(LinkFiles(), QStringList{QFileInfo(link).fileName()});
        QDir(links).removeRecursively();
    }
}

// The GNOME family against a gsettings stand-in that keeps what it is set to:
// the exact commands, the dark picture only where the schema has it, and a
// failing or missing gsettings as a failure naming the desktop.
TEST_F(DesktopToolsTest, GnomeFamilySetsThePictureSpannedAndReadsItBack)
{
    const QString dir = env.Root() + "/tools";
    const QString script =
        QString("#!/bin/sh\n"
                "d='%1'\n"
                "{ printf 'gsettings'; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; "
                "printf '\\036'; } >> \"$d/calls\"\n"
                "if [ -f \"$d/gsettings.exit\" ]; then read -r c < \"$d/gsettings.exit\"; exit $c; fi\n"
                "case \"$1\" in\n"
                "list-keys) printf 'picture-options\\npicture-uri\\n'; "
                "[ \"$2\" = org.gnome.desktop.background ] && printf 'picture-uri-dark\\n';;\n"
                "set) printf '%s\\n' \"$4\" > \"$d/$2.$3\";;\n"
                "get) read -r v < \"$d/$2.$3\"; printf \"'%s'\\n\" \"$v\";;\n"
                "esac\n"
                "exit 0\n")
            .arg(dir);
    QFile file(dir + "/gsettings");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case
    {
        const char* desktop;
        QString schema;
        QString key;
        bool dark;
        bool uri;
    };
    const Case cases[] = {
        {"GNOME", "org.gnome.desktop.background", "picture-uri", true, true},
        {"X-Cinnamon", "org.cinnamon.desktop.background", "picture-uri", false, true},
        {"MATE", "org.mate.background", "picture-filename", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        tools.ClearCalls();
        const SystemResult result = Show(c.desktop);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        ASSERT_EQ(LinkFiles().size(), 1);
        const QString link = links + "/" + LinkFiles().first();
        const QString value = c.uri ? QUrl::fromLocalFile(link).toString(QUrl::FullyEncoded) : link;
        QList<QStringList> expected;
        if (c.dark)
            expected << QStringList{"gsettings", "list-keys", c.schema};
        expected << QStringList{"gsettings", "set", c.schema, c.key, value};
        if (c.dark)
            expected << QStringList{"gsettings", "set", c.schema, "picture-uri-dark", value};
        expected << QStringList{"gsettings", "set", c.schema, "picture-options", "spanned"};
        expected << QStringList{"gsettings", "get", c.schema, c.key};
        if (c.dark)
            expected << QStringList{"gsettings", "get", c.schema, "picture-uri-dark"};
        expected << QStringList{"gsettings", "get", c.schema, "picture-options"};
        EXPECT_EQ(tools.Calls(), expected);

        tools.FailWith("gsettings", 1);
        const SystemResult failed = Show(c.desktop);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.message.startsWith(
            DesktopBackgroundSettings::DisplayName(DesktopBackgroundSettings::Detect(c.desktop)) + ": "))
            << failed.message.toStdString();
        EXPECT_EQ(LinkFiles(), QStringList{QFileInfo(link).fileName()});
        QFile::remove(dir + "/gsettings.exit");
        QDir(links).removeRecursively();
    }
    QFile::remove(dir + "/gsettings");
    EXPECT_TRUE(Show("GNOME").message.contains("not installed"));
}

// Plasma keeps one wallpaper per monitor's desktop: each gets a file that
// holds exactly its monitor's part of the canvas, shown unscaled.
TEST_F(DesktopToolsTest, PlasmaGetsOnePictureOfEachMonitor)
{
    tools.Add("qdbus");
    const SystemResult result = Show("KDE");
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const QList<QStringList> calls = tools.Calls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_EQ(calls[0].size(), 5);
    EXPECT_EQ(calls[0].mid(0, 4),
              QStringList({"qdbus", "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
    const QString script = calls[0][4];
    EXPECT_TRUE(script.contains("d.writeConfig('Image', p.url);"));
    EXPECT_TRUE(script.contains("d.writeConfig('FillMode', 6);"));
    EXPECT_TRUE(script.contains("screenGeometry(d.screen)"));

    // The pictures the script names, as JSON on its first line.
    const QString first = script.section('\n', 0, 0);
    ASSERT_TRUE(first.startsWith("var pictures = ") && first.endsWith(";"));
    const QJsonArray pictures = QJsonDocument::fromJson(first.mid(15, first.size() - 16).toUtf8()).array();
    ASSERT_EQ(pictures.size(), 2);
    const QRect rects[] = {{16, 0, 48, 24}, {64, 10, 40, 30}};
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject p = pictures[i].toObject();
        EXPECT_EQ(QRect(p["x"].toInt(), p["y"].toInt(), p["w"].toInt(), p["h"].toInt()), rects[i]);
        const QString file = QUrl(p["url"].toString()).toLocalFile();
        files << QFileInfo(file).fileName();
        EXPECT_TRUE(SamePixels(image.copy(rects[i]), QImage(file)));
    }
    files.sort();
    EXPECT_EQ(LinkFiles(), files);

    // qdbus fails (plasmashell not running, script refused): a failure that
    // names Plasma, and the new pictures are gone again.
    tools.FailWith("qdbus", 2);
    const SystemResult failed = Show("KDE");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.startsWith("KDE Plasma: ")) << failed.message.toStdString();
    EXPECT_EQ(LinkFiles(), files);

    // Only dbus-send: it must wait for the answer to see a refusal.
    tools.Remove("qdbus");
    tools.Add("dbus-send");
    tools.ClearCalls();
    ASSERT_TRUE(Show("KDE").ok);
    ASSERT_EQ(tools.Calls().size(), 1);
    EXPECT_EQ(tools.Calls()[0].mid(0, 7),
              QStringList({"dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell",
                           "--type=method_call", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
    tools.Remove("dbus-send");
    EXPECT_FALSE(Show("KDE").ok);
}

// Without their desktop program (here: no display at all) LXQt and LXDE get
// their settings files only: their tools would wait for a desktop that is
// not there (pcmanfm's never ends). Both span the canvas over all monitors;
// the mode is in the profile, so a restarted desktop shows the picture, and
// what else the files hold stays.
TEST_F(DesktopToolsTest, LxqtAndLxdeWithoutTheirDesktopGetTheirFilesOnly)
{
    tools.Add("pcmanfm-qt");
    tools.Add("pcmanfm");
    const QString lxqtProfile = env.ConfigHome() + "/pcmanfm-qt/lxqt/settings.conf";
    env.WriteFile("home/.config/pcmanfm-qt/lxqt/settings.conf",
                  "[Desktop]\nWallpaperMode=none\nDesktopIconSize=64\n\n[System]\nTerminal=xterm\n");
    const QString lxde = env.ConfigHome() + "/pcmanfm/LXDE";
    env.WriteFile("home/.config/pcmanfm/LXDE/desktop-items-0.conf",
                  "[*]\nwallpaper_mode=color\ndesktop_bg=#000000\n\n[notes.txt]\nx=10\ny=20\n");

    const SystemResult lxqt = Show("LXQt");
    ASSERT_TRUE(lxqt.ok) << lxqt.message.toStdString();
    ASSERT_EQ(LinkFiles().size(), 1);
    const QString link = links + "/" + LinkFiles().first();
    // pcmanfm-qt stretches the picture over the monitors' bounding box, which
    // starts at (16, 0): it gets that part of the canvas.
    EXPECT_TRUE(SamePixels(image.copy(16, 0, 88, 40), QImage(link)));
    QSettings profile(lxqtProfile, QSettings::IniFormat);
    EXPECT_EQ(profile.value("Desktop/Wallpaper").toString(), link);
    EXPECT_EQ(profile.value("Desktop/WallpaperMode").toString(), "stretch");
    EXPECT_EQ(profile.value("Desktop/PerScreenWallpaper").toString(), "false");
    EXPECT_EQ(profile.value("Desktop/DesktopIconSize").toInt(), 64);
    EXPECT_EQ(profile.value("System/Terminal").toString(), "xterm");

    const SystemResult result = Show("LXDE");
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(tools.Calls().isEmpty());
    // One picture of the whole screen, from the screen's (0, 0) like the
    // canvas. Every monitor's file names it.
    const QString screen = links + "/screen.bmp";
    EXPECT_TRUE(SamePixels(image, QImage(screen)));
    for (const char* name : {"desktop-items-0.conf", "desktop-items-1.conf"}) {
        SCOPED_TRACE(name);
        QFile file(lxde + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& line : QStringList{"wallpaper_mode=screen", "wallpaper_common=0", "wallpapers_configured=1",
                                               "wallpaper=" + screen, "wallpaper0=" + screen})
            EXPECT_TRUE(text.contains("\n" + line + "\n")) << text.toStdString();
        EXPECT_TRUE(text.startsWith("[*]\n"));
        if (QByteArray(name).endsWith("0.conf")) {
            EXPECT_TRUE(text.contains("\ndesktop_bg=#000000\n"));
            EXPECT_TRUE(text.contains("\n[notes.txt]\nx=10\ny=20\n")) << text.toStdString();
            EXPECT_FALSE(text.contains("wallpaper_mode=color"));
        }
    }
    // A second picture under the same name, with a later time stamp: pcmanfm
    // looks at a file again only when that changes.
    const qint64 first = QFileInfo(screen).lastModified().toSecsSinceEpoch();
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    ASSERT_TRUE(Show("LXDE").ok);
    EXPECT_GT(QFileInfo(screen).lastModified().toSecsSinceEpoch(), first);
    EXPECT_EQ(QImage(screen).pixelColor(20, 5), QColor(Qt::yellow));
    EXPECT_TRUE(tools.Calls().isEmpty());
}

// The GNOME family through the real gsettings: without a session bus the
// settings service cannot store anything, though gsettings ends without an
// error; that is a failure, not a wallpaper.
TEST_F(DesktopToolsTest, GsettingsThatStoresNothingIsAFailure)
{
    env.Set("PATH", "/usr/bin:/bin");
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + env.Root() + "/no-bus");
    const SystemResult result = Show("GNOME");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith("GNOME: ")) << result.message.toStdString();
    EXPECT_TRUE(LinkFiles().isEmpty());
}

TEST(DesktopBackground, KdeScriptKeepsAnyFileNameInsideItsString)
{
    // A quote and a backslash in the name must not end the script's string.
    const QString image = "/tmp/it's \"odd\"\\'); evil(); ('.bmp";
    FakeProcessStarter starter;
    auto onlyQdbus = [](const QString& name) { return name == "qdbus" ? QString("/usr/bin/qdbus") : QString(); };
    EXPECT_TRUE(
        DesktopBackgroundSettings(starter, onlyQdbus).Apply(Desktop::Kde, {}, {{"DP-1", QRect(0, 0, 8, 4), image}}).ok);
    ASSERT_EQ(starter.Calls().size(), 1);
    const QString script = starter.Calls().first().arguments.last();
    const QString first = script.section('\n', 0, 0);
    const QJsonArray pictures = QJsonDocument::fromJson(first.mid(15, first.size() - 16).toUtf8()).array();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(QUrl(pictures[0].toObject()["url"].toString()).toLocalFile(), image);

    // No monitor, or neither qdbus nor dbus-send: a failure without a call.
    FakeProcessStarter none;
    EXPECT_FALSE(DesktopBackgroundSettings(none, onlyQdbus).Apply(Desktop::Kde, {}, {}).ok);
    EXPECT_FALSE(DesktopBackgroundSettings(none, [](const QString&) { return QString(); })
                     .Apply(Desktop::Kde, {}, {{"DP-1", QRect(0, 0, 8, 4), image}})
                     .ok);
    EXPECT_TRUE(none.Calls().isEmpty());
}

// A desktop that loads a picture only under a new name must never be handed
// a name it was given before, also when updates follow each other within
// one millisecond (the name of two updates ago is free again by then).
TEST(WallpaperLinkFolder, NeverHandsOutANameTwice)
{
    TestEnv env;
    const QString picture = env.WriteFile("Desktop Wallpaper.bmp", "BM");
    const WallpaperLinkFolder folder(env.Root() + "/links");
    QSet<QString> given;
    for (int update = 0; update < 200; ++update) {
        const bool asLink = update % 2 == 0;
        const QString name =
            asLink ? folder.MakeLink(picture) : folder.WriteImage(QImage(4, 4, QImage::Format_RGB32), "monitor");
        ASSERT_FALSE(name.isEmpty()) << update;
        ASSERT_FALSE(given.contains(name)) << "update " << update << " got " << name.toStdString() << " again";
        given.insert(name);
        folder.RemoveOthers(name);
    }
}

class SystemWallpaperSetterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.Set("DISPLAY", ""); // no X server: only the desktop's settings
        previous = SetCurrentMonitorSource(std::make_shared<FakeMonitorSource>());
    }
    void TearDown() override { SetCurrentMonitorSource(previous); }

    TestEnv env;
    std::shared_ptr<IMonitorSource> previous;
    // Every tool counts as installed; the fake starter answers for it.
    std::function<QString(const QString&)> installed = [](const QString& name) { return "/usr/bin/" + name; };
};

TEST_F(SystemWallpaperSetterTest, GivesTheDesktopAFreshNameForEveryUpdate)
{
    const QString bmp = WriteBmp(env.Root() + "/Desktop Wallpaper.bmp", Qt::red);
    const QString links = env.Root() + "/cache/links";
    auto starter = std::make_shared<FakeProcessStarter>();
    AnswerLikeGsettings(*starter);
    SystemWallpaperSetter setter(starter, "MATE", links, installed);

    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        WriteBmp(bmp, i % 2 ? Qt::blue : Qt::green); // the product rewrites the same file
        const SystemResult result = setter.ShowWallpaper(bmp);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        for (const FakeProcessStarter::Call& call : starter->Calls()) {
            if (call.arguments.mid(0, 3) == QStringList({"set", "org.mate.background", "picture-filename"}) &&
                !shown.contains(call.arguments.value(3)))
                shown << call.arguments.value(3);
        }
    }
    ASSERT_EQ(shown.size(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(shown[i - 1], shown[i]);
    // Without the desktop's window shown, a desktop program may be starting
    // and load a name its settings held before: the names of the last few
    // updates stay, older ones go, and the newest shows the current content.
    EXPECT_FALSE(QFileInfo::exists(shown[0]));
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(QFileInfo::exists(shown[i])) << i;
    EXPECT_EQ(QDir(links).entryList(QDir::Files | QDir::System).size(), 4);
    EXPECT_EQ(QImage(shown[4]).pixelColor(0, 0), QColor(Qt::green));
    // The product's own file is untouched.
    EXPECT_TRUE(QFileInfo(bmp).isFile());
    EXPECT_FALSE(QFileInfo(bmp).isSymLink());
}

TEST_F(SystemWallpaperSetterTest, RefusesAFileThatIsNoBitmap)
{
    const QString broken = env.WriteFile("broken.bmp", "BM this is not a bitmap");
    auto starter = std::make_shared<FakeProcessStarter>();
    SystemWallpaperSetter setter(starter, "MATE", env.Root() + "/links", installed);
    for (const QString& path : {broken, env.Root() + "/missing.bmp"}) {
        SCOPED_TRACE(path.toStdString());
        const SystemResult result = setter.ShowWallpaper(path);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());
    }
    EXPECT_TRUE(starter->Calls().isEmpty());
}

TEST_F(SystemWallpaperSetterTest, FailsWithoutDisplayOrDesktop)
{
    const QString bmp = WriteBmp(env.Root() + "/w.bmp", Qt::red);
    auto starter = std::make_shared<FakeProcessStarter>();
    EXPECT_FALSE(SystemWallpaperSetter(starter, "i3", env.Root() + "/links").ShowWallpaper(bmp).ok);

    // A desktop whose tool fails: the failure is reported and the previous
    // name (which the desktop still shows) stays.
    starter->SetStartSucceeds(true);
    AnswerLikeGsettings(*starter);
    SystemWallpaperSetter gnome(starter, "MATE", env.Root() + "/links", installed);
    ASSERT_TRUE(gnome.ShowWallpaper(bmp).ok);
    const QStringList before = QDir(env.Root() + "/links").entryList(QDir::Files | QDir::System);
    starter->SetStartSucceeds(false);
    EXPECT_FALSE(gnome.ShowWallpaper(bmp).ok);
    EXPECT_EQ(QDir(env.Root() + "/links").entryList(QDir::Files | QDir::System), before);
}

} // namespace
